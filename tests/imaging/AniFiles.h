// AniFiles.h: animated-cursor files assembled chunk by chunk, so a test can leave out, cut or
// bend any part of one.
#pragma once

#include "IconFiles.h"
#include "ImagingTestSupport.h"

#include <optional>
#include <string>

namespace kx::test {

struct TAniSpec {
    std::vector<TBytes> Icons; // whole icon or cursor files
    std::uint32_t JifRate = 10;
    std::uint32_t Flags = 1;
    std::optional<std::uint32_t> Frames; // the header's icon count; the number of icons by default
    std::vector<std::uint32_t> Rates, Sequence;
    std::u16string Title, Author;
    bool Acon = true;
};

inline void PutId(TBytes& B, const char* Id) {
    B.insert(B.end(), Id, Id + 4);
}

inline void PutChunk(TBytes& B, const char* Id, const TBytes& Data) {
    PutId(B, Id);
    PutLE(B, static_cast<std::uint32_t>(Data.size()), 4);
    B.insert(B.end(), Data.begin(), Data.end());
    if (Data.size() & 1) {
        B.push_back(0);
    }
}

inline TBytes InfoText(const std::u16string& Text) {
    TBytes B;
    for (char16_t C : Text) {
        PutLE(B, C, 2);
    }
    PutLE(B, 0, 2);
    return B;
}

inline TBytes AniFile(const TAniSpec& S) {
    TBytes Body;
    PutId(Body, S.Acon ? "ACON" : "AVI ");
    if (!S.Title.empty() || !S.Author.empty()) {
        TBytes Info;
        PutId(Info, "INFO");
        if (!S.Title.empty()) {
            PutChunk(Info, "INAM", InfoText(S.Title));
        }
        if (!S.Author.empty()) {
            PutChunk(Info, "IART", InfoText(S.Author));
        }
        PutChunk(Body, "LIST", Info);
    }
    TBytes Header;
    const std::uint32_t Steps =
        S.Sequence.empty() ? static_cast<std::uint32_t>(S.Icons.size()) : static_cast<std::uint32_t>(S.Sequence.size());
    for (std::uint32_t V : {36u, S.Frames.value_or(static_cast<std::uint32_t>(S.Icons.size())), Steps, 0u, 0u, 0u, 0u,
                            S.JifRate, S.Flags}) {
        PutLE(Header, V, 4);
    }
    PutChunk(Body, "anih", Header);
    auto Values = [](const std::vector<std::uint32_t>& V) {
        TBytes B;
        for (std::uint32_t X : V) {
            PutLE(B, X, 4);
        }
        return B;
    };
    if (!S.Rates.empty()) {
        PutChunk(Body, "rate", Values(S.Rates));
    }
    if (!S.Sequence.empty()) {
        PutChunk(Body, "seq ", Values(S.Sequence));
    }
    TBytes Fram;
    PutId(Fram, "fram");
    for (const TBytes& Icon : S.Icons) {
        PutChunk(Fram, "icon", Icon);
    }
    PutChunk(Body, "LIST", Fram);
    TBytes File;
    PutChunk(File, "RIFF", Body);
    return File;
}

// A one-image cursor of Size x Size in Color with its hot spot at (X, Y).
inline TBytes CursorFile(int Size, TColorRef Color, int X, int Y) {
    TBytes B = IconFile({{Size, 32, 0, Color}}, 2);
    B[10] = static_cast<Byte>(X);
    B[12] = static_cast<Byte>(Y);
    return B;
}

inline TBytes IconOf(int Size, TColorRef Color) {
    return IconFile({{Size, 32, 0, Color}});
}

} // namespace kx::test
