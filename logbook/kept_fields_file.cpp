#include "logbook/kept_fields_file.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/day_number.h"
#include "base/record_bytes.h"
#include "base/utf8_text.h"
#include "logbook/bands_modes.h"
#include "logbook/paths.h"
#include "logbook/qso_data.h"
#include "logbook/sort_orders.h"

namespace korval {

namespace {

// The key an entry and its QSO share: date, time, call, band and mode.
template <class From, class To>
void CopyKey(const From& from, To& to)
{
    to.Date = from.Date;
    to.Time = from.Time;
    to.Call = from.Call;
    to.Band = from.Band;
    to.Mode = from.Mode;
}

constexpr std::string_view kMagic = "KVFIELDS";
constexpr std::size_t kReadBuffer = std::size_t(1) << 18;

void putVarint(std::string& out, std::uint32_t v)
{
    while (v >= 0x80) {
        out += static_cast<char>(v | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}

// The save as both files carry it: the log's number, the save's place, the save's own number.
void putSave(std::string& out, const TLogSaveId& save)
{
    AppendU64(out, save.Log);
    AppendU32(out, save.Number);
    AppendU64(out, save.Save);
}

TLogSaveId getSave(const std::uint8_t* p)
{
    TLogSaveId save;
    save.Log = GetU64(p, 0);
    save.Number = GetU32(p, 8);
    save.Save = GetU64(p, 12);
    return save;
}
constexpr std::size_t kSaveBytes = 20;

std::uint32_t zigzag(std::int32_t v) { return (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31); }
std::int32_t unzigzag(std::uint32_t v) { return static_cast<std::int32_t>(v >> 1) ^ -static_cast<std::int32_t>(v & 1); }

// Reads from a span of bytes; every request is checked against the end.
struct TSpan {
    const std::uint8_t* p;
    const std::uint8_t* end;
    std::uint8_t U8()
    {
        if (p == end)
            throw EKeptFieldsRead{};
        return *p++;
    }
    // Most numbers of a companion take one byte: those are read here, where the reader of an entry
    // keeps them inline.
    std::uint32_t Varint()
    {
        if (p != end && !(*p & 0x80))
            return *p++;
        return LongVarint();
    }
    std::uint32_t LongVarint()
    {
        std::uint32_t v = 0;
        for (unsigned shift = 0; shift < 35; shift += 7) {
            const std::uint8_t b = U8();
            v |= static_cast<std::uint32_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) {
                if (shift == 28 && b >= 16)
                    break;
                return v;
            }
        }
        throw EKeptFieldsRead{};
    }
    std::string_view Bytes(std::size_t n)
    {
        if (static_cast<std::size_t>(end - p) < n)
            throw EKeptFieldsRead{};
        std::string_view s(reinterpret_cast<const char*>(p), n);
        p += n;
        return s;
    }
};

} // namespace

std::string KeptFieldsFileName(const std::string& logFileName)
{
    return std::filesystem::path(logFileName).replace_extension(".KVF").string();
}

// ---- the log file's mark ----

TKeptFieldsMark ReadKeptFieldsMark(const std::string& logFileName)
{
    TKeptFieldsMark mark;
    std::ifstream in(logFileName, std::ios::binary);
    if (!in.seekg(0, std::ios::end))
        return mark;
    const std::streamoff size = in.tellg();
    constexpr std::size_t whole = kLogSaveMarkBytes + kKeptFieldsMarkBytes;
    const std::size_t n = size >= static_cast<std::streamoff>(whole) ? whole : kKeptFieldsMarkBytes;
    if (size < static_cast<std::streamoff>(n) || !in.seekg(-static_cast<std::streamoff>(n), std::ios::end))
        return mark;
    std::uint8_t b[whole];
    if (!in.read(reinterpret_cast<char*>(b), static_cast<std::streamsize>(n)))
        return mark;
    const std::uint8_t* end = b + n - kKeptFieldsMarkBytes;
    if (std::memcmp(end, kKeptFieldsMark.data(), kKeptFieldsMark.size()) != 0)
        return mark;
    mark.Count = GetI32(end, kKeptFieldsMark.size());
    if (n == whole && std::memcmp(b, kLogSaveMark.data(), kLogSaveMark.size()) == 0)
        mark.Save = getSave(b + kLogSaveMark.size());
    return mark;
}

std::string KeptFieldsMarkBytes(std::int32_t count, const TLogSaveId& save)
{
    std::string out;
    if (save.Known()) {
        out = kLogSaveMark;
        putSave(out, save);
    }
    out += kKeptFieldsMark;
    AppendU32(out, static_cast<std::uint32_t>(count));
    return out;
}

// ---- the check of a QSO ----

namespace {

// A hash of the words given, each as its number (the same on every machine). Each step is a
// bijection of the state, so that any one word changed changes the state.
class TCheckHash {
public:
    void Add(std::uint64_t v) { h_ = (h_ ^ v) * 0x9E3779B97F4A7C15ull; }
    // The bytes as little-endian words, the last one filled with zeros (the length is added
    // by the caller).
    void Add(std::string_view s)
    {
        std::size_t i = 0;
        for (; i + 8 <= s.size(); i += 8)
            Add(Word(s.data() + i));
        if (i < s.size()) {
            std::uint64_t tail = 0;
            for (std::size_t k = 0; i + k < s.size(); ++k)
                tail |= std::uint64_t(static_cast<std::uint8_t>(s[i + k])) << (8 * k);
            Add(tail);
        }
    }
    std::uint32_t Result() const
    {
        std::uint64_t h = h_ ^ (h_ >> 29);
        h *= 0xD6E8FEB86659FD93ull;
        h ^= h >> 32;
        return static_cast<std::uint32_t>(h);
    }
    static std::uint64_t Word(const char* p)
    {
        if constexpr (std::endian::native == std::endian::little) {
            std::uint64_t v;
            std::memcpy(&v, p, 8);
            return v;
        } else {
            return GetU64(reinterpret_cast<const std::uint8_t*>(p), 0);
        }
    }

private:
    std::uint64_t h_ = 0x243F6A8885A308D3ull;
};

} // namespace

namespace {

// A text of the record of at most eight characters as a word: its characters as they stand,
// the record keeping those past the length zero (so that equal records are equal byte for byte).
template <std::size_t N>
std::uint64_t CheckWord(const TShortStr<N>& text, std::uint64_t& lengths)
{
    static_assert(N <= 8);
    lengths = lengths << 8 | text.len;
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < N; ++i)
        word |= std::uint64_t(static_cast<std::uint8_t>(text.s[i])) << (8 * i);
    return word;
}

} // namespace

std::uint32_t KeptFieldsCheck(const TQsoRecord& q)
{
    // The key (date, time, call, band, mode) is compared apart; the rest of the record, then the
    // note.
    TCheckHash h;
    h.Add(std::uint64_t(q.AwardFlags) | std::uint64_t(q.RstRcvd) << 32 | std::uint64_t(q.RstSent) << 48);
    h.Add(std::uint64_t(q.County) | std::uint64_t(q.QslSentDate) << 16 | std::uint64_t(q.QslRoute) << 32 |
          std::uint64_t(q.SatMode) << 40 | std::uint64_t(q.Flags) << 48);
    std::uint64_t lengths = 0;
    h.Add(CheckWord(q.Iota, lengths));
    h.Add(CheckWord(q.Grid, lengths));
    h.Add(CheckWord(q.Exchange, lengths));
    h.Add(CheckWord(q.CustAwdId, lengths));
    h.Add(CheckWord(q.CustAwdVal, lengths));
    const std::string_view note = NoteText(q.Note);
    h.Add(lengths << 8 | note.size());
    h.Add(note);
    return h.Result();
}

// ---- the text form of older logs ----

bool ParseKeptText(std::string_view line, std::vector<TKeptField>& fields, std::size_t* used)
{
    if (line.substr(0, 5) != "ADIF<")
        return false;
    std::vector<TKeptField> out;
    std::size_t p = 4;
    while (p < line.size() && line[p] != '|') {
        if (line[p] != '<')
            return false;
        const std::size_t colon = line.find(':', p);
        const std::size_t close = colon == std::string_view::npos ? colon : line.find('>', colon);
        if (close == std::string_view::npos || close == colon + 1 || colon == p + 1)
            return false;
        std::size_t len = 0;
        for (std::size_t i = colon + 1; i < close; ++i) {
            if (line[i] < '0' || line[i] > '9' || len > line.size())
                return false;
            len = len * 10 + static_cast<std::size_t>(line[i] - '0');
        }
        if (close + 1 + len > line.size())
            return false;
        out.push_back({line.substr(p + 1, colon - p - 1), line.substr(close + 1, len)});
        p = close + 1 + len;
    }
    if (out.empty())
        return false;
    fields.insert(fields.end(), out.begin(), out.end());
    if (used)
        *used = p;
    return true;
}

std::string KeptText(const std::vector<TKeptField>& fields)
{
    if (fields.empty())
        return {};
    std::string s = "ADIF";
    for (const TKeptField& f : fields) {
        s += '<';
        s.append(f.Tag);
        s += ':';
        s += std::to_string(f.Value.size());
        s += '>';
        s.append(f.Value);
    }
    return s;
}

// ---- older logs ----

void TOlderKeptFields::Convert(TQsoRecord& q, bool fromVersion1, TNoteBlocks& notes)
{
    fromVersion1 = fromVersion1 && TQsoKeptFields::Has(q);
    std::vector<TKeptField> fields;
    if (fromVersion1)
        store_.Get(q, fields);
    std::string map;
    const std::string_view note = NoteText(q.Note);
    // The line stood after the error line, before the rest of the note.
    std::size_t at = note.substr(0, 5) == "ADIF<" ? 0 : note.find("|ADIF<");
    std::vector<TKeptField> item;
    std::size_t used = 0;
    if (at != std::string_view::npos && at > 0)
        ++at;
    const bool hasItem = at != std::string_view::npos && ParseKeptText(note.substr(at), item, &used);
    const bool errorLine = note.substr(0, 6) == "Error:";
    if (!fromVersion1 && !hasItem && !errorLine)
        return;
    fields.insert(fields.end(), item.begin(), item.end());
    for (const TKeptField& f : fields)
        if (f.Tag == "CALLNOTE")
            map.assign(f.Value);
    // In UTF-8, as the present form keeps values.
    std::vector<std::string> values;
    values.reserve(fields.size() + 1);
    for (TKeptField& f : fields) {
        values.push_back(Win1252ToUtf8(f.Value));
        f.Value = values.back();
    }
    if (errorLine)
        fields.push_back({"APP_KORVAL_ERRORS", {}});
    store_.Set(q, fields);
    if (hasItem) {
        // The rest of the note, without the line and the bar that parted it.
        std::string rest(note.substr(0, at));
        std::string_view after = note.substr(at + used);
        if (!after.empty() && after[0] == '|')
            after.remove_prefix(1);
        if (!rest.empty() && rest.back() == '|' && after.empty())
            rest.pop_back();
        rest.append(after);
        FreeNote(q.Note);
        q.Note = notes.New(rest);
    }
    if (!map.empty() && std::find(calls_.begin(), calls_.end(), q.Call.view()) == calls_.end())
        calls_.emplace_back(q.Call.view());
}

void TOlderKeptFields::CallNoteRead(std::string_view call, std::string_view text)
{
    if (std::find(calls_.begin(), calls_.end(), call) != calls_.end())
        callNotes_.emplace_back(std::string(call), std::string(text));
}

void TOlderKeptFields::Finish(TQsoRecord* const* records, std::size_t n)
{
    if (calls_.empty())
        return;
    static const char* const tags[] = {"NAME", "QTH", "ADDRESS", "QSL_VIA", "NOTES"};
    constexpr std::string_view letters = "NQAVT";
    std::vector<TKeptField> fields;
    for (std::size_t r = 0; r < n; ++r) {
        TQsoRecord& q = *records[r];
        std::string_view map;
        if (!store_.Find(q, "CALLNOTE", &map))
            continue;
        std::string_view note;
        for (const auto& [call, text] : callNotes_)
            if (call == q.Call.view())
                note = text;
        // The map: a letter of the tag and the text's length, one a text, the texts parted by bars.
        std::vector<std::pair<std::string, std::string>> texts;
        std::size_t at = 0, m = 0;
        bool ok = true;
        while (ok && m < map.size()) {
            const std::size_t tag = letters.find(map[m++]);
            std::size_t len = 0;
            while (m < map.size() && map[m] >= '0' && map[m] <= '9' && len < 1000)
                len = len * 10 + static_cast<std::size_t>(map[m++] - '0');
            ok = tag != std::string_view::npos && len > 0 && at + len <= note.size();
            if (!ok)
                break;
            std::string_view text = note.substr(at, len);
            if (tags[tag] == std::string_view("QSL_VIA") && text.substr(0, 7) == "QSLVIA ")
                text.remove_prefix(7);
            texts.emplace_back(tags[tag], Win1252ToUtf8(text));
            at += len;
            if (m < map.size())
                ok = at < note.size() && note[at++] == '|';
        }
        fields.clear();
        store_.Get(q, fields);
        std::erase_if(fields, [](const TKeptField& f) { return f.Tag == "CALLNOTE"; });
        if (ok)
            for (const auto& text : texts) {
                std::erase_if(fields, [&text](const TKeptField& f) { return f.Tag == text.first; });
                fields.push_back({text.first, text.second});
            }
        store_.Set(q, fields);
    }
    calls_.clear();
    callNotes_.clear();
}

// ---- writing ----

namespace {
// Two QSOs of the key entries name them by.
bool SameKey(const TQsoRecord& a, const TQsoRecord& b)
{
    return a.Date == b.Date && a.Time == b.Time && a.Band == b.Band && a.Mode == b.Mode && a.Call.view() == b.Call.view();
}
} // namespace

std::string KeptFieldsFileBytes(const TQsoData& log, const TLogSaveId& save)
{
    const TQsoKeptFields& store = log.Fields;
    // The file numbers its tags, values and pairs in the order the log first uses them (value 0
    // is the empty one, not written): read into a log that keeps nothing yet, each gets its own
    // number again, and the runs go in as they stand.
    std::vector<std::uint32_t> tagMap(store.TagCount(), UINT32_MAX), valueMap(store.ValueCount(), UINT32_MAX),
        pairMap(store.PairCount(), UINT32_MAX);
    std::vector<std::uint32_t> tags, values, pairs;  // the store's numbers of the file's, in the file's order
    if (!valueMap.empty())
        valueMap[0] = 0;
    auto number = [](std::vector<std::uint32_t>& map, std::vector<std::uint32_t>& list, std::uint32_t id, std::uint32_t first) {
        std::uint32_t& n = map[id];
        if (n == UINT32_MAX) {
            n = static_cast<std::uint32_t>(list.size()) + first;
            list.push_back(id);
        }
        return n;
    };
    std::string body, entry, pairText;
    std::vector<std::uint32_t> ids;
    std::uint32_t entries = 0;
    std::uint16_t lastDate = 0;
    // QSOs of one key (date, time, call, band, mode) stand together in the log's order: the
    // entry of a later one says which it is.
    const TQsoRecord* previous = nullptr;
    std::uint32_t occurrence = 0;
    for (const TQsoRecord* q : log.Qsos()) {
        occurrence = previous && SameKey(*previous, *q) ? occurrence + 1 : 0;
        previous = q;
        if (!TQsoKeptFields::Has(*q))
            continue;
        ids.clear();
        store.GetPairs(*q, ids);
        entry.clear();
        putVarint(entry, zigzag(static_cast<std::int32_t>(q->Date) - lastDate));
        lastDate = q->Date;
        putVarint(entry, zigzag(q->Time));
        entry += static_cast<char>(q->Band);
        entry += static_cast<char>(q->Mode);
        entry += static_cast<char>(q->Call.view().size());
        entry.append(q->Call.view());
        AppendU32(entry, KeptFieldsCheck(*q));
        putVarint(entry, static_cast<std::uint32_t>(ids.size()));
        for (std::uint32_t pair : ids) {
            if (pairMap[pair] == UINT32_MAX) {
                const TQsoKeptFields::TPair f = store.Pair(pair);
                putVarint(pairText, number(tagMap, tags, f.Tag, 0));
                putVarint(pairText, number(valueMap, values, f.Value, 1));
            }
            putVarint(entry, number(pairMap, pairs, pair, 0));
        }
        if (occurrence > 0)
            putVarint(entry, occurrence);
        putVarint(body, static_cast<std::uint32_t>(entry.size()));
        body += entry;
        ++entries;
    }
    std::string out(kMagic);
    out += '\x03';
    putSave(out, save);
    AppendU32(out, static_cast<std::uint32_t>(tags.size()));
    for (std::uint32_t t : tags) {
        putVarint(out, static_cast<std::uint32_t>(store.Tag(t).size()));
        out.append(store.Tag(t));
    }
    AppendU32(out, static_cast<std::uint32_t>(values.size()));
    for (std::uint32_t v : values) {
        putVarint(out, static_cast<std::uint32_t>(store.Value(v).size()));
        out.append(store.Value(v));
    }
    AppendU32(out, static_cast<std::uint32_t>(pairs.size()));
    out += pairText;
    AppendU32(out, entries);
    out += body;
    return out;
}

// ---- reading ----

// The companion read a buffer at a time: every request checked against the bytes the file has.
class TKeptFieldsReader::TInput {
public:
    // A small file gets a buffer of its own size.
    explicit TInput(std::FILE* f, std::uint64_t size)
        : f_(f), remaining_(size), buffer_(static_cast<std::size_t>(std::clamp<std::uint64_t>(size, 64, kReadBuffer)))
    {
    }
    ~TInput() { std::fclose(f_); }
    std::uint64_t Remaining() const { return remaining_; }
    // n bytes (at most the buffer's size) at the reading position, not yet read past.
    const std::uint8_t* Peek(std::size_t n)
    {
        if (n > remaining_ || n > buffer_.size())
            throw EKeptFieldsRead{};
        if (end_ - pos_ < n) {
            std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
            end_ -= pos_;
            pos_ = 0;
            while (end_ < n) {
                const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, f_);
                if (got == 0)
                    throw EKeptFieldsRead{};
                end_ += got;
            }
        }
        return buffer_.data() + pos_;
    }
    const std::uint8_t* Take(std::size_t n)
    {
        const std::uint8_t* p = Peek(n);
        pos_ += n;
        remaining_ -= n;
        return p;
    }
    std::uint32_t Varint()
    {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(5, remaining_));
        const std::uint8_t* p = Peek(n);
        TSpan s{p, p + n};
        const std::uint32_t v = s.Varint();
        Take(static_cast<std::size_t>(s.p - (buffer_.data() + pos_)));
        return v;
    }
    std::size_t BufferSize() const { return buffer_.size(); }

