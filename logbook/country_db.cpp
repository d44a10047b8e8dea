/*
 * Converts each kind of country-database record between its field struct and the fixed byte layout
 * stored in the collections, and defines the ordering and soundness checks of the prefix,
 * exception-call, QSL-manager and WPX collections. ReadCountryDatabase parses file bytes into a
 * local TCountryData, and LoadCountryFileFrom moves it into the global CountryDb only when the
 * read and the parse both succeed. CountryDatabaseBytes writes "CTYB" and nine collections in the
 * same order the reader expects. Two flags record whether the data changed and whether the country
 * file lacks changes that went only to the backup. The access functions at the end read CountryDb
 * by number or key and range-check every lookup.
 */
#include "logbook/country_db.h"

#include "logbook/paths.h"
#include "base/file_bytes.h"
#include "base/record_bytes.h"
#include "platform/message_dlg.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace korval {

// Every access function reads this database; a successful load replaces it whole, and
// FreeCountryData empties it.
TCountryData CountryDb;

// WpxStatistics casts a pointer at byte 9 of a 122-byte WPX record to this block, so it must be
// exactly 113 bytes and fit at any byte offset (9 + 113 = 122).
static_assert(sizeof(TAwardStatusBlock) == CountryStatsSize && alignof(TAwardStatusBlock) == 1,
              "statistics blocks are kept inside WPX records");

namespace {

// Set by SetCountryDataModified; cleared by each successful load and each completed save.
bool gModified = false;
// True when modified data were written only to the backup, so the country file still lacks them;
// cleared by a load or by a save to the country file.
bool gOutdated = false;
std::function<void()> gModifiedHook;
std::function<void()> gFailHandler;

// Writable view of a record built as a string of zero bytes.
std::uint8_t* Bytes(std::string& s) { return reinterpret_cast<std::uint8_t*>(s.data()); }

// Short string of a record cut to its capacity: lengths above it come only from damaged data.
std::string ShortStr(const std::uint8_t* rec, std::size_t off, std::size_t cap) { return GetShortStr(rec, off, cap); }

int CompareDates(TDayNumber a, TDayNumber b) { return a < b ? -1 : a > b ? 1 : 0; }

// Key string and then a date at a fixed offset.
std::int32_t CompareStrThenDate(const void* a, const void* b, std::size_t dateOff)
{
    // The key string decides first; the date only breaks ties, so entries with one prefix or call
    // sit together in start-date order, e.g. start dates 100 and 200 compare as -1.
    std::int32_t r = CompareShortStr(a, b);
    if (r != 0)
        return r;
    return CompareDates(GetU16(static_cast<const std::uint8_t*>(a), dateOff),
                        GetU16(static_cast<const std::uint8_t*>(b), dateOff));
}


// A tail record: key part, then the name as a short string (cut to 255).
std::string TailRecord(std::size_t keyLen, std::string_view tail)
{
    // A short string's length byte holds at most 255.
    std::size_t n = tail.size() < 255 ? tail.size() : 255;
    // Size is the key part, one length byte and the text: a country named "Spain" gives 67 + 1 + 5
    // = 73 bytes; key-part bytes not written later stay zero.
    std::string r(keyLen + 1 + n, '\0');
    PutShortStr(Bytes(r), keyLen, n, tail.substr(0, n));
    return r;
}

// The tail of a tail record given its key length.
std::string Tail(const std::uint8_t* rec, std::size_t keyLen) { return GetShortStr(rec, keyLen, 255); }

} // namespace

// ---- records ----

std::string TCountryRecord::ToBytes() const
{
    // The tail fixes the buffer size first; the fields then go into the key part. The statistics
    // slot at 48 is left zero.
    std::string r = TailRecord(CountryKeyLen, Name);
    auto* b = Bytes(r);
    PutShortStr(b, cty_off::Prefix, CountryPrefixCap, Prefix);
    PutU8(b, cty_off::Continent, Continent);
    PutU8(b, cty_off::ItuZone, ItuZone);
    PutU8(b, cty_off::CqZone, CqZone);
    PutDouble(b, cty_off::UtcOffset, UtcOffset);
    PutU8(b, cty_off::MapNumber, MapNumber);
    PutDouble(b, cty_off::Longitude, Longitude);
    PutDouble(b, cty_off::Latitude, Latitude);
    PutU16(b, cty_off::StartDate, StartDate);
    PutU16(b, cty_off::EndDate, EndDate);
    PutShortStr(b, cty_off::DefaultIota, 5, DefaultIota);
    PutU8(b, cty_off::Bureau, Bureau);
    PutU8(b, cty_off::FieldCheck, FieldCheck);
    PutU8(b, cty_off::StatesKind, StatesKind);
    PutU8(b, cty_off::HomeMark, HomeCountry);
    return r;
}

