// Clipboard.h: the process's clipboard with registered formats.
// The clipboard holds several formats at once (text, Unicode text and any registered format),
// each as bytes. Between Open() and Close() every Set* adds a format to what the first Set* after
// Open() cleared; a Set* outside Open/Close replaces the whole content. Text goes in as
// CF_UNICODETEXT (UTF-16 with a terminating zero) and CF_TEXT (Windows-1251 with a zero byte);
// reading AsText prefers the Unicode form. RegisterClipboardFormat hands out numbers from 0xC000,
// the same number for the same name (ASCII case ignored). A backend that shares the clipboard with
// the desktop hears ClipboardChanged(), and ClipboardNeeded() before a read of a closed clipboard.
// A format's block may come with desktop renderings: what such a backend hands a desktop program
// asking for a MIME type in place of converting the block itself (an 8-bit block cannot give back
// in UTF-8 the characters its code page lacked). They are not formats: FormatCount and Formats do
// not count them, and they go when the clipboard is emptied or their format's block is set again.
// A block may also be deferred: the clipboard keeps a procedure that makes it, runs it at the first
// read of the block (AsData, AsText, a desktop program asking through the backend) and keeps what it
// made; HasFormat, FormatCount and Formats answer without making anything. What the procedure throws
// reaches the reader as EClipboardException naming the format, and the procedure stays for a later
// read. Emptying the clipboard or setting the format again lets the procedure go.
// Pictures: Assign(Picture or Graphic) puts the graphic's formats (its hook runs while the
// clipboard is open); Picture->Assign(Clipboard()) takes the first registered picture format
// present (TPicture::ClipboardFormats: bitmaps last), EInvalidGraphic when there is none.
#pragma once

#include "platform/classes/Persistent.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Messages.h"

#include <functional>
#include <map>
#include <string>
#include <utility>

namespace kx {

class TGraphic;
class TPicture;

class EClipboardException : public Exception {
public:
    using Exception::Exception;
};

// Makes a deferred block's bytes.
using TClipboardRenderProc = std::function<TBytes()>;

UINT RegisterClipboardFormat(const String& Name);
String GetClipboardFormatName(UINT Format); // empty for unknown and predefined formats
// The formats a desktop's clipboard manager is offered when the program ends owning the clipboard:
// the text formats, a bitmap and the registered formats marked here (by the unit that registers
// them). The others are left, so their deferred blocks, which another program of ours does not
// read in place of these, are not made at the end.
void KeepClipboardFormatAtExit(UINT Format);
bool ClipboardFormatKeptAtExit(UINT Format);
// Text as the block of CF_UNICODETEXT or CF_TEXT that SetAsText puts.
TBytes TextClipboardBlock(const String& Text, UINT Format);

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
    void SetAsData(UINT Format, TBytes&& Data);
    TBytes AsData(UINT Format) const; // empty when absent
    void SetDeferredData(UINT Format, TClipboardRenderProc Render);
    // Needs Format's block on the clipboard (else nothing is kept); changes nothing else.
    void SetDesktopRendering(UINT Format, const std::string& Mime, TBytes Data);
    void SetDeferredDesktopRendering(UINT Format, const std::string& Mime, TClipboardRenderProc Render);
    TBytes DesktopRendering(UINT Format, const std::string& Mime) const; // empty when none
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
    void DropDesktopRenderings(UINT Format);
    void DropContent();
    void RefreshFromDesktop() const;
    // Format's block, made first when deferred; nullptr when absent.
    const TBytes* Block(UINT Format) const;

    using TRenderingKey = std::pair<UINT, std::string>;
    // A format is in FData or in FDeferred, never in both; likewise a rendering.
    mutable std::map<UINT, TBytes> FData;
    mutable std::map<UINT, TClipboardRenderProc> FDeferred;
    mutable std::map<TRenderingKey, TBytes> FDesktopRenderings; // of formats on the clipboard only
    mutable std::map<TRenderingKey, TClipboardRenderProc> FDeferredRenderings;
    int FOpenCount = 0;
    bool FEmptied = false; // the first Set* of this Open() has cleared the old content
};

// The process's clipboard.
TClipboard* Clipboard();
void DoneClipboardUnit();

} // namespace kx