private:
    std::FILE* f_;
    std::uint64_t remaining_;
    std::vector<std::uint8_t> buffer_;
    std::size_t pos_ = 0, end_ = 0;
};

TKeptFieldsReader::TKeptFieldsReader(TQsoKeptFields& store) : store_(store) {}

TKeptFieldsReader::~TKeptFieldsReader() = default;

bool TKeptFieldsReader::Open(const std::string& fileName)
{
    std::error_code ec;
    if (!std::filesystem::exists(fileName, ec))
        return false;
    const std::uintmax_t size = std::filesystem::file_size(fileName, ec);
    std::FILE* f = ec ? nullptr : std::fopen(fileName.c_str(), "rb");
    if (!f)
        throw EKeptFieldsRead{};
    in_ = std::make_unique<TInput>(f, size);
    TInput& in = *in_;
    auto u32 = [&in] { return GetU32(in.Take(4), 0); };
    // A text of the dictionaries, however long (a value longer than the buffer comes in parts).
    std::string scratch;
    auto text = [&](std::uint32_t n) -> std::string_view {
        if (n > in.Remaining())
            throw EKeptFieldsRead{};
        if (n <= in.BufferSize())
            return {reinterpret_cast<const char*>(in.Take(n)), n};
        scratch.clear();
        while (scratch.size() < n) {
            const std::size_t part = std::min<std::size_t>(n - scratch.size(), in.BufferSize());
            scratch.append(reinterpret_cast<const char*>(in.Take(part)), part);
        }
        return scratch;
    };
    const std::uint8_t* magic = in.Take(9);
    if (std::memcmp(magic, kMagic.data(), kMagic.size()) != 0 || magic[8] < 1 || magic[8] > 3)
        throw EKeptFieldsRead{};
    version_ = magic[8];
    if (version_ == 3)
        save_ = getSave(in.Take(kSaveBytes));
    if (version_ >= 2) {
        const bool fresh = store_.Fresh();
        const std::uint32_t tags = u32();
        if (tags > in.Remaining())
            throw EKeptFieldsRead{};
        tagMap_.reserve(tags);
        bool same = fresh;
        for (std::uint32_t i = 0; i < tags; ++i) {
            const std::string_view t = text(in.Varint());
            if (t.empty())
                throw EKeptFieldsRead{};
            tagMap_.push_back(store_.TagId(t));
            same = same && tagMap_.back() == i;
        }
        const std::uint32_t values = u32();
        if (values > in.Remaining())
            throw EKeptFieldsRead{};
        valueMap_.reserve(values + 1);
        valueMap_.push_back(0);
        // Into a store that keeps nothing yet (a log being loaded) values and pairs go without a
        // look-up each: the file holds each once.
        store_.ReserveValues(values);
        for (std::uint32_t i = 0; i < values; ++i) {
            const std::string_view v = text(in.Varint());
            valueMap_.push_back(fresh ? store_.AppendValue(v) : store_.ValueId(v));
        }
        const std::uint32_t pairs = u32();
        if (pairs > in.Remaining())
            throw EKeptFieldsRead{};
        pairMap_.reserve(pairs);
        for (std::uint32_t i = 0; i < pairs; ++i) {
            const std::uint32_t t = in.Varint(), v = in.Varint();
            if (t >= tagMap_.size() || v >= valueMap_.size())
                throw EKeptFieldsRead{};
            pairMap_.push_back(fresh ? store_.AppendPair(tagMap_[t], valueMap_[v]) : store_.PairId(tagMap_[t], valueMap_[v]));
        }
        sameNumbers_ = same;
    }
    count_ = u32();
    if (count_ > in.Remaining())
        throw EKeptFieldsRead{};
    // The runs take about the bytes of the entries that hold them, less their QSOs' checks.
    const std::uint64_t checks = version_ == 3 ? std::min<std::uint64_t>(in.Remaining(), std::uint64_t(count_) * 4) : 0;
    if (version_ >= 2)
        store_.ReserveRuns(static_cast<std::size_t>(in.Remaining() - checks));
    return true;
}