TCountryRecord TCountryRecord::FromBytes(const std::uint8_t* b)
{
    TCountryRecord c;
    // The statistics slot at 48 is not read into the struct; it only has meaning in the loaded
    // collection.
    c.Prefix = ShortStr(b, cty_off::Prefix, CountryPrefixCap);
    c.Continent = GetU8(b, cty_off::Continent);
    c.ItuZone = GetU8(b, cty_off::ItuZone);
    c.CqZone = GetU8(b, cty_off::CqZone);
    c.UtcOffset = GetDouble(b, cty_off::UtcOffset);
    c.MapNumber = GetU8(b, cty_off::MapNumber);
    c.Longitude = GetDouble(b, cty_off::Longitude);
    c.Latitude = GetDouble(b, cty_off::Latitude);
    c.StartDate = GetU16(b, cty_off::StartDate);
    c.EndDate = GetU16(b, cty_off::EndDate);
    c.DefaultIota = ShortStr(b, cty_off::DefaultIota, 5);
    c.Bureau = GetU8(b, cty_off::Bureau);
    c.FieldCheck = GetU8(b, cty_off::FieldCheck);
    c.StatesKind = GetU8(b, cty_off::StatesKind);
    c.HomeCountry = GetU8(b, cty_off::HomeMark);
    // The name's short string starts right after the 67-byte key part.
    c.Name = Tail(b, CountryKeyLen);
    return c;
}

std::string TPrefixMapRecord::ToBytes() const
{
    // Layout: prefix short string at 0 (length byte plus 4), country at 5, CQ zone at 7, start
    // date at 8, end date at 10, 12 bytes in all.
    std::string r(PrefixMapSize, '\0');
    auto* b = Bytes(r);
    PutShortStr(b, 0, MappedPrefixCap, Prefix);
    PutU16(b, 5, Country);
    PutU8(b, 7, CqZone);
    PutU16(b, 8, StartDate);
    PutU16(b, 10, EndDate);
    return r;
}

TPrefixMapRecord TPrefixMapRecord::FromBytes(const std::uint8_t* b)
{
    return {ShortStr(b, 0, MappedPrefixCap), GetU16(b, 5), GetU8(b, 7), GetU16(b, 8), GetU16(b, 10)};
}

std::string TExceptionCallRecord::ToBytes() const
{
    // Layout: call at 0 (length byte plus 12), country at 13, CQ zone at 15, start date at 16, 18
    // bytes in all.
    std::string r(ExceptionCallSize, '\0');
    auto* b = Bytes(r);
    PutShortStr(b, 0, CallCap, Call);
    PutU16(b, 13, Country);
    PutU8(b, 15, CqZone);
    PutU16(b, 16, StartDate);
    return r;
}

TExceptionCallRecord TExceptionCallRecord::FromBytes(const std::uint8_t* b)
{
    return {ShortStr(b, 0, CallCap), GetU16(b, 13), GetU8(b, 15), GetU16(b, 16)};
}

std::string TQslManagerRecord::ToBytes() const
{
    // Layout: call at 0, start date at 13, manager call at 15 (1 + 12 bytes each), 28 bytes in
    // all.
    std::string r(QslManagerSize, '\0');
    auto* b = Bytes(r);
    PutShortStr(b, 0, CallCap, Call);
    PutU16(b, 13, StartDate);
    PutShortStr(b, 15, CallCap, Manager);
    return r;
}

TQslManagerRecord TQslManagerRecord::FromBytes(const std::uint8_t* b)
{
    return {ShortStr(b, 0, CallCap), GetU16(b, 13), ShortStr(b, 15, CallCap)};
}

std::string TUsStateRecord::ToBytes() const
{
    // Abbreviation as a 2-character short string at 0, CQ zone at 3, name from 4.
    std::string r = TailRecord(StateKeyLen, Name);
    PutShortStr(Bytes(r), 0, 2, Abbrev);
    PutU8(Bytes(r), 3, CqZone);
    return r;
}

