// ReplacingFileStream.h: a file stream that replaces its target only when the whole file is written.
//
// Writes go through a 64 KB buffer into a temporary file beside the target (same folder, so the
// final rename is atomic). Commit() writes the buffer out, syncs the file to disk and renames it over
// the target; freed without Commit() (a failed or abandoned write), the temporary file is removed,
// so the target name never shows a half-written file and an existing file stays whole until a
// complete one replaces it. A commit also removes temporary files that earlier writes of the same
// target left behind when the program ended half-way.
// A target that is a symbolic link is written through: the link stays and the file at the end of
// its chain is replaced. A replaced file keeps its mode and, where the process may, its owner and
// group; a new file gets 0666 less the umask, as a created file would.
#pragma once

#include "platform/classes/Stream.h"

#include <string>
#include <vector>

namespace kx {

class TReplacingFileStream : public THandleStream {
public:
    ~TReplacingFileStream() override;

    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // Raises EFCreateError when the temporary file cannot be made or an existing target may not be
    // written.
    void Create(const String& AFileName);
    void Destroy() override;

    const String& FileName() const { return FFileName; }
    bool Committed() const { return FCommitted; }

    Int64 Read(void* Buffer, Int64 Count) override;
    Int64 Write(const void* Buffer, Int64 Count) override;
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
    void SetSize(Int64 NewSize) override;

    // Puts the written file in place under FileName(). Raises EFCreateError "Cannot write file ..."
    // when any step fails; the temporary file is then gone and the target untouched. The stream is
    // closed afterwards either way.
    void Commit();

private:
    bool FlushBuffer();
    void Discard();

    String FFileName;
    std::string FTarget;       // the file the rename replaces: FFileName with its links followed
    std::string FTemporary;    // empty once renamed or removed
    std::vector<Byte> FBuffer; // bytes not yet written, meant for the handle's file position
    bool FCommitted = false;
};

} // namespace kx