// The next entry into current_; false when every entry was read.
bool TKeptFieldsReader::Next()
{
    if (read_ == count_)
        return false;
    ++read_;
    TEntry& e = current_;
    e.Ids.clear();
    TInput& in = *in_;
    if (version_ >= 2) {
        const std::uint32_t len = in.Varint();
        const std::uint8_t* p = in.Take(len);
        TSpan s{p, p + len};
        // Added in 64 bits: a damaged step may be any 32-bit number.
        const std::int64_t date = static_cast<std::int64_t>(e.Date) + unzigzag(s.Varint());
        if (date < 0 || date > 0xFFFF)
            throw EKeptFieldsRead{};
        e.Date = static_cast<std::uint16_t>(date);
        e.Time = unzigzag(s.Varint());
        e.Band = s.U8();        e.Mode = s.U8();
        const std::uint8_t callLen = s.U8();
        if (callLen > 12)
            throw EKeptFieldsRead{};
        e.Call.assign(s.Bytes(callLen));
        e.Check = version_ == 3 ? GetU32(reinterpret_cast<const std::uint8_t*>(s.Bytes(4).data()), 0) : 0;
        // The run: a count and that many pair numbers, each of the file; then, for a QSO after
        // others of its key, which of them it is; nothing else.
        run_ = s.p;
        const std::uint32_t pairs = s.Varint();
        if (pairs > len)
            throw EKeptFieldsRead{};
        for (std::uint32_t i = 0; i < pairs; ++i)
            if (s.Varint() >= pairMap_.size())
                throw EKeptFieldsRead{};
        runBytes_ = static_cast<std::size_t>(s.p - run_);
        e.Occurrence = 0;
        if (s.p != s.end && (e.Occurrence = s.Varint()) == 0)
            throw EKeptFieldsRead{};
        if (s.p != s.end)
            throw EKeptFieldsRead{};
        return true;
    }
    // Version 1: the place in the log file is not needed, the key says which QSO it is.
    e.Occurrence = 0;
    const std::uint8_t* k = in.Take(4 + 21 + 4);
    e.Date = GetU16(k, 4);
    e.Time = GetI32(k, 6);
    e.Band = k[10];
    e.Mode = k[11];
    if (k[12] > 12)
        throw EKeptFieldsRead{};
    e.Call.assign(std::string_view(reinterpret_cast<const char*>(k + 13), k[12]));
    const std::uint32_t len = GetU32(k, 25);
    if (len > in.Remaining())
        throw EKeptFieldsRead{};
    std::string textBytes;
    for (std::uint32_t got = 0; got < len;) {
        const auto part = static_cast<std::uint32_t>(std::min<std::size_t>(len - got, in.BufferSize()));
        textBytes.append(reinterpret_cast<const char*>(in.Take(part)), part);
        got += part;
    }
    std::vector<TKeptField> fields;
    std::size_t used = 0;
    if (!ParseKeptText(textBytes, fields, &used) || used != textBytes.size())
        throw EKeptFieldsRead{};
    for (const TKeptField& f : fields) {
        e.Ids.push_back(store_.TagId(f.Tag));
        e.Ids.push_back(store_.ValueId(f.Value));
    }
    run_ = nullptr;
    return true;
}