TUsStateRecord TUsStateRecord::FromBytes(const std::uint8_t* b, std::size_t keyLen)
{
    // The name is taken after the collection's own key length, so a record from a collection with
    // a longer key part still finds it.
    return {ShortStr(b, 0, 2), GetU8(b, 3), Tail(b, keyLen)};
}

std::string TStateCodeRecord::ToBytes() const
{
    std::string r(StateCodeSize, '\0');
    // Code at 0 (length byte plus 3), state number at 4.
    PutShortStr(Bytes(r), 0, 3, Code);
    PutU8(Bytes(r), 4, State);
    return r;
}

TStateCodeRecord TStateCodeRecord::FromBytes(const std::uint8_t* b) { return {ShortStr(b, 0, 3), GetU8(b, 4)}; }

std::string TIotaRecord::ToBytes() const
{
    std::string r = TailRecord(IotaKeyLen, Name);
    // Reference at 0 (length byte plus 9), longitude at 10, latitude at 18; bytes 26 to 40 stay
    // zero and the name starts at 41.
    PutShortStr(Bytes(r), 0, 9, Reference);
    PutDouble(Bytes(r), 10, Longitude);
    PutDouble(Bytes(r), 18, Latitude);
    return r;
}

TIotaRecord TIotaRecord::FromBytes(const std::uint8_t* b)
{
    return {ShortStr(b, 0, 9), GetDouble(b, 10), GetDouble(b, 18), Tail(b, IotaKeyLen)};
}

std::string TCountyRecord::ToBytes() const
{
    std::string r = TailRecord(CountyKeyLen, Name);
    // Key at 0 (length byte plus 5), name from 6.
    PutShortStr(Bytes(r), 0, 5, Key);
    return r;
}

TCountyRecord TCountyRecord::FromBytes(const std::uint8_t* b) { return {ShortStr(b, 0, 5), Tail(b, CountyKeyLen)}; }

// ---- collections ----

std::int32_t TSuffixIndex::Compare(const void* a, const void* b) const { return CompareStrThenDate(a, b, 8); }
bool TSuffixIndex::RecordIsSound(const std::uint8_t* rec, std::size_t size) const
{
    // A record of any other size, or whose length byte exceeds the prefix capacity, is not sound.
    return size == PrefixMapSize && rec[0] <= MappedPrefixCap;
}

// Offset 16 is the exception call's start date.
std::int32_t TDefcallIndex::Compare(const void* a, const void* b) const { return CompareStrThenDate(a, b, 16); }
bool TDefcallIndex::RecordIsSound(const std::uint8_t* rec, std::size_t size) const
{
    return size == ExceptionCallSize && rec[0] <= CallCap;
}

// Offset 13 is the QSL manager's start date.
std::int32_t TQSLMgrIndex::Compare(const void* a, const void* b) const { return CompareStrThenDate(a, b, 13); }
bool TQSLMgrIndex::RecordIsSound(const std::uint8_t* rec, std::size_t size) const
{
    // Both short strings are checked: the call at 0 and the manager at 15.
    return size == QslManagerSize && rec[0] <= CallCap && rec[15] <= CallCap;
}

// Prefix alone is the key, so each WPX prefix has one entry.
std::int32_t TWPXIndex::Compare(const void* a, const void* b) const { return CompareShortStr(a, b); }

TCountryData TCountryData::Empty()
{
    TCountryData d;
    // Same key lengths as ReadCountryDatabase, except that a read takes the state key length from
    // the file.
    d.Countries = std::make_unique<TTwoIndex>(CountryKeyLen);
    d.Prefixes = std::make_unique<TSuffixIndex>();
    d.ExceptionCalls = std::make_unique<TDefcallIndex>();
    d.States = std::make_unique<TTwoIndex>(StateKeyLen);
    d.StateCodes = std::make_unique<TOneIndex>(StateCodeSize);
    d.Iota = std::make_unique<TTwoIndex>(IotaKeyLen);
    d.QslManagers = std::make_unique<TQSLMgrIndex>();
    d.Counties = std::make_unique<TTwoIndex>(CountyKeyLen);
    d.ManagerAddresses = std::make_unique<TOneIndexTail>(ManagerAddressKeyLen);
    d.WpxStats = std::make_unique<TWPXIndex>();
    return d;
}

// ---- the file ----

