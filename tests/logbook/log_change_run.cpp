/*
 * A seeded run of log changes made the way the user would make them, for tests that compare a
 * crash backup with a save. Every change goes through the QSO entry window `entry_`, which is
 * bound to the same log as `log_`: typing a QSO in offline entry, editing or deleting a shown QSO,
 * an SWL confirmation, group-name edits, searches followed by bulk edits, and ADIF imports.
 * `Change` draws a number below 100 and the range it falls in picks the kind of change. The QSO,
 * call, note and date it uses come from `AnyQso`, `AnyCall`, `AnyNote` and `LastDate`. `Step`
 * makes one to three changes, and `BackUpAndCompare` then checks the crash backup's bytes against
 * those `PutLogFile` and `KeptFieldsFileBytes` give for the log under the backup's save.
 */
#include "tests/logbook/log_change_run.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <utility>

#include "base/file_bytes.h"
#include "exchange/award_flags.h"
#include "exchange/filter_record.h"
#include "exchange/group_names_editor.h"
#include "exchange/import_driver.h"
#include "logbook/bands_modes.h"
#include "logbook/crash_backup.h"
#include "logbook/entry_mode.h"
#include "logbook/kept_fields_file.h"
#include "logbook/log_file.h"
#include "logbook/log_file_layout.h"
#include "logbook/qsl_marking.h"
#include "logbook/qso_bulk_edits.h"
#include "logbook/qso_data.h"

namespace korval::test {

namespace {

// The calls `AnyCall` mostly draws from. The list is short, so QSOs of one call pile up and
// searches by call find several.
const char* const kCalls[] = {"DL9ZZZ", "DL1ABC", "G3ABC", "W1AW", "JA1XYZ", "VK2DEF",
                              "OH2BH",  "F5XYZ",  "K1ABC", "PY2AA", "EA8AA",  "SM5ABC"};

// The ADIF names of the bands the QSOs take.
struct TBandName {
    int band;
    const char* name;
};
// QSOs and imports take only these four band numbers. `Import` falls back to the name "20m" for a
// logged QSO's band that is none of them.
const TBandName kBands[] = {{3, "40m"}, {5, "20m"}, {7, "15m"}, {9, "10m"}};

// The length is the value's byte count, so `Field("NAME", "Hans")` gives "<NAME:4>Hans", and the
// two-byte Ł makes "Łukasz" length 7.
std::string Field(const char* tag, const std::string& value)
{
    return "<" + std::string(tag) + ":" + std::to_string(value.size()) + ">" + value;
}

std::string AdifDate(TDayNumber day)
{
    const std::int32_t st = DayNumberToStDate(day);  // year * 10000 + month * 100 + day
    char text[16];
    // `%08d` keeps the eight digits ADIF's QSO_DATE has, padding a short value with leading zeros.
    std::snprintf(text, sizeof text, "%08d", static_cast<int>(st));
    return text;
}

// Seconds of the day become HHMMSS: 3725 is 1 h, 2 min, 5 s, giving "010205".
std::string AdifTime(std::int32_t seconds)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}

// The import's questions answered as the choices say: duplicates ignored or replaced, a file's
// zone taken or this program's kept.
class TChosenAnswers final : public TImportQuestions {
public:
    // Installs itself as the import's questions and keeps the ones it replaced, which the
    // destructor puts back. The answers therefore hold only while the object lives, and `Import`
    // makes one just before `ImportFileInto`.
    explicit TChosenAnswers(TChoices& pick) : pick_(pick), previous_(SetImportQuestions(this)) {}
    ~TChosenAnswers() override { SetImportQuestions(previous_); }
    bool AskDupesImportPolicy(int& policy) override
    {
        // Each policy is picked half the time, and returning true answers the question rather than
        // cancelling it.
        policy = pick_.OneIn(2) ? 1 : 2;
        return true;
    }
    int ConfirmPrefixZoneChange(const TQsoRecord&, std::uint16_t, std::uint8_t) override
    {
        return pick_.OneIn(2) ? 1 : 2;
    }

private:
    TChoices& pick_;
    TImportQuestions* previous_;
};

// Collects the bytes `PutLogFile` writes, so that `BackUpAndCompare` can compare them with the
// backup file's bytes.
class TToString final : public TLogBytesSink {
public:
    void Put(const void* bytes, std::size_t n) override { out.append(static_cast<const char*>(bytes), n); }
    std::string out;
};

} // namespace