void TKeptFieldsReader::DecodeRun()
{
    if (!run_)
        return;  // version 1: decoded as read
    TSpan s{run_, run_ + runBytes_};
    current_.Ids.clear();
    for (std::uint32_t i = 0, pairs = s.Varint(); i < pairs; ++i) {
        const TQsoKeptFields::TPair f = store_.Pair(pairMap_[s.Varint()]);
        current_.Ids.push_back(f.Tag);
        current_.Ids.push_back(f.Value);
    }
    run_ = nullptr;
}

int TKeptFieldsReader::Compare(const TEntry& e, const TQsoRecord& q, std::uint32_t occurrence)
{
    if (const int c = CompareKey(e, q))
        return c;
    if (e.Occurrence != occurrence)
        return e.Occurrence < occurrence ? -1 : 1;
    return 0;
}

int TKeptFieldsReader::CompareKey(const TEntry& e, const TQsoRecord& q)
{
    if (e.Date != q.Date)
        return e.Date < q.Date ? -1 : 1;
    if (e.Time != q.Time)
        return e.Time < q.Time ? -1 : 1;
    if (const int c = e.Call.view().compare(q.Call.view()))
        return c < 0 ? -1 : 1;
    if (e.Band != q.Band)
        return e.Band < q.Band ? -1 : 1;
    if (e.Mode != q.Mode)
        return e.Mode < q.Mode ? -1 : 1;
    return 0;
}

