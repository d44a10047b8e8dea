#pragma once
// An allocator for the logbook's big arrays (a pointer per QSO, sort keys): blocks of 2 MB and
// more are aligned so that the system can back them with large pages, which spares a big log
// most of its page faults. Smaller blocks come from the ordinary heap.
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

namespace korval {

void* LargeAlloc(std::size_t bytes);
void LargeFree(void* p) noexcept;

template <typename T>
struct TLargeAllocator {
    using value_type = T;
    TLargeAllocator() = default;
    template <typename U>
    TLargeAllocator(const TLargeAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(LargeAlloc(n * sizeof(T))); }
    void deallocate(T* p, std::size_t) noexcept { LargeFree(p); }
    template <typename U>
    bool operator==(const TLargeAllocator<U>&) const noexcept
    {
        return true;
    }
};

// Blocks of one large size readied ahead by a thread of their own. The first write to fresh
// memory has the system clear its pages; in a bulk load of a big log that is about a seventh of
// the time, and here it is done beside the reading, a couple of blocks ahead of it. Take() gives
// a block whose pages are in place (to be freed with LargeFree), or nullptr when none is ready
// or `count` have been given: the caller then allocates its own. Blocks not taken go with the
// object.
class TLargeBlocksAhead {
public:
    TLargeBlocksAhead(std::size_t blockBytes, std::size_t count);
    ~TLargeBlocksAhead();
    TLargeBlocksAhead(const TLargeBlocksAhead&) = delete;
    TLargeBlocksAhead& operator=(const TLargeBlocksAhead&) = delete;
    void* Take();

private:
    struct TState;
    std::unique_ptr<TState> s_;
};

} // namespace korval