// Takes one byte big-endian for each factor of 256 the range needs, then reduces modulo n. For n =
// 1000 it reads two bytes b0 and b1, since 65536 ≥ 1000, and gives (b0·256 + b1) % 1000. n = 1
// reads nothing and gives 0, and with no bytes left the value stays at what was read.
unsigned TByteChoices::Below(unsigned n)
{
    unsigned value = 0;
    for (unsigned range = 1; range < n && !rest_.empty(); range <<= 8) {
        value = (value << 8) | static_cast<std::uint8_t>(rest_.front());
        rest_.remove_prefix(1);
    }
    return value % n;
}

std::string FirstDifference(const std::string& what, const std::string& backup, const std::string& saved)
{
    // Empty means equal. Otherwise `at` ends at the first differing byte, or at the shorter file's
    // size when one file starts the other.
    if (backup == saved)
        return {};
    std::size_t at = 0;
    while (at < backup.size() && at < saved.size() && backup[at] == saved[at])
        ++at;
    return what + ": the backup holds " + std::to_string(backup.size()) + " bytes, the save " +
           std::to_string(saved.size()) + "; they part at byte " + std::to_string(at);
}

TLogChangeRun::TLogChangeRun(TQsoData& log, TChoices& choices, std::string folder)
    : log_(log), pick_(choices), folder_(std::move(folder)), entry_(&log)
{
    // Started here, because every change checks or switches the entry's mode and assumes a started
    // entry.
    entry_.Start();
}

// ---- the changes ----

bool TLogChangeRun::Log(const TTypedQso& q)
{
    // If the switch to offline entry is refused, nothing is typed and false comes back.
    if (entry_.EntryMode() != emOffline)
        entry_.Addoffline();
    if (entry_.EntryMode() != emOffline)
        return false;
    entry_.Fields.Edit(fCall, q.Call);
    // Each field's exit runs right after it, as leaving the field would, before the next field is
    // typed.
    entry_.CallExit();
    entry_.Fields.EditDateTime(fDate, DayNumberToStDate(q.Date));
    entry_.DateExit();
    // A time typed is kept as typed (without seconds) among the QSO's kept fields.
    if (q.Time >= 0)
        entry_.Fields.EditDateTime(fTime, q.Time);
    entry_.SetBand(q.Band);
    if (!q.Note.empty())
        entry_.Fields.Edit(fNote, q.Note);
    if (!q.Zone.empty())
        entry_.Fields.Edit(fZone, q.Zone);
    if (!q.CallNote.empty())
        entry_.Fields.Edit(fCallNotes, q.CallNote);
    const int before = log_.Count();
    entry_.EnterKey();
    // Success is measured by the log growing, not by anything `EnterKey` returns.
    return log_.Count() > before;
}

bool TLogChangeRun::Show(TQsoRecord* q)
{
    // Every edit and delete goes through here, so it acts on the QSO the entry really shows. A
    // null QSO or a `GotoQso` that lands elsewhere refuses the change.
    if (!q)
        return false;
    TQslMarking marking(entry_);
    return marking.GotoQso(q) && entry_.ShownQso() == q;
}

// The Update button's action: it writes the shown, edited fields back into the log.
bool TLogChangeRun::Save() { return entry_.Update2Click(); }

bool TLogChangeRun::EditField(TQsoRecord* q, int field, const std::string& text)
{
    if (!Show(q))
        return false;
    entry_.Fields.Edit(field, text);
    return Save();
}

bool TLogChangeRun::EditNote(TQsoRecord* q, const std::string& note) { return EditField(q, fNote, note); }

