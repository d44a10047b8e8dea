/*
 * Implements the pointer list, its sorted form and the owning list with chained secondary indexes.
 * TMyList keeps a realloc'd array of pointers and takes a fresh version number on every change.
 * TBAI adds binary-search insertion and an in-place quicksort, both driven by one compare routine.
 * TBRSorted passes each add and delete on to every TBAI in its next_ chain, so all orders hold the
 * same item pointers. Bulk loads call BeginUpdate, then plain appends, then EndUpdate, which sorts
 * the primary list and each index once.
 */
#include "base/my_list.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace korval {

// ---- TMyList ----

std::uint64_t NextListVersion()
{
    // fetch_add is atomic, so two callers never get the same number even with relaxed ordering;
    // the first number handed out is 1.
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

TMyList::~TMyList()
{
    std::free(items_);
}

void TMyList::Error(const char* message, std::int32_t value)
{
    char text[128];
    // The value goes in as int to match "%d"; a message longer than 127 characters is cut by
    // snprintf.
    std::snprintf(text, sizeof text, message, static_cast<int>(value));
    throw EListError(text);
}

void TMyList::Grow()
{
    // Capacities run 0, 4, 8, 12 (delta 4 below 9), then 28, 44, 60, 76 (delta 16 up to 64), then
    // a quarter more: 76 to 95.
    SetCapacity(capacity_ + GrowDelta(capacity_));
}

std::int32_t TMyList::Add(void* item)
{
    // Growing comes before the store so that slot count_ exists; if SetCapacity throws, the list
    // is unchanged.
    if (count_ == capacity_)
        Grow();
    items_[count_] = item;
    Changed();
    // Returns the old count, which is the slot the item went into.
    return count_++;
}

void TMyList::Insert(std::int32_t index, void* item)
{
    if (count_ == capacity_)
        Grow();
    // When index equals count_ this is an append and nothing moves; otherwise entries index to
    // count_-1 shift up one slot into the room Grow ensured.
    if (index < count_)
        std::memmove(items_ + index + 1, items_ + index, static_cast<std::size_t>(count_ - index) * sizeof(void*));
    items_[index] = item;
    ++count_;
    Changed();
}

void TMyList::Delete(std::int32_t index)
{
    // Decrementing first makes count_ - index the number of entries after the removed one;
    // removing the last entry moves nothing, and capacity never shrinks here.
    --count_;
    if (index < count_)
        std::memmove(items_ + index, items_ + index + 1, static_cast<std::size_t>(count_ - index) * sizeof(void*));
    Changed();
}

std::int32_t TMyList::IndexOf(const void* item) const
{
    for (std::int32_t i = 0; i < count_; ++i)
        if (items_[i] == item)
            return i;
    return -1;
}

void TMyList::SetCapacity(std::int32_t n)
{
    // The bounds are checked before anything changes, so after EListError the list is as it was; n
    // equal to MaxListSize is refused too.
    if (n < count_ || n >= MaxListSize)
        Error("List capacity out of bounds (%d)", n);
    if (n == capacity_)
        return;
    // Capacity 0 always means items_ is null; realloc is never asked for zero bytes.
    if (n == 0) {
        std::free(items_);
        items_ = nullptr;
    } else {
        void* p = std::realloc(items_, static_cast<std::size_t>(n) * sizeof(void*));
        // When realloc fails the old block stays in place, so items_ and capacity_ are still valid
        // as bad_alloc propagates.
        if (!p)
            throw std::bad_alloc();
        items_ = static_cast<void**>(p);
    }
    capacity_ = n;
}

void TMyList::SetCount(std::int32_t n)
{
    if (n < 0 || n >= MaxListSize)
        Error("List count out of bounds (%d)", n);
    // Raising the count past capacity sets capacity to exactly n, with no spare room.
    if (n > capacity_)
        SetCapacity(n);
    // New slots are nulled so At never yields a stale pointer; shrinking keeps the array and drops
    // only the count.
    if (n > count_)
        std::memset(items_ + count_, 0, static_cast<std::size_t>(n - count_) * sizeof(void*));
    count_ = n;
    Changed();
}

void TMyList::Clear()
{
    // The count must go first, because SetCapacity refuses a capacity below the count.
    SetCount(0);
    SetCapacity(0);
}

// ---- TBAI ----

namespace {

TSortNotify g_sortNotify = nullptr;

} // namespace

TSortNotify SetSortNotify(TSortNotify notify)
{
    // Returns the previous routine so a caller can restore it.
    return std::exchange(g_sortNotify, notify);
}

TSortNotice::TSortNotice(std::size_t count)
    : notify_(count >= static_cast<std::size_t>(SortNotifyThreshold) ? g_sortNotify : nullptr)
{
    if (notify_)
        notify_(true);
}

TSortNotice::~TSortNotice()
{
    if (notify_)
        notify_(false);
}

// A list given a compare routine starts sorted, since it is empty; without one it only appends.
TBAI::TBAI(TCompareFunc compare) : sorted_(compare != nullptr), compare_(compare) {}

void TBAI::SetCompare(TCompareFunc compare)
{
    if (compare != compare_) {
        compare_ = compare;
        sorted_ = false;
    }
}

void TBAI::SetSorted(bool flag)
{
    // Only the change from false to true sorts, and Sort tests sorted_ itself, so it must run
    // before sorted_ is set.
    if (flag && !sorted_)
        Sort();
    sorted_ = flag;
}

bool TBAI::Find(const void* key, std::int32_t& index) const
{
    return FindFirstNotBefore(count_, [&](std::int32_t i) { return compare_(items_[i], key); }, index);
}

std::int32_t TBAI::Add(void* item)
{
    if (!sorted_)
        return TMyList::Add(item);
    std::int32_t index;
    // The match flag is ignored: index is the first position not before the item, so with keys 1,
    // 3, 3, 5, adding a 3 puts it at index 1.
    Find(item, index);
    Insert(index, item);
    return index;
}

std::int32_t TBAI::IndexOfItem(const void* item) const
{
    if (sorted_ && compare_) {
        std::int32_t i;
        // Find stops at the first equal key; the loop walks that run and compares pointers,
        // because several items may share a key.
        if (Find(item, i))
            for (; i < count_ && compare_(items_[i], item) == 0; ++i)
                if (items_[i] == item)
                    return i;
    }
    // Unsorted, or the item's key was changed in place since it was added.
    return IndexOf(item);
}

void TBAI::Sort()
{
    if (sorted_)
        return;
    // With fewer than two items or no compare routine nothing moves and the version stays, but the
    // list is still marked sorted.
    if (count_ > 1 && compare_) {
        TSortNotice notice(static_cast<std::size_t>(count_));
        QuickSort(0, count_ - 1);
        Changed();
    }
    sorted_ = true;
}

void TBAI::QuickSort(std::int32_t lo, std::int32_t hi)
{
    void** a = items_;
    // Ranges of 11 items or more are partitioned; shorter ones are left to the exchange passes
    // below.
    while (hi - lo > 10) {
        // The pivot value is copied, so swaps that move its slot do not change it; the midpoint is
        // summed unsigned so that lo + hi cannot overflow.
        void* pivot = a[(static_cast<std::uint32_t>(lo) + static_cast<std::uint32_t>(hi)) >> 1];
        std::int32_t i = lo;
        std::int32_t j = hi;
        do {
            while (compare_(a[i], pivot) < 0)
                ++i;
            while (compare_(a[j], pivot) > 0)
                --j;
            if (j >= i) {
                std::swap(a[i], a[j]);
                ++i;
                --j;
            }
        } while (j >= i);
        // Recurse into the smaller part, loop on the larger: the stack stays logarithmic.
        if (j - lo < hi - i) {
            if (j > lo)
                QuickSort(lo, j);
            lo = i;
        } else {
            if (i < hi)
                QuickSort(i, hi);
            hi = j;
        }
    }
    // Each pass carries the largest remaining item up to e; with at most 11 items that is at most
    // 55 compares.
    for (std::int32_t e = hi; e > lo; --e)
        for (std::int32_t k = lo; k < e; ++k)
            if (compare_(a[k + 1], a[k]) < 0)
                std::swap(a[k], a[k + 1]);
}

// ---- TBRSorted ----

TBRSorted::TBRSorted(TCompareFunc compare) : TBAI(compare) {}

// FreeAll empties the indexes and frees the items before the index objects are deleted; its
// FreeItem call reaches only TBRSorted's own version here.
TBRSorted::~TBRSorted()
{
    FreeAll();
    while (next_) {
        TBAI* index = next_;
        next_ = index->next_;
        delete index;
    }
}

void TBRSorted::FreeItem(void* item)
{
    ::operator delete(item);
}

std::int32_t TBRSorted::Add(void* item)
{
    // The primary position is returned; each chained index gets the same pointer at its own
    // position.
    std::int32_t index = TBAI::Add(item);
    for (TBAI* p = next_; p; p = p->next_)
        p->TBAI::Add(item);
    return index;
}

void TBRSorted::DeleteAndFree(std::int32_t index)
{
    // The pointer is read before anything is removed; each index looks it up by pointer, because
    // its position differs in every order.
    void* item = items_[index];
    for (TBAI* p = next_; p; p = p->next_) {
        std::int32_t i = p->IndexOfItem(item);
        if (i >= 0)
            p->Delete(i);
    }
    FreeItem(item);
    Delete(index);
}

void TBRSorted::FreeAll()
{
    if (count_ == 0)
        return;
    // The indexes are emptied first so that none of them holds a freed pointer.
    for (TBAI* p = next_; p; p = p->next_)
        p->Clear();
    for (std::int32_t i = count_ - 1; i >= 0; --i)
        FreeItem(items_[i]);
    Clear();
}

TBAI* TBRSorted::AddIndex(TCompareFunc compare)
{
    auto* index = new TBAI(compare);
    index->next_ = next_;
    next_ = index;
    if (count_ > 0) {
        // Filled in primary order and marked unsorted so that SetSorted(true) sorts it once,
        // rather than searching on each of count_ inserts.
        index->sorted_ = false;
        index->SetCapacity(count_);
        std::memcpy(index->items_, items_, static_cast<std::size_t>(count_) * sizeof(void*));
        index->count_ = count_;
        index->Changed();
        index->SetSorted(true);
    }
    return index;
}

void TBRSorted::RemoveIndex(TBAI* index)
{
    // link addresses the pointer to rewrite, so the head and inner nodes unlink alike; an index
    // not in the chain is neither unlinked nor freed.
    for (TBAI** link = &next_; *link; link = &(*link)->next_) {
        if (*link == index) {
            *link = index->next_;
            delete index;
            return;
        }
    }
}

void TBRSorted::SetCapacityAll(std::int32_t n)
{
    // The primary list and every index get the same capacity, so bulk adds grow none of them.
    SetCapacity(n);
    for (TBAI* p = next_; p; p = p->next_)
        p->SetCapacity(n);
}

void TBRSorted::BeginUpdate(bool keepSorted)
{
    // With keepSorted the primary list still searches on each Add; the indexes only append until
    // EndUpdate.
    SetSorted(keepSorted);
    for (TBAI* p = next_; p; p = p->next_)
        p->SetSorted(false);
}

void TBRSorted::EndUpdate(bool alreadySorted)
{
    // MarkSorted relies on the caller's order and skips the sort; otherwise the primary list is
    // sorted once.
    if (alreadySorted)
        MarkSorted();
    else
        SetSorted(true);
    for (TBAI* p = next_; p; p = p->next_)
        p->SetSorted(true);
}

} // namespace korval
