#pragma once

#include <cstddef>
#include <new>
#include <vector>

// Storage for arrays of megabytes, such as the matrices and texts of systems
// with thousands of unknowns. Each such block is aligned to 2 MiB and offered
// to Linux's transparent huge pages (madvise), so that first touching it
// takes one page fault per 2 MiB instead of one per 4 KiB, and the TLB covers
// more of it. Smaller blocks come from the ordinary operator new. Where huge
// pages are not to be had the storage works the same, only slower to touch.

// Blocks of at least this many bytes are aligned and advised.
constexpr std::size_t HUGE_PAGE_BYTES = std::size_t{2} << 20;

// Advises huge pages for the whole 4 KiB pages within [data, data + bytes).
void advise_huge_pages(void* data, std::size_t bytes);

// An allocator for std::vector that gives blocks of HUGE_PAGE_BYTES or more
// as described above; a failed allocation throws std::bad_alloc, as the
// standard allocator does.
template <typename T>
struct HugePageAllocator {
    using value_type = T;

    HugePageAllocator() = default;
    template <typename U>
    HugePageAllocator(const HugePageAllocator<U>&) {}

    T* allocate(std::size_t count) {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < HUGE_PAGE_BYTES) return static_cast<T*>(::operator new(bytes));
        void* data = ::operator new (bytes, std::align_val_t{HUGE_PAGE_BYTES});
        advise_huge_pages(data, bytes);
        return static_cast<T*>(data);
    }
    void deallocate(T* data, std::size_t count) {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < HUGE_PAGE_BYTES) {
            ::operator delete(data);
        } else {
            ::operator delete (data, std::align_val_t{HUGE_PAGE_BYTES});
        }
    }
};

template <typename T, typename U>
bool operator==(const HugePageAllocator<T>&, const HugePageAllocator<U>&) {
    return true;  // stateless: any one frees what another gave
}

// A vector whose large storage sits in huge pages.
template <typename T>
using HugeVector = std::vector<T, HugePageAllocator<T>>;

// An allocator like HugePageAllocator whose vectors leave new elements
// unwritten (default- rather than value-initialised), for storage that is
// written whole before it is read: its pages are first touched where it is
// written, by the threads that write it, instead of all by the one thread
// that makes the vector.
template <typename T>
struct UnwrittenHugePageAllocator : HugePageAllocator<T> {
    UnwrittenHugePageAllocator() = default;
    template <typename U>
    UnwrittenHugePageAllocator(const UnwrittenHugePageAllocator<U>&) {}
    template <typename U>
    void construct(U* element) noexcept {
        ::new (static_cast<void*>(element)) U;
    }
};

// A vector in huge pages whose new elements are left unwritten until
// written.
template <typename T>
using UnwrittenHugeVector = std::vector<T, UnwrittenHugePageAllocator<T>>;
