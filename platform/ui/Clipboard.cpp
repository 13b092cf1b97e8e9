// Clipboard.cpp: the in-process clipboard and the registered format names.
#include "platform/ui/Clipboard.h"

#include "platform/ui/WinApi.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphic.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <new>
#include <vector>

namespace kx {

namespace {

// A static inside a function is built on first use, so formats can be registered even while other
// static objects are still being set up.
std::vector<String>& FormatNames() {
    static std::vector<String> Names;
    return Names;
}

std::vector<UINT>& FormatsKeptAtExit() {
    static std::vector<UINT> Kept;
    return Kept;
}

// The platform's range for registered formats starts here. An identifier is this base plus the
// name's index in FormatNames, so names must never be removed or reordered.
constexpr UINT FirstRegisteredFormat = 0xC000;
static_assert(TBitmap::ClipboardFormat == CF_BITMAP);
TClipboard* GClipboard = nullptr;

} // namespace

// The first name gets 0xC000, the next 0xC001. A name that differs only in letter case gets the
// existing identifier back; an empty one gives 0.
UINT RegisterClipboardFormat(const String& Name) {
    if (Name.empty()) {
        return 0;
    }
    auto& Names = FormatNames();
    for (size_t I = 0; I < Names.size(); ++I) {
        if (CompareText(Names[I], Name) == 0) {
            return FirstRegisteredFormat + static_cast<UINT>(I);
        }
    }
    Names.push_back(Name);
    return FirstRegisteredFormat + static_cast<UINT>(Names.size() - 1);
}

String GetClipboardFormatName(UINT Format) {
    const auto& Names = FormatNames();
    // The lower bound is tested first because the subtraction is unsigned and would wrap for a
    // smaller format. Predefined formats such as CF_TEXT thus have no name here.
    if (Format < FirstRegisteredFormat || Format - FirstRegisteredFormat >= Names.size()) {
        return {};
    }
    return Names[Format - FirstRegisteredFormat];
}

void KeepClipboardFormatAtExit(UINT Format) {
    // The check covers the built-in formats as well as the list, so no entry is added twice.
    if (!ClipboardFormatKeptAtExit(Format)) {
        FormatsKeptAtExit().push_back(Format);
    }
}

bool ClipboardFormatKeptAtExit(UINT Format) {
    if (Format == CF_TEXT || Format == CF_UNICODETEXT || Format == CF_BITMAP) {
        return true;
    }
    const std::vector<UINT>& Kept = FormatsKeptAtExit();
    return std::find(Kept.begin(), Kept.end(), Format) != Kept.end();
}

const TClassRef& TClipboard::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TClipboard>(u"TClipboard", &TPersistent::StaticClass());
    return Ref;
}

// While Open, the program reads what it is writing; only a closed clipboard may take in what
// another program put on the desktop's.
void TClipboard::RefreshFromDesktop() const {
    if (FOpenCount == 0) {
        UiBackend().ClipboardNeeded();
    }
}

void TClipboard::Open() {
    // Opens nest, and only the outermost one starts a new session, in which the first write will
    // empty the clipboard.
    if (FOpenCount++ == 0) {
        FEmptied = false;
    }
}

void TClipboard::Close() {
    // A Close without an Open is ignored, so the count never goes negative.
    if (FOpenCount == 0) {
        return;
    }
    // The backend hears of a change once, at the outermost Close, and only if the session emptied
    // or wrote something; a session that merely read stays silent.
    if (--FOpenCount == 0 && FEmptied) {
        UiBackend().ClipboardChanged();
    }
}

void TClipboard::DropContent() {
    FData.clear();
    FDeferred.clear();
    FDesktopRenderings.clear();
    FDeferredRenderings.clear();
}

// The first write of a session drops the old content and later ones add to it. Open, SetAsText,
// SetAsData, Close leaves both on the clipboard; without the outer Open, the SetAsData would drop
// the text.
void TClipboard::BeginChange() {
    Open();
    if (!FEmptied) {
        DropContent();
        FEmptied = true;
    }
}