bool TLogChangeRun::EditCall(TQsoRecord* q, const std::string& call) { return EditField(q, fCall, call); }

bool TLogChangeRun::EditDate(TQsoRecord* q, TDayNumber date)
{
    if (!Show(q))
        return false;
    entry_.Fields.EditDateTime(fDate, DayNumberToStDate(date));
    entry_.DateExit();
    return Save();
}

bool TLogChangeRun::EditZone(TQsoRecord* q, const std::string& zone) { return EditField(q, fZone, zone); }

bool TLogChangeRun::EditGroup(TQsoRecord* q, int group)
{
    // Group 0 is typed as an empty field.
    return EditField(q, fGroup, group == 0 ? std::string() : std::to_string(group));
}

bool TLogChangeRun::EditCallNote(TQsoRecord* q, const std::string& note)
{
    if (!Show(q))
        return false;
    entry_.Fields.Edit(fCallNotes, note);
    return Save();
}

bool TLogChangeRun::Delete(TQsoRecord* q)
{
    if (!Show(q))
        return false;
    const int before = log_.Count();
    entry_.Delete2Click();
    // The delete counts only if the log shrank.
    return log_.Count() < before;
}

bool TLogChangeRun::ConfirmSwl(TQsoRecord* q, const std::string& listener)
{
    if (!Show(q))
        return false;
    TQslMarking marking(entry_);
    // The dialog's question for the listener's call is answered with `listener` instead of being
    // asked.
    marking.InputQuery = [listener](const std::string&, const std::string&, std::string& value) {
        value = listener;
        return true;
    };
    marking.ConfirmSwl(false);
    return true;
}

bool TLogChangeRun::EditGroupNames()
{
    // The group-name editor as its dialog runs it: opened once the entry may be left, a few
    // names added, inserted, changed or deleted, OK.
    if (!entry_.BeginLogChange())
        return false;
    TGroupNamesEditor editor(log_);
    static const char* const names[] = {"Contest", "DX", "Field Day", "Portable", "SOTA"};
    // One to three edits, each on a randomly selected row when the editor has any.
    const unsigned edits = 1 + pick_.Below(3);
    for (unsigned i = 0; i < edits; ++i) {
        if (editor.Count() > 0)
            editor.Select(static_cast<int>(pick_.Below(static_cast<unsigned>(editor.Count()))));
        // Names such as "DX 42". Repeats are possible, so the editor meets duplicates.
        const std::string name = std::string(names[pick_.Below(5)]) + " " + std::to_string(pick_.Below(100));
        switch (pick_.Below(4)) {
        case 0: editor.Add(name); break;
        case 1: editor.Insert(name); break;
        case 2: editor.Change(name); break;
        default: editor.Delete(); break;
        }
    }
    // The editor's result is applied to the log and passed to the entry, so shown QSOs follow any
    // renumbered groups.
    entry_.GroupsRenumbered(editor.Apply(log_));
    return true;
}

bool TLogChangeRun::SetGroupOfCall(const std::string& call, int group)
{
    // A search for the call, then the group dialog over the QSOs it finds.
    entry_.BeginSearch(true);
    // If search mode is not entered, the call is never typed and nothing changes.
    if (entry_.EntryMode() != emSearch)
        return false;
    entry_.Fields.Edit(fCall, call);
    TQsoBulkEdits edits(entry_);
    // `SetGroup` runs only when the search selected something.
    const bool any = edits.CountSelected() > 0 && edits.SetGroup(static_cast<std::uint8_t>(group)) > 0;
    // Leaves the search, so the next change starts from the whole log again.
    entry_.CancelFilter();
    return any;
}

bool TLogChangeRun::DeleteQsosOfCall(const std::string& call)
{
    entry_.BeginSearch(true);
    if (entry_.EntryMode() != emSearch)
        return false;
    entry_.Fields.Edit(fCall, call);
    const int before = log_.Count();
    TQsoBulkEdits(entry_).DeleteQsos();
    entry_.CancelFilter();
    return log_.Count() < before;
}

