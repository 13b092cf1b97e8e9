// Graphic.cpp: TGraphic's shared behaviour, TPicture and the picture-format registry.
#include "platform/graphics/Graphic.h"

#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/graphics/Icon.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"

#include <algorithm>
#include <fstream>

namespace kx {

namespace {

// Loads, saves, copies and compares pictures, and picks the class for a picture from its file
// extension, its leading bytes or its clipboard format. The choices come from three lists that the
// Register routines fill and the lookups search in order. A TPicture loader makes a new graphic
// with NewGraphic, fills it and hands it to TakeGraphic as the last step, so a load that throws
// leaves the old picture in place. A change in the held graphic calls TPicture::Changed, which
// passes it on through the picture's own OnChange.
struct TFileFormat {
    String Extension; // lower case, without the dot
    String Description;
    const TClassRef* Class;
};

// Bytes must match the data exactly, starting Offset bytes from its beginning.
struct TSignature {
    TBytes Bytes;
    int Offset;
    const TClassRef* Class;
};

// The list is a local static, built on first use, so registrations made during the start-up of
// other source files find it ready.
std::vector<TFileFormat>& FileFormats() {
    static std::vector<TFileFormat> Formats;
    return Formats;
}

struct TClipboardFormat {
    Word Format;
    const TClassRef* Class;
};

std::vector<TClipboardFormat>& ClipboardFormatList() {
    static std::vector<TClipboardFormat> List;
    return List;
}

std::vector<TSignature>& Signatures() {
    static std::vector<TSignature> List;
    return List;
}

// Changes just A to Z, so the result does not depend on the locale and other letters stay as they
// are.
String LowerAscii(String S) {
    for (auto& Ch : S) {
        if (Ch >= u'A' && Ch <= u'Z') {
            Ch = static_cast<char16_t>(Ch - u'A' + u'a');
        }
    }
    return S;
}

String ExtensionOf(const String& FileName) {
    const std::size_t Dot = FileName.find_last_of(u'.');
    const std::size_t Slash = FileName.find_last_of(u"/\\");
    // A dot before the last slash belongs to a directory: "a.b/c" has no extension, while
    // "a/c.tar.GZ" gives "gz".
    if (Dot == String::npos || (Slash != String::npos && Dot < Slash)) {
        return {};
    }
    return LowerAscii(FileName.substr(Dot + 1));
}

} // namespace

TBytes ReadRest(TStream& Stream) {
    // A position past the end gives a negative difference, which becomes an empty result.
    const Int64 Count = std::max<Int64>(0, Stream.Size() - Stream.Position());
    TBytes Data(static_cast<std::size_t>(Count));
    if (Count > 0) {
        Stream.ReadBuffer(Data.data(), Count);
    }
    return Data;
}

// Takes over Decoded: the surface is destroyed whether the copy succeeds or SetSize throws, so the
// caller must not use or free it afterwards.
void TakeDecodedSurface(TBitmap& Dest, cairo_surface_t* Decoded) {
    try {
        Dest.SetSize(cairo_image_surface_get_width(Decoded), cairo_image_surface_get_height(Decoded));
    } catch (...) {
        cairo_surface_destroy(Decoded);
        throw;
    }
    cairo_t* Cr = cairo_create(Dest.Surface());
    // The source operator replaces the pixels, alpha included. The default operator would blend
    // the picture over what the bitmap already holds.
    cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(Cr, Decoded, 0, 0);
    cairo_paint(Cr);
    cairo_destroy(Cr);
    cairo_surface_destroy(Decoded);
}

cairo_surface_t* NewImageSurface(cairo_format_t Format, int Width, int Height) {
    cairo_surface_t* Surface = cairo_image_surface_create(Format, Width, Height);
    // Cairo answers a failure with an error surface and not with null, so the status has to be
    // tested, and the error surface is still destroyed. On success the caller owns the result.
    if (cairo_surface_status(Surface) == CAIRO_STATUS_SUCCESS) {
        return Surface;
    }
    cairo_surface_destroy(Surface);
    throw EInvalidGraphic(u"Cannot make a " + IntToStr(Width) + u" x " + IntToStr(Height) + u" image");
}

// Refuses sizes that the data could not plausibly hold. With MaxPixelsPerByte 8, a 100 x 100
// picture needs at least 10000 / 8 = 1250 bytes of data. MaxPixelsPerByte must not be zero.
void CheckPictureSize(std::int64_t Width, std::int64_t Height, std::size_t DataSize, std::int64_t MaxPixelsPerByte,
                      const String& Refusal) {
    const bool Fits = Width > 0 && Height > 0 && Width <= MaxSurfaceSide && Height <= MaxSurfaceSide;
    // The sides are tested first, so the products are worked out just for sides within
    // MaxSurfaceSide.
    if (!Fits || Width * Height > MaxPicturePixels ||
        Width * Height / MaxPixelsPerByte > static_cast<std::int64_t>(DataSize)) {
        throw EInvalidGraphic(Refusal);
    }
}

// ---- TGraphic

const TClassRef& TGraphic::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TGraphic>(u"TGraphic", &TPersistent::StaticClass());
    return Ref;
}

