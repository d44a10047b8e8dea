#pragma once
// What a QSO keeps beyond its record: the ADIF fields an import read that the record has no
// place for, or holds otherwise than the file wrote them (the exchange code says which), each a
// tag and its value as the file gave it. An empty value says that the file did not give the
// field, where the record holds a value the import made up for it (the mode's default report).
//
// The logbook holds them for all its QSOs compactly: every tag, every value and every pair of a
// tag and its value is stored once and numbered, and a QSO's fields are a short run of pair
// numbers that its record points to (TQsoRecord::Kept): the station's call on every QSO is one
// number of one byte. A run never changes once made: a QSO whose fields change gets a new run,
// so a copy of a record reads the fields of the record it was copied from, and the record that
// replaces a QSO in an edit takes the QSO's run over.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "logbook/qso_record.h"

namespace korval {

struct TKeptField {
    std::string_view Tag;    // upper case
    std::string_view Value;  // empty: the file did not give the field
};

class TQsoKeptFields {
public:
    TQsoKeptFields();
    ~TQsoKeptFields();
    TQsoKeptFields(const TQsoKeptFields&) = delete;
    TQsoKeptFields& operator=(const TQsoKeptFields&) = delete;

    // Whether the QSO keeps fields; an imported QSO whose file gave nothing the record does not
    // hold keeps an empty run, and so still counts as one that came from a file.
    static bool Has(const TQsoRecord& q) { return q.Kept != 0; }
    // The QSO's fields in their order, appended to out. The views hold until the store is
    // cleared or compacted.
    void Get(const TQsoRecord& q, std::vector<TKeptField>& out) const;
    std::vector<TKeptField> Get(const TQsoRecord& q) const;
    // The value of the QSO's field of that tag; false when it keeps none.
    bool Find(const TQsoRecord& q, std::string_view tag, std::string_view* value = nullptr) const;

    // Gives the QSO these fields in this order (what it kept before goes). No fields: the QSO
    // keeps the empty run.
    void Set(TQsoRecord& q, const TKeptField* fields, std::size_t n);
    void Set(TQsoRecord& q, const std::vector<TKeptField>& fields) { Set(q, fields.data(), fields.size()); }
    // The QSO keeps nothing.
    void Erase(TQsoRecord& q);
    // The QSO's fields of these tags go.
    void Drop(TQsoRecord& q, std::initializer_list<std::string_view> tags);
    // An edit turned the record before into after (which holds its run): the fields that stood
    // for a record field that changed go, as the record's own value now speaks for the QSO; a
    // report the file gave in its mode's way goes with a change of the mode.
    void DropChanged(const TQsoRecord& before, TQsoRecord& after);

    // Numbered tags, values and pairs, for the readers and writers of many runs (an import, the
    // companion file). The numbers hold until the store is cleared or compacted; value 0 is the
    // empty one.
    std::uint32_t TagId(std::string_view tag);
    std::uint32_t ValueId(std::string_view value);
    // The same for a value of that tag: a tag's value often repeats from QSO to QSO (the
    // station's call, its grid, the country), which is then found without a look-up.
    std::uint32_t ValueIdOfTag(std::uint32_t tag, std::string_view value);
    std::uint32_t PairId(std::uint32_t tag, std::uint32_t value);
    // A tag's number, or false when the store has no such tag.
    bool FindTag(std::string_view tag, std::uint32_t& id) const;
    std::string_view Tag(std::uint32_t id) const;
    std::string_view Value(std::uint32_t id) const;
    struct TPair {
        std::uint32_t Tag, Value;
    };
    TPair Pair(std::uint32_t id) const { return pairs_[id]; }
    std::size_t TagCount() const { return tags_.size(); }
    std::size_t ValueCount() const { return values_.size(); }
    std::size_t PairCount() const { return pairs_.size(); }
    // The QSO's run from numbers: ids[2i] a tag's, ids[2i + 1] its value's.
    void SetIds(TQsoRecord& q, const std::uint32_t* ids, std::size_t pairs);
    // The numbers of the QSO's run (tag, value, tag, value, ...), appended to ids.
    void GetIds(const TQsoRecord& q, std::vector<std::uint32_t>& ids) const;
    // The pair numbers of the QSO's run, appended to ids.
    void GetPairs(const TQsoRecord& q, std::vector<std::uint32_t>& ids) const;

