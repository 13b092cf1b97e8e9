// XlsxFormatKx.cpp: see XlsxFormatKx.h.
#include "gridservices/XlsxFormatKx.h"

#include "platform/classes/ReplacingFileStream.h"
#include "platform/classes/Stream.h"
#include "platform/classes/ZipFile.h"
#include "platform/rtl/Exceptions.h"

#include <array>
#include <memory>

namespace kx {

namespace {

TFileZipingProviderClass ProviderClassInForce = nullptr;

using TNumberFormats = std::array<String, XlsxBuiltInNumberFormatCount>;
std::unique_ptr<TNumberFormats> NumberFormats; // made by InitXlsxFormatUnit, freed by DoneXlsxFormatUnit

std::unique_ptr<TNumberFormats> MakeNumberFormats() {
    auto Formats = std::make_unique<TNumberFormats>();
    TNumberFormats& F = *Formats;
    F[1] = u"0";
    F[2] = u"0.00";
    F[3] = u"#,##0";
    F[4] = u"#,##0.00";
    F[9] = u"0%";
    F[10] = u"0.00%";
    F[11] = u"0.00E+00";
    F[12] = u"# ?/?";
    F[13] = u"# ?\?/?\?"; // escaped: "??/" would read as a trigraph to older compilers
    F[14] = u"mm-dd-yy";
    F[15] = u"d-mmm-yy";
    F[16] = u"d-mmm";
    F[17] = u"mmm-yy";
    F[18] = u"h:nn AM/PM";
    F[19] = u"h:nn:ss AM/PM";
    F[20] = u"h:nn";
    F[21] = u"h:nn:ss";
    F[22] = u"m/d/yy h:nn";
    F[37] = u"#,##0; (#,##0)";
    F[38] = u"#,##0;[Red](#,##0)";
    F[39] = u"#,##0.00;(#,##0.00)";
    F[40] = u"#,##0.00;[Red](#,##0.00)";
    F[45] = u"nn:ss";
    F[46] = u"[h]:nn:ss";
    F[47] = u"nnss.0";
    F[48] = u"##0.0E+0";
    F[49] = u"@";
    return Formats;
}

} // namespace

// --- TCustomFileZipingProviderKx ---

const TClassRef& TCustomFileZipingProviderKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TCustomFileZipingProviderKx>(u"TCustomFileZipingProviderKx", &TObject::StaticClass());
    return Ref;
}

const TFileZipingProviderClassKx& TCustomFileZipingProviderKx::ProviderClass() {
    static const TFileZipingProviderClassKx Class{StaticClass(), &TCustomFileZipingProviderKx::CreateInstance};
    return Class;
}

// --- TSystemZipFileProviderKx ---

TSystemZipFileProviderKx::~TSystemZipFileProviderKx() {
    Release();
}

const TClassRef& TSystemZipFileProviderKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TSystemZipFileProviderKx>(u"TSystemZipFileProviderKx",
                                                                        &TCustomFileZipingProviderKx::StaticClass());
    return Ref;
}

const TFileZipingProviderClassKx& TSystemZipFileProviderKx::ProviderClass() {
    static const TFileZipingProviderClassKx Class{StaticClass(), &TSystemZipFileProviderKx::CreateInstance};
    return Class;
}

TCustomFileZipingProviderKx* TSystemZipFileProviderKx::CreateInstance() {
    return New<TSystemZipFileProviderKx>();
}

void TSystemZipFileProviderKx::Destroy() {
    Release();
    TCustomFileZipingProviderKx::Destroy();
}

TStream* TSystemZipFileProviderKx::InitZipFile(const String& FileName) {
    if (FStream || FZipFile) {
        throw Exception(u"ZipFile is already Initialized.");
    }
    TOwnedPtr<TStream> Stream;
    if (FileName.empty()) {
        Stream.reset(New<TMemoryStream>());
    } else {
        Stream.reset(New<TReplacingFileStream>(FileName));
    }
    TOwnedPtr<TZipFile> ZipFile(New<TZipFile>());
    ZipFile->Open(Stream.get(), zmWrite);
    FStream = std::move(Stream);
    FZipFile = std::move(ZipFile);
    return FStream.get();
}

void TSystemZipFileProviderKx::AddFile(TStream& Data, const String& FilePathAndName) {
    if (!FZipFile) {
        throw Exception(u"ZipFile is not Initialized.");
    }
    FZipFile->Add(Data, FilePathAndName, zcDeflate);
}

void TSystemZipFileProviderKx::FinalizeZipFile() {
    try {
        CloseArchive();
        CommitFile();
    } catch (...) {
        Release();
        throw;
    }
    Release();
}

void TSystemZipFileProviderKx::FinalizeZipFile(TStream& AStream) {
    try {
        CloseArchive();
        if (FStream) {
            AStream.CopyFrom(*FStream, 0);
        }
        CommitFile();
    } catch (...) {
        Release();
        throw;
    }
    Release();
}

void TSystemZipFileProviderKx::CloseArchive() {
    if (FZipFile) {
        FZipFile->Close();
    }
}

// Puts a complete archive written under a file name in place.
void TSystemZipFileProviderKx::CommitFile() {
    if (auto* File = dynamic_cast<TReplacingFileStream*>(FStream.get())) {
        File->Commit();
    }
}

void TSystemZipFileProviderKx::Release() {
    FZipFile.reset();
    FStream.reset();
}

// --- the unit ---

TFileZipingProviderClass SetFileZipingProviderClass(TFileZipingProviderClass NewClass) {
    const TFileZipingProviderClass Previous = ProviderClassInForce;
    ProviderClassInForce = NewClass;
    return Previous;
}

TFileZipingProviderClass FileZipingProviderClass() {
    return ProviderClassInForce;
}

const String& XlsxBuiltInNumberFormat(int Id) {
    Assert(NumberFormats != nullptr, "number formats read before InitXlsxFormatUnit");
    Assert(Id >= 0 && Id < XlsxBuiltInNumberFormatCount, "built-in number format id out of range");
    return (*NumberFormats)[static_cast<std::size_t>(Id)];
}

void InitXlsxFormatUnit() {
    NumberFormats = MakeNumberFormats();
    SetFileZipingProviderClass(&TSystemZipFileProviderKx::ProviderClass());
}

void DoneXlsxFormatUnit() {
    SetFileZipingProviderClass(nullptr);
    NumberFormats.reset();
}

} // namespace kx