void TClipboard::EndChange() {
    Close();
}

void TClipboard::Clear() {
    Open();
    DropContent();
    // Marks the session as changed, so Close notifies even though nothing was put, and a later
    // write in the same session doesn't empty again.
    FEmptied = true;
    Close();
}

bool TClipboard::HasFormat(UINT Format) const {
    RefreshFromDesktop();
    // A deferred format counts as present without its procedure being run.
    return FData.count(Format) != 0 || FDeferred.count(Format) != 0;
}

int TClipboard::FormatCount() const {
    RefreshFromDesktop();
    // Each writer removes its format from the other map, so no format is counted twice.
    return static_cast<int>(FData.size() + FDeferred.size());
}

UINT TClipboard::Formats(int Index) const {
    // FormatCount also takes in the desktop's content, so the maps read below are up to date.
    if (Index < 0 || Index >= FormatCount()) {
        throw EListError(Format(u"List index out of bounds (%d)", {Index}));
    }
    std::vector<UINT> All;
    for (const auto& Entry : FData) {
        All.push_back(Entry.first);
    }
    for (const auto& Entry : FDeferred) {
        All.push_back(Entry.first);
    }
    // Sorting across both maps keeps an index steady when a deferred block is made and moves from
    // one map to the other.
    std::sort(All.begin(), All.end());
    return All[static_cast<std::size_t>(Index)];
}

namespace {

// Names the format for error messages: a registered one in quotes, any other by its number.
String ClipboardFormatText(UINT Format) {
    const String Name = GetClipboardFormatName(Format);
    return Name.empty() ? IntToStr(static_cast<int>(Format)) : u"\"" + Name + u"\"";
}

// Runs a deferred block's procedure; a failure becomes the reader's EClipboardException.
TBytes RunRender(const TClipboardRenderProc& Render, UINT Format) {
    // A copy: the procedure may empty the clipboard, which lets the stored one go.
    const TClipboardRenderProc Proc = Render;
    try {
        return Proc();
    } catch (const Exception& E) {
        throw EClipboardException(u"The clipboard data " + ClipboardFormatText(Format) + u" could not be made: " +
                                  E.Message());
    } catch (const std::bad_alloc&) {
        throw EClipboardException(u"The clipboard data " + ClipboardFormatText(Format) +
                                  u" could not be made: out of memory");
    }
}

} // namespace

// Returns a pointer into FData, good only until that format is replaced or the clipboard emptied.
// A deferred block is made on the first read and then stored, so its procedure runs once. If it
// fails, the entry stays and the next read tries again.
const TBytes* TClipboard::Block(UINT Format) const {
    if (const auto It = FData.find(Format); It != FData.end()) {
        return &It->second;
    }
    const auto Deferred = FDeferred.find(Format);
    if (Deferred == FDeferred.end()) {
        return nullptr;
    }
    // The procedure may change the maps, so the iterator found above is not used after this call;
    // the entry is looked up afresh.
    TBytes Made = RunRender(Deferred->second, Format);
    // Only when the procedure's entry is still there is what it made the format's block.
    const auto Still = FDeferred.find(Format);
    if (Still == FDeferred.end()) {
        return nullptr;
    }
    FDeferred.erase(Still);
    return &(FData[Format] = std::move(Made));
}

void TClipboard::SetAsData(UINT Format, const TBytes& Data) {
    SetAsData(Format, TBytes(Data));
}

void TClipboard::SetAsData(UINT Format, TBytes&& Data) {
    BeginChange();
    FDeferred.erase(Format);
    FData[Format] = std::move(Data);
    // Renderings belong to the block they were set for, so new data makes the old ones obsolete.
    DropDesktopRenderings(Format);
    EndChange();
}

void TClipboard::SetDeferredData(UINT Format, TClipboardRenderProc Render) {
    BeginChange();
    FData.erase(Format);
    FDeferred[Format] = std::move(Render);
    DropDesktopRenderings(Format);
    EndChange();
}

