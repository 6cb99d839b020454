// SDL's large blocks (a picture's pixels, the window-sized textures) in memory the system may
// hand over in 2 MiB pages. On the virtual machines we measure on, the first touch of each fresh
// 4 KiB page costs about 12 microseconds, so the 800x600 title picture's texture alone cost
// 5 ms before the first frame; handed over as one large page it costs a fraction of that.
// Where the system gives no large pages (they are off, or none is free) the blocks are ordinary
// fresh memory, as the C library would have mapped for blocks this size anyway.
#include <SDL.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/sdl/backend_state.h"

namespace sdlbackend {
namespace {

// Blocks from this size up are mapped here; smaller ones go to SDL's own allocator.
constexpr size_t kLargeBlock = size_t(1) << 20;
constexpr size_t kLargePage = size_t(2) << 20;

struct Mapped {
    void* block = nullptr;
    size_t size = 0;  // as asked for
    size_t mapped = 0;
};

struct Allocator {
    SDL_malloc_func malloc = nullptr;
    SDL_calloc_func calloc = nullptr;
    SDL_realloc_func realloc = nullptr;
    SDL_free_func free = nullptr;
    std::mutex lock;  // SDL allocates from its audio and hot-plug threads too
    std::vector<Mapped> mapped;
};

Allocator& Original() {
    static Allocator allocator;
    return allocator;
}

// Fresh zeroed memory on a large-page boundary, in whole large pages; nullptr when refused.
void* MapLarge(size_t size) {
    const size_t mapped = (size + kLargePage - 1) / kLargePage * kLargePage;
    void* area = mmap(nullptr, mapped + kLargePage, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) return nullptr;
    // The slack before the boundary and after the block goes back at once.
    const auto start = reinterpret_cast<uintptr_t>(area);
    const uintptr_t aligned = (start + kLargePage - 1) & ~(uintptr_t(kLargePage) - 1);
    if (aligned > start) munmap(area, aligned - start);
    const uintptr_t end = start + mapped + kLargePage;
    if (end > aligned + mapped)
        munmap(reinterpret_cast<void*>(aligned + mapped), end - aligned - mapped);
    void* block = reinterpret_cast<void*>(aligned);
    madvise(block, mapped, MADV_HUGEPAGE);
    Allocator& a = Original();
    std::lock_guard<std::mutex> hold(a.lock);
    a.mapped.push_back(Mapped{block, size, mapped});
    return block;
}

// Every block mapped here starts on a large-page boundary; SDL's own blocks (the many small
// ones its renderer allocates and frees every frame) almost never do, and go back to SDL's
// allocator without taking the lock or searching the list.
bool MayBeMapped(const void* block) {
    return (reinterpret_cast<uintptr_t>(block) & (uintptr_t(kLargePage) - 1)) == 0;
}

// The block's entry, taken out of the list, when it was mapped here.
bool TakeMapped(void* block, Mapped& out) {
    if (!MayBeMapped(block)) return false;
    Allocator& a = Original();
    std::lock_guard<std::mutex> hold(a.lock);
    for (size_t i = 0; i < a.mapped.size(); ++i) {
        if (a.mapped[i].block != block) continue;
        out = a.mapped[i];
        a.mapped[i] = a.mapped.back();
        a.mapped.pop_back();
        return true;
    }
    return false;
}

size_t MappedSize(void* block) {
    if (!MayBeMapped(block)) return 0;
    Allocator& a = Original();
    std::lock_guard<std::mutex> hold(a.lock);
    for (const Mapped& entry : a.mapped) {
        if (entry.block == block) return entry.size;
    }
    return 0;
}

void* Allocate(size_t size) {
    if (size >= kLargeBlock) {
        if (void* block = MapLarge(size)) return block;
    }
    return Original().malloc(size);
}

void* AllocateZeroed(size_t count, size_t size) {
    // A request whose bytes cannot be counted is refused here, as the C library would refuse
    // it (a checked allocator would stop the game instead of returning nothing).
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    if (count * size >= kLargeBlock) {
        // Fresh mappings are zero already.
        if (void* block = MapLarge(count * size)) return block;
    }
    return Original().calloc(count, size);
}

void Release(void* block) {
    if (!block) return;
    Mapped entry;
    if (TakeMapped(block, entry)) {
        munmap(entry.block, entry.mapped);
        return;
    }
    Original().free(block);
}

void* Resize(void* block, size_t size) {
    const size_t old = block ? MappedSize(block) : 0;
    // A block of SDL's own allocator stays with it, whatever its new size (its old size is
    // not known here).
    if (old == 0) return Original().realloc(block, size);
    void* moved = Allocate(size);
    if (!moved) return nullptr;
    std::memcpy(moved, block, old < size ? old : size);
    Release(block);
    return moved;
}

}  // namespace

void UseLargePagesForLargeBlocks() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    Allocator& a = Original();
    SDL_GetMemoryFunctions(&a.malloc, &a.calloc, &a.realloc, &a.free);
    // Blocks SDL allocated before this still go back to its own allocator: Release asks.
    SDL_SetMemoryFunctions(Allocate, AllocateZeroed, Resize, Release);
}

}  // namespace sdlbackend
