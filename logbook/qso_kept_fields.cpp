/*
 * Stores, for every QSO, the ADIF fields its record cannot hold. Tags, values and tag-value pairs
 * are each interned into numbered tables, and each QSO gets a handle (TQsoRecord::Kept) to a run
 * of LEB128 pair numbers in runs_ that is never changed once written. Tags are found through a
 * hash map; values, kept behind length prefixes in blocks that never move, and pairs are found
 * through open-addressed slot tables; small caches keyed by tag or hash skip most look-ups. Set,
 * SetIds and SetRun intern and then write or reuse a run, while Released only counts the old run
 * as garbage. The bulk Append calls skip look-ups and mark the slot tables stale, so the next
 * ValueId or PairId rebuilds them.
 */
#include "logbook/qso_kept_fields.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "logbook/bands_modes.h"

namespace korval {

namespace {

// Each value block is 64 KiB; a single value longer than that gets a block of exactly its own size
// in NewValue.
constexpr std::size_t kBlockBytes = std::size_t(64) << 10;

// Reads a LEB128 number below 2^32 from p (before end); false when it runs off the end or over.
bool getVarint(const std::uint8_t*& p, const std::uint8_t* end, std::uint32_t& v)
{
    v = 0;
    // shift takes 0, 7, 14, 21, 28: a number may take at most five bytes.
    for (unsigned shift = 0; shift < 35; shift += 7) {
        if (p == end)
            return false;
        const std::uint8_t b = *p++;
        v |= static_cast<std::uint32_t>(b & 0x7F) << shift;
        // A fifth byte may add only four bits: b < 16 keeps v below 2^32. For example, 0xFF 0xFF
        // 0xFF 0xFF 0x0F gives 0xFFFFFFFF, while a final 0x10 is refused.
        if (!(b & 0x80))
            return shift < 28 || b < 16;
    }
    // Five bytes that all carry the continuation bit are too long.
    return false;
}

// Decodes the prefix that NewValue wrote, without a bound, so p must be a value pointer from
// values_. For example, 0x85 0x01 gives 5 + (1 << 7) = 133 bytes.
std::string_view valueAt(const char* p)
{
    const auto* u = reinterpret_cast<const std::uint8_t*>(p);
    std::uint32_t len = 0;
    unsigned shift = 0;
    while (*u & 0x80) {
        len |= static_cast<std::uint32_t>(*u++ & 0x7F) << shift;
        shift += 7;
    }
    len |= static_cast<std::uint32_t>(*u++) << shift;
    return {reinterpret_cast<const char*>(u), len};
}

std::uint64_t hashBytes(std::string_view s)
{
    // FNV-1a over 8 bytes at a time where it can: values are mostly short.
    std::uint64_t h = 0xCBF29CE484222325ull ^ s.size();
    std::size_t i = 0;
    // Whole 8-byte words first; memcpy reads them without needing alignment.
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        h = (h ^ w) * 0x100000001B3ull;
        // The multiply only carries upward, so the shift folds high bits back into the word before
        // the next one is mixed in.
        h ^= h >> 29;
    }
    for (; i < s.size(); ++i)
        h = (h ^ static_cast<unsigned char>(s[i])) * 0x100000001B3ull;
    // The tables take the low bits: mixed in from every bit of h, else values that differ only
    // in their last characters (dates, times) crowd into neighbouring slots.
    h ^= h >> 33;
    // The multiply spreads each bit upward, and the shifts on either side bring the high bits down
    // into the low ones that the masks keep.
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
}

// Which kept fields stand for which field of the record: once an edit changes the record's
// field, the record speaks for the QSO and the file's text of it goes.
struct TShadow {
    // changed compares a record field before and after an edit; tags lists the kept fields that go
    // when it returns true.
    bool (*changed)(const TQsoRecord& a, const TQsoRecord& b);
    std::initializer_list<std::string_view> tags;
};
// One tag can go for several fields: CNTY goes when either State or County changes. Each entry is
// tested on its own in DropChanged.
const TShadow shadows[] = {
    {[](const TQsoRecord& a, const TQsoRecord& b) { return a.Time != b.Time; }, {"TIME_ON"}},
    {[](const TQsoRecord& a, const TQsoRecord& b) { return a.Band != b.Band; }, {"BAND", "FREQ", "PROP_MODE"}},
    {[](const TQsoRecord& a, const TQsoRecord& b) { return a.Mode != b.Mode; }, {"MODE", "SUBMODE"}},
    {[](const TQsoRecord& a, const TQsoRecord& b) { return a.RstSent != b.RstSent; }, {"RST_SENT"}},
    {[](const TQsoRecord& a, const TQsoRecord& b) { return a.RstRcvd != b.RstRcvd; }, {"RST_RCVD"}},
    {[](const TQsoRecord& a, const TQsoRecord& b) { return a.State != b.State; }, {"STATE", "CNTY"}},
    {[](const TQsoRecord& a, const TQsoRecord& b) { return a.County != b.County; }, {"CNTY"}},
    {[](const TQsoRecord& a, const TQsoRecord& b) { return a.Zone != b.Zone; }, {"CQZ"}},
    {[](const TQsoRecord& a, const TQsoRecord& b) { return a.Country != b.Country; }, {"DXCC", "COUNTRY"}},
    {[](const TQsoRecord& a, const TQsoRecord& b) { return a.QslSentDate != b.QslSentDate; }, {"QSL_SENT", "QSLSDATE"}},
    {[](const TQsoRecord& a, const TQsoRecord& b) { return a.HasFlag(qfQslReceived) != b.HasFlag(qfQslReceived); },
     {"QSL_RCVD"}},
    {[](const TQsoRecord& a, const TQsoRecord& b) { return !(a.Call == b.Call); }, {"CALL"}},
    {[](const TQsoRecord& a, const TQsoRecord& b) { return !(a.Exchange == b.Exchange); }, {"SRX"}},
    {[](const TQsoRecord& a, const TQsoRecord& b) { return !(a.Grid == b.Grid); }, {"GRIDSQUARE"}},
    {[](const TQsoRecord& a, const TQsoRecord& b) { return !(a.Iota == b.Iota); }, {"IOTA"}},
    // A record whose note went (handed over to the copy that replaces it) says nothing of it.
    {[](const TQsoRecord& a, const TQsoRecord& b) { return a.Note && NoteText(a.Note) != NoteText(b.Note); },
     {"COMMENT", "APP_KORVAL_ERRORS"}},
};

} // namespace