namespace {

template <class TMap> void EraseFormat(TMap& Map, UINT Format) {
    // Keys sort by format first and MIME type second, so the entries of one format form a single
    // run that can be erased in one step.
    const auto First = Map.lower_bound({Format, std::string()});
    auto Last = First;
    while (Last != Map.end() && Last->first.first == Format) {
        ++Last;
    }
    Map.erase(First, Last);
}

} // namespace

void TClipboard::DropDesktopRenderings(UINT Format) {
    EraseFormat(FDesktopRenderings, Format);
    EraseFormat(FDeferredRenderings, Format);
}

void TClipboard::SetDesktopRendering(UINT Format, const std::string& Mime, TBytes Data) {
    // A rendering only accompanies a format that is already present, so the data has to be put
    // first. No change is announced here, so both calls belong in one Open session; the closing
    // notification then finds the rendering in place.
    if (FData.count(Format) == 0 && FDeferred.count(Format) == 0) {
        return;
    }
    FDeferredRenderings.erase({Format, Mime});
    FDesktopRenderings[{Format, Mime}] = std::move(Data);
}

void TClipboard::SetDeferredDesktopRendering(UINT Format, const std::string& Mime, TClipboardRenderProc Render) {
    if (FData.count(Format) == 0 && FDeferred.count(Format) == 0) {
        return;
    }
    FDesktopRenderings.erase({Format, Mime});
    FDeferredRenderings[{Format, Mime}] = std::move(Render);
}

TBytes TClipboard::DesktopRendering(UINT Format, const std::string& Mime) const {
    const TRenderingKey Key{Format, Mime};
    if (const auto It = FDesktopRenderings.find(Key); It != FDesktopRenderings.end()) {
        return It->second;
    }
    const auto Deferred = FDeferredRenderings.find(Key);
    if (Deferred == FDeferredRenderings.end()) {
        return {};
    }
    TBytes Made = RunRender(Deferred->second, Format);
    const auto Still = FDeferredRenderings.find(Key);
    // If the procedure emptied the clipboard, the caller still gets the bytes but they are not
    // stored. Block gives nullptr in the same case.
    if (Still == FDeferredRenderings.end()) {
        return Made;
    }
    FDeferredRenderings.erase(Still);
    return FDesktopRenderings[Key] = std::move(Made);
}

// Returns a copy, so the caller may keep it after the clipboard changes. A missing format and an
// empty block both give no bytes; HasFormat tells them apart.
TBytes TClipboard::AsData(UINT Format) const {
    RefreshFromDesktop();
    const TBytes* Data = Block(Format);
    return Data == nullptr ? TBytes{} : *Data;
}

String TClipboard::AsText() const {
    RefreshFromDesktop();
    // The Unicode block is preferred because the ANSI one may have lost characters. Either is cut
    // at its first zero, or taken whole if it has none.
    if (const TBytes* Unicode = Block(CF_UNICODETEXT)) {
        const String S = DecodeBytes(Unicode->data(), Unicode->size(), TTextEncoding::Utf16LE);
        return S.substr(0, S.find(u'\0'));
    }
    if (const TBytes* Ansi = Block(CF_TEXT)) {
        const AnsiString A(Ansi->begin(), Ansi->end());
        return AnsiToString(A.substr(0, A.find('\0')));
    }
    return {};
}

// A text block ends at its first zero, for AsText and for every other program: a NUL inside the
// text is put as a blank, so the text after it arrives.
TBytes TextClipboardBlock(const String& Text, UINT Format) {
    if (Format == CF_UNICODETEXT) {
        // The buffer starts out zeroed with room for one more unit, which is the terminator. "Hi"
        // gives six bytes, low byte first: 48 00 69 00 00 00.
        TBytes Unicode((Text.size() + 1) * 2, 0);
        for (std::size_t I = 0; I < Text.size(); ++I) {
            const Char Unit = Text[I] == u'\0' ? u' ' : Text[I];
            Unicode[2 * I] = static_cast<Byte>(Unit & 0xFF);
            Unicode[2 * I + 1] = static_cast<Byte>(Unit >> 8);
        }
        return Unicode;
    }
    const AnsiString A = StringToAnsi(Text);
    TBytes Ansi(A.begin(), A.end());
    // Has to come before the terminator is added, or that would become a blank as well.
    std::replace(Ansi.begin(), Ansi.end(), Byte(0), Byte(' '));
    Ansi.push_back(0);
    return Ansi;
}