// The class makes a bare instance, and detail::Construct runs once the cast has shown it to be a
// graphic; any other object is deleted before the throw. The caller owns the result.
TGraphic* NewGraphic(const TClassRef& Class) {
    TObject* Obj = Class.NewInstance();
    auto* Graphic = dynamic_cast<TGraphic*>(Obj);
    if (!Graphic) {
        delete Obj;
        throw EInvalidGraphic(u"Class " + Class.ClassName() + u" is not a graphic class");
    }
    return detail::Construct(Graphic);
}

void TGraphic::SetSize(int AWidth, int AHeight) {
    SetWidth(AWidth);
    SetHeight(AHeight);
}

void TGraphic::SetTransparent(bool Value) {
    if (Value == FTransparent) {
        return;
    }
    FTransparent = Value;
    Changed(this);
}

// Setting true goes through Changed and so calls OnChange; setting false clears the flag silently.
void TGraphic::SetModified(bool Value) {
    if (Value) {
        Changed(this);
        return;
    }
    FModified = false;
}

void TGraphic::Changed(TObject*) {
    // The flag is set before the handler runs, so the handler already sees the graphic as
    // modified.
    FModified = true;
    if (OnChange) {
        OnChange(this);
    }
}

void TGraphic::Progress(TObject* Sender, TProgressStage Stage, Byte PercentDone, bool RedrawNow, const TRect& R,
                        const String& Msg) {
    if (OnProgress) {
        OnProgress(Sender, Stage, PercentDone, RedrawNow, R, Msg);
    }
}

void TGraphic::LoadFromFile(const String& FileName) {
    TOwnedPtr<TFileStream> Stream(New<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite));
    LoadFromStream(*Stream);
}

void TGraphic::SaveToFile(const String& FileName) {
    // The picture is written to memory first, so a SaveToStream that throws does so before
    // fmCreate has emptied an existing file.
    TOwnedPtr<TMemoryStream> Memory(New<TMemoryStream>());
    SaveToStream(*Memory);
    TOwnedPtr<TFileStream> File(New<TFileStream>(FileName, fmCreate));
    File->WriteBuffer(Memory->Memory(), Memory->Size());
}

void TGraphic::LoadFromClipboardFormat(Word, const TBytes&) {
    throw EInvalidGraphicOperation(u"Unsupported clipboard format");
}

void TGraphic::SaveToClipboardFormat(Word&, TBytes&) {
    throw EInvalidGraphicOperation(u"Unsupported clipboard format");
}

bool TGraphic::Equals(TGraphic* Graphic) {
    // The classes must be the very same one; a descendant does not count as equal.
    if (!Graphic || &Graphic->ClassType() != &ClassType()) {
        return false;
    }
    // Two empty graphics are equal and an empty one differs from a filled one, without streaming
    // either.
    if (Empty() || Graphic->Empty()) {
        return Empty() && Graphic->Empty();
    }
    TOwnedPtr<TMemoryStream> A(New<TMemoryStream>());
    TOwnedPtr<TMemoryStream> B(New<TMemoryStream>());
    SaveToStream(*A);
    Graphic->SaveToStream(*B);
    // The sizes are compared first because std::equal reads as many bytes from B as A has.
    return A->Size() == B->Size() &&
           std::equal(static_cast<const Byte*>(A->Memory()), static_cast<const Byte*>(A->Memory()) + A->Size(),
                      static_cast<const Byte*>(B->Memory()));
}

