// ReplacingFileStreamTest.cpp: the target changes only on Commit(), and only to a complete file.
#include "platform/classes/ReplacingFileStream.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"
#include "tests/platform/SpecialFilesSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace kx {
namespace {

namespace fs = std::filesystem;

using TReplacingPtr = TOwnedPtr<TReplacingFileStream>;

// Gives each test an empty folder named after the process id, so that test processes running at
// once do not meet, and removes it afterwards.
class ReplacingFileStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = fs::temp_directory_path() / ("kx_replacing_test_" + std::to_string(::getpid()));
        // Clears what a run that ended before TearDown may have left under the same process id.
        fs::remove_all(Folder);
        fs::create_directories(Folder);
    }
    void TearDown() override { fs::remove_all(Folder); }

    // A file that cannot be opened reads as an empty string, so a test that expects contents also
    // proves that the file is there.
    static std::string ReadAll(const fs::path& Path) {
        std::ifstream In(Path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(In), {});
    }
    static void WriteAll(const fs::path& Path, const std::string& Text) {
        std::ofstream(Path, std::ios::binary) << Text;
    }
    // The order of a directory iterator is unspecified, so the names are sorted to allow
    // comparison with a fixed list. A temporary file left behind shows up here as an extra name.
    std::vector<std::string> Listing() const {
        std::vector<std::string> Names;
        for (const auto& Entry : fs::directory_iterator(Folder)) {
            Names.push_back(Entry.path().filename().string());
        }
        std::sort(Names.begin(), Names.end());
        return Names;
    }
    // The returned pointer owns the stream; dropping it before Commit() abandons the write. A
    // target that cannot be written throws from here, before any data is given.
    TReplacingPtr Open(const fs::path& Path) {
        return TReplacingPtr(New<TReplacingFileStream>(Utf8ToUtf16(Path.string())));
    }

    fs::path Folder;
};

TEST_F(ReplacingFileStreamTest, TargetChangesOnlyOnCommit) {
    const fs::path Target = Folder / "out.bin";
    WriteAll(Target, "old contents");
    ::chmod(Target.c_str(), 0640);
    TReplacingPtr Stream = Open(Target);
    // With more data than the buffer holds, some of it has to leave memory before Commit(). The
    // check that follows therefore proves that those bytes went somewhere other than the target.
    const std::string Text(200000, 'x'); // more than the buffer holds
    Stream->WriteBuffer(Text.data(), static_cast<Int64>(Text.size()));
    EXPECT_EQ(ReadAll(Target), "old contents");
    EXPECT_EQ(Listing().size(), 2u) << "the temporary file sits beside the target";
    Stream->Commit();
    EXPECT_TRUE(Stream->Committed());
    EXPECT_EQ(ReadAll(Target), Text);
    EXPECT_EQ(Listing(), std::vector<std::string>{"out.bin"});
    struct stat Info {};
    ASSERT_EQ(::stat(Target.c_str(), &Info), 0);
    // The mask 07777 removes the file type from st_mode and leaves the permission bits. The new
    // contents were first written to another file, so the mode 0640 has to be carried over to it.
    EXPECT_EQ(Info.st_mode & 07777, 0640u) << "a replaced file keeps its mode";
}

TEST_F(ReplacingFileStreamTest, FreedUncommittedLeavesNoFileAndAnExistingOneWhole) {
    const fs::path Existing = Folder / "existing.bin";
    WriteAll(Existing, "keep me");
    // One target exists and the other does not: the first must keep its contents, the second must
    // not appear at all.
    for (const fs::path& Target : {Existing, Folder / "new.bin"}) {
        SCOPED_TRACE(Target.filename().string());
        TReplacingPtr Stream = Open(Target);
        Stream->WriteBuffer("half", 4);
        // Frees the stream without Commit(), which has to remove the temporary file as well; the
        // listing below would show it.
        Stream.reset();
    }
    EXPECT_EQ(ReadAll(Existing), "keep me");
    EXPECT_EQ(Listing(), std::vector<std::string>{"existing.bin"});
}

