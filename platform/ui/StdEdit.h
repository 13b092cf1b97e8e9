// StdEdit.h: the edit controls, TCustomEdit/TEdit (one line) and TCustomMemo/TMemo (several).
//
// The window of an edit is the platform's native edit (EditCore.h): the control creates it with
// the ES_* styles of its properties and keeps only what must survive a window recreation
// (MaxLength, PasswordChar, Modified...); text, selection and undo live in the window and are read
// through EM_* messages, so code that subclasses the window or sends it messages sees one state.
// The window reports changes with EN_CHANGE, which the parent reflects back as CN_COMMAND; a
// multi-line window does not report text set from outside, so CM_TEXTCHANGED covers that case.
// Either way OnChange fires once per change.
// Memo lines (Lines()) are a TStrings view over the window: every read and write is a message.
#pragma once

#include "platform/db/DBTypes.h"
#include "platform/ui/Controls.h"

#include <memory>

namespace kx {

class TStrings;

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TCustomEdit : public TWinControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TCustomEdit();
    ~TCustomEdit() override;
    void Create(TComponent* AOwner) override;

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool Value) { FAutoSelect = Value; }
    void SetAutoSize(bool Value) override;
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase Value);
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value);
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value);
    bool Modified() const;
    void SetModified(bool Value);
    // Kept for form compatibility; text is UTF-16 throughout, so there is nothing to convert.
    bool OEMConvert() const { return FOEMConvert; }
    void SetOEMConvert(bool Value);
    Char PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(Char Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);

    int SelStart();
    void SetSelStart(int Value);
    int SelLength();
    void SetSelLength(int Value);
    String SelText();
    void SetSelText(const String& Value);
    bool CanUndo();

    void Clear();
    void ClearSelection();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void Undo();
    void ClearUndo();
    void SelectAll();

    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWindowHandle(const TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void PaintWindow(HDC DC) override;
    void Dispatch(TMessage& Message) override;
    virtual void Change();
    virtual void DoSetMaxLength(int Value);
    void AdjustHeight();
    // The alignment style of the window; a memo adds its own styles after it.
    Cardinal AlignmentStyle() const;

    void CMEnter(TMessage& Message) override;
    void CMTextChanged(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    void CMColorChanged(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMCtl3DChanged(TMessage& Message) override;
    virtual void CNCommand(TMessage& Message);
    // The native edit of the current window; nullptr without one.
    TEditCore* EditCore() const { return FCore.get(); }
    // Clipboard and undo messages; the window does the work (DefaultHandler).
    virtual void WMCut(TMessage& Message) { DefaultHandler(Message); }
    virtual void WMCopy(TMessage& Message) { DefaultHandler(Message); }
    virtual void WMPaste(TMessage& Message) { DefaultHandler(Message); }
    virtual void WMClear(TMessage& Message) { DefaultHandler(Message); }
    virtual void WMUndo(TMessage& Message) { DefaultHandler(Message); }

private:
    void UpdateCoreLook();

    std::unique_ptr<TEditCore> FCore; // the native edit of the current window; made with it
    TAlignment FAlignment = taLeftJustify;
    bool FAutoSelect = true;
    TEditCharCase FCharCase = ecNormal;
    bool FHideSelection = true;
    int FMaxLength = 0;
    bool FModified = false; // kept while the window is recreated
    bool FOEMConvert = false;
    Char FPasswordChar = 0;
    bool FReadOnly = false;
    bool FCreating = false; // the window's own text reports while it is made are not changes
};

class TEdit : public TCustomEdit {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
};

class TCustomMemo : public TCustomEdit {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TCustomMemo();
    ~TCustomMemo() override;
    void Create(TComponent* AOwner) override;

    // The lines as the window shows them (wrapped lines count one by one).
    TStrings* Lines() const { return FLines.get(); }
    void SetLines(const TStrings* Value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool Value) { FWantReturns = Value; }
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool Value) { FWantTabs = Value; }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    // X = column within the line, Y = line, both from 0.
    TPoint CaretPos();
    void SetCaretPos(const TPoint& Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void KeyPress(Char& Key) override;
    void WMGetDlgCode(TMessage& Message) override;

private:
    TOwnedPtr<TStrings> FLines;
    TScrollStyle FScrollBars = ssNone;
    bool FWantReturns = true;
    bool FWantTabs = false;
    bool FWordWrap = true;
};

class TMemo : public TCustomMemo {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
};

} // namespace kx
