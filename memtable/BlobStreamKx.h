// BlobStreamKx.h: TMemBlobStreamKx, the stream a table hands out for a blob, memo or other large
// field of the row that field reads use (TCustomMemTableKx::CreateBlobStream).
//
// The stream takes the field's bytes when it is made: an 8-bit text gives its bytes, a UTF-16 text
// of a wide field its UTF-16 code units, a byte array its elements. Reads and writes then work on
// those bytes; the field's value is written back only when the stream is freed after a Write or a
// Truncate, as one value of the field's kind (8-bit text for memo-like fields, UTF-16 text for wide
// ones, a byte array otherwise). Null and empty stay apart: a Null field opens as an empty stream and
// stays Null unless written; a stream written empty stores an empty value, not Null.
// Invariant: nothing reaches the table before the stream is freed, and only when Modified().
#pragma once

#include "memtable/Forward.h"
#include "platform/classes/Stream.h"
#include "platform/db/DBTypes.h"

namespace kx {

class TField;

class TMemBlobStreamKx : public TMemoryStream {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    using TMemoryStream::Create;
    // Raises "Field '%s' cannot be modified" for a read-only field and "Dataset not in edit or insert
    // mode" outside editing when Mode writes; a table without a current row gives an empty stream.
    virtual void Create(TField* Field, TBlobStreamMode Mode);
    // Stores the bytes back when modified; a failure goes to the application's error handler and
    // the stream is freed all the same.
    void Destroy() override;

    Int64 Write(const void* Buffer, Int64 Count) override;
    void Truncate();
    bool Modified() const { return FModified; }

private:
    void LoadFieldValue();
    void StoreFieldValue();

    TField* FField = nullptr;
    TCustomMemTableKx* FDataSet = nullptr;
    bool FModified = false;
};

} // namespace kx
