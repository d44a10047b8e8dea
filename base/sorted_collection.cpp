/*
 * Implements collections of heap byte records kept in key order, and their stream format.
 * TSortedCollection places records with Search and Insert and reads them with LoadRecords, which
 * checks count, sizes, record shape and order, and frees everything in the list when anything
 * throws. TOneIndex holds fixed-size records. TOneIndexTail holds a key part followed by a
 * length-prefixed tail. TTwoIndex keeps a second list ordered by the tail over the same blocks. A
 * stream holds a 2-byte size or key length, a 2- or 4-byte count, then the records, each led by a
 * 2-byte size when sizes vary.
 */
#include "base/sorted_collection.h"

#include "base/record_bytes.h"

#include <new>
#include <stdexcept>

namespace korval {

namespace {

[[noreturn]] void Damaged(const std::string& what)
{
    throw EReadError("Damaged collection: " + what);
}

std::uint8_t* NewBlock(std::size_t size)
{
    // Raw storage: nothing is constructed in the block, and FreeBlock returns it with ::operator
    // delete.
    return static_cast<std::uint8_t*>(::operator new(size));
}

void FreeBlock(void* block)
{
    ::operator delete(block);
}

} // namespace

// ---- TSortedCollection ----

bool TSortedCollection::Search(const void* key, std::int32_t& index) const
{
    // The key of item i comes first and the given key second, the order FindFirstNotBefore
    // expects; index ends at the first of any equal keys.
    return FindFirstNotBefore(count_, [&](std::int32_t i) { return Compare(KeyOf(items_[i]), key); }, index);
}

std::int32_t TSortedCollection::Insert(void* item)
{
    std::int32_t index;
    // The new record goes before existing records with the same key.
    Search(KeyOf(item), index);
    TMyList::Insert(index, item);
    return index;
}

std::int32_t TSortedCollection::IndexOfKey(const void* key) const
{
    std::int32_t index;
    return Search(key, index) ? index : -1;
}

void TSortedCollection::GetKeyString(std::int32_t index, std::string& s) const
{
    const auto* rec = static_cast<const std::uint8_t*>(At(index));
    // Reads the record's leading short string: a length byte, then the characters.
    s.assign(reinterpret_cast<const char*>(rec + 1), rec[0]);
}

std::int32_t TSortedCollection::ReadCount(TStream& stream) const
{
    std::uint8_t b[4];
    // The 16-bit count is read signed, so stored values of 32768 and up come back negative and
    // CheckCount refuses them.
    if (shortCount_) {
        stream.ReadBuffer(b, 2);
        return GetI16(b, 0);
    }
    stream.ReadBuffer(b, 4);
    return GetI32(b, 0);
}

void TSortedCollection::CheckCount(TStream& stream, std::int32_t count, std::int64_t minBytesPerItem) const
{
    if (count < 0 || count >= MaxListSize)
        Damaged("record count " + std::to_string(count));
    // Example: 1000 records of at least 20 bytes each need 20000 bytes left in the stream, or the
    // load stops before any record is allocated.
    std::int64_t needed = static_cast<std::int64_t>(count) * minBytesPerItem;
    std::int64_t present = stream.Remaining();
    if (needed > present)
        Damaged(std::to_string(count) + " records announced, " + std::to_string(present) + " bytes present");
}

void TSortedCollection::CheckOrder() const
{
    // Equal neighbours are allowed; only a pair in descending order counts as damage.
    for (std::int32_t i = 1; i < count_; ++i)
        if (Compare(KeyOf(items_[i - 1]), KeyOf(items_[i])) > 0)
            Damaged("records out of order at position " + std::to_string(i));
}

void TSortedCollection::LoadRecords(TStream& stream, bool shortCount, bool keep,
                                    const std::function<TStoredLayout(std::uint16_t)>& layoutOf)
{
    // Stored first because ReadCount reads it.
    shortCount_ = shortCount;
    try {
        std::uint8_t b[2];
        stream.ReadBuffer(b, 2);
        // layoutOf may throw on a size it refuses; that lands in the catch like any other failure.
        const TStoredLayout layout = layoutOf(GetU16(b, 0));
        std::int32_t count = ReadCount(stream);
        CheckCount(stream, count, layout.minBytesPerItem);
        // Fixed-size records that are not kept are passed over with one seek of count times the
        // record size.
        if (!keep && !layout.sized) {
            stream.Seek(static_cast<std::int64_t>(count) * layout.recordSize, soFromCurrent);
            return;
        }
        // Capacity is set once for all the records, so the appends below write into it directly;
        // CheckCount has already bounded count.
        if (keep)
            SetCapacity(count);
        for (std::int32_t i = 0; i < count; ++i) {
            std::uint16_t size = layout.recordSize;
            if (layout.sized) {
                stream.ReadBuffer(b, 2);
                size = GetU16(b, 0);
                // A sized record must hold at least the minimum and fit in what is left of the
                // stream.
                if (size < layout.minRecordSize || size > stream.Remaining())
                    Damaged("record " + std::to_string(i) + " of " + std::to_string(size) + " bytes");
            }
            if (!keep) {
                stream.Seek(size, soFromCurrent);
                continue;
            }
            std::uint8_t* rec = NewBlock(size);
            // The block is counted before it is filled, so a short read or a malformed record
            // still frees it in the catch.
            items_[count_++] = rec;  // owned from here on, freed with the rest on failure
            Changed();
            stream.ReadBuffer(rec, size);
            if (!RecordIsSound(rec, size))
                Damaged("record " + std::to_string(i) + " is malformed (a length byte runs past its field)");
        }
        // Binary search depends on the stored order, so a file out of order is refused.
        if (keep)
            CheckOrder();
    } catch (...) {
        // Frees every record in the list, not only the ones just read, and leaves the list empty.
        FreeRecordBlocks();
        throw;
    }
}

std::int32_t TSortedCollection::InsertCopy(const void* rec, std::size_t size)
{
    // The collection owns the copy; if Insert throws while growing the list, the copy is freed and
    // the list is unchanged.
    std::uint8_t* copy = NewBlock(size);
    std::memcpy(copy, rec, size);
    try {
        return Insert(static_cast<void*>(copy));
    } catch (...) {
        FreeBlock(copy);
        throw;
    }
}

void TSortedCollection::DeleteBlock(std::int32_t index)
{
    FreeBlock(items_[index]);
    Delete(index);
}

void TSortedCollection::FreeRecordBlocks()
{
    for (std::int32_t i = 0; i < count_; ++i)
        FreeBlock(items_[i]);
    Clear();
}

bool TSortedCollection::RecordIsSound(const std::uint8_t* rec, std::size_t size) const
{
    // The leading key string must fit in the record; a record of 0 bytes has no length byte at
    // all.
    return size > 0 && std::size_t{rec[0]} + 1 <= size;
}

// ---- TOneIndex ----

TOneIndex::TOneIndex(std::uint16_t itemSize) : itemSize_(itemSize) {}

TOneIndex::~TOneIndex()
{
    FreeAll();
}

void TOneIndex::FreeAll()
{
    FreeRecordBlocks();
}

void TOneIndex::Load(TStream& stream, bool shortCount)
{
    FreeAll();
    LoadRecords(stream, shortCount, true, [this](std::uint16_t stored) {
        // A size of zero, or one other than a nonzero size fixed at construction, is damage; a
        // TOneIndex made with 0 takes its size from the stream.
        if (stored == 0 || (itemSize_ != 0 && stored != itemSize_))
            Damaged("record size " + std::to_string(stored) + ", expected " + std::to_string(itemSize_));
        itemSize_ = stored;
        return TStoredLayout{false, stored, stored, 0};
    });
}

void TOneIndex::LoadSkip(TStream& stream, bool shortCount)
{
    FreeAll();
    // Any size is accepted, since the records are only skipped.
    LoadRecords(stream, shortCount, false, [](std::uint16_t stored) {
        return TStoredLayout{false, stored, stored, 0};
    });
}

void TOneIndex::SaveToStream(TStream& stream) const
{
    std::uint8_t b[6];
    PutU16(b, 0, itemSize_);
    // The count is always written in 4 bytes; the 16-bit form is only read.
    PutI32(b, 2, count_);
    stream.WriteBuffer(b, 6);
    for (std::int32_t i = 0; i < count_; ++i)
        stream.WriteBuffer(items_[i], itemSize_);
}

std::int32_t TOneIndex::InsertRecord(const void* rec)
{
    // A TOneIndex made with size 0 learns its size only from Load; before that there is no length
    // to copy.
    if (itemSize_ == 0)
        throw std::logic_error("TOneIndex: record size unknown before Load");
    return InsertCopy(rec, itemSize_);
}

void TOneIndex::DeleteRecord(std::int32_t index)
{
    DeleteBlock(index);
}

void TOneIndex::GetRecord(std::int32_t index, void* rec) const
{
    std::memcpy(rec, items_[index], itemSize_);
}

// ---- TOneIndexTail ----

TOneIndexTail::TOneIndexTail(std::uint16_t keyLen) : keyLen_(keyLen) {}

TOneIndexTail::~TOneIndexTail()
{
    FreeRecordBlocks();
}

void TOneIndexTail::FreeAll()
{
    FreeRecordBlocks();
}

std::uint16_t TOneIndexTail::RecordSize(const void* rec) const
{
    // Example: a key part of 20 bytes and a tail length byte of 7 at offset 20 give 20 + 7 + 1 =
    // 28 bytes.
    return static_cast<std::uint16_t>(keyLen_ + static_cast<const std::uint8_t*>(rec)[keyLen_] + 1);
}

bool TOneIndexTail::RecordIsSound(const std::uint8_t* rec, std::size_t size) const
{
    // The tail must lie inside the record, and the key string inside the key part.
    if (size < std::size_t{keyLen_} + 1 || std::size_t{keyLen_} + 1 + rec[keyLen_] > size)
        return false;
    // The key part's leading string must fit inside it: a length byte of 19 needs a key part of at
    // least 20 bytes.
    return keyLen_ == 0 || std::size_t{rec[0]} + 1 <= keyLen_;
}

void TOneIndexTail::Load(TStream& stream, bool shortCount)
{
    FreeAll();
    LoadRecords(stream, shortCount, true, [this](std::uint16_t stored) {
        if (keyLen_ != 0 && stored != keyLen_)
            Damaged("key length " + std::to_string(stored) + ", expected " + std::to_string(keyLen_));
        // Record sizes are 16 bits: the key part must leave room for the longest tail, or a
        // record that gets a longer name could no longer be saved.
        if (std::size_t{stored} + 1 + 255 > 0xFFFF)
            Damaged("key length " + std::to_string(stored) + " leaves no room for a tail");
        keyLen_ = stored;
        // Each record needs at least the key part and the tail length byte, and in the stream also
        // its 2-byte size.
        return TStoredLayout{true, 0, 2 + std::int64_t{keyLen_} + 1, static_cast<std::uint16_t>(keyLen_ + 1)};
    });
}

void TOneIndexTail::LoadSkip(TStream& stream, bool shortCount)
{
    FreeAll();
    // Skipping needs no key length, only each record's 2-byte size.
    LoadRecords(stream, shortCount, false, [](std::uint16_t) { return TStoredLayout{true, 0, 2, 0}; });
}

void TOneIndexTail::SaveToStream(TStream& stream) const
{
    std::uint8_t b[6];
    PutU16(b, 0, keyLen_);
    PutI32(b, 2, count_);
    stream.WriteBuffer(b, 6);
    for (std::int32_t i = 0; i < count_; ++i) {
        // The size comes from the tail length byte, the same rule RecordIsSound checked on Load.
        std::uint16_t size = RecordSize(items_[i]);
        PutU16(b, 0, size);
        stream.WriteBuffer(b, 2);
        stream.WriteBuffer(items_[i], size);
    }
}

std::int32_t TOneIndexTail::InsertRecord(const void* rec)
{
    return InsertCopy(rec, RecordSize(rec));
}

void TOneIndexTail::DeleteRecord(std::int32_t index)
{
    DeleteBlock(index);
}

void TOneIndexTail::GetRecord(std::int32_t index, void* rec) const
{
    std::memcpy(rec, items_[index], RecordSize(items_[index]));
}

void TOneIndexTail::GetTail(std::int32_t index, std::string& s) const
{
    const std::uint8_t* tail = TailPtr(index);
    s.assign(reinterpret_cast<const char*>(tail + 1), tail[0]);
}

std::int32_t TOneIndexTail::InsertLines(const void* key, const std::vector<std::string>& lines)
{
    std::string tail;
    // A 0xFF follows each line; once the text reaches 255 bytes, no further lines are taken.
    for (const auto& line : lines) {
        tail += line;
        tail += '\xFF';
        if (tail.size() >= 255)
            break;
    }
    if (tail.size() > 255)
        tail.resize(255);
    // Example: lines "ab" and "cd" build "ab", 0xFF, "cd", 0xFF, and dropping the last byte leaves
    // 5 bytes. A cut text loses its 255th byte instead.
    if (!tail.empty())
        tail.pop_back();
    std::vector<std::uint8_t> rec(std::size_t{keyLen_} + 1 + tail.size());
    std::memcpy(rec.data(), key, keyLen_);
    // At most 254 bytes remain after pop_back, so the length fits its byte.
    rec[keyLen_] = static_cast<std::uint8_t>(tail.size());
    std::memcpy(rec.data() + keyLen_ + 1, tail.data(), tail.size());
    return InsertRecord(rec.data());
}

void TOneIndexTail::GetLines(std::int32_t index, std::vector<std::string>& lines) const
{
    lines.clear();
    const std::uint8_t* tail = TailPtr(index);
    std::string piece;
    // Each 0xFF ends a line; text after the last separator becomes a line only when it is not
    // empty, so an empty last line does not come back.
    for (unsigned i = 1; i <= tail[0]; ++i) {
        if (tail[i] == 0xFF) {
            lines.push_back(piece);
            piece.clear();
        } else {
            piece += static_cast<char>(tail[i]);
        }
    }
    if (!piece.empty())
        lines.push_back(piece);
}

// ---- TSel2 ----

void TSel2::Remove(const void* item)
{
    std::int32_t i;
    // Search finds the first equal key and the loop matches the pointer within that run; failing
    // that, for instance after a key changed in place, a linear scan runs, and an absent item is
    // ignored.
    if (Search(KeyOf(item), i))
        for (; i < count_ && Compare(KeyOf(items_[i]), KeyOf(item)) == 0; ++i)
            if (items_[i] == item) {
                Delete(i);
                return;
            }
    i = IndexOf(item);
    if (i >= 0)
        Delete(i);
}

// ---- TTwoIndex ----

TTwoIndex::TTwoIndex(std::uint16_t keyLen) : TOneIndexTail(keyLen), byTail_(keyLen) {}

TTwoIndex::~TTwoIndex()
{
    // The tail list only shares the blocks; ~TOneIndexTail frees them after this destructor body.
    byTail_.Clear();
}

void TTwoIndex::FreeAll()
{
    // The tail list is emptied before the blocks are freed, so it never holds a freed pointer.
    byTail_.Clear();
    FreeRecordBlocks();
}

void TTwoIndex::RebuildByTail()
{
    byTail_.Clear();
    // The tail string starts at offset keyLen_, which Load may just have taken from the stream.
    byTail_.SetKeyOffset(keyLen_);
    byTail_.SetCapacity(count_);
    for (std::int32_t i = 0; i < count_; ++i)
        byTail_.Insert(items_[i]);
}

void TTwoIndex::Load(TStream& stream, bool shortCount)
{
    TOneIndexTail::Load(stream, shortCount);
    RebuildByTail();
}

void TTwoIndex::LoadSkip(TStream& stream, bool shortCount)
{
    TOneIndexTail::LoadSkip(stream, shortCount);
    byTail_.Clear();
}

std::int32_t TTwoIndex::InsertRecord(const void* rec)
{
    std::int32_t index = TOneIndexTail::InsertRecord(rec);
    try {
        // If the tail insert throws, the record is removed from the primary list again, so both
        // lists keep the same records.
        byTail_.Insert(items_[index]);
    } catch (...) {
        TOneIndexTail::DeleteRecord(index);
        throw;
    }
    return index;
}

void TTwoIndex::DeleteRecord(std::int32_t index)
{
    // Removed by pointer from the tail list before the block is freed.
    byTail_.Remove(items_[index]);
    TOneIndexTail::DeleteRecord(index);
}

void TTwoIndex::GetTailByTail(std::int32_t i, std::string& s) const
{
    const std::uint8_t* tail = TailPtrByTail(i);
    s.assign(reinterpret_cast<const char*>(tail + 1), tail[0]);
}

bool TTwoIndex::SearchTail(std::string_view tail, std::int32_t& index) const
{
    TShortStrKey key = MakeShortStrKey(tail);
    // The index returned is a position in tail order, not in primary order.
    return byTail_.Search(key.data(), index);
}

std::int32_t TTwoIndex::IndexOfTail(std::string_view tail) const
{
    std::int32_t index;
    return SearchTail(tail, index) ? index : -1;
}

} // namespace korval