// Used by tagIds_ with is_transparent, so that find with a string_view builds no std::string.
std::size_t TQsoKeptFields::TStringHash::operator()(std::string_view s) const noexcept
{
    return static_cast<std::size_t>(hashBytes(s));
}

// Clear also interns the empty value, so every store starts with value 0 empty and the shared
// empty run at handle 1.
TQsoKeptFields::TQsoKeptFields() { Clear(); }

TQsoKeptFields::~TQsoKeptFields() = default;

void TQsoKeptFields::Clear()
{
    tags_.clear();
    tagIds_.clear();
    recentTags_.fill(0);
    blocks_.clear();
    blockUsed_ = blockSize_ = blockBytes_ = 0;
    values_.clear();
    slots_.clear();
    slotsStale_ = false;
    valueBytes_ = 0;
    pairs_.clear();
    pairSlots_.clear();
    pairSlotsStale_ = false;
    // The single byte 0 is the count of the empty run, so its handle is 1. Handle 0 stays free to
    // mean that a QSO keeps nothing.
    runs_.assign(1, 0);
    runs_.shrink_to_fit();
    garbage_ = 0;
    recentRuns_.fill(0);
    recentValues_.fill(0);
    recentPairs_.fill(0);
    // Making the empty value first gives it number 0, which Fresh checks for with values_.size()
    // == 1.
    ValueId({});
}