void TKeptFieldsReader::Expect(const TKeptFieldsMark& mark)
{
    expectedCount_ = mark.Count;
    if (!in_)
        return;
    if (version_ < 3) {
        // Written before companions named their save: a log saved since names its own, so this
        // one is older than the log; beside a log that names none it is taken on trial.
        standing_ = mark.Save.Known() ? ksOlder : ksOwn;
        giving_ = mark.Save.Known() ? kgNone : kgOnTrial;
        return;
    }
    giving_ = kgChecked;
    if (mark.Save.Known() && mark.Save.Log == save_.Log) {
        standing_ = mark.Save == save_                 ? ksOwn
                    : save_.Number < mark.Save.Number ? ksOlder
                    : save_.Number > mark.Save.Number ? ksNewer
                                                      : ksOtherCopy;
    } else if (mark.Save.Known()) {
        standing_ = ksOtherLog;
        giving_ = kgNone;
    } else {
        // A log saved by a program that does not know the companion (no mark) still holds the
        // QSOs it was written for where their records are unchanged; a log of this form that
        // names no save had no companion when it was saved.
        standing_ = ksNotOfLog;
        if (mark.Count >= 0)
            giving_ = kgNone;
    }
    if (mark.Count == 0)
        giving_ = kgNone;  // the log says that none of its QSOs keeps fields
}

