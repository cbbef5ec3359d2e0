#include "platform/HeapTuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace HeapTuning {

namespace {
// Blocks up to this size come from the heap rather than a mapping of their own.
constexpr int kMappedFromBytes = 1 << 20;
// Free memory at the heap's top is handed back past this much.
constexpr int kHandBackPastBytes = 8 << 20;
// Freeing a block of this size makes the C library look at the top of the
// heap it came from; it is far below the size that is mapped on its own.
constexpr size_t kLooksAtTheTopBytes = 128 << 10;
} // namespace

void KeepWorkingMemory()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kMappedFromBytes);
    mallopt(M_TRIM_THRESHOLD, kHandBackPastBytes);
#endif
}

void GiveBackFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void GiveBackThreadFreeMemory()
{
#if defined(__GLIBC__)
    // With no threshold, whatever lies free at the top counts as past it: the
    // block, taken from this thread's heap and freed there, makes the library
    // hand that back.
    mallopt(M_TRIM_THRESHOLD, 0);
    void *block = malloc(kLooksAtTheTopBytes);
    // Kept from being optimised away as a pair that does nothing.
    asm volatile("" : : "r"(block) : "memory");
    free(block);
    mallopt(M_TRIM_THRESHOLD, kHandBackPastBytes);
#endif
}

} // namespace HeapTuning
