// EditWindowLines.h: the lines of a multi-line edit window as a string list, read from and written
// to the window one message at a time (the memo's Lines, and the data-aware memo's).
#pragma once

#include "platform/classes/Strings.h"

namespace kx {

class TCustomEdit;

class TEditWindowLines : public TStrings {
public:
    TCustomEdit* Edit = nullptr;

    Integer Count() const override;
    // The whole line, however long (a fixed buffer would cut long lines).
    String Get(Integer Index) const override;
    void Put(Integer Index, const String& S) override;
    // A new last line goes after the line before it, so Insert(Count(), S) appends.
    void Insert(Integer Index, const String& S) override;
    void Delete(Integer Index) override;
    void Clear() override;
    String Text() const override;
    void SetText(const String& Value) override;

protected:
    void SetUpdateState(bool Updating) override;
    // Replaces the window's selection with S.
    virtual void Replace(const String& S);
    // Puts the whole text, line breaks adjusted, into the window; raises when it does not fit.
    virtual void WriteText(const String& Adjusted);
    // The window draws again after an update.
    virtual void Redrawn();
    [[noreturn]] static void RaiseTooLong();
};

} // namespace kx