bool TLogChangeRun::BulkEdit()
{
    // Over the QSOs of a call found by a search, or over the whole log.
    const bool search = pick_.OneIn(2);
    if (search) {
        entry_.BeginSearch(true);
        if (entry_.EntryMode() != emSearch)
            return false;
        entry_.Fields.Edit(fCall, AnyCall());
    }
    TQsoBulkEdits edits(entry_);
    TQslMarking marking(entry_);
    switch (pick_.Below(6)) {
    case 0: edits.SetConfirmed(); break;
    case 1: edits.SetQslDate(); break;
    case 2: edits.CountSelected(); edits.SetMode(pick_.OneIn(2) ? mdCW : mdRTTY); break;
    case 3: marking.SetLabelFlags(pick_.OneIn(3)); break;
    case 4: marking.ClearSequencedPrint(); break;
    default: {
        // Change Award Flags: the dialog's work over the selection, then the log told.
        if (!entry_.BeginLogChange())
            break;
        // Draws one of the first 16 entries of `AwardFlagNames` and a value below 4.
        const TAwardFlagName& award = AwardFlagNames[pick_.Below(16)];
        // The entry is told only when some QSO's flags changed.
        if (ChangeAwardFlags(log_, award.mask, static_cast<int>(pick_.Below(4))) > 0)
            entry_.LogChanged(false);
        break;
    }
    }
    if (search)
        entry_.CancelFilter();
    return true;
}

bool TLogChangeRun::Import()
{
    // An ADIF file of new QSOs and of QSOs the log holds, with fields the record has no place
    // for, imported as File > Import/Export imports it.
    std::string adif = "Written for a test\n<ADIF_VER:5>3.1.4<EOH>\n";
    // One to eight records per import.
    const unsigned records = 1 + pick_.Below(8);
    for (unsigned i = 0; i < records; ++i) {
        std::string call = AnyCall();
        // Dates run from 369 days before the log's last date to 30 days after it.
        TDayNumber date = static_cast<TDayNumber>(LastDate() - pick_.Below(400) + 30);
        std::int32_t time = static_cast<std::int32_t>(pick_.Below(86400));
        int band = kBands[pick_.Below(4)].band;
        // A third of the records, when the log has QSOs, copy a logged QSO's call, date, time and
        // band, so the import meets duplicates.
        if (log_.Count() > 0 && pick_.OneIn(3)) {  // a QSO the log holds
            const TQsoRecord* q = AnyQso();
            call = q->Call.str();
            date = q->Date;
            time = q->Time;
            band = q->Band;
        }
        const char* bandName = "20m";
        for (const TBandName& b : kBands)
            if (b.band == band)
                bandName = b.name;
        adif += Field("CALL", call) + Field("QSO_DATE", AdifDate(date)) +
                Field("TIME_ON", pick_.OneIn(3) ? AdifTime(time).substr(0, 4) : AdifTime(time)) +
                Field("BAND", bandName) + Field("MODE", "CW") + Field("RST_SENT", "599") + Field("RST_RCVD", "599");
        if (pick_.OneIn(2))
            adif += Field("NAME", pick_.OneIn(2) ? "Hans" : "\xC5\x81ukasz");
        if (pick_.OneIn(3))
            adif += Field("MY_GRIDSQUARE", "JO62");
        if (pick_.OneIn(3))
            adif += Field("COMMENT", AnyNote());
        if (pick_.OneIn(6))
            adif += Field("CQZ", std::to_string(1 + pick_.Below(40)));
        if (pick_.OneIn(4))
            adif += Field("APP_OTHER_RIG", "IC-7300");
        adif += "<EOR>\n";
    }
    // Each import gets a file of its own, numbered by `imports_`.
    const std::string file = folder_ + "/import" + std::to_string(imports_++) + ".adi";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << adif;
        // A failed write returns before the log is touched.
        if (!out.flush())
            return false;
    }
    if (!entry_.BeginLogChange())
        return false;
    TFilterRecord filter;
    filter.Id = "ADIF";
    filter.Ext = "ADI";
    filter.Usage = fuImpExp;
    // The answers are installed only for the import below.
    TChosenAnswers answers(pick_);
    ImportFileInto(log_, file, filter, true, TImportSettings::FromConfig());
    // The QSO window follows the import (the main window's refresh of it).
    entry_.LogChanged(false, false);
    return true;
}