bool TKeptFieldsReader::Fits(const TEntry& e, const TQsoRecord& q) const
{
    // The companion of the log's own save stands in the log's order and was written with it: the
    // key and the place among QSOs of that key name the QSO, as for a companion of before.
    return giving_ != kgChecked || standing_ == ksOwn || e.Check == KeptFieldsCheck(q);
}

void TKeptFieldsReader::Give(TQsoRecord& q)
{
    ++given_;
    if (run_ && sameNumbers_) {
        store_.SetRun(q, run_, runBytes_);
        run_ = nullptr;
        return;
    }
    DecodeRun();
    store_.SetIds(q, current_.Ids.data(), current_.Ids.size() / 2);
}

void TKeptFieldsReader::Attach(TQsoRecord& q)
{
    // A companion of another save names its QSOs by their records alone: it gives its entries
    // once every QSO is read (Finish), where twins are told.
    if (!in_ || giving_ == kgNone || ByRecords())
        return;
    const bool same = havePrevious_ && previousDate_ == q.Date && previousTime_ == q.Time && previousBand_ == q.Band &&
                      previousMode_ == q.Mode && previousCall_.view() == q.Call.view();
    occurrence_ = same ? occurrence_ + 1 : 0;
    if (!same) {
        previousDate_ = q.Date;
        previousTime_ = q.Time;
        previousBand_ = q.Band;
        previousMode_ = q.Mode;
        previousCall_ = q.Call;
        havePrevious_ = true;
    }
    for (;;) {
        if (!haveCurrent_) {
            if (!Next())
                return;
            haveCurrent_ = true;
        }
        const int c = Compare(current_, q, occurrence_);
        if (c > 0)
            return;  // the entry of a later QSO
        haveCurrent_ = false;
        if (c == 0 && Fits(current_, q)) {
            Give(q);
            return;
        }
        DecodeRun();
        pending_.push_back(current_);
    }
}

