// ZipExtractTarget.cpp: zip extraction into a scratch folder, the bytes after the first being the
// archive. The first byte picks: bit 0 whether existing files may be overwritten; bit 1 files already
// in the target ("a.txt", "d/b.txt"); bit 2 links in the target that lead out of it ("link" to the
// folder beside, "flink" to a file there); bit 3 every entry extracted alone, checked after each,
// instead of all at once.
// Invariant: no crash and no hang; a refusal is an EZipException; nothing outside the target folder
// changes (every level between the target and the scratch root is watched, and every place outside
// it that an entry's name leads to, however far up or absolute); no link is ever made, changed or
// replaced; with overwriting off no file there before changes. An entry extracted alone adds folders and at most one
// file, at the place its name gives, with exactly the bytes a read of the entry gives, and a refused
// entry changes no file (the folders made on its way may stay), so no temporary file stays behind;
// after an extraction of all, finished or refused, every new or changed file is an entry's, at its
// place with its bytes.
// The scratch folder is made once per run and removed when the run ends.
#include "fuzz/FuzzSupport.h"
#include "platform/classes/ZipFile.h"
#include "platform/rtl/Unicode.h"

#include <unistd.h>

#include <algorithm>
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

// How many folders lie between the scratch root and the box, each of them watched: an entry that
// climbs out of the target lands in one of them or, climbing further, where its name leads.
constexpr int WatchedLevels = 6;

fs::path BoxIn(const fs::path& Root) {
    fs::path Box = Root;
    for (int I = 0; I < WatchedLevels; ++I) {
        Box /= "up" + std::to_string(I);
    }
    return Box / "box";
}

// The run's scratch folder: box/outside/sentinel beside the target box/target, WatchedLevels folders
// below Root.
struct TScratch {
    fs::path Root = fs::temp_directory_path() / ("kx_fuzz_zipextract_" + std::to_string(getpid()));
    fs::path Box = BoxIn(Root);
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

// What Root holds before any extraction: the folders down to the box, the box's outside folder
// with its sentinel, and the target.
std::set<std::string> ScratchNames() {
    TScratch& S = Scratch();
    std::set<std::string> Names;
    for (fs::path Level = S.Box; Level != S.Root; Level = Level.parent_path()) {
        Names.insert(Level.lexically_relative(S.Root).string());
    }
    for (const fs::path& Made : {S.Outside, S.Outside / "sentinel", S.Target}) {
        Names.insert(Made.lexically_relative(S.Root).string());
    }
    return Names;
}

void CheckOutside() {
    TScratch& S = Scratch();
    static const std::set<std::string> Expected = ScratchNames();
    const std::string Target = S.Target.lexically_relative(S.Root).string() + "/";
    const TTree Tree = TreeOf(S.Root);
    std::set<std::string> Names;
    for (const auto& [Name, Kind] : Tree) {
        if (!Name.starts_with(Target)) {
            Names.insert(Name);
        }
    }
    Require(Names == Expected, "something was written outside the target folder");
    Require(Tree.at((S.Outside / "sentinel").lexically_relative(S.Root).string()) ==
                std::pair<char, std::string>{'f', "outside"},
            "the file outside the target folder changed");
}

// Where each entry's name leads when taken literally, for those names that lead out of the target
// (by "..", or absolute), with whether something stands there before the extraction. Those far
// places are watched too: nothing may appear there.
std::map<fs::path, bool> FarPlaces(TZipFile& Zip) {
    TScratch& S = Scratch();
    std::map<fs::path, bool> Places;
    for (int I = 0; I < Zip.FileCount(); ++I) {
        std::string Name = Utf16ToUtf8(Zip.FileInfo(I).FileName);
        std::replace(Name.begin(), Name.end(), '\\', '/');
        const fs::path Literal =
            fs::path(Name).is_absolute() ? fs::path(Name).lexically_normal() : (S.Target / Name).lexically_normal();
        const fs::path Inside = Literal.lexically_relative(S.Root);
        if (Literal.empty() || (!Inside.empty() && *Inside.begin() != "..")) {
            continue; // within the scratch root, which is watched whole
        }
        std::error_code Ignored;
        Places[Literal] = fs::exists(fs::symlink_status(Literal, Ignored));
    }
    return Places;
}

void CheckFarPlaces(const std::map<fs::path, bool>& Places) {
    for (const auto& [Place, Existed] : Places) {
        std::error_code Ignored;
        Require(Existed || !fs::exists(fs::symlink_status(Place, Ignored)),
                "an entry was written where its name leads outside the target folder");
    }
}

// The new or changed entries of After against Before; Require()s that nothing went away, that no
// link or special file was made, that no link there before changed or was replaced, and, with
// overwriting off, that no file there before changed.
TTree ChangesOf(const TTree& Before, const TTree& After, bool Overwrite) {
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
        if (Old != Before.end()) {
            Require(Old->second.first != 'l', "an extraction replaced a link");
            Require(Overwrite || Old->second.first != 'f', "a file was overwritten with overwriting off");
        }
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
        const TTree Changes = ChangesOf(Before, TreeOf(S.Target), Overwrite);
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
    const TTree Changes = ChangesOf(Before, TreeOf(S.Target), Overwrite);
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
    const std::map<fs::path, bool> Far = FarPlaces(*Zip);
    if (Choice & 8) {
        ExtractEachAlone(*Zip, Choice & 1);
    } else {
        ExtractAll(*Zip, Choice & 1);
    }
    CheckFarPlaces(Far);
    Zip->Close();
    return 0;
}
