#include "linalg/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr std::uintptr_t SMALL_PAGE = 4096;  // bytes

}  // namespace

void advise_huge_pages(void* data, std::size_t bytes) {
    const auto address = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (address + SMALL_PAGE - 1) & ~(SMALL_PAGE - 1);
    const std::uintptr_t last = (address + bytes) & ~(SMALL_PAGE - 1);
    // Only advice: where the kernel has no huge pages the call fails and
    // the storage stays as it is.
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}