void TKeptFieldsReader::Finish(TQsoRecord* const* records, std::size_t n)
{
    if (!in_)
        return;
    if (haveCurrent_) {
        DecodeRun();
        pending_.push_back(current_);
        haveCurrent_ = false;
    }
    while (Next()) {
        DecodeRun();
        pending_.push_back(current_);
    }
    if (in_->Remaining() != 0)
        throw EKeptFieldsRead{};
    in_.reset();
    if (ByRecords()) {
        GiveByRecords(records, n);
    } else if (giving_ != kgNone && !pending_.empty()) {
        // Out of the log's order (a log another program changed): each is given to a QSO of its
        // key that got no fields and that it was written for, in the order of both.
        auto less = [this](const TEntry& a, const TEntry& b) {
            TQsoRecord k;
            CopyKey(b, k);
            return CompareKey(a, k) < 0;
        };
        std::stable_sort(pending_.begin(), pending_.end(), less);
        std::vector<bool> used(pending_.size(), false);
        for (std::size_t r = 0; r < n; ++r) {
            TQsoRecord* q = records[r];
            if (TQsoKeptFields::Has(*q))
                continue;
            auto it = std::partition_point(pending_.begin(), pending_.end(), [&](const TEntry& e) { return CompareKey(e, *q) < 0; });
            for (; it != pending_.end() && CompareKey(*it, *q) == 0; ++it) {
                const auto i = static_cast<std::size_t>(it - pending_.begin());
                if (!used[i] && Fits(*it, *q)) {
                    used[i] = true;
                    store_.SetIds(*q, it->Ids.data(), it->Ids.size() / 2);
                    ++given_;
                    break;
                }
            }
        }
        for (std::size_t i = 0; i < pending_.size(); ++i)
            if (!used[i])
                leftOver_.push_back(std::move(pending_[i]));
    } else {
        for (TEntry& e : pending_)
            leftOver_.push_back(std::move(e));
    }
    pending_.clear();
    // A companion of before is the log's own only when every entry met its QSO and the log's
    // count of QSOs that keep fields (where it has one) is what they are.
    if (giving_ == kgOnTrial && (!leftOver_.empty() || (expectedCount_ >= 0 && given_ != static_cast<std::size_t>(expectedCount_)))) {
        TakeBack(records, n);
        standing_ = ksNotOfLog;
    }
}