bool IsOldCountryFile(TStream& s)
{
    char magic[4] = {};
    // A short read or other bytes mean an old file, so the position goes back to 0 and its first
    // count is read from the start.
    if (s.Read(magic, 4) == 4 && std::memcmp(magic, "CTYB", 4) == 0)
        return false;
    s.SetPosition(0);
    return true;
}

bool ReadCountryDatabase(const std::string& bytes, TCountryData& out, bool withStats, std::string* reason)
{
    try {
        TMemoryStream s(bytes);
        // Passed to every Load: old files store 2-byte counts.
        const bool shortCount = IsOldCountryFile(s);
        // Built in a local, so a throw partway through leaves out untouched.
        TCountryData d;
        d.Countries = std::make_unique<TTwoIndex>(CountryKeyLen);
        d.Countries->Load(s, shortCount);
        d.Prefixes = std::make_unique<TSuffixIndex>();
        d.Prefixes->Load(s, shortCount);
        d.ExceptionCalls = std::make_unique<TDefcallIndex>();
        d.ExceptionCalls->Load(s, shortCount);
        // Key length 0 lets Load take the file's value; it must be at least 4 because FromBytes
        // reads the abbreviation and CQ zone from the first 4 bytes.
        d.States = std::make_unique<TTwoIndex>(0); // key length at least 4, taken from the file
        d.States->Load(s, shortCount);
        if (d.States->KeyLen() < StateKeyLen)
            throw EReadError("US states with a key shorter than 4 bytes");
        d.StateCodes = std::make_unique<TOneIndex>(StateCodeSize);
        d.StateCodes->Load(s, shortCount);
        d.Iota = std::make_unique<TTwoIndex>(IotaKeyLen);
        d.Iota->Load(s, shortCount);
        d.QslManagers = std::make_unique<TQSLMgrIndex>();
        d.QslManagers->Load(s, shortCount);
        d.Counties = std::make_unique<TTwoIndex>(CountyKeyLen);
        d.Counties->Load(s, shortCount);
        d.ManagerAddresses = std::make_unique<TOneIndexTail>(ManagerAddressKeyLen);
        d.ManagerAddresses->Load(s, shortCount);
        // The WPX index is not in the file; it always starts empty.
        d.WpxStats = std::make_unique<TWPXIndex>();
        // Each country's slot at 48 is overwritten: with statistics, the 1-based number of a fresh
        // block (the first country gets 1); without, 0.
        for (std::int32_t i = 0; i < d.Countries->Count(); ++i) {
            std::uint32_t slot = 0;
            if (withStats) {
                d.Statistics.push_back(std::make_unique<TAwardStatusBlock>());
                slot = static_cast<std::uint32_t>(d.Statistics.size());
            }
            PutU32(d.Countries->Record(i), cty_off::Statistics, slot);
        }
        out = std::move(d);
        return true;
    } catch (const std::exception& e) {
        if (reason)
            *reason = e.what();
        return false;
    }
}

std::string CountryDatabaseBytes(const TCountryData& db)
{
    // The statistics slot means nothing outside this run: the file gets zeros there, so one
    // database always gives the same bytes.
    std::vector<std::uint32_t> slots;
    // Slots are saved and zeroed before writing.
    for (std::int32_t i = 0; i < db.Countries->Count(); ++i) {
        slots.push_back(GetU32(db.Countries->Record(i), cty_off::Statistics));
        PutU32(db.Countries->Record(i), cty_off::Statistics, 0);
    }
    // The destructor writes the saved slots back even when a SaveToStream throws, so
    // CountryStatistics keeps finding its blocks.
    struct Restore {
        const TCountryData& db;
        const std::vector<std::uint32_t>& slots;
        ~Restore()
        {
            for (std::size_t i = 0; i < slots.size(); ++i)
                PutU32(db.Countries->Record(static_cast<std::int32_t>(i)), cty_off::Statistics, slots[i]);
        }
    } restore{db, slots};
    TMemoryStream s;
    // The magic marks the format with 4-byte counts; the collections follow in the read order, and
    // the WPX index is not written.
    s.WriteBuffer("CTYB", 4);
    db.Countries->SaveToStream(s);
    db.Prefixes->SaveToStream(s);
    db.ExceptionCalls->SaveToStream(s);
    db.States->SaveToStream(s);
    db.StateCodes->SaveToStream(s);
    db.Iota->SaveToStream(s);
    db.QslManagers->SaveToStream(s);
    db.Counties->SaveToStream(s);
    db.ManagerAddresses->SaveToStream(s);
    return s.Bytes();
}