// Every member moves, caches included, because the numbers they hold refer to their own store's
// tables.
void TQsoKeptFields::Swap(TQsoKeptFields& o) noexcept
{
    tags_.swap(o.tags_);
    tagIds_.swap(o.tagIds_);
    recentTags_.swap(o.recentTags_);
    blocks_.swap(o.blocks_);
    std::swap(blockUsed_, o.blockUsed_);
    std::swap(blockSize_, o.blockSize_);
    std::swap(blockBytes_, o.blockBytes_);
    values_.swap(o.values_);
    slots_.swap(o.slots_);
    std::swap(slotsStale_, o.slotsStale_);
    std::swap(valueBytes_, o.valueBytes_);
    pairs_.swap(o.pairs_);
    pairSlots_.swap(o.pairSlots_);
    std::swap(pairSlotsStale_, o.pairSlotsStale_);
    runs_.swap(o.runs_);
    std::swap(garbage_, o.garbage_);
    recentRuns_.swap(o.recentRuns_);
    recentValues_.swap(o.recentValues_);
    recentPairs_.swap(o.recentPairs_);
}

std::uint32_t TQsoKeptFields::TagId(std::string_view tag)
{
    // The cache slot comes from the length and the first, middle and last bytes. For "CALL": 4·7 +
    // 'C'·3 + 'L'·11 + 'L' = 28 + 201 + 836 + 76 = 1141, and 1141 % 64 = 53. The slot holds the
    // number + 1, so 0 means empty.
    std::uint32_t& recent =
        recentTags_[(tag.size() * 7 + (tag.empty() ? 0
                                                   : static_cast<unsigned char>(tag[0]) * 3 +
                                                         static_cast<unsigned char>(tag[tag.size() / 2]) * 11 +
                                                         static_cast<unsigned char>(tag.back()))) %
                    recentTags_.size()];
    // A collision only misses: the full look-up follows and then takes the slot over.
    if (recent && tags_[recent - 1] == tag)
        return recent - 1;
    std::uint32_t id = 0;
    if (auto it = tagIds_.find(tag); it != tagIds_.end()) {
        id = it->second;
    } else {
        id = static_cast<std::uint32_t>(tags_.size());
        tags_.emplace_back(tag);
        // The map's key is a std::string copy of the name, so tags_ may reallocate without harming
        // the map.
        tagIds_.emplace(tags_.back(), id);
    }
    recent = id + 1;
    return id;
}

// Unlike TagId, this neither adds a tag nor touches the cache, so it can be const.
bool TQsoKeptFields::FindTag(std::string_view tag, std::uint32_t& id) const
{
    auto it = tagIds_.find(tag);
    if (it == tagIds_.end())
        return false;
    id = it->second;
    return true;
}

std::string_view TQsoKeptFields::Tag(std::uint32_t id) const
{
    // An unknown number gives an empty view rather than failing.
    return id < tags_.size() ? std::string_view(tags_[id]) : std::string_view();
}

std::string_view TQsoKeptFields::Value(std::uint32_t id) const
{
    return id < values_.size() ? valueAt(values_[id]) : std::string_view();
}

namespace {
// An open-addressed table of count ids (each stored plus one, 0 is free), at most half full, with
// room for the next: each id at the first free slot from its hash on.
template <class THashOf>
std::vector<std::uint32_t> slotsFor(std::size_t count, THashOf hashOf)
{
    // Starts at 1024 slots and doubles until the table is at most half full with one more entry.
    // For example, 600 ids: 601·2 = 1202 > 1024, so 2048. A power of two lets the mask stand for a
    // modulo.
    std::size_t size = 1024;
    while ((count + 1) * 2 > size)
        size *= 2;
    std::vector<std::uint32_t> slots(size, 0);
    for (std::uint32_t id = 0; id < count; ++id)
        for (std::size_t i = hashOf(id) & (size - 1);; i = (i + 1) & (size - 1))
            if (!slots[i]) {
                slots[i] = id + 1;
                break;
            }
    return slots;
}
} // namespace

void TQsoKeptFields::GrowSlots()
{
    slotsStale_ = false;
    // Rehashes every stored value from its bytes, appended ones included, so the table is complete
    // again.
    slots_ = slotsFor(values_.size(), [this](std::uint32_t id) { return hashBytes(valueAt(values_[id])); });
}

void TQsoKeptFields::ReserveValues(std::size_t n) { values_.reserve(values_.size() + n); }

std::uint32_t TQsoKeptFields::AppendValue(std::string_view value)
{
    // No search, so the slots no longer cover every value; the next ValueId rebuilds them first.
    slotsStale_ = true;
    return NewValue(value);
}

