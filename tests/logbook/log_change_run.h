#pragma once
// Sequences of the changes the windows make to a log, driven through the engines behind them:
// QSOs logged in the QSO window's entry (after the last one, or typed in late between others,
// with notes and callsign notes, with a zone the operator typed so that later QSOs of the call
// are re-assigned), QSOs shown and edited (call, date, note, zone, group) or deleted, SWL
// reports, group names and the groups of QSOs, the bulk edits, Delete QSOs, and ADIF imports
// that bring fields the record has no place for. After each step the crash backup is written as
// the program writes it and compared with what File > Save writes of the log, log and companion.
// The choices come from a seed (the tests) or from the bytes of a fuzz input.
//
// Whoever runs it sets the stage: a Korval home (KORVAL_HOME), a country database and its
// lookup, settings for an off-line entry, and the messages answered (Yes to every question).
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/day_number.h"
#include "logbook/qso_entry.h"

namespace korval {

class TQsoData;

namespace test {

// Where a sequence's choices come from.
class TChoices {
public:
    virtual ~TChoices() = default;
    // A number below n (n > 0).
    virtual unsigned Below(unsigned n) = 0;
    bool OneIn(unsigned n) { return Below(n) == 0; }
    // The choices ran out (the bytes of a fuzz input all taken): a run ends there.
    virtual bool Exhausted() const { return false; }
};

class TSeededChoices final : public TChoices {
public:
    explicit TSeededChoices(std::uint32_t seed) : random_(seed) {}
    unsigned Below(unsigned n) override { return std::uniform_int_distribution<unsigned>(0, n - 1)(random_); }

private:
    std::mt19937 random_;
};

class TByteChoices final : public TChoices {
public:
    explicit TByteChoices(std::string_view bytes) : rest_(bytes) {}
    unsigned Below(unsigned n) override;
    bool Exhausted() const override { return rest_.empty(); }

private:
    std::string_view rest_;
};

// A QSO as the operator types it into an off-line entry.
struct TTypedQso {
    std::string Call;
    TDayNumber Date = 0;
    std::int32_t Time = -1;  // seconds of the day typed in hours and minutes; -1: the time not typed
    std::string Note;
    std::string Zone;      // typed over what the lookup gives; empty: left as it came
    std::string CallNote;  // typed into the call's notes; empty: left alone
    int Band = 5;
    int Mode = 4;
};

class TLogChangeRun {
public:
    // Changes log through an entry engine of its own (the QSO window's); files it writes (the
    // import files) go into folder.
    TLogChangeRun(TQsoData& log, TChoices& choices, std::string folder);

    TQsoEntry& Entry() { return entry_; }

    // One step: one to three changes of a kind the choices pick; what they were, for a report.
    std::string Step();

    // The changes, each as a window makes it; false when the window refused or found nothing.
    bool Log(const TTypedQso& q);
    bool EditNote(TQsoRecord* q, const std::string& note);
    bool EditCall(TQsoRecord* q, const std::string& call);
    bool EditDate(TQsoRecord* q, TDayNumber date);
    bool EditZone(TQsoRecord* q, const std::string& zone);
    bool EditGroup(TQsoRecord* q, int group);
    bool EditCallNote(TQsoRecord* q, const std::string& note);
    bool Delete(TQsoRecord* q);
    bool ConfirmSwl(TQsoRecord* q, const std::string& listener);
    bool EditGroupNames();
    bool SetGroupOfCall(const std::string& call, int group);
    bool DeleteQsosOfCall(const std::string& call);
    bool BulkEdit();
    bool Import();

    // The crash backup written as the program writes it, then compared with File > Save's bytes
    // of the log (the one writer of log files), and its companion with the log's: empty when
    // they are equal, else where they part.
    std::string BackUpAndCompare();

private:
    // Shows a logged QSO as a window that picked it does (the log list, the same-call window).
    bool Show(TQsoRecord* q);
    // Shows the QSO, types the text into the field and saves the QSO.
    bool EditField(TQsoRecord* q, int field, const std::string& text);
    bool Save();
    TQsoRecord* AnyQso();
    std::string AnyCall();
    std::string AnyNote();
    TDayNumber LastDate() const;
    std::string Change();

    TQsoData& log_;
    TChoices& pick_;
    std::string folder_;
    TQsoEntry entry_;
    int imports_ = 0;
};

// What a backup file and File > Save's bytes of the same log hold differently: "" when nothing.
std::string FirstDifference(const std::string& what, const std::string& backup, const std::string& saved);

} // namespace test
} // namespace korval
