// ZipExtractTarget.cpp: zip extraction into a scratch folder, the bytes after the first being the
// archive. The first byte picks: bit 0 whether existing files may be overwritten; bit 1 files already
// in the target ("a.txt", "d/b.txt"); bit 2 links in the target that lead out of it ("link" to the
// folder beside, "flink" to a file there); bit 3 every entry extracted alone, checked after each,
// instead of all at once.
// Invariant: no crash and no hang; a refusal is an EZipException; nothing outside the target folder
// changes; no link is ever made or changed. An entry extracted alone adds folders and at most one
// file, at the place its name gives, with exactly the bytes a read of the entry gives, and a refused
// entry changes no file (the folders made on its way may stay), so no temporary file stays behind;
// after an extraction of all, finished or refused, every new or changed file is an entry's, at its
// place with its bytes.
// The scratch folder is made once per run and removed when the run ends.
#include "fuzz/FuzzSupport.h"
#include "platform/classes/ZipFile.h"
#include "platform/rtl/Unicode.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace {

using namespace kx;
using kx::fuzz::Require;
namespace fs = std::filesystem;

constexpr UInt64 Limit = 1 << 20;

// What a folder holds, by path below it: 'd' a folder, 'l' a link (with its target), 'f' a file
// (with its bytes), 'o' anything else.
using TTree = std::map<std::string, std::pair<char, std::string>>;

