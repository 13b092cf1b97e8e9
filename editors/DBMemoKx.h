// DBMemoKx.h: TCustomDBMemoKx, the multi-line kind of the data-aware edit box, and TDBMemoKx, its
// published form.
//
// The memo keeps everything of TCustomDBEditKx and adds scroll bars, its own tab rule, a caret
// position in lines and columns, and Lines, a view over the window (it keeps no lines of its own).
// Every change made through Lines is bracketed: the bound dataset enters edit state first, and
// the new text is written to the field afterwards; a failed write shows the field's value again.
// Typing goes through the edit box's own change handling instead.
#pragma once

#include "editors/DBEditKx.h"
#include "platform/ui/StdEdit.h"

namespace kx {

class TStrings;

class TCustomDBMemoKx : public TCustomDBEditKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TCustomDBMemoKx();
    ~TCustomDBMemoKx() override;
    void Create(TComponent* AOwner) override;
    void Destroy() override;

    // The lines as the window shows them (wrapped lines count one by one). Assigning copies line
    // by line through the view, so each line takes the path above.
    TStrings* Lines() const { return FLines.get(); }
    void SetLines(const TStrings* Value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    // The memo's own tab rule; the edit box's flag of that name stays off in a memo.
    bool WantTabs() const { return FMemoWantTabs; }
    void SetWantTabs(bool Value) { FMemoWantTabs = Value; }
    // X = column within the line, Y = line, both from 0.
    virtual TPoint CaretPos();
    virtual void SetCaretPos(const TPoint& Value);

    // The two steps around a change made through Lines.
    void LinesChanging();
    void LinesChanged();

protected:
    void CreateParams(TCreateParams& Params) override;
    void Loaded() override;
    void WMGetDlgCode(TMessage& Message) override;
    void KeyPress(Char& Key) override;

private:
    TOwnedPtr<TStrings> FLines;
    TScrollStyle FScrollBars = ssNone;
    bool FMemoWantTabs = false;
};

class TDBMemoKx : public TCustomDBMemoKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
};

} // namespace kx