// ---- the choices ----

TQsoRecord* TLogChangeRun::AnyQso()
{
    if (log_.Count() == 0)
        return nullptr;
    // Mostly near the end of the log, where most changes are made.
    const unsigned n = static_cast<unsigned>(log_.Count());
    // One time in three any QSO is picked; otherwise one of the last eight. With 100 QSOs, `back`
    // is below 8 and the index runs from 92 to 99.
    const unsigned back = pick_.OneIn(3) ? pick_.Below(n) : pick_.Below(std::min(n, 8u));
    return log_.At(static_cast<int>(n - 1 - back));
}

std::string TLogChangeRun::AnyCall()
{
    // One time in ten a made-up call such as "ZS3KQX" is drawn, which the log likely lacks.
    if (pick_.OneIn(10))
        return "ZS" + std::to_string(1 + pick_.Below(9)) + std::string(1, static_cast<char>('A' + pick_.Below(26))) +
               std::string(1, static_cast<char>('A' + pick_.Below(26))) + "X";
    return kCalls[pick_.Below(std::size(kCalls))];
}

std::string TLogChangeRun::AnyNote()
{
    switch (pick_.Below(7)) {
    case 0: return "Name Hans, rig 100 W";
    case 1: return "QSL via buro";
    case 2: return "x";
    case 3: return std::string(120, 'n');
    case 4: return std::string(300, 'l');  // longer than a note holds
    case 5: return "Jiri, 5 el. yagi|second line";
    // Draws 5 and 6 give an empty note, and `Log` then types none.
    default: return {};
    }
}

TDayNumber TLogChangeRun::LastDate() const
{
    // An empty log starts its dates at 1 January 2012.
    return log_.Count() == 0 ? EncodeDayNumber(2012, 1, 1) : log_.At(log_.Count() - 1)->Date;
}