std::string FileBytes(const fs::path& File) {
    std::ifstream In(File, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

TTree TreeOf(const fs::path& Folder) {
    TTree Tree;
    for (const auto& Entry : fs::recursive_directory_iterator(Folder)) {
        const fs::file_status Status = Entry.symlink_status();
        const std::string Name = fs::relative(Entry.path(), Folder).string();
        if (fs::is_symlink(Status)) {
            Tree[Name] = {'l', fs::read_symlink(Entry.path()).string()};
        } else if (fs::is_directory(Status)) {
            Tree[Name] = {'d', {}};
        } else if (fs::is_regular_file(Status)) {
            Tree[Name] = {'f', FileBytes(Entry.path())};
        } else {
            Tree[Name] = {'o', {}};
        }
    }
    return Tree;
}

// The run's scratch folder: Root/box/outside/sentinel beside the target Root/box/target.
struct TScratch {
    fs::path Root = fs::temp_directory_path() / ("kx_fuzz_zipextract_" + std::to_string(getpid()));
    fs::path Box = Root / "box";
    fs::path Target = Box / "target";
    fs::path Outside = Box / "outside";
    ~TScratch() {
        std::error_code Ignored;
        fs::remove_all(Root, Ignored);
    }
};

TScratch& Scratch() {
    static TScratch S;
    return S;
}

void MakeBox(std::uint8_t Choice) {
    TScratch& S = Scratch();
    fs::remove_all(S.Box);
    fs::create_directories(S.Target);
    fs::create_directories(S.Outside);
    std::ofstream(S.Outside / "sentinel", std::ios::binary) << "outside";
    if (Choice & 2) {
        fs::create_directories(S.Target / "d");
        std::ofstream(S.Target / "a.txt", std::ios::binary) << "old a";
        std::ofstream(S.Target / "d" / "b.txt", std::ios::binary) << "old b";
    }
    if (Choice & 4) {
        fs::create_symlink("../outside", S.Target / "link");
        fs::create_symlink("../outside/sentinel", S.Target / "flink");
    }
}

void CheckOutside() {
    TScratch& S = Scratch();
    const TTree Box = TreeOf(S.Root);
    std::set<std::string> Names;
    for (const auto& [Name, Kind] : Box) {
        if (Name.starts_with("box/target/")) {
            continue;
        }
        Names.insert(Name);
    }
    Require(Names == std::set<std::string>{"box", "box/outside", "box/outside/sentinel", "box/target"},
            "something was written outside the target folder");
    Require(Box.at("box/outside/sentinel") == std::pair<char, std::string>{'f', "outside"},
            "the file outside the target folder changed");
}

// The new or changed entries of After against Before; Require()s that nothing went away.
TTree ChangesOf(const TTree& Before, const TTree& After) {
    TTree Changes;
    for (const auto& [Name, Kind] : Before) {
        Require(After.contains(Name), "an extraction removed something");
    }
    for (const auto& [Name, Kind] : After) {
        const auto Old = Before.find(Name);
        if (Old != Before.end() && Old->second == Kind) {
            continue;
        }
        Require(Kind.first != 'l' && Kind.first != 'o', "an extraction made a link or a special file");
        Changes[Name] = Kind;
    }
    return Changes;
}

std::size_t FilesIn(const TTree& Tree) {
    std::size_t Count = 0;
    for (const auto& [Name, Kind] : Tree) {
        Count += Kind.first == 'f';
    }
    return Count;
}

// Where an entry's file belongs below the target: its name's parts between "/" and "\\".
std::string PathOf(const TZipHeader& Entry) {
    std::string Path;
    std::string Part;
    for (const char C : Utf16ToUtf8(Entry.FileName) + "/") {
        if (C != '/' && C != '\\') {
            Part += C;
            continue;
        }
        if (!Part.empty()) {
            Path += (Path.empty() ? "" : "/") + Part;
        }
        Part.clear();
    }
    return Path;
}

// The entry's bytes as a read gives them; false when the read refuses it.
bool ReadEntry(TZipFile& Zip, int Index, std::string& Bytes) {
    TOwnedPtr<TBytesStream> Out(New<TBytesStream>());
    try {
        Zip.Read(Index, *Out);
    } catch (const EZipException&) {
        return false;
    }
    const TBytes Read = Out->Bytes();
    Bytes.assign(Read.begin(), Read.end());
    return true;
}

void ExtractEachAlone(TZipFile& Zip, bool Overwrite) {
    TScratch& S = Scratch();
    const String Target = Utf8ToUtf16(S.Target.string());
    for (int I = 0; I < Zip.FileCount(); ++I) {
        const TTree Before = TreeOf(S.Target);
        bool Extracted = true;
        try {
            Zip.Extract(I, Target, Overwrite);
        } catch (const EZipException&) {
            Extracted = false;
        }
        CheckOutside();
        const TTree Changes = ChangesOf(Before, TreeOf(S.Target));
        if (!Extracted || Zip.FileInfo(I).IsDirectory()) {
            Require(FilesIn(Changes) == 0, "a refused entry or a folder entry wrote a file");
            continue;
        }
        std::string Bytes;
        Require(ReadEntry(Zip, I, Bytes), "an entry was extracted that a read refuses");
        Require(FilesIn(Changes) <= 1, "one entry wrote several files");
        for (const auto& [Name, Kind] : Changes) {
            Require(Kind.first == 'd' || Name == PathOf(Zip.FileInfo(I)), "an entry's file went elsewhere");
            Require(Kind.first == 'd' || Kind.second == Bytes, "an extracted file differs from the entry's bytes");
        }
    }
}

void ExtractAll(TZipFile& Zip, bool Overwrite) {
    TScratch& S = Scratch();
    const TTree Before = TreeOf(S.Target);
    try {
        Zip.ExtractAll(Utf8ToUtf16(S.Target.string()), Overwrite);
    } catch (const EZipException&) {
        // What went before the refused entry stays; it is checked as the rest is.
    }
    CheckOutside();
    const TTree Changes = ChangesOf(Before, TreeOf(S.Target));
    if (FilesIn(Changes) == 0) {
        return;
    }
    // What each entry that reads would write where; a file left of a refused entry is in neither.
    std::set<std::pair<std::string, std::string>> Entries;
    for (int I = 0; I < Zip.FileCount(); ++I) {
        std::string Bytes;
        if (ReadEntry(Zip, I, Bytes)) {
            Entries.insert({PathOf(Zip.FileInfo(I)), Bytes});
        }
    }
    for (const auto& [Name, Kind] : Changes) {
        Require(Kind.first == 'd' || Entries.contains({Name, Kind.second}),
                "a file was written that holds no entry's bytes at that entry's place");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size == 0) {
        return 0;
    }
    const std::uint8_t Choice = Data[0];
    TOwnedPtr<TBytesStream> Archive(New<TBytesStream>(kx::fuzz::BytesOf(Data + 1, Size - 1)));
    TOwnedPtr<TZipFile> Zip(New<TZipFile>());
    try {
        Zip->Open(Archive.get(), zmRead);
    } catch (const EZipException&) {
        return 0;
    }
    Zip->SetMaxTotalSize(Limit);
    MakeBox(Choice);
    if (Choice & 8) {
        ExtractEachAlone(*Zip, Choice & 1);
    } else {
        ExtractAll(*Zip, Choice & 1);
    }
    Zip->Close();
    return 0;
}
