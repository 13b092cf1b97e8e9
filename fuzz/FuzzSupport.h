// FuzzSupport.h: what the fuzz targets share: the outside bytes as a stream, component streams
// both ways, and a check that stops the run loudly (libFuzzer then keeps the input) when a reader
// breaks its promise.
#pragma once

#include "platform/classes/Filer.h"
#include "platform/classes/Object.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace kx::fuzz {

inline void Require(bool Condition, const char* What) {
    if (Condition) {
        return;
    }
    std::fprintf(stderr, "invariant broken: %s\n", What);
    std::abort();
}

// The next NUL-terminated piece of the input, one character a byte; Data moves past it.
inline String Piece(const std::uint8_t*& Data, const std::uint8_t* End) {
    String Text;
    while (Data < End && *Data != 0) {
        Text += static_cast<Char>(*Data++);
    }
    if (Data < End) {
        ++Data;
    }
    return Text;
}

inline TBytes BytesOf(const std::uint8_t* Data, std::size_t Size) {
    return TBytes(Data, Data + Size);
}

// A stream of the bytes with a few bytes in front, so a reader that starts at the stream's position
// and a refusal that must put the position back are both exercised.
constexpr Int64 LeadSize = 4;
inline TBytes WithLead(const std::uint8_t* Data, std::size_t Size) {
    TBytes Bytes(LeadSize + Size, 'L');
    std::copy(Data, Data + Size, Bytes.begin() + LeadSize);
    return Bytes;
}

// A component stream written from Root, and one read into it.
inline TBytes SaveComponent(TComponent& Root) {
    TBytesStream Stream;
    WriteComponentToStream(Stream, &Root);
    return Stream.Bytes();
}
inline void LoadComponent(const TBytes& Bytes, TComponent& Root) {
    TBytesStream Stream;
    Stream.Create(Bytes);
    ReadComponentFromStream(Stream, &Root);
}

// The names of Root's components, in order.
inline String ChildNames(TComponent& Root) {
    String Names;
    for (int I = 0; I < Root.ComponentCount(); ++I) {
        Names += Root.Components(I)->Name() + u";";
    }
    return Names;
}

// A component stream read into a root that Make() gives (an owning pointer), which is returned.
// A refused stream must leave the root its name and its components; a stream that was read must
// save and read back the same from its first save on.
template <class F> auto CheckComponentStream(const std::uint8_t* Data, std::size_t Size, F&& Make) {
    auto Root = Make();
    const String Name = Root->Name();
    const String Children = ChildNames(*Root);
    try {
        LoadComponent(BytesOf(Data, Size), *Root);
    } catch (const Exception&) {
        Require(Root->Name() == Name, "a refused stream renamed the root");
        Require(ChildNames(*Root) == Children, "a refused stream changed the root's components");
        return Root;
    }
    const TBytes First = SaveComponent(*Root);
    auto Copy = Make();
    LoadComponent(First, *Copy);
    const TBytes Read = SaveComponent(*Copy);
    auto Again = Make();
    LoadComponent(Read, *Again);
    Require(SaveComponent(*Again) == Read, "a stream that was read did not save and read back the same");
    return Root;
}

// The property of that name, with the bytes as its value, as a property list holds it.
inline TBytes OnePropertyBytes(const String& Name, const std::uint8_t* Data, std::size_t Size) {
    TBytesStream Stream;
    {
        TWriter Writer(Stream);
        Writer.WritePropName(Name);
        Writer.Write(Data, static_cast<Int64>(Size));
    }
    return Stream.Bytes();
}

} // namespace kx::fuzz