std::uint32_t TQsoKeptFields::ValueId(std::string_view value)
{
    // Also runs when slots_ is empty, after Clear: (1)·2 > 0 forces the first build.
    if (slotsStale_ || (values_.size() + 1) * 2 > slots_.size())
        GrowSlots();
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hashBytes(value) & mask;
    // The probe stops at the first free slot, which is the slot the new value takes at 282.
    // NewValue does not touch slots_, so that slot is still free.
    for (;; i = (i + 1) & mask) {
        const std::uint32_t slot = slots_[i];
        if (!slot)
            break;
        if (valueAt(values_[slot - 1]) == value)
            return slot - 1;
    }
    const std::uint32_t id = NewValue(value);
    slots_[i] = id + 1;
    return id;
}

std::uint32_t TQsoKeptFields::ValueIdOfTag(std::uint32_t tag, std::string_view value)
{
    std::uint32_t& recent = recentValues_[tag % recentValues_.size()];
    // The bounds check keeps a cache entry from reading outside values_. Tags that share a slot
    // mod 64 only cost a full ValueId.
    if (recent && recent <= values_.size() && valueAt(values_[recent - 1]) == value)
        return recent - 1;
    const std::uint32_t id = ValueId(value);
    recent = id + 1;
    return id;
}

std::uint32_t TQsoKeptFields::NewValue(std::string_view value)
{
    std::uint8_t len[5];
    std::size_t lenBytes = 0;
    // Low seven bits first, each byte but the last flagged with 0x80. For example, length 300 is
    // written as 0xAC 0x02.
    for (auto v = static_cast<std::uint32_t>(value.size()); ; v >>= 7) {
        len[lenBytes++] = static_cast<std::uint8_t>(v >= 0x80 ? (v | 0x80) : v);
        if (v < 0x80)
            break;
    }
    const std::size_t need = lenBytes + value.size();
    // The whole entry must fit in the current block; otherwise the rest of that block stays
    // unused. Blocks never move, so the pointers in values_ stay valid.
    if (blocks_.empty() || blockUsed_ + need > blockSize_) {
        blockSize_ = std::max(kBlockBytes, need);
        blocks_.push_back(std::make_unique<char[]>(blockSize_));
        blockBytes_ += blockSize_;
        blockUsed_ = 0;
    }
    char* p = blocks_.back().get() + blockUsed_;
    std::memcpy(p, len, lenBytes);
    // An empty value's data may be null, and memcpy is not given it.
    if (!value.empty())
        std::memcpy(p + lenBytes, value.data(), value.size());
    blockUsed_ += need;
    // valueBytes_ counts the bytes in use, while blockBytes_ counts the bytes allocated, which is
    // what MemoryBytes reports.
    valueBytes_ += need;
    const auto id = static_cast<std::uint32_t>(values_.size());
    values_.push_back(p);
    return id;
}

namespace {
std::uint64_t hashPair(std::uint32_t tag, std::uint32_t value)
{
    // Packs tag and value into one 64-bit key, multiplies by an odd constant, and folds the high
    // half down for the low-bit masks.
    std::uint64_t h = (static_cast<std::uint64_t>(tag) << 32 | value) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 31);
}
} // namespace

void TQsoKeptFields::GrowPairSlots()
{
    pairSlotsStale_ = false;
    pairSlots_ = slotsFor(pairs_.size(), [this](std::uint32_t id) { return hashPair(pairs_[id].Tag, pairs_[id].Value); });
}

std::uint32_t TQsoKeptFields::PairId(std::uint32_t tag, std::uint32_t value)
{
    // A tag's value often repeats from QSO to QSO, and so does the pair.
    std::uint32_t& recent = recentPairs_[tag % recentPairs_.size()];
    // Cached by tag mod 64; the stored pair is compared in full, so a colliding tag only misses.
    if (recent && recent <= pairs_.size() && pairs_[recent - 1].Tag == tag && pairs_[recent - 1].Value == value)
        return recent - 1;
    recent = FindOrAddPair(tag, value) + 1;
    return recent - 1;
}

