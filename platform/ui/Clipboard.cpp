// Clipboard.cpp: the in-process clipboard and the registered format names.
#include "platform/ui/Clipboard.h"

#include "platform/ui/WinApi.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphic.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

#include <cstring>
#include <vector>

namespace kx {

namespace {

std::vector<String>& FormatNames() {
    static std::vector<String> Names;
    return Names;
}

constexpr UINT FirstRegisteredFormat = 0xC000;
static_assert(TBitmap::ClipboardFormat == CF_BITMAP);
TClipboard* GClipboard = nullptr;

} // namespace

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
    if (Format < FirstRegisteredFormat || Format - FirstRegisteredFormat >= Names.size()) {
        return {};
    }
    return Names[Format - FirstRegisteredFormat];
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
    if (FOpenCount++ == 0) {
        FEmptied = false;
    }
}

void TClipboard::Close() {
    if (FOpenCount == 0) {
        return;
    }
    if (--FOpenCount == 0 && FEmptied) {
        UiBackend().ClipboardChanged();
    }
}

void TClipboard::BeginChange() {
    Open();
    if (!FEmptied) {
        FData.clear();
        FDesktopRenderings.clear();
        FEmptied = true;
    }
}

void TClipboard::EndChange() {
    Close();
}

void TClipboard::Clear() {
    Open();
    FData.clear();
    FDesktopRenderings.clear();
    FEmptied = true;
    Close();
}

bool TClipboard::HasFormat(UINT Format) const {
    RefreshFromDesktop();
    return FData.count(Format) != 0;
}

int TClipboard::FormatCount() const {
    RefreshFromDesktop();
    return static_cast<int>(FData.size());
}

UINT TClipboard::Formats(int Index) const {
    if (Index < 0 || Index >= FormatCount()) {
        throw EListError(Format(u"List index out of bounds (%d)", {Index}));
    }
    auto It = FData.begin();
    std::advance(It, Index);
    return It->first;
}

void TClipboard::SetAsData(UINT Format, const TBytes& Data) {
    SetAsData(Format, TBytes(Data));
}

void TClipboard::SetAsData(UINT Format, TBytes&& Data) {
    BeginChange();
    FData[Format] = std::move(Data);
    DropDesktopRenderings(Format);
    EndChange();
}

void TClipboard::DropDesktopRenderings(UINT Format) {
    const auto First = FDesktopRenderings.lower_bound({Format, std::string()});
    auto Last = First;
    while (Last != FDesktopRenderings.end() && Last->first.first == Format) {
        ++Last;
    }
    FDesktopRenderings.erase(First, Last);
}

void TClipboard::SetDesktopRendering(UINT Format, const std::string& Mime, TBytes Data) {
    if (FData.count(Format) == 0) {
        return;
    }
    FDesktopRenderings[{Format, Mime}] = std::move(Data);
}

TBytes TClipboard::DesktopRendering(UINT Format, const std::string& Mime) const {
    const auto It = FDesktopRenderings.find({Format, Mime});
    return It == FDesktopRenderings.end() ? TBytes{} : It->second;
}

TBytes TClipboard::AsData(UINT Format) const {
    RefreshFromDesktop();
    auto It = FData.find(Format);
    return It == FData.end() ? TBytes{} : It->second;
}

String TClipboard::AsText() const {
    RefreshFromDesktop();
    if (auto It = FData.find(CF_UNICODETEXT); It != FData.end()) {
        String S(It->second.size() / 2, u'\0');
        std::memcpy(S.data(), It->second.data(), S.size() * 2);
        return S.substr(0, S.find(u'\0'));
    }
    if (auto It = FData.find(CF_TEXT); It != FData.end()) {
        const AnsiString A(It->second.begin(), It->second.end());
        return AnsiToString(A.substr(0, A.find('\0')));
    }
    return {};
}

void TClipboard::SetAsText(const String& Value) {
    BeginChange();
    TBytes Unicode((Value.size() + 1) * 2, 0);
    std::memcpy(Unicode.data(), Value.data(), Value.size() * 2);
    FData[CF_UNICODETEXT] = std::move(Unicode);
    const AnsiString A = StringToAnsi(Value);
    TBytes Ansi(A.begin(), A.end());
    Ansi.push_back(0);
    FData[CF_TEXT] = std::move(Ansi);
    DropDesktopRenderings(CF_UNICODETEXT);
    DropDesktopRenderings(CF_TEXT);
    EndChange();
}

void TClipboard::Assign(const TPersistent* Source) {
    if (const auto* Picture = dynamic_cast<const TPicture*>(Source)) {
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
    if (auto* Bitmap = dynamic_cast<TBitmap*>(Dest)) {
        if (!HasFormat(CF_BITMAP)) {
            throw EInvalidGraphic(u"Unsupported clipboard format");
        }
        Bitmap->LoadFromClipboardFormat(CF_BITMAP, AsData(CF_BITMAP));
        return;
    }
    if (auto* Graphic = dynamic_cast<TGraphic*>(Dest)) {
        TOwnedPtr<TPicture> Picture(New<TPicture>());
        AssignToPicture(*Picture);
        Graphic->Assign(Picture->Graphic());
        return;
    }
    TPersistent::AssignTo(Dest);
}

void TClipboard::AssignToPicture(TPicture& Picture) const {
    for (Word Format : TPicture::ClipboardFormats()) {
        if (HasFormat(Format)) {
            Picture.LoadFromClipboardFormat(Format, AsData(Format));
            return;
        }
    }
    throw EInvalidGraphic(u"Unsupported clipboard format");
}

TClipboard* Clipboard() {
    if (!GClipboard) {
        GClipboard = New<TClipboard>();
    }
    return GClipboard;
}

void DoneClipboardUnit() {
    FreeAndNil(GClipboard);
}

} // namespace kx