// The base version ignores the opacity and draws normally.
void TGraphic::DrawTransparent(TCanvas& Canvas, const TRect& R, Byte) {
    Draw(Canvas, R);
}

void TGraphic::DefineProperties(TFiler* Filer) {
    // The last argument says whether there is data to write, so an empty graphic stores no "Data"
    // property.
    Filer->DefineBinaryProperty(
        u"Data", [this](TStream& S) { ReadData(S); }, [this](TStream& S) { WriteData(S); }, !Empty());
}

void TGraphic::ReadData(TStream& Stream) {
    LoadFromStream(Stream);
}

void TGraphic::WriteData(TStream& Stream) {
    SaveToStream(Stream);
}

// ---- TPicture

const TClassRef& TPicture::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPicture>(u"TPicture", &TPersistent::StaticClass());
    return Ref;
}

void TPicture::Changed(TObject*) {
    if (OnChange) {
        OnChange(this);
    }
}

// Takes ownership of NewGraphic, which may be null to clear the picture. The old graphic stays
// alive until the new one is in place and wired up, and is gone before Changed tells the
// listeners.
void TPicture::TakeGraphic(TGraphic* NewGraphic) {
    TOwnedPtr<TGraphic> Old(FGraphic.release());
    FGraphic.reset(NewGraphic);
    if (FGraphic) {
        FGraphic->OnChange = TNotifyEvent(this, &TPicture::Changed);
        FGraphic->OnProgress = OnProgress;
    }
    Old.reset();
    Changed(this);
}

void TPicture::SetGraphic(const TGraphic* Value) {
    if (!Value) {
        TakeGraphic(nullptr);
        return;
    }
    // The picture keeps its own copy and the caller keeps Value. The copy is complete before the
    // old graphic is freed, so Value may be the graphic this picture already holds.
    TOwnedPtr<TGraphic> Copy(NewGraphic(Value->ClassType()));
    Copy->Assign(Value);
    TakeGraphic(Copy.release());
}

// A graphic of the class or a descendant is kept. Anything else is dropped with its contents and
// replaced by a new one, without conversion.
void TPicture::ForceType(const TClassRef& Class) {
    if (FGraphic && FGraphic->ClassType().InheritsFrom(Class)) {
        return;
    }
    TakeGraphic(NewGraphic(Class));
}

// Asking for the bitmap can change the picture: one that holds an icon loses it here and reports a
// change. ForceType makes the static_cast valid.
TBitmap* TPicture::Bitmap() {
    ForceType(TBitmap::StaticClass());
    return static_cast<TBitmap*>(FGraphic.get());
}

TIcon* TPicture::Icon() {
    ForceType(TIcon::StaticClass());
    return static_cast<TIcon*>(FGraphic.get());
}

int TPicture::Width() const {
    return FGraphic ? FGraphic->Width() : 0;
}

int TPicture::Height() const {
    return FGraphic ? FGraphic->Height() : 0;
}

void TPicture::LoadFromFile(const String& FileName) {
    const String Ext = ExtensionOf(FileName);
    // The extension alone decides the class; the contents are not examined here, unlike in
    // LoadFromStream.
    const TClassRef* Class = FindGraphicClassForExtension(Ext);
    if (!Class) {
        throw EInvalidGraphic(u"Unknown picture file extension (." + Ext + u")");
    }
    TOwnedPtr<TGraphic> NewOne(NewGraphic(*Class));
    // Progress is connected before loading so that the load can report it. OnChange is connected
    // later, in TakeGraphic, so the load itself does not reach the picture's listeners.
    NewOne->OnProgress = OnProgress;
    NewOne->LoadFromFile(FileName);
    TakeGraphic(NewOne.release());
}

void TPicture::SaveToFile(const String& FileName) {
    if (FGraphic) {
        FGraphic->SaveToFile(FileName);
    }
}

void TPicture::LoadFromStream(TStream& Stream) {
    const Int64 Start = Stream.Position();
    const TBytes Data = ReadRest(Stream);
    const TClassRef* Class = FindGraphicClassForStart(Data.data(), Data.size());
    // The signature search has read to the end, so the stream goes back to where it started. That
    // happens before the throw, which leaves an unknown format unread for the caller.
    Stream.SetPosition(Start);
    if (!Class) {
        throw EInvalidGraphic(u"Unsupported image format");
    }
    TOwnedPtr<TGraphic> NewOne(NewGraphic(*Class));
    NewOne->OnProgress = OnProgress;
    NewOne->LoadFromStream(Stream);
    TakeGraphic(NewOne.release());
}