// Position, size, reads and overwrites must agree with a plain string that gets the same edits,
// wherever the bytes are at that moment. The numbers 0 to 29999 with their commas make 168890
// bytes, and as the text changes all along, a block written at the wrong offset shows up in the
// final comparison.
TEST_F(ReplacingFileStreamTest, SeeksReadsAndPatchesThroughTheBuffer) {
    const fs::path Target = Folder / "patched.bin";
    TReplacingPtr Stream = Open(Target);
    std::string Expected;
    for (int I = 0; I < 30000; ++I) {
        const std::string Piece = std::to_string(I) + ",";
        Stream->WriteBuffer(Piece.data(), static_cast<Int64>(Piece.size()));
        Expected += Piece;
    }
    EXPECT_EQ(Stream->Position(), static_cast<Int64>(Expected.size()));
    EXPECT_EQ(Stream->Size(), static_cast<Int64>(Expected.size()));
    // The text starts "0,1,2,3,4,5,", so bytes 5 to 9 are ",3,4," and become "PATCH". Reading
    // eight bytes from offset 3 must then give ",2PATCH5", which spans the patch and the old bytes
    // on both sides of it.
    Stream->SetPosition(5);
    Stream->WriteBuffer("PATCH", 5);
    Expected.replace(5, 5, "PATCH");
    Stream->SetPosition(3);
    // Nine zeroed bytes for a read of eight keep a terminator for the string built from them.
    char Back[9] = {};
    Stream->ReadBuffer(Back, 8);
    EXPECT_EQ(std::string(Back), Expected.substr(3, 8));
    // The read left the position at 11, so without this seek "end" would overwrite bytes near the
    // start and not extend the file.
    Stream->Seek(0, soEnd);
    Stream->WriteBuffer("end", 3);
    Expected += "end";
    Stream->Commit();
    EXPECT_EQ(ReadAll(Target), Expected);
}

TEST_F(ReplacingFileStreamTest, ALinkIsWrittenThroughAndStaysALink) {
    const fs::path Real = Folder / "real.bin";
    const fs::path Link = Folder / "link.bin";
    WriteAll(Real, "before");
    // The link holds a relative name, which is resolved from the folder of the link and not from
    // the current one. Replacing the link's own name on Commit() would turn it into a regular file
    // and leave real.bin with its old contents.
    fs::create_symlink("real.bin", Link);
    TReplacingPtr Stream = Open(Link);
    Stream->WriteBuffer("after", 5);
    Stream->Commit();
    EXPECT_TRUE(fs::is_symlink(Link));
    EXPECT_EQ(ReadAll(Real), "after");
}

TEST_F(ReplacingFileStreamTest, RefusesWhatItMayNotReplace) {
    const fs::path ReadOnly = Folder / "read-only.bin";
    WriteAll(ReadOnly, "locked");
    ::chmod(ReadOnly.c_str(), 0444);
    fs::create_directories(Folder / "folder");
    // A file without write permission, a folder, and a file whose parent folder does not exist.
    const fs::path Cases[] = {ReadOnly, Folder / "folder", Folder / "missing" / "x.bin"};
    for (const fs::path& Target : Cases) {
        SCOPED_TRACE(Target.string());
        // The refusal comes from opening, so the caller learns of it before producing any data.
        // The listing after the loop shows that no temporary file was left by the attempts.
        EXPECT_THROW(Open(Target), EFCreateError);
    }
    EXPECT_EQ(ReadAll(ReadOnly), "locked");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"folder", "read-only.bin"}));
}

// Regression: a FIFO or a device under the name was refused with the system's "Invalid argument",
// which says nothing of why; the refusal now names what the name is, as the file open does.
TEST_F(ReplacingFileStreamTest, ANameThatIsNoRegularFileIsRefusedSayingWhatItIs) {
    for (const test::TSpecialFileCase& Case : test::SpecialFileCases) {
        SCOPED_TRACE(Case.What);
        const fs::path Target = Folder / "special";
        test::MakeSpecialFile(Target, Case.Kind);
        const String Name = Utf8ToUtf16(Target.string());
        try {
            Open(Target);
            ADD_FAILURE() << "not refused";
        } catch (const EFCreateError& Error) {
            EXPECT_EQ(Error.Message(),
                      u"Cannot write file \"" + Name + u"\". It is " + Case.Named + u", not a regular file");
        }
        // The special file is still there under its name, with no temporary file beside it.
        EXPECT_EQ(Listing(), std::vector<std::string>{"special"});
        // Each case makes its file under the same name, so the name has to be free again for the
        // next one.
        fs::remove_all(Target);
    }
}

} // namespace
} // namespace kx
