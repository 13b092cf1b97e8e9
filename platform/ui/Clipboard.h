// Clipboard.h: the process's clipboard with registered formats.
// The clipboard holds several formats at once (text, Unicode text and any registered format),
// each as bytes. Between Open() and Close() every Set* adds a format to what the first Set* after
// Open() cleared; a Set* outside Open/Close replaces the whole content. Text goes in as
// CF_UNICODETEXT (UTF-16 with a terminating zero) and CF_TEXT (Windows-1251 with a zero byte);
// reading AsText prefers the Unicode form. RegisterClipboardFormat hands out numbers from 0xC000,
// the same number for the same name (ASCII case ignored). A backend that shares the clipboard with
// the desktop hears ClipboardChanged(), and ClipboardNeeded() before a read of a closed clipboard.
// Pictures: Assign(Picture or Graphic) puts the graphic's formats (its hook runs while the
// clipboard is open); Picture->Assign(Clipboard()) takes the first registered picture format
// present (TPicture::ClipboardFormats: bitmaps last), EInvalidGraphic when there is none.
#pragma once

#include "platform/classes/Persistent.h"
#include "platform/ui/Messages.h"

#include <map>

namespace kx {

class TGraphic;
class TPicture;

UINT RegisterClipboardFormat(const String& Name);
String GetClipboardFormatName(UINT Format); // empty for unknown and predefined formats

class TClipboard : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Open();
    void Close();
    void Clear();
    bool HasFormat(UINT Format) const;
    int FormatCount() const;
    UINT Formats(int Index) const;

    void SetAsData(UINT Format, const TBytes& Data);
    TBytes AsData(UINT Format) const; // empty when absent
    String AsText() const;
    void SetAsText(const String& Value);
    void Assign(const TPersistent* Source) override;

protected:
    void AssignTo(TPersistent* Dest) const override;

private:
    void AssignGraphic(TGraphic& Graphic);
    void AssignToPicture(TPicture& Picture) const;
    void BeginChange();
    void EndChange();
    void RefreshFromDesktop() const;

    std::map<UINT, TBytes> FData;
    int FOpenCount = 0;
    bool FEmptied = false; // the first Set* of this Open() has cleared the old content
};

// The process's clipboard.
TClipboard* Clipboard();
void DoneClipboardUnit();

} // namespace kx