std::uint32_t TQsoKeptFields::FindOrAddPair(std::uint32_t tag, std::uint32_t value)
{
    // The same rebuild rule as ValueId, for the pair table.
    if (pairSlotsStale_ || (pairs_.size() + 1) * 2 > pairSlots_.size())
        GrowPairSlots();
    const std::size_t mask = pairSlots_.size() - 1;
    std::size_t i = hashPair(tag, value) & mask;
    for (;; i = (i + 1) & mask) {
        const std::uint32_t slot = pairSlots_[i];
        if (!slot)
            break;
        if (pairs_[slot - 1].Tag == tag && pairs_[slot - 1].Value == value)
            return slot - 1;
    }
    const auto id = static_cast<std::uint32_t>(pairs_.size());
    pairs_.push_back({tag, value});
    pairSlots_[i] = id + 1;
    return id;
}

std::uint32_t TQsoKeptFields::AppendPair(std::uint32_t tag, std::uint32_t value)
{
    // No look-up here, so a pair appended twice gets two numbers; the companion file holds each
    // pair once.
    pairSlotsStale_ = true;
    pairs_.push_back({tag, value});
    return static_cast<std::uint32_t>(pairs_.size() - 1);
}

const std::uint8_t* TQsoKeptFields::RunAt(std::uint32_t handle, std::size_t& pairs) const
{
    pairs = 0;
    // A handle is an offset + 1, so 0 (nothing kept) and anything past the end give no run and
    // zero pairs.
    if (handle == 0 || handle > runs_.size())
        return nullptr;
    const std::uint8_t* p = runs_.data() + (handle - 1);
    std::uint32_t n = 0;
    if (!getVarint(p, runs_.data() + runs_.size(), n))
        return nullptr;
    pairs = n;
    return p;
}

template <class F>
void TQsoKeptFields::ForEachPair(std::uint32_t handle, F&& f) const
{
    std::size_t pairs = 0;
    const std::uint8_t* p = RunAt(handle, pairs);
    const std::uint8_t* end = runs_.data() + runs_.size();
    for (std::size_t i = 0; p && i < pairs; ++i) {
        std::uint32_t pair = 0;
        // A run cut short, or one naming a number outside pairs_, ends the walk without calling f.
        if (!getVarint(p, end, pair) || pair >= pairs_.size() || !f(pair))
            return;
    }
}

void TQsoKeptFields::GetPairs(const TQsoRecord& q, std::vector<std::uint32_t>& ids) const
{
    ForEachPair(q.Kept, [&](std::uint32_t pair) {
        ids.push_back(pair);
        return true;
    });
}

void TQsoKeptFields::GetIds(const TQsoRecord& q, std::vector<std::uint32_t>& ids) const
{
    // The pair numbers, each then widened in place (from the end) to its tag and value.
    const std::size_t from = ids.size();
    GetPairs(q, ids);
    const std::size_t n = ids.size() - from;
    ids.resize(from + 2 * n);
    // Walks backwards so that writing slots 2i and 2i + 1 never overwrites a pair number not yet
    // read. With n = 2, i = 1 fills from+2 and from+3 before i = 0 reads from+0.
    for (std::size_t i = n; i-- > 0;) {
        const TPair pair = pairs_[ids[from + i]];
        ids[from + 2 * i] = pair.Tag;
        ids[from + 2 * i + 1] = pair.Value;
    }
}

void TQsoKeptFields::Get(const TQsoRecord& q, std::vector<TKeptField>& out) const
{
    ForEachPair(q.Kept, [&](std::uint32_t pair) {
        const TPair& f = pairs_[pair];
        // The views point into tags_ and the value blocks, and hold until Clear or Swap.
        out.push_back({tags_[f.Tag], valueAt(values_[f.Value])});
        return true;
    });
}

std::vector<TKeptField> TQsoKeptFields::Get(const TQsoRecord& q) const
{
    std::vector<TKeptField> out;
    Get(q, out);
    return out;
}

bool TQsoKeptFields::Find(const TQsoRecord& q, std::string_view tag, std::string_view* value) const
{
    std::uint32_t want = 0;
    // A tag the store never saw cannot be in any run, so the walk is skipped.
    if (q.Kept == 0 || !FindTag(tag, want))
        return false;
    bool found = false;
    ForEachPair(q.Kept, [&](std::uint32_t pair) {
        if (pairs_[pair].Tag != want)
            return true;
        if (value)
            *value = valueAt(values_[pairs_[pair].Value]);
        found = true;
        // Returning false stops at the first pair with the tag.
        return false;
    });
    return found;
}