namespace {
bool ReadFileBytes(const std::string& path, std::string& bytes, std::string* reason)
{
    // Each failing status becomes its own reason text.
    const TFileStatus status = korval::ReadFileBytes(path, bytes);
    if (status != TFileStatus::Ok && reason)
        *reason = status == TFileStatus::Missing    ? "cannot open " + path
                  : status == TFileStatus::NotAFile ? path + " is not a file"
                                                    : "cannot read " + path;
    return status == TFileStatus::Ok;
}
} // namespace

bool CountryFileLoads(const std::string& path)
{
    std::string bytes;
    TCountryData d;
    // The parsed data are discarded; only the result counts.
    return ReadFileBytes(path, bytes, nullptr) && ReadCountryDatabase(bytes, d, false, nullptr);
}

bool LoadCountryFileFrom(const std::string& path, bool withStats, std::string* reason)
{
    std::string bytes;
    if (!ReadFileBytes(path, bytes, reason))
        return false;
    TCountryData d;
    if (!ReadCountryDatabase(bytes, d, withStats, reason))
        return false;
    // The old database and its statistics blocks go only after the new file parsed completely.
    CountryDb = std::move(d);
    gModified = false;
    gOutdated = false;
    return true;
}

bool LoadCountryFile(bool withStats)
{
    if (!LoadCountryFileFrom(GetDataFileName(dfCountry), withStats)) {
        FailCountryFile();
        return false;
    }
    return true;
}

void SaveCountryFile(bool toCountryFile)
{
    // Throws when the database was never loaded or was freed.
    if (!CountryDb.Loaded())
        throw EFileWriteError("No country data to save");
    // Written to a temporary and renamed over the old file: a failed save leaves the old file.
    const std::string name = toCountryFile ? GetDataFileName(dfCountry) : GetProgramDirFileName(pfCountryBackup);
    // A throw here leaves both flags as they were, because they change only after the write.
    RewriteDataFile(name, CountryDatabaseBytes(CountryDb));
    // Writing the backup while modified marks the country file outdated: after a modification and
    // a backup save, gModified is false and gOutdated true, so CountryDataChanged stays true.
    if (toCountryFile)
        gOutdated = false;
    else if (gModified)
        gOutdated = true;
    gModified = false;
}

bool SaveChangedCountryFile()
{
    // Nothing to write counts as success.
    if (!CountryDataChanged())
        return true;
    try {
        SaveCountryFile(true);
    } catch (const std::exception& e) {
        MessageDlg("The country file was not saved.\r" + std::string(e.what()), TMsgDlgType::mtError, mbOK);
        return false;
    }
    return true;
}

bool CountryDataOnClose(bool save)
{
    if (!CountryDataChanged())
        return true;
    if (save)
        return SaveChangedCountryFile();
    // Statistics are rebuilt on reload only when the current database had them; a failed reload
    // goes through FailCountryFile.
    const bool withStats = !CountryDb.Statistics.empty();
    LoadCountryFile(withStats);
    return true;
}

void FreeCountryData(bool /*withStats*/)
{
    // Statistics blocks belong to the database and go with it.
    CountryDb = TCountryData();
}

void FailCountryFile()
{
    MessageDlg("Failed reading the country file", TMsgDlgType::mtError, mbOK);
    // Without an installed handler only the message is shown.
    if (gFailHandler)
        gFailHandler();
}

void SetCountryFileFailHandler(std::function<void()> handler) { gFailHandler = std::move(handler); }

void SetCountryDataModified()
{
    gModified = true;
    // The hook runs after the flag is set.
    if (gModifiedHook)
        gModifiedHook();
}

bool CountryDataModified() { return gModified; }
bool CountryFileOutdated() { return gOutdated; }
// True while the country file lacks changes, whether they went nowhere or only to the backup.
bool CountryDataChanged() { return gModified || gOutdated; }
void SetCountryModifiedHook(std::function<void()> hook) { gModifiedHook = std::move(hook); }

// ---- access ----

std::int32_t CountryCount() { return CountryDb.Countries ? CountryDb.Countries->Count() : 0; }

