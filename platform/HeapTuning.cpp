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

} // namespace HeapTuning
