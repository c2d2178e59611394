/*
 * Replaces the global operator new and delete so that the bytes held are counted and an allocation
 * past a limit throws std::bad_alloc. Counting runs from the start of the process, through Take
 * and Give, which lets Arm set the limit relative to what is already held. Every form defined here
 * goes through that pair, because a block taken by one route and released by another would falsify
 * the count.
 */
#include "tests/children/MemoryLimit.h"

#include <sys/resource.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

namespace {

std::atomic<std::size_t> gHeld{0};
// The most gHeld may reach; the largest size_t while no limit is set.
std::atomic<std::size_t> gLimit{SIZE_MAX};
// The address-space limit before Arm lowered it.
struct rlimit gSpaceBefore {};
bool gSpaceLowered = false;

void* Take(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    // The usable size may exceed the size asked for. It is counted because Give has only the
    // pointer and must subtract exactly the same number.
    const std::size_t taken = malloc_usable_size(block);
    // Adding first and testing the sum keeps two threads from both passing on the same old total.
    // With 900 held, a limit of 1000 and a block of 150, the sum 1050 is too much, so the 150 are
    // taken off again.
    if (gHeld.fetch_add(taken) + taken > gLimit.load()) {
        gHeld.fetch_sub(taken);
        std::free(block);
        throw std::bad_alloc();
    }
    return block;
}

void Give(void* block) noexcept {
    if (block == nullptr) return;
    gHeld.fetch_sub(malloc_usable_size(block));
    std::free(block);
}

// The size of the address space now, in bytes.
std::uint64_t AddressSpace() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return 0;
    char line[256];
    std::uint64_t kilobytes = 0;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::strncmp(line, "VmSize:", 7) == 0) kilobytes = std::strtoull(line + 7, nullptr, 10);
    }
    std::fclose(f);
    return kilobytes << 10;
}

}  // namespace

namespace memorylimit {

bool Arm(std::size_t bytes) {
    if (!kAddressSanitizer) {
        // Room for malloc's own arenas and the counter's rounding.
        if (getrlimit(RLIMIT_AS, &gSpaceBefore) != 0) return false;
        struct rlimit space = gSpaceBefore;
        // A process of 200 MB armed with 50 MB gets 314 MB.
        space.rlim_cur = AddressSpace() + bytes + (64u << 20);
        if (setrlimit(RLIMIT_AS, &space) != 0) return false;
        gSpaceLowered = true;
    }
    gLimit = gHeld.load() + bytes;
    return true;
}

void Disarm() {
    gLimit = SIZE_MAX;
    // Restores only what Arm lowered, so a second call does no harm.
    if (gSpaceLowered) setrlimit(RLIMIT_AS, &gSpaceBefore);
    gSpaceLowered = false;
}

std::size_t Held() { return gHeld.load(); }

}  // namespace memorylimit

void* operator new(std::size_t size) { return Take(size); }
void* operator new[](std::size_t size) { return Take(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Take(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Take(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* block) noexcept { Give(block); }
void operator delete[](void* block) noexcept { Give(block); }
void operator delete(void* block, std::size_t) noexcept { Give(block); }
void operator delete[](void* block, std::size_t) noexcept { Give(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Give(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Give(block); }