std::uint32_t TQsoKeptFields::NewRun(const std::uint32_t* pairIds, std::size_t pairs)
{
    // Handle 1 is the empty run that Clear wrote.
    if (pairs == 0)
        return 1;  // the shared empty run
    // A hash of the count and the pair numbers picks the cache slot of recently made runs.
    std::uint64_t h = pairs;
    for (std::size_t i = 0; i < pairs; ++i)
        h = (h ^ pairIds[i]) * 0x100000001B3ull;
    std::uint32_t& recent = recentRuns_[(h ^ (h >> 29)) % recentRuns_.size()];
    if (recent) {
        std::size_t n = 0;
        const std::uint8_t* p = RunAt(recent, n);
        const std::uint8_t* end = runs_.data() + runs_.size();
        bool same = p && n == pairs;
        // The cached run is decoded and compared number by number, so a hash collision only leads
        // to writing a new run.
        for (std::size_t i = 0; same && i < pairs; ++i) {
            std::uint32_t id = 0;
            same = getVarint(p, end, id) && id == pairIds[i];
        }
        if (same)
            return recent;
    }
    // The new run starts at the current end, so its handle is the old size + 1.
    const auto handle = static_cast<std::uint32_t>(runs_.size() + 1);
    recent = handle;
    // The buffer holds 85 bytes. put flushes whenever fewer than five bytes remain, as one number
    // takes at most five, so a run of any length fits.
    std::uint8_t bytes[5 * 17];
    std::size_t n = 0;
    auto put = [&](std::uint32_t v) {
        if (n + 5 > sizeof bytes) {
            runs_.insert(runs_.end(), bytes, bytes + n);
            n = 0;
        }
        while (v >= 0x80) {
            bytes[n++] = static_cast<std::uint8_t>(v | 0x80);
            v >>= 7;
        }
        bytes[n++] = static_cast<std::uint8_t>(v);
    };
    put(static_cast<std::uint32_t>(pairs));
    for (std::size_t i = 0; i < pairs; ++i)
        put(pairIds[i]);
    runs_.insert(runs_.end(), bytes, bytes + n);
    return handle;
}

void TQsoKeptFields::Released(const TQsoRecord& q)
{
    // Nothing is counted for Kept 0 or 1: no run, or the shared empty byte.
    if (q.Kept <= 1)
        return;
    std::size_t pairs = 0;
    const std::uint8_t* p = RunAt(q.Kept, pairs);
    if (!p)
        return;
    // A run of n pairs takes one to five bytes a number: two a number is near enough.
    garbage_ += 1 + 2 * pairs;
}

void TQsoKeptFields::SetIds(TQsoRecord& q, const std::uint32_t* ids, std::size_t pairs)
{
    // Up to 32 pairs are kept on the stack; more go to the heap.
    std::uint32_t local[32];
    std::vector<std::uint32_t> more;
    std::uint32_t* pairIds = local;
    if (pairs > std::size(local)) {
        more.resize(pairs);
        pairIds = more.data();
    }
    for (std::size_t i = 0; i < pairs; ++i)
        pairIds[i] = PairId(ids[2 * i], ids[2 * i + 1]);
    // Released must see the old handle, so it runs before q.Kept is replaced.
    Released(q);
    q.Kept = NewRun(pairIds, pairs);
}

void TQsoKeptFields::SetRun(TQsoRecord& q, const std::uint8_t* run, std::size_t bytes)
{
    Released(q);
    // A run that is only the count 0 becomes the shared empty run instead of a new copy.
    if (bytes == 1 && run[0] == 0) {
        q.Kept = 1;
        return;
    }
    // The bytes are copied as given, without going through recentRuns_, so identical runs from the
    // file are not shared.
    q.Kept = static_cast<std::uint32_t>(runs_.size() + 1);
    runs_.insert(runs_.end(), run, run + bytes);
}

