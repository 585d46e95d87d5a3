#include "peak_memory.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> held{0};
std::atomic<std::size_t> peak{0};
std::atomic<bool> counting{true};

// Each block carries its size in front, so that a delete knows what it
// gives back; 16 bytes keep the block aligned as new promises.
constexpr std::size_t kHeader = 16;

void* Take(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block) {
        throw std::bad_alloc();
    }
    // A block taken while the count is off is given back uncounted.
    if (!counting.load(std::memory_order_relaxed)) {
        *reinterpret_cast<std::size_t*>(block) = 0;
        return block + kHeader;
    }
    *reinterpret_cast<std::size_t*>(block) = size;
    std::size_t now = held += size;
    std::size_t before = peak.load();
    while (now > before && !peak.compare_exchange_weak(before, now)) {
    }
    return block + kHeader;
}

void Give(void* pointer) {
    if (!pointer) {
        return;
    }
    unsigned char* block = static_cast<unsigned char*>(pointer) - kHeader;
    if (std::size_t size = *reinterpret_cast<std::size_t*>(block)) {
        held -= size;
    }
    std::free(block);
}

} // namespace

std::size_t HeldBytes() {
    return held.load();
}
void ResetPeakBytes() {
    peak = held.load();
}
std::size_t PeakBytes() {
    return peak.load();
}

UncountedHeap::UncountedHeap() : m_wasCounting(counting.exchange(false)) {}
UncountedHeap::~UncountedHeap() {
    counting = m_wasCounting;
}

// Exported, so that the libraries the program loads use them too.
#define EXPORTED __attribute__((visibility("default")))
EXPORTED void* operator new(std::size_t size) {
    return Take(size);
}
EXPORTED void* operator new[](std::size_t size) {
    return Take(size);
}
EXPORTED void operator delete(void* pointer) noexcept {
    Give(pointer);
}
EXPORTED void operator delete[](void* pointer) noexcept {
    Give(pointer);
}
EXPORTED void operator delete(void* pointer, std::size_t) noexcept {
    Give(pointer);
}
EXPORTED void operator delete[](void* pointer, std::size_t) noexcept {
    Give(pointer);
}
