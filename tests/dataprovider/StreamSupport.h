// StreamSupport.h: component streams of the data-provider tests, written from components or by
// hand (for broken ones).
#pragma once

#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"

#include <functional>

namespace kx::test {

inline TBytes SaveToBytes(TComponent& Root) {
    TBytesStream Stream;
    WriteComponentToStream(Stream, &Root);
    return Stream.Bytes();
}

inline void LoadFromBytes(const TBytes& Bytes, TComponent& Root) {
    TBytesStream Stream;
    Stream.Create(Bytes);
    ReadComponentFromStream(Stream, &Root);
}

// A stream of one object of ClassName named Name whose properties Props writes.
inline TBytes HandStream(const String& ClassName, const String& Name, const std::function<void(TWriter&)>& Props) {
    TBytesStream Stream;
    {
        TWriter Writer(Stream);
        Writer.WriteSignature();
        Writer.WriteStr(ClassName);
        Writer.WriteStr(Name);
        Props(Writer);
        Writer.WriteListEnd(); // properties
        Writer.WriteListEnd(); // children
    }
    return Stream.Bytes();
}

} // namespace kx::test
