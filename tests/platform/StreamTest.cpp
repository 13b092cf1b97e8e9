// StreamTest.cpp: memory, file, bytes and string streams through their public interface.
#include "platform/classes/Stream.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"
#include "tests/platform/SpecialFilesSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#if defined(KX_ADDRESS_SANITIZER)
// DefaultReallocReportsExhaustedMemory asks for more than any address space. The C library fails
// such a request with a null block, which is what the stream must handle; the sanitizer's
// allocator would instead abort the whole run unless told to behave like the C library.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}
#endif

namespace kx {
namespace {

struct TFreeObject {
    void operator()(TObject* Obj) const { Obj->Free(); }
};
template <class T> using TOwned = std::unique_ptr<T, TFreeObject>;

template <class T, class... A> TOwned<T> Make(A&&... Args) {
    return TOwned<T>(New<T>(std::forward<A>(Args)...));
}

// Raises EXPECT failures unless Fn throws E with exactly Message.
template <class E, class F> void ExpectThrowWith(F&& Fn, const String& Message) {
    try {
        Fn();
        ADD_FAILURE() << "no exception";
    } catch (const E& Error) {
        EXPECT_EQ(Utf16ToUtf8(Error.Message()), Utf16ToUtf8(Message));
    }
}

std::vector<Byte> Filled(std::size_t Count, Byte Start = 1) {
    std::vector<Byte> Data(Count);
    for (std::size_t I = 0; I < Count; ++I) {
        Data[I] = static_cast<Byte>(Start + I);
    }
    return Data;
}

std::vector<Byte> Contents(const TCustomMemoryStream& Stream) {
    const Byte* Data = static_cast<const Byte*>(Stream.Memory());
    return Data ? std::vector<Byte>(Data, Data + Stream.Size()) : std::vector<Byte>();
}

// A memory stream with the growth step of the clipboard's stream: twice HalfDelta, and a capacity
// equal to the size kept exact. It refuses capacities above Limit, as an exhausted heap would.
class TSteppedStream : public TMemoryStream {
public:
    Integer HalfDelta = 4096;
    Int64 Limit = 1 << 30;
    std::vector<Int64> Requests; // every capacity asked of Realloc, before rounding

protected:
    void* Realloc(Int64& NewCapacity) override {
        Requests.push_back(NewCapacity);
        const Int64 Delta = 2 * static_cast<Int64>(HalfDelta);
        if (NewCapacity > 0 && NewCapacity != Size()) {
            NewCapacity = (NewCapacity + Delta - 1) & ~(Delta - 1);
        }
        if (NewCapacity > Limit) {
            throw EStreamError(u"Out of memory while expanding memory stream");
        }
        // Our steps are multiples of the base's 8 KB, so the base allocates exactly this much.
        return TMemoryStream::Realloc(NewCapacity);
    }
};

class TTrimmableStream : public TMemoryStream {
public:
    void TrimToSize() { SetCapacity(Size()); }
};

// A stream that claims more bytes than it delivers, as a truncated file does.
class TShortStream : public TStream {
public:
    Int64 Read(void* Buffer, Int64 Count) override {
        const Int64 N = std::min<Int64>(Count, 3);
        std::memset(Buffer, 0xAB, static_cast<std::size_t>(N));
        FPos += N;
        return N;
    }
    Int64 Write(const void*, Int64) override { return 0; }
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override {
        FPos = Origin == soEnd ? 100 + Offset : Origin == soCurrent ? FPos + Offset : Offset;
        return FPos;
    }

private:
    Int64 FPos = 0;
};

// A stream whose current position it can tell but that cannot move to its end.
class TNoSeekStream : public TStream {
public:
    Int64 Read(void*, Int64) override { return 0; }
    Int64 Write(const void*, Int64) override { return 0; }
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override { return Origin == soCurrent && Offset == 0 ? 0 : -1; }
};

class StreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dir =
            std::filesystem::temp_directory_path() / ("kx_stream_test_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }

    String PathOf(const char* Name) const { return Utf8ToUtf16((Dir / Name).string()); }

    std::filesystem::path Dir;
};

// --- TMemoryStream ---

struct GrowthCase {
    Int64 Written;
    Int64 Capacity;
    const char* What;
};

// The platform's 8 KB step: writes round the capacity up to the next multiple of 8192.
constexpr GrowthCase GrowthCases[] = {
    {1, 8192, "one byte takes a whole step"},
    {8192, 8192, "exactly one step"},
    {8193, 16384, "one byte over a step"},
    {20000, 24576, "several steps"},
};

TEST_F(StreamTest, MemoryStreamGrowsInEightKilobyteSteps) {
    for (const GrowthCase& Case : GrowthCases) {
        SCOPED_TRACE(Case.What);
        auto Stream = Make<TMemoryStream>();
        const std::vector<Byte> Data = Filled(static_cast<std::size_t>(Case.Written));
        Stream->WriteBuffer(Data.data(), Case.Written);
        EXPECT_EQ(Stream->Capacity(), Case.Capacity);
        EXPECT_EQ(Stream->Size(), Case.Written);
        EXPECT_EQ(Stream->Position(), Case.Written);
        EXPECT_EQ(Contents(*Stream), Data);
    }
}

// A stream written in small pieces once grew one 8 KB step at a time, so n bytes cost n / 8192
// reallocations, each moving the whole block: a copy of 100 MB of grid data moved gigabytes.
TEST_F(StreamTest, MemoryStreamWrittenPieceByPieceGrowsGeometrically) {
    auto Stream = Make<TMemoryStream>();
    const std::vector<Byte> Piece = Filled(100);
    int Growths = 0;
    for (int I = 0; I < 40000; ++I) {
        const Int64 Before = Stream->Capacity();
        Stream->WriteBuffer(Piece.data(), 100);
        Growths += Stream->Capacity() != Before;
        ASSERT_LE(Stream->Capacity(), Stream->Size() * 3 / 2 + 8192) << "at most half again the data";
    }
    EXPECT_LE(Growths, 20) << "4,000,000 bytes in 100-byte pieces";
    EXPECT_EQ(Stream->Size(), 4000000);
    EXPECT_EQ(static_cast<const Byte*>(Stream->Memory())[3999999], Piece.back());
}

// Shortening a stream keeps its block; lengthening it again showed the bytes written before.
TEST_F(StreamTest, SetSizeShowsZerosWhereTheStreamGrows) {
    auto Stream = Make<TMemoryStream>();
    Stream->WriteBuffer("abcdef", 6);
    Stream->SetSize(2);
    Stream->SetSize(6);
    EXPECT_EQ(Contents(*Stream), (std::vector<Byte>{'a', 'b', 0, 0, 0, 0}));
    Stream->SetSize(20000);
    EXPECT_EQ(Contents(*Stream), [] {
        std::vector<Byte> Expected(20000, 0);
        Expected[0] = 'a';
        Expected[1] = 'b';
        return Expected;
    }());
}

TEST_F(StreamTest, CapacityEqualToSizeIsExactAndShrinkingKeepsData) {
    auto Stream = Make<TTrimmableStream>();
    const std::vector<Byte> Data = Filled(10000);
    Stream->WriteBuffer(Data.data(), 10000);
    ASSERT_EQ(Stream->Capacity(), 16384);

    Stream->TrimToSize();
    EXPECT_EQ(Stream->Capacity(), 10000);
    EXPECT_EQ(Contents(*Stream), Data);

    Stream->SetSize(100);
    EXPECT_EQ(Stream->Capacity(), 8192);
    EXPECT_EQ(Stream->Position(), 100) << "a position past the new end moves to the end";
    EXPECT_EQ(Contents(*Stream), std::vector<Byte>(Data.begin(), Data.begin() + 100));

    Stream->Clear();
    EXPECT_EQ(Stream->Capacity(), 0);
    EXPECT_EQ(Stream->Memory(), nullptr);
    EXPECT_EQ(Stream->Size(), 0);
    EXPECT_EQ(Stream->Position(), 0);
}

TEST_F(StreamTest, ReallocOverrideDecidesTheCapacity) {
    struct StepCase {
        Integer HalfDelta;
        Int64 Written;
        Int64 Capacity;
    };
    // Steps of twice HalfDelta, as the clipboard's stream uses them.
    constexpr StepCase Cases[] = {{4096, 1, 8192}, {4096, 8193, 16384}, {65536, 1, 131072}, {65536, 131073, 262144}};
    for (const StepCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "HalfDelta " << Case.HalfDelta << ", " << Case.Written << " bytes");
        auto Stream = Make<TSteppedStream>();
        Stream->HalfDelta = Case.HalfDelta;
        const std::vector<Byte> Data = Filled(static_cast<std::size_t>(Case.Written));
        Stream->WriteBuffer(Data.data(), Case.Written);
        EXPECT_EQ(Stream->Capacity(), Case.Capacity);
        EXPECT_EQ(Stream->Requests, std::vector<Int64>{Case.Written}) << "one request per growth";
        EXPECT_EQ(Contents(*Stream), Data);
    }
}

TEST_F(StreamTest, ReallocOverrideIsCalledToFreeTheBlock) {
    TSteppedStream* Stream = New<TSteppedStream>();
    Stream->WriteData(Int64(42));
    Stream->Clear();
    EXPECT_EQ(Stream->Requests, (std::vector<Int64>{8, 0}));
    Stream->WriteData(Int64(42));
    Stream->Free(); // the hook frees the block on the way out; a leak checker would catch a miss
}

TEST_F(StreamTest, FailedExpansionKeepsTheOldBlock) {
    auto Stream = Make<TSteppedStream>();
    Stream->Limit = 8192;
    const std::vector<Byte> Data = Filled(100);
    Stream->WriteBuffer(Data.data(), 100);
    void* const Block = Stream->Memory();

    const std::vector<Byte> Big = Filled(9000);
    ExpectThrowWith<EStreamError>([&] { Stream->WriteBuffer(Big.data(), 9000); },
                                  u"Out of memory while expanding memory stream");
    EXPECT_EQ(Stream->Memory(), Block);
    EXPECT_EQ(Stream->Capacity(), 8192);
    EXPECT_EQ(Stream->Position(), 100);
    EXPECT_EQ(Contents(*Stream), Data);
}

TEST_F(StreamTest, DefaultReallocReportsExhaustedMemory) {
    auto Stream = Make<TMemoryStream>();
    Stream->WriteBuffer("abc", 3);
    // Far beyond any address space, so the allocation fails on every machine.
    ExpectThrowWith<EStreamError>([&] { Stream->SetSize(Int64(1) << 62); },
                                  u"Out of memory while expanding memory stream");
    EXPECT_EQ(Stream->Size(), 3);
    EXPECT_EQ(Stream->Capacity(), 8192);
    EXPECT_EQ(std::memcmp(Stream->Memory(), "abc", 3), 0);
}

TEST_F(StreamTest, ReadingPastTheEndRaisesStreamReadError) {
    auto Stream = Make<TMemoryStream>();
    Stream->WriteBuffer("abcdef", 6);
    Stream->SetPosition(4);

    char Buffer[8] = {};
    EXPECT_EQ(Stream->Read(Buffer, 8), 2) << "Read moves what there is";
    EXPECT_EQ(std::string(Buffer, 2), "ef");
    EXPECT_EQ(Stream->Read(Buffer, 8), 0);

    Stream->SetPosition(4);
    ExpectThrowWith<EReadError>([&] { Stream->ReadBuffer(Buffer, 3); }, u"Stream read error");
    Int64 Value = 0;
    ExpectThrowWith<EReadError>([&] { Stream->ReadData(Value); }, u"Stream read error");
}

TEST_F(StreamTest, SeekOriginsAndWritesPastTheEnd) {
    auto Stream = Make<TMemoryStream>();
    Stream->WriteBuffer("0123456789", 10);
    EXPECT_EQ(Stream->Seek(2, soBeginning), 2);
    EXPECT_EQ(Stream->Seek(3, soCurrent), 5);
    EXPECT_EQ(Stream->Seek(-1, soEnd), 9);

    // A write after a seek beyond the end fills the gap with zeros.
    Stream->Seek(2, soEnd);
    Stream->WriteBuffer("X", 1);
    EXPECT_EQ(Stream->Size(), 13);
    const std::vector<Byte> Bytes = Contents(*Stream);
    EXPECT_EQ(Bytes[10], 0);
    EXPECT_EQ(Bytes[11], 0);
    EXPECT_EQ(Bytes[12], 'X');

    Stream->Seek(-5, soBeginning);
    char Buffer[2];
    EXPECT_EQ(Stream->Read(Buffer, 2), 0) << "a negative position reads nothing";
    EXPECT_EQ(Stream->Write(Buffer, 2), 0) << "and writes nothing";
}

TEST_F(StreamTest, ReadDataAndWriteDataKeepRawValues) {
    struct Record {
        Integer A;
        double B;
        Word C;
    };
    auto Stream = Make<TMemoryStream>();
    Stream->WriteData(Record{-7, 2.5, 0xBEEF});
    Stream->WriteData(Int64(1) << 40);
    EXPECT_EQ(Stream->Size(), static_cast<Int64>(sizeof(Record) + sizeof(Int64)));

    Stream->SetPosition(0);
    Record R{};
    Int64 Big = 0;
    Stream->ReadData(R);
    Stream->ReadData(Big);
    EXPECT_EQ(R.A, -7);
    EXPECT_EQ(R.B, 2.5);
    EXPECT_EQ(R.C, 0xBEEF);
    EXPECT_EQ(Big, Int64(1) << 40);
}

TEST_F(StreamTest, CopyFromCopiesAllOrPart) {
    auto Source = Make<TMemoryStream>();
    const std::vector<Byte> Data = Filled(100000); // larger than the copy buffer
    Source->WriteBuffer(Data.data(), 100000);

    auto All = Make<TMemoryStream>();
    Source->SetPosition(500);
    EXPECT_EQ(All->CopyFrom(*Source, 0), 100000) << "0 copies the whole source from its start";
    EXPECT_EQ(Contents(*All), Data);

    auto Part = Make<TMemoryStream>();
    Source->SetPosition(10);
    EXPECT_EQ(Part->CopyFrom(*Source, 5), 5);
    EXPECT_EQ(Contents(*Part), std::vector<Byte>(Data.begin() + 10, Data.begin() + 15));
    EXPECT_EQ(Source->Position(), 15);

    Source->SetPosition(99998);
    ExpectThrowWith<EReadError>([&] { Part->CopyFrom(*Source, 5); }, u"Stream read error");
}

TEST_F(StreamTest, LoadFromStreamThatFailsKeepsTheContents) {
    auto Stream = Make<TMemoryStream>();
    Stream->WriteBuffer("keep", 4);
    TShortStream Short;
    ExpectThrowWith<EReadError>([&] { Stream->LoadFromStream(Short); }, u"Stream read error");
    EXPECT_EQ(Stream->Size(), 4);
    EXPECT_EQ(std::memcmp(Stream->Memory(), "keep", 4), 0);
}

TEST_F(StreamTest, MemoryStreamSavesAndLoadsFiles) {
    auto Stream = Make<TMemoryStream>();
    const std::vector<Byte> Data = Filled(300, 200);
    Stream->WriteBuffer(Data.data(), 300);
    const String Path = PathOf("Файл.bin"); // a Cyrillic name goes to disk as UTF-8
    Stream->SaveToFile(Path);
    ASSERT_TRUE(std::filesystem::exists(Dir / "Файл.bin"));

    auto Loaded = Make<TMemoryStream>();
    Loaded->LoadFromFile(Path);
    EXPECT_EQ(Contents(*Loaded), Data);
}

// --- TFileStream ---

TEST_F(StreamTest, FileStreamWritesReadsSeeksAndResizes) {
    const String Path = PathOf("data.bin");
    {
        auto File = Make<TFileStream>(Path, fmCreate);
        File->WriteBuffer("hello world", 11);
        EXPECT_EQ(File->Size(), 11);
        File->SetSize(5);
        EXPECT_EQ(File->Position(), 5);
        File->WriteBuffer("!", 1);
    }
    auto File = Make<TFileStream>(Path, fmOpenReadWrite | fmShareDenyNone);
    EXPECT_EQ(File->Size(), 6);
    char Buffer[6];
    File->ReadBuffer(Buffer, 6);
    EXPECT_EQ(std::string(Buffer, 6), "hello!");
    EXPECT_EQ(File->Seek(-2, soEnd), 4);
    ExpectThrowWith<EReadError>([&] { File->ReadBuffer(Buffer, 3); }, u"Stream read error");
}

TEST_F(StreamTest, FileStreamErrorsNameTheFileAndTheReason) {
    const String Missing = PathOf("missing.bin");
    const String InMissingDir = PathOf("no-such-dir/new.bin");
    ExpectThrowWith<EFOpenError>([&] { Make<TFileStream>(Missing, fmOpenRead); },
                                 u"Cannot open file \"" + Missing + u"\". No such file or directory");
    ExpectThrowWith<EFCreateError>([&] { Make<TFileStream>(InMissingDir, fmCreate); },
                                   u"Cannot create file \"" + InMissingDir + u"\". No such file or directory");

    const String Folder = Utf8ToUtf16(Dir.string());
    ExpectThrowWith<EFOpenError>([&] { Make<TFileStream>(Folder, fmOpenRead); },
                                 u"Cannot open file \"" + Folder + u"\". Is a directory");

    // Both are file stream errors, so one handler can take either.
    EXPECT_THROW(Make<TFileStream>(Missing, fmOpenReadWrite), EFileStreamError);

    std::ofstream(Dir / "readonly.bin") << "abc";
    auto ReadOnly = Make<TFileStream>(PathOf("readonly.bin"), fmOpenRead);
    ExpectThrowWith<EWriteError>([&] { ReadOnly->WriteBuffer("x", 1); }, u"Stream write error");
}

// Regression: a FIFO opened for reading blocked until some program wrote to it, and a device opened
// like a file; a reader that must get a file had no way to refuse either. With fmRegularFileOnly
// the open never blocks and names what it found instead.
TEST_F(StreamTest, OnlyARegularFileOpensTheRestIsNamed) {
    for (const test::TSpecialFileCase& Case : test::SpecialFileCases) {
        SCOPED_TRACE(Case.What);
        const std::filesystem::path Path = Dir / "special";
        std::filesystem::remove_all(Path);
        test::MakeSpecialFile(Path, Case.Kind);
        test::TFifoReleaser Release(Path, std::chrono::milliseconds(2000));
        ExpectThrowWith<EFOpenError>([&] { Make<TFileStream>(PathOf("special"), fmOpenRead | fmRegularFileOnly); },
                                     test::NotRegularFileMessage(PathOf("special"), Case));
        EXPECT_FALSE(Release.HadToRelease()) << "the reader waited on the FIFO";
    }
    std::ofstream(Dir / "file.bin") << "abc";
    std::filesystem::create_symlink(Dir / "file.bin", Dir / "link.bin");
    auto File = Make<TFileStream>(PathOf("link.bin"), fmOpenRead | fmShareDenyWrite | fmRegularFileOnly);
    char Buffer[3];
    File->ReadBuffer(Buffer, 3);
    EXPECT_EQ(std::string(Buffer, 3), "abc") << "a link to a regular file is read";
}

// A stream that cannot seek (a pipe, a device) has no size; -1 taken for one passed every size limit
// and then asked for a buffer of 2^64 - 1 bytes.
TEST_F(StreamTest, TheSizeOfAStreamThatCannotSeekIsAStreamError) {
    int Pipe[2];
    ASSERT_EQ(::pipe(Pipe), 0);
    auto Stream = Make<THandleStream>(Pipe[0]);
    ExpectThrowWith<EStreamError>([&] { Stream->Size(); }, u"Stream seek error");
    ::close(Pipe[0]);
    ::close(Pipe[1]);
    TNoSeekStream NoSeek;
    ExpectThrowWith<EStreamError>([&] { NoSeek.Size(); }, u"Stream seek error");
}

TEST_F(StreamTest, FileStreamCreateTruncatesAnExistingFile) {
    std::ofstream(Dir / "old.bin") << "old contents";
    auto File = Make<TFileStream>(PathOf("old.bin"), fmCreate);
    EXPECT_EQ(File->Size(), 0);
}

// --- TBytesStream and TStringStream ---

TEST_F(StreamTest, BytesStreamHoldsItsDataInBytes) {
    const TBytes Initial{1, 2, 3};
    auto Stream = Make<TBytesStream>(Initial);
    EXPECT_EQ(Stream->Position(), 0);
    EXPECT_EQ(Stream->Bytes(), Initial);

    Stream->Seek(0, soEnd);
    const std::vector<Byte> More = Filled(9000);
    Stream->WriteBuffer(More.data(), 9000);
    EXPECT_EQ(Stream->Capacity(), 16384) << "the same steps as a memory stream";
    TBytes Expected = Initial;
    Expected.insert(Expected.end(), More.begin(), More.end());
    EXPECT_EQ(Stream->Bytes(), Expected) << "exactly Size() bytes, without the spare capacity";
}

TEST_F(StreamTest, StringStreamEncodesItsText) {
    struct EncodingCase {
        TTextEncoding Encoding;
        TBytes Bytes;
        const char* What;
    };
    const EncodingCase Cases[] = {
        {TTextEncoding::Ansi, {0xC4, 0xE0, 0x21}, "Windows-1251"},
        {TTextEncoding::Utf8, {0xD0, 0x94, 0xD0, 0xB0, 0x21}, "UTF-8"},
        {TTextEncoding::Utf16LE, {0x14, 0x04, 0x30, 0x04, 0x21, 0x00}, "UTF-16 LE"},
        {TTextEncoding::Utf16BE, {0x04, 0x14, 0x04, 0x30, 0x00, 0x21}, "UTF-16 BE"},
    };
    for (const EncodingCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        auto Stream = Make<TStringStream>(String(u"Да!"), Case.Encoding);
        EXPECT_EQ(Stream->Bytes(), Case.Bytes) << "no byte-order mark";
        EXPECT_EQ(Stream->DataString(), u"Да!");
        Stream->Seek(0, soEnd);
        Stream->WriteString(u"?");
        EXPECT_EQ(Stream->DataString(), u"Да!?");
    }

    auto Default = Make<TStringStream>(String(u"Ёж"));
    EXPECT_EQ(Default->Encoding(), TTextEncoding::Ansi);
    EXPECT_EQ(Default->Bytes(), (TBytes{0xA8, 0xE6}));
    EXPECT_EQ(Default->ReadString(1), u"Ё");
    EXPECT_EQ(Default->ReadString(10), u"ж");
    EXPECT_EQ(Default->ReadString(10), u"");
}

} // namespace
} // namespace kx