void TClipboard::SetAsText(const String& Value) {
    // Both text forms go in under one change, so the backend is notified once and no reader sees
    // one without the other.
    BeginChange();
    FData[CF_UNICODETEXT] = TextClipboardBlock(Value, CF_UNICODETEXT);
    FData[CF_TEXT] = TextClipboardBlock(Value, CF_TEXT);
    FDeferred.erase(CF_UNICODETEXT);
    FDeferred.erase(CF_TEXT);
    DropDesktopRenderings(CF_UNICODETEXT);
    DropDesktopRenderings(CF_TEXT);
    EndChange();
}

void TClipboard::Assign(const TPersistent* Source) {
    if (const auto* Picture = dynamic_cast<const TPicture*>(Source)) {
        // A picture without a graphic leaves the clipboard as it was.
        if (Picture->Graphic()) {
            AssignGraphic(*Picture->Graphic());
        }
        return;
    }
    if (const auto* Graphic = dynamic_cast<const TGraphic*>(Source)) {
        // The hooks are not const (a format may encode on demand), so a copy saves.
        TOwnedPtr<TPicture> Copy(New<TPicture>());
        Copy->SetGraphic(Graphic);
        AssignGraphic(*Copy->Graphic());
        return;
    }
    TPersistent::Assign(Source);
}

void TClipboard::AssignGraphic(TGraphic& Graphic) {
    Open();
    // Closes even when saving throws. The old content survives such a failure, because nothing is
    // emptied until SetAsData.
    TScopeExit Closing([this] { Close(); });
    Word Format = 0;
    TBytes Data;
    Graphic.SaveToClipboardFormat(Format, Data);
    SetAsData(Format, Data);
}

void TClipboard::AssignTo(TPersistent* Dest) const {
    if (auto* Picture = dynamic_cast<TPicture*>(Dest)) {
        AssignToPicture(*Picture);
        return;
    }
    // Tested ahead of the general TGraphic case: a bitmap accepts CF_BITMAP alone, even when
    // another picture format is available.
    if (auto* Bitmap = dynamic_cast<TBitmap*>(Dest)) {
        if (!HasFormat(CF_BITMAP)) {
            throw EInvalidGraphic(u"Unsupported clipboard format");
        }
        Bitmap->LoadFromClipboardFormat(CF_BITMAP, AsData(CF_BITMAP));
        return;
    }
    if (auto* Graphic = dynamic_cast<TGraphic*>(Dest)) {
        // The format found decides the graphic's class, so it is loaded into a temporary picture
        // and then assigned to Dest.
        TOwnedPtr<TPicture> Picture(New<TPicture>());
        AssignToPicture(*Picture);
        Graphic->Assign(Picture->Graphic());
        return;
    }
    TPersistent::AssignTo(Dest);
}

void TClipboard::AssignToPicture(TPicture& Picture) const {
    // The first registered format that is present wins, so the order of ClipboardFormats is the
    // order of preference.
    for (Word Format : TPicture::ClipboardFormats()) {
        if (HasFormat(Format)) {
            Picture.LoadFromClipboardFormat(Format, AsData(Format));
            return;
        }
    }
    throw EInvalidGraphic(u"Unsupported clipboard format");
}

TClipboard* Clipboard() {
    // Made on first use. DoneClipboardUnit sets the pointer back to null, so a later call would
    // start a new, empty clipboard.
    if (!GClipboard) {
        GClipboard = New<TClipboard>();
    }
    return GClipboard;
}

void DoneClipboardUnit() {
    FreeAndNil(GClipboard);
}

} // namespace kx