void TPicture::SaveToStream(TStream& Stream) {
    if (FGraphic) {
        FGraphic->SaveToStream(Stream);
    }
}

void TPicture::Assign(const TPersistent* Source) {
    if (!Source) {
        SetGraphic(nullptr);
        return;
    }
    // Assigning an empty picture clears this one, since its null graphic goes to SetGraphic.
    if (const auto* Pic = dynamic_cast<const TPicture*>(Source)) {
        SetGraphic(Pic->FGraphic.get());
        return;
    }
    if (const auto* Graphic = dynamic_cast<const TGraphic*>(Source)) {
        SetGraphic(Graphic);
        return;
    }
    TPersistent::Assign(Source);
}

void TPicture::LoadFromClipboardFormat(Word Format, const TBytes& Data) {
    auto& List = ClipboardFormatList();
    auto It = std::find_if(List.begin(), List.end(), [&](const TClipboardFormat& F) { return F.Format == Format; });
    if (It == List.end()) {
        throw EInvalidGraphic(u"Unsupported clipboard format");
    }
    TOwnedPtr<TGraphic> NewOne(NewGraphic(*It->Class));
    NewOne->OnProgress = OnProgress;
    NewOne->LoadFromClipboardFormat(Format, Data);
    TakeGraphic(NewOne.release());
}

void TPicture::SaveToClipboardFormat(Word& Format, TBytes& Data) {
    // Without a graphic, Format and Data stay as the caller passed them.
    if (FGraphic) {
        FGraphic->SaveToClipboardFormat(Format, Data);
    }
}

void TPicture::AssignTo(TPersistent* Dest) const {
    // Lets a graphic be assigned from a picture. An empty picture, or a target that is not a
    // graphic, goes to the base class.
    if (auto* Graphic = dynamic_cast<TGraphic*>(Dest); Graphic && FGraphic) {
        Graphic->Assign(FGraphic.get());
        return;
    }
    TPersistent::AssignTo(Dest);
}

void TPicture::DefineProperties(TFiler* Filer) {
    // The condition also protects WriteData, which uses FGraphic without testing it.
    Filer->DefineBinaryProperty(
        u"Data", [this](TStream& S) { ReadData(S); }, [this](TStream& S) { WriteData(S); },
        FGraphic != nullptr && !FGraphic->Empty());
}

// The streamed form: the class name as a length-prefixed 8-bit string, then the graphic's data.
void TPicture::ReadData(TStream& Stream) {
    // For a TBitmap the stream holds the byte 7, the seven letters of the name and then the
    // bitmap's data. GetClass finds registered classes, and RegisterFileFormat registers them.
    Byte Length = 0;
    Stream.ReadBuffer(&Length, 1);
    std::string Name(Length, '\0');
    Stream.ReadBuffer(Name.data(), Length);
    const TClassRef* Class = GetClass(Utf8ToUtf16(Name));
    if (!Class) {
        throw EInvalidGraphic(u"Unsupported image format");
    }
    TOwnedPtr<TGraphic> NewOne(NewGraphic(*Class));
    NewOne->ReadData(Stream);
    TakeGraphic(NewOne.release());
}

void TPicture::WriteData(TStream& Stream) {
    const std::string Name = Utf16ToUtf8(FGraphic->ClassName());
    // The length has to fit in one byte, and the same limited value sets how many bytes of the
    // name are written.
    const Byte Length = static_cast<Byte>(std::min<std::size_t>(Name.size(), 255));
    Stream.WriteBuffer(&Length, 1);
    Stream.WriteBuffer(Name.data(), Length);
    FGraphic->WriteData(Stream);
}

void TPicture::RegisterFileFormat(const String& Extension, const String& Description, const TClassRef& Class) {
    const String Ext = LowerAscii(Extension);
    auto& Formats = FileFormats();
    // An extension belongs to one class at a time: registering it again replaces the earlier entry
    // and moves it to the end of the list.
    std::erase_if(Formats, [&](const TFileFormat& F) { return F.Extension == Ext; });
    // The list keeps the address of Class, so the class reference must outlive the entry.
    Formats.push_back({Ext, Description, &Class});
    RegisterClass(Class);
}