void TQsoKeptFields::Set(TQsoRecord& q, const TKeptField* fields, std::size_t n)
{
    std::vector<std::uint32_t> ids;
    ids.reserve(2 * n);
    // Tags and values are interned in the caller's order, which the run keeps.
    for (std::size_t i = 0; i < n; ++i) {
        ids.push_back(TagId(fields[i].Tag));
        ids.push_back(ValueId(fields[i].Value));
    }
    SetIds(q, ids.data(), n);
}

void TQsoKeptFields::Erase(TQsoRecord& q)
{
    Released(q);
    // Kept 0 makes Has false, unlike the empty run of an import.
    q.Kept = 0;
}

void TQsoKeptFields::Drop(TQsoRecord& q, std::initializer_list<std::string_view> tags)
{
    // No run, or the empty run, has nothing that could be dropped.
    if (q.Kept <= 1)
        return;
    std::vector<std::uint32_t> ids;
    GetIds(q, ids);
    std::vector<std::uint32_t> kept;
    kept.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); i += 2) {
        const std::string_view tag = Tag(ids[i]);
        if (std::find(tags.begin(), tags.end(), tag) == tags.end()) {
            kept.push_back(ids[i]);
            kept.push_back(ids[i + 1]);
        }
    }
    // The run is rewritten only when a field went, so an untouched QSO keeps its handle and adds
    // no garbage.
    if (kept.size() != ids.size())
        SetIds(q, kept.data(), kept.size() / 2);
}

void TQsoKeptFields::DropChanged(const TQsoRecord& before, TQsoRecord& after)
{
    if (after.Kept <= 1)
        return;
    // Each changed field drops its tags; Drop leaves a run untouched when none of them is present.
    for (const TShadow& s : shadows)
        if (s.changed(before, after))
            Drop(after, s.tags);
    // A report the file wrote in its mode's own way ("-10" of FT8, "5NN") says nothing in
    // another mode: the record's report speaks once the mode changed. A report the file did not
    // give (kept empty) stays so: no mode gives the QSO one.
    if (before.Mode != after.Mode && after.Kept > 1) {
        std::vector<std::uint32_t> ids;
        GetIds(after, ids);
        std::vector<std::uint32_t> kept;
        kept.reserve(ids.size());
        for (std::size_t i = 0; i < ids.size(); i += 2) {
            const std::string_view tag = Tag(ids[i]);
            // An empty kept report stays, because ReportNotGiven still reads it as the report the
            // file did not give.
            if ((tag == "RST_SENT" || tag == "RST_RCVD") && !Value(ids[i + 1]).empty())
                continue;
            kept.push_back(ids[i]);
            kept.push_back(ids[i + 1]);
        }
        if (kept.size() != ids.size())
            SetIds(after, kept.data(), kept.size() / 2);
    }
}

std::size_t TQsoKeptFields::MemoryBytes() const
{
    std::size_t tagBytes = 0;
    // The 48 bytes per tag are an estimate for the map node, on top of the string itself.
    for (const std::string& t : tags_)
        tagBytes += sizeof(std::string) + t.capacity() + 48;  // the map's node and the name
    return tagBytes + blockBytes_ + values_.capacity() * sizeof(const char*) +
           slots_.capacity() * sizeof(std::uint32_t) + pairs_.capacity() * sizeof(TPair) +
           pairSlots_.capacity() * sizeof(std::uint32_t) + runs_.capacity();
}

bool TQsoKeptFields::Wasteful() const
{
    // Needs both more than 1 MiB of garbage and garbage above half of runs_. For example, 3 MiB of
    // runs with 2 MiB of garbage gives true, but 1.5 MiB of garbage gives false.
    return garbage_ > (std::size_t(1) << 20) && garbage_ * 2 > runs_.size();
}

bool ReportNotGiven(const TQsoKeptFields& fields, const TQsoRecord& q, bool sent)
{
    std::string_view text;
    const std::uint16_t report = sent ? q.RstSent : q.RstRcvd;
    // True only when the file gave the tag with an empty value and the record still holds the
    // default: 599 when ModeReportKind gives 1, otherwise 59. Any other report counts as given.
    return fields.Find(q, sent ? "RST_SENT" : "RST_RCVD", &text) && text.empty() &&
           report == (ModeReportKind(q.Mode) == 1 ? 599 : 59);
}

} // namespace korval