    // For the companion file read into a log that keeps nothing yet (Fresh), whose values and
    // pairs it holds each once: room made in advance, values and pairs added in the file's order
    // without looking for them first (the look-up tables are made when a value or pair is next
    // looked for), and a run taken as the file has it: a count and that many pair numbers, all
    // LEB128, which the caller has checked.
    bool Fresh() const { return tags_.empty() && values_.size() == 1 && pairs_.empty(); }
    void ReserveValues(std::size_t n);
    std::uint32_t AppendValue(std::string_view value);
    std::uint32_t AppendPair(std::uint32_t tag, std::uint32_t value);
    void ReserveRuns(std::size_t bytes) { runs_.reserve(runs_.size() + bytes); }
    void SetRun(TQsoRecord& q, const std::uint8_t* run, std::size_t bytes);

    // Everything goes; the records that pointed here must be cleared by their owner.
    void Clear();
    void Swap(TQsoKeptFields& other) noexcept;
    // The bytes the store holds (its tables, values and runs).
    std::size_t MemoryBytes() const;
    // Runs replaced or erased took up more than the live ones: a fresh store built from the
    // records still pointing here (TQsoData::CompactKeptFields) would be much smaller.
    bool Wasteful() const;

private:
    struct TStringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept;
    };
    const std::uint8_t* RunAt(std::uint32_t handle, std::size_t& pairs) const;
    // Calls f with each pair number of the run in its order until f returns false; a run cut
    // short or naming a pair the store lacks ends the walk there.
    template <class F>
    void ForEachPair(std::uint32_t handle, F&& f) const;
    std::uint32_t NewRun(const std::uint32_t* pairIds, std::size_t pairs);
    std::uint32_t NewValue(std::string_view value);
    std::uint32_t FindOrAddPair(std::uint32_t tag, std::uint32_t value);
    void Released(const TQsoRecord& q);
    void GrowSlots();
    void GrowPairSlots();

    std::vector<std::string> tags_;
    std::unordered_map<std::string, std::uint32_t, TStringHash, std::equal_to<>> tagIds_;
    // The tags of a file come again and again: a small table of the last ones spares the map.
    std::array<std::uint32_t, 64> recentTags_{};  // tag number + 1
    // Values: each a length (LEB128) and its bytes, in blocks that never move.
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t blockUsed_ = 0, blockSize_ = 0, blockBytes_ = 0;
    std::vector<const char*> values_;
    std::vector<std::uint32_t> slots_;  // value number + 1 by hash; a power of two, at most half full
    bool slotsStale_ = false;           // values were appended without them
    std::size_t valueBytes_ = 0;
    std::vector<TPair> pairs_;
    std::vector<std::uint32_t> pairSlots_;  // pair number + 1 by hash, as slots_
    bool pairSlotsStale_ = false;
    // Runs: a count and that many pair numbers, all LEB128; a handle is its offset + 1.
    // The first byte is the empty run that every QSO without fields of its own shares.
    std::vector<std::uint8_t> runs_;
    std::size_t garbage_ = 0;  // bytes of runs no record points to any more (about)
    // Runs are shared where they can be: QSOs of one file often keep the same fields (the same
    // frequency, no report). The handles of the last runs made, by a hash of their pairs.
    std::array<std::uint32_t, 64> recentRuns_{};
    std::array<std::uint32_t, 64> recentValues_{};  // by tag number: the value number + 1
    std::array<std::uint32_t, 64> recentPairs_{};   // by tag number: the pair number + 1
};

// Changes a log's record where it stands (the bulk edits over a selection): change(q) says
// whether it changed the record, and the kept fields that stood for a field it changed then go,
// as they go from the record that replaces the QSO in an edit (DropChanged).
template <class TChange>
bool EditInPlace(TQsoKeptFields& fields, TQsoRecord& q, TChange&& change)
{
    if (q.Kept <= 1)
        return change(q);
    const TQsoRecord before = q;
    const bool changed = change(q);
    if (changed)
        fields.DropChanged(before, q);
    return changed;
}

// Whether the QSO's report (sent or received) is the mode's default the import gave it for a
// report its file did not have (and the record still holds): the QSO shows and exports none.
bool ReportNotGiven(const TQsoKeptFields& fields, const TQsoRecord& q, bool sent);

} // namespace korval