std::string TLogChangeRun::Change()
{
    // `kind` picks by range. For example, 0–34 logs a new QSO at the end, and 60 falls in 58–61,
    // editing the call. With no QSO in the log, every draw logs a new one.
    const unsigned kind = pick_.Below(100);
    TQsoRecord* q = AnyQso();
    const std::string who = q ? " " + q->Call.str() : std::string();
    auto typed = [&](TDayNumber date) {
        TTypedQso t;
        t.Call = AnyCall();
        t.Date = date;
        // A quarter of the typed QSOs get a time, in whole minutes given as seconds.
        t.Time = pick_.OneIn(4) ? static_cast<std::int32_t>(pick_.Below(1440) * 60) : -1;
        t.Band = kBands[pick_.Below(4)].band;
        if (pick_.OneIn(3))
            t.Note = AnyNote();
        if (pick_.OneIn(8))
            t.CallNote = AnyNote();
        return t;
    };
    if (kind < 35 || !q) {
        TTypedQso t = typed(static_cast<TDayNumber>(LastDate() + pick_.Below(3)));
        return Log(t) ? "logged " + t.Call : "a QSO refused";
    }
    if (kind < 43) {
        TTypedQso t = typed(static_cast<TDayNumber>(LastDate() - 1 - pick_.Below(800)));
        return Log(t) ? "logged " + t.Call + " between others" : "a QSO refused";
    }
    if (kind < 50) {
        // The call of a logged QSO again, before it, with a zone the lookup does not give: the
        // later QSOs of the call are re-assigned.
        TTypedQso t = typed(static_cast<TDayNumber>(q->Date - 1 - pick_.Below(60)));
        t.Call = q->Call.str();
        t.Zone = std::to_string(1 + pick_.Below(40));
        return Log(t) ? "logged " + t.Call + " in zone " + t.Zone + " before its later QSOs" : "a QSO refused";
    }
    if (kind < 58)
        return EditNote(q, AnyNote()) ? "the note of" + who + " edited" : "an edit refused";
    if (kind < 62)
        return EditCall(q, AnyCall()) ? "the call of" + who + " edited" : "an edit refused";
    if (kind < 66)
        return EditDate(q, static_cast<TDayNumber>(q->Date - 40 + pick_.Below(60))) ? "the date of" + who + " edited"
                                                                                    : "an edit refused";
    if (kind < 69)
        return EditZone(q, std::to_string(1 + pick_.Below(40))) ? "the zone of" + who + " edited" : "an edit refused";
    if (kind < 71) {
        // Group 0 stands for none, so the draw runs from 0 to the number of group names.
        const int group = static_cast<int>(pick_.Below(static_cast<unsigned>(log_.GroupNames.size()) + 1));
        return EditGroup(q, group) ? "the group of" + who + " edited" : "an edit refused";
    }
    if (kind < 74)
        return EditCallNote(q, AnyNote()) ? "the call notes of" + who + " edited" : "an edit refused";
    if (kind < 79)
        return Delete(q) ? who.substr(1) + " deleted" : "a delete refused";
    if (kind < 82) {
        const std::string listener = "ONL" + std::to_string(100 + pick_.Below(5));
        return ConfirmSwl(q, listener) ? "SWL report of " + listener + " for" + who : "no SWL report";
    }
    if (kind < 85)
        return EditGroupNames() ? "group names edited" : "group names not edited";
    if (kind < 88) {
        const std::string call = AnyCall();
        const int group = static_cast<int>(pick_.Below(static_cast<unsigned>(log_.GroupNames.size()) + 1));
        return SetGroupOfCall(call, group) ? "group " + std::to_string(group) + " for the QSOs of " + call
                                           : "no group set";
    }
    if (kind < 90) {
        const std::string call = AnyCall();
        return DeleteQsosOfCall(call) ? "Delete QSOs of " + call : "no QSOs deleted";
    }
    if (kind < 96)
        return BulkEdit() ? "a bulk edit" : "no bulk edit";
    return Import() ? "an import" : "no import";
}

std::string TLogChangeRun::Step()
{
    std::string what = Change();
    // Now and then more than one change before the backup falls due.
    for (unsigned more = pick_.OneIn(4) ? 1 + pick_.Below(2) : 0; more > 0; --more)
        what += "; " + Change();
    return what;
}

std::string TLogChangeRun::BackUpAndCompare()
{
    std::string error;
    if (!WriteCrashBackup(log_, error))
        return "the crash backup was not written: " + error;
    const std::string backup = CrashBackupFileName();
    std::string written;
    if (ReadFileBytes(backup, written) != TFileStatus::Ok)
        return "the crash backup cannot be read";
    // File > Save's bytes of the log, under the save the backup names (a save names one of its
    // own each time; nothing else of two files of one log may differ).
    const int kept = log_.KeptCount();
    // A save is named only when something is kept; otherwise a default `TLogSaveId` is used,
    // matching a log without a companion.
    const TLogSaveId save = kept > 0 ? ReadKeptFieldsMark(backup).Save : TLogSaveId();
    TToString saved;
    // Uses the same kept count and save as the backup, so that every byte of a matching pair
    // agrees.
    PutLogFile(log_, kept, save, saved);
    if (std::string d = FirstDifference("the log", written, saved.out); !d.empty())
        return d;
    std::string fields;
    const TFileStatus companion = ReadFileBytes(CrashBackupFieldsFileName(backup), fields);
    // Without kept fields, a companion beside the backup is itself the difference, and its absence
    // means the backup matches.
    if (kept == 0)
        return companion == TFileStatus::Ok ? "a companion beside a backup of a log without kept fields" : "";
    if (companion != TFileStatus::Ok)
        return "no companion beside a backup of a log with kept fields";
    return FirstDifference("the companion", fields, KeptFieldsFileBytes(log_, save));
}

} // namespace korval::test
