// XlsxFormatKx.h: the spreadsheet-format unit: the replaceable zip-file provider a workbook writer
// zips its parts through, and the table of built-in spreadsheet number formats.
//
// The provider class in force is one process-wide class reference: InitXlsxFormatUnit installs the
// provider over the platform's zip class (TSystemZipFileProviderKx), DoneXlsxFormatUnit clears it,
// and SetFileZipingProviderClass swaps in another. Nothing in the editor uses either service yet.
//
// A provider is idle (no stream, no archive), open after InitZipFile, and idle again after either
// FinalizeZipFile. An archive written under a file name goes through a TReplacingFileStream: the
// file appears, or replaces an existing one, only when FinalizeZipFile completes; a provider freed
// while open leaves no file and any existing one untouched.
#pragma once

#include "gridservices/Forward.h"
#include "platform/classes/Object.h"

namespace kx {

class TStream;
class TZipFile;

// A provider class reference: the class and its class function CreateInstance.
struct TFileZipingProviderClassKx {
    const TClassRef& Class;
    TCustomFileZipingProviderKx* (*CreateInstance)(); // a new provider; nullptr from the base
};
using TFileZipingProviderClass = const TFileZipingProviderClassKx*;

class TCustomFileZipingProviderKx : public TObject {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    static const TFileZipingProviderClassKx& ProviderClass();

    static TCustomFileZipingProviderKx* CreateInstance() { return nullptr; }

    // Starts an archive and returns its stream (the provider's).
    virtual TStream* InitZipFile(const String& FileName) = 0;
    // Adds all of Data under FilePathAndName, deflated.
    virtual void AddFile(TStream& Data, const String& FilePathAndName) = 0;
    // Ends the archive and releases it.
    virtual void FinalizeZipFile() = 0;
    // Ends the archive, copies all of it to AStream at AStream's position, and releases it.
    virtual void FinalizeZipFile(TStream& AStream) = 0;
};

class TSystemZipFileProviderKx : public TCustomFileZipingProviderKx {
public:
    ~TSystemZipFileProviderKx() override;

    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    static const TFileZipingProviderClassKx& ProviderClass();

    static TCustomFileZipingProviderKx* CreateInstance();

    // Frees the archive object and the stream without closing the archive: an archive written
    // under a file name is dropped.
    void Destroy() override;

    TStream* Stream() const { return FStream.get(); }

    // Raises "ZipFile is already Initialized." while open. An empty FileName writes into memory.
    TStream* InitZipFile(const String& FileName) override;
    void AddFile(TStream& Data, const String& FilePathAndName) override;
    void FinalizeZipFile() override;
    void FinalizeZipFile(TStream& AStream) override;

private:
    void CloseArchive();
    void CommitFile();
    void Release();

    TOwnedPtr<TStream> FStream;   // the archive's bytes: a memory or replacing file stream
    TOwnedPtr<TZipFile> FZipFile; // open for writing on FStream while the provider is open
};

// Returns the class in force before.
TFileZipingProviderClass SetFileZipingProviderClass(TFileZipingProviderClass NewClass);
TFileZipingProviderClass FileZipingProviderClass();

// The built-in number formats by id, 0 .. XlsxBuiltInNumberFormatCount - 1; ids without a format
// are empty. Minutes are written "nn", as the platform's date-time formats do.
constexpr int XlsxBuiltInNumberFormatCount = 50;
const String& XlsxBuiltInNumberFormat(int Id);

void InitXlsxFormatUnit();
void DoneXlsxFormatUnit();

} // namespace kx
