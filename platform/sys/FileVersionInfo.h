// FileVersionInfo.h: TSysFileVersionInfo, the reader of a program file's version block.
// The block has the classic version-resource layout (fixed file information, "StringFileInfo"
// string tables, "VarFileInfo" translations). Our executables carry it in the ELF section
// ".kxversion", which a build step fills; a file without that section has no version information.
// The reader parses the whole block in Create and keeps it; Items() is the selected string table.
// Invariant: 0 <= LanguageIndex() < LanguageCount() whenever a table exists.
#pragma once

#include "platform/classes/Object.h"
#include "platform/graphics/Forward.h"
#include "platform/rtl/Set.h"
#include "platform/sys/CharTable.h"

#include <memory>
#include <vector>

namespace kx {

class TStrings;
class TStringList;

class ESysFileVersionInfoError : public ESysError {
public:
    using ESysError::ESysError;
};

enum class TFileFlag { ffDebug, ffInfoInferred, ffPatched, ffPreRelease, ffPrivateBuild, ffSpecialBuild };
using TFileFlags = TSet<TFileFlag, 8>;

struct TLangIdRec {
    Word LangId = 0;
    Word CodePage = 0;
    Cardinal Pair() const { return LangId | (static_cast<Cardinal>(CodePage) << 16); }
};

// The 52-byte fixed file information, as stored.
struct TVSFixedFileInfo {
    Cardinal Signature = 0;
    Cardinal StrucVersion = 0;
    Cardinal FileVersionMS = 0;
    Cardinal FileVersionLS = 0;
    Cardinal ProductVersionMS = 0;
    Cardinal ProductVersionLS = 0;
    Cardinal FileFlagsMask = 0;
    Cardinal FileFlags = 0;
    Cardinal FileOS = 0;
    Cardinal FileType = 0;
    Cardinal FileSubtype = 0;
    Cardinal FileDateMS = 0;
    Cardinal FileDateLS = 0;
};

// The raw version block of a file; empty when it has none (or is no ELF file).
AnsiString ReadVersionBlock(const String& FileName);
// Only the fixed information; false without a block or with a root value not 52 bytes long.
bool ReadFixedFileInfo(const String& FileName, TVSFixedFileInfo& FixedInfo);

class TSysFileVersionInfo : public TObject {
public:
    TSysFileVersionInfo();
    ~TSysFileVersionInfo() override;

    // Reads and parses the file's block: "The file %s does not exist", "File contains no version
    // information".
    virtual void Create(const String& FileName);
    // Parses a block held in memory (the same checks and messages, no file involved).
    virtual void CreateFromBlock(const AnsiString& Block);
    void Destroy() override;

    String Comments() const { return VersionKeyValue(1); }
    String CompanyName() const { return VersionKeyValue(2); }
    String FileDescription() const { return VersionKeyValue(3); }
    String FileVersion() const { return VersionKeyValue(4); }
    String InternalName() const { return VersionKeyValue(5); }
    String LegalCopyright() const { return VersionKeyValue(6); }
    String LegalTradeMarks() const { return VersionKeyValue(7); }
    String OriginalFilename() const { return VersionKeyValue(8); }
    String ProductName() const { return VersionKeyValue(9); }
    String ProductVersion() const { return VersionKeyValue(10); }
    String SpecialBuild() const { return VersionKeyValue(11); }
    String PrivateBuild() const { return VersionKeyValue(12); }
    // The selected table's value of the key of that index (1 "Comments" ... 12 "PrivateBuild").
    String VersionKeyValue(int Index) const;

    TStrings* Items() const;
    int LanguageCount() const { return static_cast<int>(FLanguages.size()); }
    const TLangIdRec& Languages(int Index) const { return FLanguages[Index]; }
    int TranslationCount() const { return static_cast<int>(FTranslations.size()); }
    const TLangIdRec& Translations(int Index) const { return FTranslations[Index]; }
    int LanguageIndex() const { return FLanguageIndex; }
    // "Illegal language index" outside 0..LanguageCount()-1.
    void SetLanguageIndex(int Value);

    const TVSFixedFileInfo& FixedInfo() const { return FFixedInfo; }
    TFileFlags FileFlags() const { return FFileFlags; }
    Cardinal FileOS() const { return FFixedInfo.FileOS; }
    Cardinal FileType() const { return FFixedInfo.FileType; }
    Cardinal FileSubType() const { return FFixedInfo.FileSubtype; }
    String BinFileVersion() const;
    String BinProductVersion() const;

    String FileVersionMajor() const;
    String FileVersionMinor() const;
    String FileVersionRelease() const;
    String FileVersionBuild() const;
    String ProductVersionMajor() const;
    String ProductVersionMinor() const;
    String ProductVersionRelease() const;
    String ProductVersionBuild() const;

private:
    class TParser;

    void Parse();
    void FillItems();

    AnsiString FBuffer;
    TVSFixedFileInfo FFixedInfo;
    TFileFlags FFileFlags;
    TOwnedPtr<TStringList> FItemList; // every table's "key=value"
    std::vector<int> FItemTables;     // the table index of each FItemList entry
    TOwnedPtr<TStringList> FItems;
    std::vector<TLangIdRec> FLanguages;
    int FLanguageIndex = 0;
    std::vector<TLangIdRec> FTranslations;
};

// Part Index (0 major, 1 minor, 2 release, 3 build) of a version text whose parts are separated by
// "." or ","; a part that is not there is empty.
String VersionTextPart(const String& Version, int Index);

} // namespace kx
