// SlabPoolKx.cpp: slabs of same-size blocks, found from a block by their alignment.
#include "gridbase/SlabPoolKx.h"

#include "platform/sys/LargeBlock.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define KX_SLAB_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KX_SLAB_POOL_OFF 1
#endif
#endif

namespace kx {

namespace {

// Slabs are carved side by side out of chunks of a huge page: a million rows' blocks then cost a
// page fault per chunk instead of one per small page.
constexpr std::size_t SlabBytes = 32 * 1024;
constexpr std::size_t ChunkBytes = HugePageBytesKx;
constexpr std::size_t SlabsPerChunk = ChunkBytes / SlabBytes;
// A block is found in its slab by the slab's alignment: chunks come aligned to a huge page.
static_assert(ChunkBytes >= LargeBlockMinKx && ChunkBytes % SlabBytes == 0);
constexpr std::size_t Granule = 8;
constexpr std::size_t SmallClassCount = SlabPoolMaxBlockKx / Granule;
// The large blocks' class follows the small ones.
constexpr std::size_t LargeClass = SmallClassCount;

struct TFreeBlock {
    TFreeBlock* Next;
};

struct TChunk;

struct TSlab {
    TChunk* Chunk = nullptr;
    TSlab* Prev = nullptr; // in its size's list of slabs with room
    TSlab* Next = nullptr;
    TFreeBlock* Free = nullptr;
    std::size_t Fresh = 0; // offset of the first block never handed out
    std::size_t Live = 0;
    std::size_t BlockSize = 0;
    bool WithRoom = false;
};

// A slab's memory while no size holds it.
struct TFreeSlab {
    TFreeSlab* Next;
};

// Freed with its last slab.
struct TChunk {
    TChunk* Prev = nullptr; // in the list of chunks with room
    TChunk* Next = nullptr;
    void* Memory = nullptr;
    TFreeSlab* Free = nullptr;
    std::size_t Fresh = 0; // slabs never handed out
    std::size_t Live = 0;
    bool WithRoom = false;
};

struct TChunkStore {
    std::mutex Lock; // taken inside a size's lock, never the other way
    TChunk* WithRoom = nullptr;
};

constexpr std::size_t SlabHeaderBytes = (sizeof(TSlab) + 15) & ~std::size_t{15};
static_assert(SlabHeaderBytes + 4 * SlabLargeBlockKx == SlabBytes && SlabLargeBlockKx % Granule == 0);

struct TSizeClass {
    std::mutex Lock;
    TSlab* WithRoom = nullptr;
    TSlab* Spare = nullptr; // an empty slab kept for the next block
};

std::atomic<std::size_t> Slabs{0};

// Never destroyed: blocks may be freed by static destructors of any order.
TSizeClass* SizeClasses() {
    static TSizeClass* const Classes = new TSizeClass[SmallClassCount + 1];
    return Classes;
}

TChunkStore& Chunks() {
    static TChunkStore* const Store = new TChunkStore;
    return *Store;
}

// The list of nodes with room, of slabs or of chunks.
template <class TNode> void LinkWithRoom(TNode*& First, TNode* Node) {
    Node->Prev = nullptr;
    Node->Next = First;
    if (First) {
        First->Prev = Node;
    }
    First = Node;
    Node->WithRoom = true;
}

template <class TNode> void UnlinkWithRoom(TNode*& First, TNode* Node) {
    if (Node->Prev) {
        Node->Prev->Next = Node->Next;
    } else {
        First = Node->Next;
    }
    if (Node->Next) {
        Node->Next->Prev = Node->Prev;
    }
    Node->Prev = Node->Next = nullptr;
    Node->WithRoom = false;
}

TChunk* NewChunk() {
    auto Chunk = std::make_unique<TChunk>();
    Chunk->Memory = AllocateLargeBlockKx(ChunkBytes);
    return Chunk.release();
}

// The memory of a new slab, and its chunk.
void* TakeSlabMemory(TChunk*& Owner) {
    TChunkStore& Store = Chunks();
    std::lock_guard<std::mutex> Guard(Store.Lock);
    if (!Store.WithRoom) {
        LinkWithRoom(Store.WithRoom, NewChunk());
    }
    TChunk* Chunk = Store.WithRoom;
    void* Memory;
    if (Chunk->Free) {
        Memory = Chunk->Free;
        Chunk->Free = Chunk->Free->Next;
    } else {
        Memory = static_cast<char*>(Chunk->Memory) + Chunk->Fresh * SlabBytes;
        ++Chunk->Fresh;
    }
    ++Chunk->Live;
    if (!Chunk->Free && Chunk->Fresh == SlabsPerChunk) {
        UnlinkWithRoom(Store.WithRoom, Chunk);
    }
    Owner = Chunk;
    return Memory;
}

void GiveSlabMemoryBack(TSlab* Slab) {
    TChunk* Chunk = Slab->Chunk;
    Slab->~TSlab();
    TChunkStore& Store = Chunks();
    std::lock_guard<std::mutex> Guard(Store.Lock);
    auto* Freed = reinterpret_cast<TFreeSlab*>(Slab);
    Freed->Next = Chunk->Free;
    Chunk->Free = Freed;
    if (--Chunk->Live == 0) {
        if (Chunk->WithRoom) {
            UnlinkWithRoom(Store.WithRoom, Chunk);
        }
        FreeLargeBlockKx(Chunk->Memory);
        delete Chunk;
        return;
    }
    if (!Chunk->WithRoom) {
        LinkWithRoom(Store.WithRoom, Chunk);
    }
}

std::size_t ClassOf(std::size_t Size) {
    return Size == 0 ? 0 : (Size - 1) / Granule;
}

TSlab* SlabOf(void* Block) {
    return reinterpret_cast<TSlab*>(reinterpret_cast<std::uintptr_t>(Block) & ~(std::uintptr_t{SlabBytes} - 1));
}

void Link(TSizeClass& Class, TSlab* Slab) {
    LinkWithRoom(Class.WithRoom, Slab);
}

void Unlink(TSizeClass& Class, TSlab* Slab) {
    UnlinkWithRoom(Class.WithRoom, Slab);
}

TSlab* NewSlab(TSizeClass& Class, std::size_t BlockSize) {
    TSlab* Slab = Class.Spare;
    if (Slab) {
        Class.Spare = nullptr;
    } else {
        TChunk* Chunk = nullptr;
        void* Memory = TakeSlabMemory(Chunk);
        Slab = new (Memory) TSlab();
        Slab->Chunk = Chunk;
        Slabs.fetch_add(1, std::memory_order_relaxed);
    }
    Slab->Free = nullptr;
    Slab->Fresh = SlabHeaderBytes;
    Slab->Live = 0;
    Slab->BlockSize = BlockSize;
    Link(Class, Slab);
    return Slab;
}

bool Full(const TSlab* Slab) {
    return !Slab->Free && Slab->Fresh + Slab->BlockSize > SlabBytes;
}

// With the class's lock held.
void* TakeBlock(TSizeClass& Class, std::size_t BlockSize) {
    TSlab* Slab = Class.WithRoom ? Class.WithRoom : NewSlab(Class, BlockSize);
    void* Block;
    if (Slab->Free) {
        Block = Slab->Free;
        Slab->Free = Slab->Free->Next;
    } else {
        Block = reinterpret_cast<char*>(Slab) + Slab->Fresh;
        Slab->Fresh += Slab->BlockSize;
    }
    ++Slab->Live;
    if (Full(Slab)) {
        Unlink(Class, Slab);
    }
    return Block;
}

// Takes the class's lock.
void FreeBlock(TSizeClass& Class, void* Block) {
    std::lock_guard<std::mutex> Guard(Class.Lock);
    TSlab* Slab = SlabOf(Block);
    auto* Freed = static_cast<TFreeBlock*>(Block);
    Freed->Next = Slab->Free;
    Slab->Free = Freed;
    if (--Slab->Live == 0) {
        if (Slab->WithRoom) {
            Unlink(Class, Slab);
        }
        if (!Class.Spare) {
            Class.Spare = Slab;
        } else {
            GiveSlabMemoryBack(Slab);
            Slabs.fetch_sub(1, std::memory_order_relaxed);
        }
        return;
    }
    if (!Slab->WithRoom) {
        Link(Class, Slab);
    }
}

std::size_t BlockSizeOf(std::size_t Index) {
    return (Index + 1) * Granule;
}

} // namespace

void* SlabAllocateKx(std::size_t Size) {
#ifdef KX_SLAB_POOL_OFF
    return ::operator new(Size);
#else
    if (Size > SlabPoolMaxBlockKx) {
        return ::operator new(Size);
    }
    const std::size_t Index = ClassOf(Size);
    TSizeClass& Class = SizeClasses()[Index];
    std::lock_guard<std::mutex> Guard(Class.Lock);
    return TakeBlock(Class, BlockSizeOf(Index));
#endif
}

void SlabAllocateBatchKx(std::size_t Size, std::size_t Count, void** Blocks) {
    std::size_t Taken = 0;
    try {
#ifndef KX_SLAB_POOL_OFF
        if (Size <= SlabPoolMaxBlockKx) {
            const std::size_t Index = ClassOf(Size);
            TSizeClass& Class = SizeClasses()[Index];
            std::lock_guard<std::mutex> Guard(Class.Lock);
            for (; Taken < Count; ++Taken) {
                Blocks[Taken] = TakeBlock(Class, BlockSizeOf(Index));
            }
            return;
        }
#endif
        for (; Taken < Count; ++Taken) {
            Blocks[Taken] = ::operator new(Size);
        }
    } catch (...) {
        for (std::size_t I = 0; I < Taken; ++I) {
            SlabFreeKx(Blocks[I], Size);
        }
        throw;
    }
}

void SlabFreeKx(void* Block, std::size_t Size) noexcept {
    if (!Block) {
        return;
    }
#ifdef KX_SLAB_POOL_OFF
    ::operator delete(Block);
#else
    if (Size > SlabPoolMaxBlockKx) {
        ::operator delete(Block);
        return;
    }
    FreeBlock(SizeClasses()[ClassOf(Size)], Block);
#endif
}

void* SlabAllocateLargeKx() {
#ifdef KX_SLAB_POOL_OFF
    return ::operator new(SlabLargeBlockKx);
#else
    TSizeClass& Class = SizeClasses()[LargeClass];
    std::lock_guard<std::mutex> Guard(Class.Lock);
    return TakeBlock(Class, SlabLargeBlockKx);
#endif
}

void SlabFreeLargeKx(void* Block) noexcept {
    if (!Block) {
        return;
    }
#ifdef KX_SLAB_POOL_OFF
    ::operator delete(Block);
#else
    FreeBlock(SizeClasses()[LargeClass], Block);
#endif
}

std::size_t SlabCountKx() {
    return Slabs.load(std::memory_order_relaxed);
}

} // namespace kx