const std::uint8_t* CountryRecordPtr(std::uint16_t number)
{
    // An unloaded database counts 0, so every number gives nullptr.
    if (number >= CountryCount())
        return nullptr;
    return CountryDb.Countries->Record(number);
}

bool GetCountry(std::uint16_t number, TCountryRecord& rec)
{
    const std::uint8_t* r = CountryRecordPtr(number);
    if (!r)
        return false;
    rec = TCountryRecord::FromBytes(r);
    return true;
}

std::string CountryPrefix(std::uint16_t number)
{
    const std::uint8_t* r = CountryRecordPtr(number);
    return r ? ShortStr(r, cty_off::Prefix, CountryPrefixCap) : std::string();
}

std::string CountryName(std::uint16_t number)
{
    const std::uint8_t* r = CountryRecordPtr(number);
    return r ? Tail(r, CountryKeyLen) : std::string();
}

TAwardStatusBlock* CountryStatistics(std::uint16_t number)
{
    const std::uint8_t* r = CountryRecordPtr(number);
    if (!r)
        return nullptr;
    std::uint32_t slot = GetU32(r, cty_off::Statistics);
    // Slot 0 means loaded without statistics; a number past the vector finds no block.
    if (slot == 0 || slot > CountryDb.Statistics.size())
        return nullptr;
    // Slots are 1-based.
    return CountryDb.Statistics[slot - 1].get();
}

TAwardStatusBlock* WpxStatistics(std::string_view prefix, bool create)
{
    if (!CountryDb.WpxStats)
        return nullptr;
    // Seven characters is the capacity of the WPX key string.
    prefix = prefix.substr(0, 7);
    // Zeroed, so a new entry starts with class byte 0 and a cleared block.
    std::uint8_t rec[WpxStatSize] = {};
    PutShortStr(rec, 0, 7, prefix);
    std::int32_t i = CountryDb.WpxStats->IndexOfKey(rec);
    if (i < 0) {
        if (!create)
            return nullptr;
        i = CountryDb.WpxStats->InsertRecord(rec);
    }
    // The block follows the prefix and the class byte; records never move once made.
    return reinterpret_cast<TAwardStatusBlock*>(CountryDb.WpxStats->Record(i) + 9);
}

std::int32_t CountryNumberOfPrefixIn(const TTwoIndex& countries, std::string_view prefix)
{
    // A longer text cannot be a short-string key.
    if (prefix.size() > 255)
        return -1;
    TShortStrKey key = MakeShortStrKey(prefix);
    return countries.IndexOfKey(key.data());
}

std::int32_t CountryNumberOfPrefix(std::string_view prefix)
{
    return CountryDb.Countries ? CountryNumberOfPrefixIn(*CountryDb.Countries, prefix) : -1;
}

bool GetState(std::uint8_t number, TUsStateRecord& rec)
{
    // Number 0 means no state and is refused like an out-of-range number.
    if (!CountryDb.States || number == 0 || number >= CountryDb.States->Count())
        return false;
    rec = TUsStateRecord::FromBytes(CountryDb.States->Record(number), CountryDb.States->KeyLen());
    return true;
}

std::string StateAbbrev(std::uint8_t number)
{
    TUsStateRecord s;
    return GetState(number, s) ? s.Abbrev : std::string();
}

std::uint8_t StateNumber(std::string_view abbrev)
{
    if (!CountryDb.States || abbrev.empty() || abbrev.size() > 255)
        return 0;
    TShortStrKey key = MakeShortStrKey(abbrev);
    std::int32_t i = CountryDb.States->IndexOfKey(key.data());
    // Index 0 is the no-state record, and positions above 255 do not fit the result; both give 0.
    return i > 0 && i <= 255 ? static_cast<std::uint8_t>(i) : 0;
}

void MarkHomeCountry(std::uint16_t number)
{
    // A number at or past the count leaves every country unmarked.
    for (std::int32_t i = 0; i < CountryCount(); ++i)
        PutU8(CountryDb.Countries->Record(i), cty_off::HomeMark, i == number ? 1 : 0);
}

std::uint16_t HomeCountry()
{
    // The first marked country in key order wins.
    for (std::int32_t i = 0; i < CountryCount(); ++i)
        if (GetU8(CountryDb.Countries->Record(i), cty_off::HomeMark) == 1)
            return static_cast<std::uint16_t>(i);
    // Also 0 when none is marked, the same as the unknown placeholder.
    return 0;
}

} // namespace korval
