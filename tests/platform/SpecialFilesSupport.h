// SpecialFilesSupport.h: names that are no regular file (a FIFO, a link to a character device, a
// socket, a folder, a link to itself), made for the tests of readers that must refuse them by name without blocking,
// and a writer that releases a reader blocked on such a FIFO after a while, so that a reader that
// does block fails its test instead of hanging it.
#pragma once

#include "platform/rtl/Types.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

namespace kx::test {

enum class TSpecialFileKind { Fifo, CharacterDevice, Socket, Folder, LinkLoop };

struct TSpecialFileCase {
    TSpecialFileKind Kind;
    const char* What;
    const char16_t* Named; // how the refusal names it
};

inline constexpr TSpecialFileCase SpecialFileCases[] = {
    {TSpecialFileKind::Fifo, "a FIFO", u"a FIFO (named pipe)"},
    {TSpecialFileKind::CharacterDevice, "a link to /dev/null", u"a character device"},
    {TSpecialFileKind::Socket, "a socket", u"a socket"},
    {TSpecialFileKind::Folder, "a folder", u"a folder"},
    {TSpecialFileKind::LinkLoop, "a link to itself", u"a loop of symbolic links"},
};

// The refusal of the platform's file open for such a name.
inline String NotRegularFileMessage(const String& Path, const TSpecialFileCase& Case) {
    return u"Cannot open file \"" + Path + u"\". It is " + Case.Named + u", not a regular file";
}

// A socket's path holds at most 107 bytes, less than a test's folder under a long TMPDIR may need:
// the socket is bound by its bare name from inside its folder, and the current folder put back.
inline void BindSocketName(const std::filesystem::path& Path) {
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    const std::string Name = Path.filename().string();
    if (Name.size() >= sizeof(Address.sun_path)) {
        throw std::runtime_error("the socket's name is too long");
    }
    std::strcpy(Address.sun_path, Name.c_str());
    const int Here = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Here < 0) {
        throw std::runtime_error("cannot open the current folder");
    }
    const int Fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool Bound = Fd >= 0 && ::chdir(Path.parent_path().c_str()) == 0 &&
                       ::bind(Fd, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) == 0;
    const bool Back = ::fchdir(Here) == 0;
    ::close(Here);
    if (Fd >= 0) {
        ::close(Fd); // the socket's name stays in the folder
    }
    if (!Back) {
        throw std::runtime_error("cannot return to the current folder");
    }
    if (!Bound) {
        throw std::runtime_error("bind failed");
    }
}

// Makes Path of the case's kind (Path must not exist).
inline void MakeSpecialFile(const std::filesystem::path& Path, TSpecialFileKind Kind) {
    switch (Kind) {
    case TSpecialFileKind::Fifo:
        if (::mkfifo(Path.c_str(), 0600) != 0) {
            throw std::runtime_error("mkfifo failed");
        }
        return;
    case TSpecialFileKind::CharacterDevice:
        std::filesystem::create_symlink("/dev/null", Path);
        return;
    case TSpecialFileKind::Socket:
        BindSocketName(Path);
        return;
    case TSpecialFileKind::Folder:
        std::filesystem::create_directory(Path);
        return;
    case TSpecialFileKind::LinkLoop:
        std::filesystem::create_symlink(Path.filename(), Path);
        return;
    }
}

// While it lives, from After on, opens the FIFO for writing whenever a reader waits on it and closes
// it at once: a reader blocked in its open then reads an empty FIFO and goes on. HadToRelease() tells
// whether a reader waited on the FIFO: how a test knows that a reader blocked, whatever the load of
// the machine made its wall time.
class TFifoReleaser {
public:
    TFifoReleaser(std::filesystem::path Fifo, std::chrono::milliseconds After)
        : FThread([this, Fifo = std::move(Fifo), After] { Run(Fifo, After); }) {}
    ~TFifoReleaser() { Stop(); }
    // Stops releasing, then tells whether a reader ever waited on the FIFO.
    bool HadToRelease() {
        Stop();
        return FReleased;
    }
    TFifoReleaser(const TFifoReleaser&) = delete;
    TFifoReleaser& operator=(const TFifoReleaser&) = delete;

private:
    void Stop() {
        FStop = true;
        if (FThread.joinable()) {
            FThread.join();
        }
    }
    void Run(const std::filesystem::path& Fifo, std::chrono::milliseconds After) {
        // Anything else opens for writing at once: a slow reader of a link to a device is no waiter.
        std::error_code Error;
        if (!std::filesystem::is_fifo(Fifo, Error)) {
            return;
        }
        const auto Start = std::chrono::steady_clock::now();
        while (!FStop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (std::chrono::steady_clock::now() - Start < After) {
                continue;
            }
            // Without a reader this open fails at once (ENXIO) and is tried again.
            const int Fd = ::open(Fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (Fd >= 0) {
                FReleased = true;
                ::close(Fd);
            }
        }
    }

    std::atomic<bool> FStop{false};
    std::atomic<bool> FReleased{false};
    std::thread FThread; // last: it starts once the flag exists
};

} // namespace kx::test