void TKeptFieldsReader::GiveByRecords(TQsoRecord* const* records, std::size_t n)
{
    // Entries and QSOs by key and then by the check of the record: an entry is given where its key
    // and record name one QSO and that QSO has one entry. Twins (QSOs alike in key and record,
    // told apart only by their place, which the log may have changed since: one of them deleted,
    // one added) get none of their entries.
    struct TQso {
        TQsoRecord* q;
        std::uint32_t check;
    };
    auto entryLess = [](const TEntry& a, const TEntry& b) {
        TQsoRecord k;
        CopyKey(b, k);
        const int c = CompareKey(a, k);
        return c != 0 ? c < 0 : a.Check < b.Check;
    };
    std::stable_sort(pending_.begin(), pending_.end(), entryLess);
    auto keyOf = [](const TEntry& e) {
        TQsoRecord k;
        CopyKey(e, k);
        return k;
    };
    std::vector<TQso> qsos;
    for (std::size_t r = 0; r < n; ++r) {
        TQsoRecord* q = records[r];
        const auto it = std::partition_point(pending_.begin(), pending_.end(), [&](const TEntry& e) { return CompareKey(e, *q) < 0; });
        if (it != pending_.end() && CompareKey(*it, *q) == 0)
            qsos.push_back({q, KeptFieldsCheck(*q)});
    }
    auto qsoLess = [](const TQso& a, const TQso& b) {
        TEntry k;
        CopyKey(*a.q, k);
        const int c = CompareKey(k, *b.q);
        return c != 0 ? c < 0 : a.check < b.check;
    };
    std::stable_sort(qsos.begin(), qsos.end(), qsoLess);
    std::size_t qi = 0;
    for (std::size_t e = 0; e < pending_.size();) {
        // The entries of one key and check, and the QSOs of them.
        std::size_t f = e + 1;
        while (f < pending_.size() && CompareKey(pending_[f], keyOf(pending_[e])) == 0 && pending_[f].Check == pending_[e].Check)
            ++f;
        const TQsoRecord key = keyOf(pending_[e]);
        auto before = [&](const TQso& x) {
            TEntry k;
            CopyKey(*x.q, k);
            const int c = CompareKey(k, key);
            return c != 0 ? c < 0 : x.check < pending_[e].Check;
        };
        while (qi < qsos.size() && before(qsos[qi]))
            ++qi;
        std::size_t qj = qi;
        while (qj < qsos.size() && CompareKey(pending_[e], *qsos[qj].q) == 0 && qsos[qj].check == pending_[e].Check)
            ++qj;
        if (f - e == 1 && qj - qi == 1 && !TQsoKeptFields::Has(*qsos[qi].q)) {
            store_.SetIds(*qsos[qi].q, pending_[e].Ids.data(), pending_[e].Ids.size() / 2);
            ++given_;
        } else {
            if (qj > qi && (f - e > 1 || qj - qi > 1))
                twins_ += f - e;
            for (std::size_t i = e; i < f; ++i)
                leftOver_.push_back(std::move(pending_[i]));
        }
        qi = qj;
        e = f;
    }
}

void TKeptFieldsReader::TakeBack(TQsoRecord* const* records, std::size_t n)
{
    for (std::size_t r = 0; r < n; ++r) {
        TQsoRecord& q = *records[r];
        if (!TQsoKeptFields::Has(q))
            continue;
        TEntry e;
        CopyKey(q, e);
        store_.GetIds(q, e.Ids);
        store_.Erase(q);
        leftOver_.push_back(std::move(e));
    }
    given_ = 0;
}

std::string TKeptFieldsReader::LeftOverAdif(const std::string& logFileName) const
{
    if (leftOver_.empty())
        return {};
    auto field = [](std::string& out, std::string_view tag, std::string_view value) {
        out += '<';
        out.append(tag);
        out += ':';
        out += std::to_string(value.size());
        out += '>';
        out.append(value);
        out += ' ';
    };
    std::string out = "Kept ADIF fields of " + logFileName +
                      " that match no QSO of the log <adif_ver:5>3.1.4 <programid:6>Korval <eoh>\r\n";
    for (const TEntry& e : leftOver_) {
        std::vector<std::string_view> tags;
        for (std::size_t i = 0; i < e.Ids.size(); i += 2)
            tags.push_back(store_.Tag(e.Ids[i]));
        auto has = [&tags](std::string_view t) { return std::find(tags.begin(), tags.end(), t) != tags.end(); };
        if (!has("CALL"))
            field(out, "CALL", e.Call.view());
        int y = 0, m = 0, d = 0;
        DecodeDayNumber(e.Date, y, m, d);
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d%02d%02d", y % 10000, m % 100, d % 100);
        field(out, "QSO_DATE", buf);
        const std::int32_t t = e.Time < 0 ? 0 : e.Time;
        std::snprintf(buf, sizeof buf, "%02d%02d%02d", (t / 3600) % 100, (t / 60) % 60, t % 60);
        if (!has("TIME_ON"))
            field(out, "TIME_ON", buf);
        if (!has("BAND") && e.Band >= 1 && e.Band < SatBand)
            field(out, "BAND", BandInfo(e.Band).Name);
        if (!has("MODE") && e.Mode >= 1 && e.Mode <= ModeCount) {
            field(out, "MODE", ModeName(e.Mode));
            field(out, "APP_KORVAL_MODE", ModeName(e.Mode));
        }
        for (std::size_t i = 0; i < e.Ids.size(); i += 2)
            if (!store_.Value(e.Ids[i + 1]).empty())
                field(out, store_.Tag(e.Ids[i]), store_.Value(e.Ids[i + 1]));
        out += "<eor>\r\n";
    }
    return out;
}

} // namespace korval