void TPicture::RegisterClipboardFormat(Word Format, const TClassRef& Class) {
    auto& List = ClipboardFormatList();
    std::erase_if(List, [&](const TClipboardFormat& F) { return F.Format == Format; });
    List.push_back({Format, &Class});
}

bool TPicture::SupportsClipboardFormat(Word Format) {
    const auto& List = ClipboardFormatList();
    return std::any_of(List.begin(), List.end(), [&](const TClipboardFormat& F) { return F.Format == Format; });
}

std::vector<Word> TPicture::ClipboardFormats() {
    std::vector<Word> Result;
    // Two passes put the formats of non-bitmap classes first and those of bitmaps last, each group
    // in order of registration.
    for (bool Bitmaps : {false, true}) {
        for (const TClipboardFormat& F : ClipboardFormatList()) {
            if (F.Class->InheritsFrom(TBitmap::StaticClass()) == Bitmaps) {
                Result.push_back(F.Format);
            }
        }
    }
    return Result;
}

// Descendants go too, so passing a base class removes the entries of the classes derived from it.
// The RegisterClass entry is not undone here.
void TPicture::UnregisterGraphicClass(const TClassRef& Class) {
    std::erase_if(FileFormats(), [&](const TFileFormat& F) { return F.Class->InheritsFrom(Class); });
    std::erase_if(ClipboardFormatList(), [&](const TClipboardFormat& F) { return F.Class->InheritsFrom(Class); });
    std::erase_if(Signatures(), [&](const TSignature& S) { return S.Class->InheritsFrom(Class); });
}

// Signatures are added without replacing earlier ones; when two match the same data, the one
// registered first wins.
void TPicture::RegisterSignature(const TBytes& Signature, int Offset, const TClassRef& Class) {
    Signatures().push_back({Signature, Offset, &Class});
}

const TClassRef* TPicture::FindGraphicClassForExtension(const String& Extension) {
    const String Ext = LowerAscii(Extension);
    for (const TFileFormat& F : FileFormats()) {
        if (F.Extension == Ext) {
            return F.Class;
        }
    }
    return nullptr;
}

const TClassRef* TPicture::FindGraphicClassForStart(const Byte* Data, std::size_t Size) {
    for (const TSignature& S : Signatures()) {
        // A 4-byte signature at offset 8 needs 12 bytes. Shorter data fails the size test before a
        // byte is compared. Offset must not be negative.
        const std::size_t End = static_cast<std::size_t>(S.Offset) + S.Bytes.size();
        if (End <= Size && std::equal(S.Bytes.begin(), S.Bytes.end(), Data + S.Offset)) {
            return S.Class;
        }
    }
    return nullptr;
}

// Builds a file-dialog filter of text and mask pairs split by bars. Formats bmp and ico described
// as Bitmaps and Icons give "All (*.bmp;*.ico)|*.bmp;*.ico|Bitmaps (*.bmp)|*.bmp|Icons
// (*.ico)|*.ico"; no match gives an empty string.
String TPicture::GraphicFilter(const TClassRef& Class) {
    String All, Each;
    for (const TFileFormat& F : FileFormats()) {
        if (!F.Class->InheritsFrom(Class)) {
            continue;
        }
        const String Mask = u"*." + F.Extension;
        All += (All.empty() ? u"" : u";") + Mask;
        Each += u"|" + F.Description + u" (" + Mask + u")|" + Mask;
    }
    return All.empty() ? String() : u"All (" + All + u")|" + All + Each;
}

String TPicture::GraphicExtension(const TClassRef& Class) {
    for (const TFileFormat& F : FileFormats()) {
        // This needs the exact class, unlike the filter and the mask, which accept descendants. A
        // class with several extensions answers the earliest one in the list.
        if (F.Class == &Class) {
            return F.Extension;
        }
    }
    return {};
}

String TPicture::GraphicFileMask(const TClassRef& Class) {
    String All;
    for (const TFileFormat& F : FileFormats()) {
        if (F.Class->InheritsFrom(Class)) {
            All += (All.empty() ? u"*." : u";*.") + F.Extension;
        }
    }
    return All;
}

// After this the lookups find nothing until formats are registered again.
void FreeGraphicFormats() {
    FileFormats().clear();
    ClipboardFormatList().clear();
    Signatures().clear();
}

} // namespace kx
