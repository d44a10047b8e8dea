// The QSO-entry engine driven without a window: modes, validation, posting, re-assignment,
// contest exchange, the clock feed, deletion and search by example.
#include <gtest/gtest.h>

#include <array>

#include "country_fixture.h"
#include "logbook/bands_modes.h"
#include "logbook/call_lookup.h"
#include "logbook/config_record.h"
#include "logbook/qso_data.h"
#include "logbook/qso_entry.h"
#include "logbook/qso_macro_context.h"
#include "logbook/qso_location.h"
#include "logbook/qso_lookup.h"
#include "logbook/position.h"
#include "platform/message_dlg.h"
#include "platform/port_io.h"
#include "logbook/configured_formats.h"

namespace korval {
namespace {

using test::Day;

// Host double for the engine: it counts date-range questions and beeps, and lets a test switch
// Ignore Mode in real-time on and off.
struct RecordingHost : TQsoEntryHost {
    int rangeAsked = 0;
    TDayNumber rangeEnd = 0;
    int beeps = 0;
    bool ignoreMode = false;  // Radio > Ignore Mode in real-time
    bool IgnoreModeInRealTime() const override { return ignoreMode; }
    // Only the end of the range is answered, and only when a test set rangeEnd; the start stays as
    // the engine passed it.
    void AskDateRange(TDayNumber& start, TDayNumber& end) override
    {
        ++rangeAsked;
        if (rangeEnd)
            end = rangeEnd;
        (void)start;
    }
    // Counting beeps lets a test assert that the engine refused a move, such as Previous on the
    // first QSO.
    void Beep() override { ++beeps; }
};

// Radio double whose attached flag a test clears to act out losing the radio. Its fixed frequency
// text shows up in contest exchanges and in the note key 'R'.
struct FakeRadio : TQsoRadio {
    bool attached = true;
    bool Attached() const override { return attached; }
    std::string FrequencyText() const override { return "14025.00"; }
};

// Fixture that pins the global Config, the country database and the UTC clock, so each test starts
// from an empty log in offline entry.
class QsoEntryTest : public ::testing::Test {
protected:
    // The defaults set here are the ones EmptyLogStartsOfflineEntryWithDefaults reads back: CW,
    // band 5 and QSL route 1. The clock starts at noon UTC on 2020-05-01.
    void SetUp() override
    {
        // Config is global and the tests change it, so a copy is kept for TearDown to put back.
        savedConfig_ = Config;
        CountryDb = test::MakeFixtureDb();
        // The lookup is installed after CountryDb is replaced, so calls resolve against the
        // fixture data.
        InstallCountryLookup();
        Config.SetDefaultMode(mdCW);
        Config.SetDefaultBand(5);
        Config.SetDefaultQslRoute(1);
        Config.SetDefaultLabel(0);
        Config.SetMergeGroup(0);
        Config.SetWarnUnsavedQso(false);
        Config.SetLookupWhileTyping(false);
        Config.SetContestMode(false);
        Config.SetContestExchange("");
        Config.SetCallSearchMethod(2);
        // DateRangeIsAskedOnceAtCompile switches this to 3 to make the engine ask the host for a
        // range.
        Config.SetDateSearchMethod(1);
        // 12 * 3600 = 43200 seconds after midnight, which is 12:00.
        SetClock(Day(2020, 5, 1), 12 * 3600);
        log_ = std::make_unique<TQsoData>("TEST.KVL");
        // The entry keeps raw pointers to log_ and host_, so both must outlive it.
        entry_ = std::make_unique<TQsoEntry>(log_.get(), &host_);
        // On an empty log, Start leaves the entry in offline mode with the configured defaults.
        entry_->Start();
    }
    // Teardown runs in reverse order of setup. The clock source, lookup and database are reset and
    // Config is restored, so no global state leaks into the next test.
    void TearDown() override
    {
        // The entry goes first because it points into the log.
        entry_.reset();
        log_.reset();
        SetUtcClockSource(nullptr);
        SetQsoLookup(nullptr);
        CountryDb = TCountryData::Empty();
        Config = savedConfig_;
    }
    void SetClock(TDayNumber day, std::int32_t seconds)
    {
        // Turns a day number and seconds into Unix time. For example, Day(1970, 1, 2) with 100
        // seconds gives 1 * 86400 + 100 = 86500.
        const std::int64_t unix = (static_cast<std::int64_t>(day) - Day(1970, 1, 1)) * 86400 + seconds;
        // The lambda captures the value, so a later SetClock replaces the source and does not
        // shift it.
        SetUtcClockSource([unix] { return unix; });
    }
    // Types a call, leaves the field, then Enter.
    void TypeCall(const std::string& call)
    {
        entry_->Fields.Edit(fCall, call);
        // CallExit acts out leaving the field, which runs the lookup that fills prefix, country
        // and carried values.
        entry_->CallExit();
    }
    // Posts one QSO with a given date, time and mode through the same path the operator uses.
    void Post(const std::string& call, TDayNumber date, std::int32_t time, int mode = mdCW)
    {
        TypeCall(call);
        // The typed text is emptied before the slot gets its value, so the QSO is posted with the
        // date and time set here.
        entry_->Fields.Edit(fDate, "");
        entry_->Fields.SetDate(DayNumberToStDate(date));
        entry_->Fields.Edit(fTime, "");
        entry_->Fields.SetTime(time);
        entry_->SetMode(mode);
        // Posting happens only if validation passes; callers check log_->Count() to see whether it
        // did.
        entry_->EnterKey();
    }
    std::vector<const TQsoRecord*> QsosOf(const std::string& call)
    {
        // Collects the matching QSOs in the log's own order, so [0] is the first one stored.
        std::vector<const TQsoRecord*> v;
        for (auto* q : log_->Qsos())
            if (q->Call == call)
                v.push_back(q);
        return v;
    }

    // Members are destroyed in reverse order, but TearDown already resets entry_ before log_.
    TConfigRecord savedConfig_;
    RecordingHost host_;
    std::unique_ptr<TQsoData> log_;
    std::unique_ptr<TQsoEntry> entry_;
};

TEST_F(QsoEntryTest, EmptyLogStartsOfflineEntryWithDefaults)
{
    EXPECT_EQ(entry_->EntryMode(), emOffline);
    EXPECT_EQ(entry_->GetMode(), mdCW);
    EXPECT_EQ(entry_->GetBand(), 5);
    // 599 is the default report for CW; RadioFeedSetsBandAndMode shows that SSB gives 59.
    EXPECT_EQ(entry_->Fields.Text[fRsts], "599");
    EXPECT_EQ(entry_->Fields.Sel[fQslRoute], 1);
    EXPECT_EQ(entry_->Fields.Date, DayNumberToStDate(Day(2020, 5, 1)));
    // The stored time comes from the fixed clock, noon, because nothing was typed.
    EXPECT_EQ(entry_->StoredTime(), 12 * 3600);
}

// One Enter attempt: the call, the two reports, the mode, and the single error message expected,
// or "" when the QSO must be posted.
struct ValidationCase {
    const char* call;
    const char* rsts;
    const char* rstr;
    int mode;
    const char* message;  // "" = posted
};
class ValidationTable : public QsoEntryTest, public ::testing::WithParamInterface<ValidationCase> {};
// Exactly one error box may appear, of kind mtError. Nothing may be posted, and the call field
// keeps what was typed.
TEST_P(ValidationTable, FirstFailureIsReported)
{
    const auto& c = GetParam();
    ScopedMessageRecorder rec;
    entry_->Fields.Edit(fCall, c.call);
    entry_->SetMode(c.mode);
    entry_->Fields.Edit(fRsts, c.rsts);
    entry_->Fields.Edit(fRstr, c.rstr);
    entry_->EnterKey();
    // An empty message means success: no box, and one QSO in the log.
    if (std::string(c.message).empty()) {
        EXPECT_TRUE(rec.texts().empty()) << c.call;
        EXPECT_EQ(log_->Count(), 1);
    } else {
        ASSERT_EQ(rec.texts().size(), 1u) << c.call;
        EXPECT_EQ(rec.texts()[0], c.message);
        EXPECT_EQ(rec.messages()[0].kind, TMsgDlgType::mtError);
        EXPECT_EQ(log_->Count(), 0);
        EXPECT_EQ(entry_->Fields.Text[fCall], c.call) << "the entry stays as typed";
    }
}
// The first case has both a bad call and a bad sent report, yet only "Bad Callsign" is reported,
// so the call is checked first. SSB refuses a three-digit report on either side. An aurora suffix
// is accepted as 59A on CW and 5A on phone, and empty reports pass.
INSTANTIATE_TEST_SUITE_P(
    Order, ValidationTable,
    ::testing::Values(ValidationCase{"D/", "xx", "599", mdCW, "Bad Callsign"},
                      ValidationCase{"DL1ABC", "5x9", "599", mdCW, "Bad RST field value"},
                      ValidationCase{"DL1ABC", "599", "9", mdCW, "Bad RST field value"},
                      ValidationCase{"DL1ABC", "599", "599", mdSSB, "Invalid Combination of Mode and RST"},
                      ValidationCase{"DL1ABC", "59", "599", mdSSB, "Invalid Combination of Mode and RST"},
                      ValidationCase{"DL1ABC", "59A", "", mdCW, ""},     // aurora 599 on CW
                      ValidationCase{"DL1ABC", "59A", "", mdSSB, "Invalid Combination of Mode and RST"},
                      ValidationCase{"DL1ABC", "5A", "", mdSSB, ""},     // aurora 59 on phone
                      ValidationCase{"DL1ABC", "", "", mdSSB, ""},       // empty reports are 0
                      ValidationCase{"DL1ABC", "579", "339", mdRTTY, ""}));

// Leaving the call field resolves prefix, country and zone, and carries IOTA, grid and the YL flag
// from the call's last QSO. The call is matched even though it is typed in lower case.
TEST_F(QsoEntryTest, CallExitFillsCountryZoneAndCarriesLastQso)
{
    Post("W6XYZ", Day(2019, 1, 1), 3600);
    // The stored record is edited directly, so the carried values can only come from the log.
    TQsoRecord* first = log_->At(0);
    first->Iota.assign("NA001");
    first->Grid.assign("CM87");
    first->Flags |= qfYL;
    Config.SetOwnGrid("JO62");  // heading and distance need a home position
    TypeCall("w6xyz");
    EXPECT_EQ(entry_->Fields.Text[fPrefix], "K");
    EXPECT_EQ(entry_->Fields.CountryText, "United States");
    EXPECT_EQ(entry_->Fields.Text[fZone], "3");
    EXPECT_EQ(entry_->Fields.Text[fIota], "NA001");
    EXPECT_EQ(entry_->Fields.Text[fGrid], "CM87");
    EXPECT_EQ(entry_->Fields.Sel[fYl], ynYes);
    EXPECT_EQ(entry_->Fields.Sel[fValid], ynYes);
    // The direction and distance text is filled because both a home grid and a carried grid exist.
    EXPECT_FALSE(entry_->Fields.DirDist.empty());

    // A /MM call is not valid for awards, and a different call drops the values carried from the
    // previous one.
    TypeCall("DL1ABC/MM");
    EXPECT_EQ(entry_->Fields.Sel[fValid], ynNo);
    EXPECT_TRUE(entry_->Fields.Text[fGrid].empty()) << "a new call clears the carried fields";
}

// The award verdict is that of the call as it is typed, and a QSO posted while its call was never
// left (Enter in the call field, or a question that took the focus) is posted with it.
TEST_F(QsoEntryTest, AwardVerdictIsThatOfTheCallAsTyped)
{
    // In real time, CallChange updates the award verdict on each edit, without the field being
    // left.
    entry_->Addrealtime();
    for (const char* typed : {"DL1ABC/MM", "DL1ABC"}) {
        entry_->Fields.Edit(fCall, typed);
        entry_->CallChange();
        EXPECT_EQ(entry_->Fields.Sel[fValid], std::string(typed).find("/MM") == std::string::npos ? ynYes : ynNo)
            << typed;
    }
    // This call gets neither CallChange nor CallExit. Enter alone must still judge it, and the
    // flag stored on the QSO is set.
    entry_->Fields.Edit(fCall, "PY0SP");
    entry_->EnterKey();
    ASSERT_EQ(log_->Count(), 1);
    EXPECT_TRUE(log_->At(0)->HasFlag(qfValidForAwards));
}

// The radio's hold on the QSO being typed: a radio lost while the call is typed keeps band and
// mode out of the Tab order until the QSO is logged; "Ignore Mode in real-time", the operator's
// own choice, is taken at once; an entry nothing is typed into follows the radio at once.
TEST_F(QsoEntryTest, ARadioLostWhileAQsoIsTypedChangesItsTabOrderOnlyAfterIt)
{
    FakeRadio radio;
    entry_->SetRadio(&radio);
    entry_->Addrealtime();
    // With a radio attached in real time, mode leaves the Tab order and the band box is disabled,
    // because the radio supplies both.
    EXPECT_FALSE(entry_->TabStop(fMode));
    EXPECT_FALSE(entry_->BandBoxEnabled());
    entry_->Fields.Edit(fCall, "PY2ABC");
    radio.attached = false;
    // The radio is lost while a call is already typed, so the entry keeps the radio's hold.
    entry_->RadioStateChanged();
    EXPECT_FALSE(entry_->TabStop(fMode)) << "the QSO being typed keeps its Tab order";
    EXPECT_FALSE(entry_->TabStop(fBand));
    EXPECT_FALSE(entry_->BandBoxEnabled());
    host_.ignoreMode = true;
    entry_->RadioStateChanged();
    // Switching Ignore Mode on does not free the mode box while the radio that went away still
    // holds the QSO being typed.
    EXPECT_FALSE(entry_->ModeBoxEnabled()) << "the radio that went is not taken by the way";
    // After the post, the next QSO follows the radio's actual state: it is absent, so band and
    // mode are typed again.
    entry_->EnterKey();
    ASSERT_EQ(log_->Count(), 1);
    EXPECT_TRUE(entry_->TabStop(fMode)) << "the next QSO follows the radio as it is";
    EXPECT_TRUE(entry_->BandBoxEnabled());

    radio.attached = true;
    host_.ignoreMode = false;
    entry_->RadioStateChanged();
    // Nothing has been typed, so the returning radio takes band and mode at once.
    EXPECT_FALSE(entry_->TabStop(fMode)) << "nothing typed yet: the radio is taken at once";
    entry_->Fields.Edit(fCall, "PY2BBB");
    // Ignore Mode frees only the mode box at once; the band stays with the radio.
    host_.ignoreMode = true;
    entry_->RadioStateChanged();
    EXPECT_TRUE(entry_->ModeBoxEnabled()) << "Ignore Mode is taken at once";
    EXPECT_FALSE(entry_->BandBoxEnabled());
    // The radio is a local, so the entry is detached from it before it goes out of scope.
    entry_->SetRadio(nullptr);
}

// The QSL manager is looked up by date: the fixture database gives one for 2006 and none for 2000.
// DateExit repeats the lookup when the date changes.
TEST_F(QsoEntryTest, QslManagerFollowsTheDate)
{
    entry_->Fields.SetDate(DayNumberToStDate(Day(2006, 1, 1)));
    TypeCall("F5ABC");
    EXPECT_EQ(entry_->Fields.Text[fQslMgr], "DL1AAA");
    entry_->Fields.Edit(fDate, "");
    entry_->Fields.SetDate(DayNumberToStDate(Day(2000, 1, 1)));
    entry_->DateExit();
    EXPECT_EQ(entry_->Fields.Text[fQslMgr], "");
}

// Three QSOs of one call in 2010, 2012 and 2014 are stored with zone 14. A new entry dated 2011
// with zone 15 adds one exception and re-assigns the two later QSOs. The 2010 QSO and the other
// call keep 14.
TEST_F(QsoEntryTest, OverriddenZoneMakesOneExceptionAndRewritesOnlyLaterQsos)
{
    Post("DL9ZZZ", Day(2010, 1, 1), 100);
    Post("DL9ZZZ", Day(2012, 1, 1), 100);
    Post("DL9ZZZ", Day(2014, 1, 1), 100);
    Post("DL1OTH", Day(2014, 1, 1), 200);
    const std::int32_t exceptionsBefore = CountryDb.ExceptionCalls->Count();

    ScopedMessageRecorder rec;
    TypeCall("DL9ZZZ");
    entry_->Fields.SetDate(DayNumberToStDate(Day(2011, 1, 1)));
    entry_->Fields.Edit(fZone, "15");
    entry_->EnterKey();
    // Exactly one exception record is added for the override.
    EXPECT_EQ(CountryDb.ExceptionCalls->Count(), exceptionsBefore + 1);
    EXPECT_EQ(entry_->LastReassignCount(), 2);
    for (const auto* q : QsosOf("DL9ZZZ"))
        EXPECT_EQ(q->Zone, q->Date < Day(2011, 1, 1) ? 14 : 15) << q->Date;
    EXPECT_EQ(QsosOf("DL1OTH")[0]->Zone, 14);
    ASSERT_EQ(rec.texts().size(), 1u);
    EXPECT_EQ(rec.texts()[0], "2 QSOs of DL9ZZZ re-assigned");

    // Posting what the lookup (now with the exception) gives changes nothing more.
    TypeCall("DL9ZZZ");
    entry_->EnterKey();
    EXPECT_EQ(CountryDb.ExceptionCalls->Count(), exceptionsBefore + 1);
}

// Saving an edit of an already stored QSO must not turn a mismatch against the current database
// into an exception or a re-assignment.
TEST_F(QsoEntryTest, ResavingAnOldQsoDoesNotReassign)
{
    Post("DL9ZZZ", Day(2010, 1, 1), 100);
    Post("DL9ZZZ", Day(2012, 1, 1), 100);
    // The country database changes afterwards: the stored QSOs disagree with a fresh lookup.
    TExceptionCallRecord e{"DL9ZZZ", 6, 15, Day(2000, 1, 1)};
    CountryDb.ExceptionCalls->InsertRecord(e.ToBytes().data());
    const std::int32_t before = CountryDb.ExceptionCalls->Count();
    // First moves to the first QSO and leaves entry mode idle, so UpdateQso(0) saves over record
    // 0.
    entry_->First();
    ASSERT_EQ(entry_->EntryMode(), emIdle);
    entry_->Fields.Edit(fNote, "edited");
    ASSERT_TRUE(entry_->UpdateQso(0));
    EXPECT_EQ(CountryDb.ExceptionCalls->Count(), before);
    // The later QSO keeps the country it was stored with.
    EXPECT_EQ(QsosOf("DL9ZZZ")[1]->Country, 1) << "later QSOs untouched";
}

// A QSO whose file gave no report (the record holds the mode's default for the award counts):
// the window shows none, and saving an edit of another field keeps the record's report; a
// report the operator types replaces it.
TEST_F(QsoEntryTest, AReportTheFileDidNotGiveShowsAsNoneAndStays)
{
    // A record built by hand holds 599 on both sides, as a default that the empty RST fields below
    // say the file did not give.
    auto* q = new TQsoRecord;
    q->Call.assign("DL1ABC");
    q->Date = Day(2020, 1, 1);
    q->Band = 5;
    q->Mode = mdCW;
    q->RstSent = q->RstRcvd = 599;
    LookupCall(*q);
    log_->InsertQso(q);
    // Marking both reports as empty in the log's extra fields is what makes the window show them
    // blank.
    log_->Fields.Set(*q, {{"RST_SENT", ""}, {"RST_RCVD", ""}});
    entry_->First();
    EXPECT_EQ(entry_->Fields.Text[fRsts], "");
    EXPECT_EQ(entry_->Fields.Text[fRstr], "");
    entry_->Fields.Edit(fNote, "edited");
    ASSERT_TRUE(entry_->UpdateQso(0));
    ASSERT_EQ(log_->Count(), 1);
    // Saving with the reports untouched keeps the stored 599 and does not write the blank shown in
    // the window.
    EXPECT_EQ(log_->At(0)->RstSent, 599);
    EXPECT_EQ(log_->At(0)->RstRcvd, 599);
    entry_->First();
    entry_->Fields.Edit(fRstr, "579");
    ASSERT_TRUE(entry_->UpdateQso(0));
    EXPECT_EQ(log_->At(0)->RstRcvd, 579);
    EXPECT_EQ(log_->At(0)->RstSent, 599);
    // Typing a received report removes the empty RST_RCVD marker; the sent side, still untyped,
    // keeps its stored value.
    EXPECT_FALSE(log_->Fields.Find(*log_->At(0), "RST_RCVD")) << "the operator's report speaks for the QSO";
}

// A zone that comes from the US state is not an override, even when the zone field was marked as
// modified. Two posts add no exception.
TEST_F(QsoEntryTest, UsStateZoneIsNoOverride)
{
    const std::int32_t before = CountryDb.ExceptionCalls->Count();
    for (int i = 0; i < 2; ++i) {
        TypeCall("K1ABC");  // prefix mapping zone 5
        entry_->Fields.Edit(fState, "TX");
        entry_->StateExit();  // Texas: zone 4
        ASSERT_EQ(entry_->Fields.Text[fZone], "4");
        entry_->Fields.SetEverModified(fZone, true);  // as when the operator also touched the zone
        entry_->EnterKey();
    }
    EXPECT_EQ(log_->Count(), 2);
    EXPECT_EQ(CountryDb.ExceptionCalls->Count(), before);
    EXPECT_EQ(log_->At(0)->Zone, 4);
}

// In contest mode the exchange is added to the note and the serial advances only when the post
// succeeds. Here "## $$" becomes the serial and the radio's frequency text: 7 and 14025.00.
TEST_F(QsoEntryTest, FailedPostKeepsExchangeOutOfTheNoteAndTheSerial)
{
    Config.SetContestMode(true);
    Config.SetContestSerial(7);
    Config.SetContestExchange("## $$");
    FakeRadio radio;
    entry_->SetRadio(&radio);
    entry_->Addrealtime();
    ScopedMessageRecorder rec;
    entry_->Fields.Edit(fCall, "DL1ABC");
    entry_->Fields.Edit(fNote, "hello");
    entry_->Fields.Edit(fRsts, "5x");
    entry_->EnterKey();
    // A second failed Enter must not add the exchange twice or use up a serial.
    entry_->EnterKey();
    EXPECT_EQ(log_->Count(), 0);
    EXPECT_EQ(entry_->Fields.Text[fNote], "hello");
    EXPECT_EQ(Config.ContestSerial(), 7);
    entry_->Fields.Edit(fRsts, "599");
    entry_->EnterKey();
    ASSERT_EQ(log_->Count(), 1);
    EXPECT_EQ(NoteText(log_->At(0)->Note), "hello 7 14025.00");
    EXPECT_EQ(Config.ContestSerial(), 8);
}

// A call is a dupe only for QSOs on the same band inside the contest window. The QSO before the
// start date does not count; one inside it does, until the band changes.
TEST_F(QsoEntryTest, DupeInContestWindow)
{
    Config.SetContestMode(true);
    Config.SetContestStartDate(Day(2020, 5, 1));
    Config.SetContestStartTime(0);
    entry_->Addrealtime();
    Post("DL1ABC", Day(2020, 4, 30), 100);  // before the contest
    TypeCall("DL1ABC");
    EXPECT_FALSE(entry_->Fields.CallIsDupe);
    entry_->EnterKey();
    TypeCall("DL1ABC");
    EXPECT_TRUE(entry_->Fields.CallIsDupe);
    // Band 6 has no QSO with the call, so the dupe flag clears.
    entry_->SetBand(6);
    EXPECT_FALSE(entry_->Fields.CallIsDupe);
}

// In real time the clock feed updates date and time until the operator enters one of those fields.
// After a post the next entry follows the clock again.
TEST_F(QsoEntryTest, ClockFollowsUntilDateOrTimeIsEntered)
{
    entry_->Addrealtime();
    entry_->ClockUpdate(Day(2020, 5, 2), 100);
    EXPECT_EQ(entry_->Fields.Time, 100);
    EXPECT_EQ(entry_->Fields.Date, DayNumberToStDate(Day(2020, 5, 2)));
    entry_->EnterDateOrTimeField();
    entry_->ClockUpdate(Day(2020, 5, 3), 200);
    // The feed stops once a date or time field was entered, so 200 and 2020-05-03 are not taken.
    EXPECT_EQ(entry_->Fields.Time, 100);
    EXPECT_EQ(entry_->Fields.Date, DayNumberToStDate(Day(2020, 5, 2)));
    // An untouched time is posted with its seconds; a typed one as typed.
    entry_->Fields.Edit(fCall, "DL1ABC");
    entry_->EnterKey();
    // The time posted is the last one from the clock, 100 seconds, unchanged.
    EXPECT_EQ(log_->At(0)->Time, 100);
    EXPECT_TRUE(entry_->ClockFollows()) << "the next real-time entry follows the clock again";
    entry_->Fields.Edit(fCall, "DL2ABC");
    entry_->Fields.Edit(fTime, "");
    // A typed time replaces the clock's value and is posted as typed: 7200 is 02:00.
    entry_->Fields.SetTime(7200);
    entry_->EnterKey();
    EXPECT_EQ(QsosOf("DL2ABC")[0]->Time, 7200);
}

TEST_F(QsoEntryTest, RadioFeedSetsBandAndMode)
{
    entry_->Addrealtime();
    // The band is derived from the frequency in kHz, and the mode's default report replaces the
    // shown one.
    entry_->RadioUpdate(mdSSB, 7150.0);
    EXPECT_EQ(entry_->GetBand(), BandFromFrequency(7150.0));
    EXPECT_EQ(entry_->GetMode(), mdSSB);
    EXPECT_EQ(entry_->Fields.Text[fRsts], "59") << "the default report follows the mode";
    // A frequency outside every band leaves the band unchanged.
    entry_->RadioUpdate(mdCW, 5000.0);  // outside every band: nothing
    EXPECT_EQ(entry_->GetBand(), BandFromFrequency(7150.0));
}

TEST_F(QsoEntryTest, BandFromTheRadioDrivesTheBandDecoder)
{
    // These settings turn on the band decoder and pick its port and kind.
    Config.SetBandDecoder(2);
    Config.SetBandDecoderPort(1);
    Config.SetBandDecoderKind(1);
    TRecordingLpt* port = nullptr;
    // Replacing the port opener captures the device the engine opens, so the test can read what
    // was written to it.
    auto old = PortIo().SetOpener([&port](int, std::string&) -> std::unique_ptr<TLptDevice> {
        auto p = std::make_unique<TRecordingLpt>();
        port = p.get();
        return p;
    });
    entry_->Addrealtime();
    entry_->RadioUpdate(mdCW, 7025.0);
    ASSERT_NE(port, nullptr);
    // The test checks only the last write, made after the radio's band change.
    EXPECT_EQ(port->Writes().back(), (TRecordingLpt::TWrite{false, 0x21}));
    // The previous opener is put back so later tests open ports as before.
    PortIo().SetOpener(old);
}

// Deleting asks a question; No keeps the QSO. Deleting the only QSO empties the log and returns to
// offline entry with a blank call.
TEST_F(QsoEntryTest, DeletingTheLastQsoSwitchesToOfflineEntry)
{
    Post("DL1ABC", Day(2020, 1, 1), 100);
    entry_->First();
    ASSERT_EQ(entry_->EntryMode(), emIdle);
    ScopedMessageRecorder rec(mrNo);
    entry_->Delete2Click();
    EXPECT_EQ(log_->Count(), 1);
    rec.answer(mrYes);
    entry_->Delete2Click();
    EXPECT_EQ(rec.texts().back(), "Delete current QSO?");
    EXPECT_EQ(log_->Count(), 0);
    EXPECT_EQ(entry_->EntryMode(), emOffline);
    EXPECT_TRUE(entry_->Fields.Text[fCall].empty());
}

// The heading shown must equal one computed independently from the home grid and the typed grid.
TEST_F(QsoEntryTest, TheHeadingShownIsTheBearingToTheShownGrid)
{
    Config.SetOwnGrid("JO62");
    entry_->Addoffline();
    TypeCall("W6XYZ");
    entry_->Fields.Edit(fGrid, "CM87");
    entry_->GridExit();
    double homeLat = 0, homeLon = 0, lon = 0, lat = 0;
    ASSERT_TRUE(HomePosition(homeLat, homeLon));
    // GridToPosition gives longitude then latitude, while CalcBearingDistanceFrom takes latitude
    // then longitude; the order of the arguments matters.
    ASSERT_TRUE(GridToPosition("CM87", lon, lat));
    int heading = 0, km = 0;
    CalcBearingDistanceFrom(homeLat, homeLon, true, heading, km, lat, lon);
    // A heading of three digits makes sure the shown text does not hide a truncated or padded
    // number.
    ASSERT_GT(heading, 99) << "three digits make a real test";
    EXPECT_EQ(entry_->Heading(), heading) << entry_->Fields.DirDist;
    EXPECT_NE(entry_->Fields.DirDist.find(std::to_string(heading) + "\xB0 "), std::string::npos) << entry_->Fields.DirDist;
}

// LogChanged(true) marks the log modified but keeps the award status. It also reloads the shown
// QSO, replacing what was typed. LogChanged(false) drops the award status.
TEST_F(QsoEntryTest, LogChangedMarksTheLogAndDropsTheAwardStatusUnlessKept)
{
    Post("DL1AAA", Day(2020, 1, 1), 100);
    Post("DL1BBB", Day(2020, 1, 2), 100);
    entry_->First();
    log_->EnsureAwardStatus();
    log_->SetFlags(false, false);
    entry_->Fields.Edit(fCall, "XX");  // whatever the window shows gives way to the log's QSO
    entry_->LogChanged(true);
    EXPECT_TRUE(log_->Modified());
    EXPECT_TRUE(log_->AwardStatusBuilt());
    EXPECT_EQ(entry_->Fields.Text[fCall], "DL1AAA");
    entry_->LogChanged(false);
    EXPECT_FALSE(log_->AwardStatusBuilt());
}

// After a selection by date, the shown QSO is the first selected one, the 2nd January QSO. Only
// RefreshAfterSelection(true) counts as a change to the log.
TEST_F(QsoEntryTest, ANewSelectionStartsAtItsFirstQso)
{
    Post("DL1AAA", Day(2020, 1, 1), 100);
    Post("DL1BBB", Day(2020, 1, 2), 100);
    Post("DL1CCC", Day(2020, 1, 3), 100);
    entry_->Last();
    log_->SetFlags(false, false);
    log_->Selection.DateRange = 1;
    log_->Selection.FromDate = Day(2020, 1, 2);
    log_->Selection.ToDate = Day(2020, 1, 3);
    entry_->RefreshAfterSelection(false);
    EXPECT_EQ(entry_->Fields.Text[fCall], "DL1BBB");
    EXPECT_FALSE(log_->Modified());
    entry_->RefreshAfterSelection(true);
    EXPECT_TRUE(log_->Modified()) << "the stored selections changed";
}

// From add mode, Previous shows the last QSO in idle mode. At the first QSO it beeps once and
// stays.
TEST_F(QsoEntryTest, PreviousInAddModeShowsLastQso)
{
    Post("DL1AAA", Day(2020, 1, 1), 100);
    Post("DL1BBB", Day(2020, 1, 2), 100);
    entry_->Previous();
    EXPECT_EQ(entry_->EntryMode(), emIdle);
    EXPECT_EQ(entry_->Fields.Text[fCall], "DL1BBB");
    entry_->Previous();
    EXPECT_EQ(entry_->Fields.Text[fCall], "DL1AAA");
    entry_->Previous();
    EXPECT_EQ(host_.beeps, 1);
    EXPECT_EQ(entry_->Fields.Text[fCall], "DL1AAA");
}

// A spot starts real-time entry with the call upper-cased and its prefix looked up. The note keys
// append the radio frequency ('R') and the date ('D'), and 'R' fails once no radio is attached.
TEST_F(QsoEntryTest, SpotStartsRealTimeEntryAndNoteKeysAppend)
{
    FakeRadio radio;
    entry_->SetRadio(&radio);
    entry_->StartQsoFromSpot("f5abc", mdSSB, 3);
    EXPECT_EQ(entry_->EntryMode(), emRealTime);
    EXPECT_EQ(entry_->Fields.Text[fCall], "F5ABC");
    EXPECT_EQ(entry_->Fields.Text[fPrefix], "F");
    EXPECT_EQ(entry_->GetMode(), mdSSB);
    EXPECT_TRUE(entry_->AppendToNote(fNote, 'R'));
    EXPECT_TRUE(entry_->AppendToNote(fNote, 'D'));
    EXPECT_EQ(entry_->Fields.Text[fNote], "14025.00 " + FormatDayNumber(Day(2020, 5, 1)));
    entry_->SetRadio(nullptr);
    EXPECT_FALSE(entry_->AppendToNote(fNote, 'R'));

    TQsoMacroContext ctx(entry_.get());
    TFunctionKeys keys{};
    // The text after the bar is what the key expands to; the expansion below shows that the part
    // before it is not output.
    keys[0] = "TU|%@ %$ %l";
    EXPECT_EQ(ExpandMacros(1, keys, true, ctx), "f5abc 59 ");
    // The %l code posts the entry during the expansion.
    EXPECT_EQ(log_->Count(), 1) << "%l logged the real-time entry";
}

// ---- search ----

class QsoSearchTest : public QsoEntryTest {
protected:
    // Three QSOs for the search tests: 11:52 and 12:08 on CW, and 12:09 on SSB with a note.
    void SetUp() override
    {
        QsoEntryTest::SetUp();
        Post("DL1ABC", Day(2020, 1, 1), 11 * 3600 + 52 * 60);
        Post("F5XYZ", Day(2020, 1, 2), 12 * 3600 + 8 * 60);
        Post("DL2QRP", Day(2020, 1, 3), 12 * 3600 + 9 * 60, mdSSB);
        log_->At(2)->Note = NewNote("ran qrp today");
    }
    long Count() { return entry_->CountSelected(); }
};

// A new search blanks the template, sets the mode selection to 0, and an empty template matches
// all three QSOs.
TEST_F(QsoSearchTest, EmptyTemplateFindsAll)
{
    entry_->BeginSearch(true);
    ASSERT_EQ(entry_->EntryMode(), emSearch);
    EXPECT_TRUE(entry_->BlankItems());
    EXPECT_EQ(entry_->Fields.Sel[fMode], 0);
    EXPECT_EQ(Count(), 3);
}

// A template time of 12:00 matches 11:52 and 12:08, eight minutes either side, but not 12:09.
TEST_F(QsoSearchTest, TimeWindowIsEightMinutes)
{
    entry_->BeginSearch(true);
    entry_->Fields.SetTime(12 * 3600);
    EXPECT_EQ(Count(), 2);
}

// "!DL" negates the prefix, leaving only the non-DL QSO. The note matches "QRP" against the stored
// "qrp". Adding CW excludes the only QSO with that note.
TEST_F(QsoSearchTest, NegatedPrefixAndNotes)
{
    entry_->BeginSearch(true);
    entry_->Fields.Edit(fPrefix, "!DL");
    EXPECT_EQ(entry_->ValidateField(fPrefix), 0);
    EXPECT_EQ(Count(), 1);
    entry_->Fields.Edit(fPrefix, "");
    entry_->Fields.Edit(fNote, "QRP");
    EXPECT_EQ(Count(), 1);
    entry_->Fields.EditSel(fMode, mdCW);
    EXPECT_EQ(Count(), 0);
}

// Enter on a template moves to browse mode over the matches in log order. A template with no match
// gives a message instead.
TEST_F(QsoSearchTest, EnterBrowsesMatchesAndReportsNone)
{
    entry_->BeginSearch(true);
    entry_->Fields.Edit(fCall, "DL*");
    entry_->EnterKey();
    EXPECT_EQ(entry_->EntryMode(), emBrowse);
    EXPECT_FALSE(entry_->BlankItems());
    EXPECT_EQ(entry_->Fields.Text[fCall], "DL1ABC");
    entry_->Next();
    EXPECT_EQ(entry_->Fields.Text[fCall], "DL2QRP");

    ScopedMessageRecorder rec;
    entry_->BeginSearch(true);
    entry_->Fields.Edit(fCall, "ZZ*");
    entry_->EnterKey();
    EXPECT_EQ(rec.texts(), std::vector<std::string>{"No matching QSO found"});
}

// With date method 3, the host is asked for the range once, when the search is compiled. First and
// Last browse the compiled result without asking again.
TEST_F(QsoSearchTest, DateRangeIsAskedOnceAtCompile)
{
    Config.SetDateSearchMethod(3);
    host_.rangeEnd = Day(2020, 1, 2);
    entry_->BeginSearch(true);
    entry_->Fields.SetDate(DayNumberToStDate(Day(2020, 1, 1)));
    entry_->EnterKey();
    EXPECT_EQ(host_.rangeAsked, 1);
    EXPECT_EQ(entry_->CountSelected(), 2);
    entry_->First();
    entry_->Last();
    EXPECT_EQ(host_.rangeAsked, 1);
}

// An external filter replaces the template and puts the entry into browse mode. Clearing it
// returns to idle with every QSO counted.
TEST_F(QsoSearchTest, OutsideFilterReplacesConditions)
{
    entry_->SetExternalFilter([](const TQsoRecord& r) { return r.Call == "F5XYZ"; });
    EXPECT_EQ(entry_->EntryMode(), emBrowse);
    EXPECT_EQ(Count(), 1);
    entry_->SetExternalFilter(nullptr);
    EXPECT_EQ(entry_->EntryMode(), emIdle);
    EXPECT_EQ(Count(), 3);
}

// A state alone is not a valid county search. With the county given and no match, a "not found"
// message appears. Once a QSO carries that state and county and is QSL-confirmed, the message
// lists its call, date, time, band and status, separated by \r.
TEST_F(QsoSearchTest, CheckOtherQsosOfACounty)
{
    ScopedMessageRecorder rec;
    Config.SetWorkedCutoff(0);
    entry_->Fields.SetText(fState, "CA");
    entry_->CheckOtherQsos(okStateCounty);
    EXPECT_EQ(rec.texts().back(), "Not a valid search");
    entry_->Fields.SetText(fCnty, "Los Angeles");
    entry_->CheckOtherQsos(okStateCounty);
    EXPECT_EQ(rec.texts().back(), "No matching qso found");
    TQsoRecord* q = log_->At(1);
    q->State = StateNumber("CA");
    q->County = CountyNumber("CA", "Los Angeles");
    q->Flags |= qfQslReceived;
    entry_->CheckOtherQsos(okStateCounty);
    EXPECT_EQ(rec.texts().back(), "F5XYZ\r" + FormatDayNumber(Day(2020, 1, 2)) + "\r12:08\r" + BandName(5) + "\rConfirmed");
}

// ---- field checks ----

struct FieldCheck {
    int field;
    const char* text;
    int code;
};
class FieldCheckTable : public QsoEntryTest, public ::testing::WithParamInterface<FieldCheck> {};
// Prefix K makes state and county checks apply to the US.
TEST_P(FieldCheckTable, Code)
{
    entry_->Fields.SetText(fPrefix, "K");
    entry_->Fields.Edit(GetParam().field, GetParam().text);
    EXPECT_EQ(entry_->ValidateField(GetParam().field), GetParam().code) << GetParam().text;
}
// Zone 40 and group 253 are the highest accepted values. Non-numeric zone text passes this check.
// Grids of two or six characters pass, one or three do not. HI is refused under prefix K but is
// the only state under KH6.
INSTANTIATE_TEST_SUITE_P(
    Limits, FieldCheckTable,
    ::testing::Values(FieldCheck{fZone, "40", 0}, FieldCheck{fZone, "41", 256}, FieldCheck{fZone, "ab", 0},
                      FieldCheck{fGroup, "253", 0}, FieldCheck{fGroup, "254", 256}, FieldCheck{fGrid, "fn31pr", 0},
                      FieldCheck{fGrid, "FN", 0}, FieldCheck{fGrid, "F", 32769}, FieldCheck{fGrid, "FN3", 32769},
                      FieldCheck{fIota, "EU005", 0}, FieldCheck{fIota, "EU999", 32769},
                      FieldCheck{fState, "TX", 0}, FieldCheck{fState, "HI", 32769}, FieldCheck{fState, "ZZ", 32769},
                      FieldCheck{fCnty, "Nowhere", 32769}, FieldCheck{fPrefix, "XX", 32769}));

// On exit the grid is shown with the field and square upper-cased and the subsquare lower-cased.
TEST_F(QsoEntryTest, GridIsFormattedOnExit)
{
    entry_->Fields.Edit(fGrid, "fn31pr");
    entry_->GridExit();
    EXPECT_EQ(entry_->Fields.Text[fGrid], "FN31pr");
}

// A country with no states rejects any state: FieldError shows a message and clears the field.
// ShowStates fills in the only state of a country that has exactly one.
TEST_F(QsoEntryTest, StatesOfCountriesWithoutOrWithOneState)
{
    ScopedMessageRecorder rec;
    entry_->Fields.SetText(fPrefix, "DL");
    entry_->Fields.SetText(fState, "TX");
    EXPECT_EQ(entry_->ValidateField(fState), 32769);
    entry_->FieldError(fState, 32769);
    EXPECT_EQ(rec.texts(), std::vector<std::string>{"There are no states in this country\r"});
    EXPECT_TRUE(entry_->Fields.Text[fState].empty());
    entry_->Fields.SetText(fPrefix, "KH6");
    entry_->ShowStates();
    EXPECT_EQ(entry_->Fields.Text[fState], "HI");
}

// Each field's error code maps to its own message. The county message depends on the state field
// being empty.
TEST_F(QsoEntryTest, ZoneAndGroupMessages)
{
    ScopedMessageRecorder rec;
    entry_->FieldError(fZone, 256);
    entry_->FieldError(fGroup, 256);
    entry_->FieldError(fGrid, 32769);
    entry_->Fields.SetText(fState, "");
    entry_->FieldError(fCnty, 32769);
    EXPECT_EQ(rec.texts(), (std::vector<std::string>{"Valid range is 0..40", "Valid range is 0..253", "Not a good GRID",
                                                     "No State information available"}));
}

// ---- the one copy of the entry ----

// A window's view of the entry that learns of changes only through the host, as the QSO window
// does; a pick list answered with answer (a record index, -1 cancelled).
struct MirrorHost : RecordingHost {
    const TQsoFields* fields = nullptr;
    std::array<std::string, kQsoFieldCount> text{};
    std::array<int, kQsoFieldCount> sel{};
    // Every date/time slot starts at -1, the value for no date.
    std::array<std::int32_t, kQsoFieldCount> dateTime = [] {
        std::array<std::int32_t, kQsoFieldCount> a{};
        a.fill(-1);
        return a;
    }();
    std::string country, dirDist;
    bool dupe = false, blank = false, band = true, mode = true, awdSel = false, awdVal = false;
    std::vector<std::string> awardItems;
    // answer -1 cancels a pick list. The others record the last field reported unreadable or
    // focused, and how many lists were shown.
    int answer = -1, picklists = 0, unreadable = -1, focused = -1;

    // Items below kQsoFieldCount are field indexes; the kShow items cover values outside the
    // fields.
    void FieldChanged(int item) override
    {
        const TQsoFields& F = *fields;
        if (item < kQsoFieldCount) {
            const auto i = static_cast<std::size_t>(item);
            text[i] = F.Text[i];
            sel[i] = F.Sel[i];
            dateTime[i] = F.DateTimeOf(item);
            return;
        }
        switch (item) {
        case kShowCountry: country = F.CountryText; break;
        case kShowDirDist: dirDist = F.DirDist; break;
        case kShowDupe: dupe = F.CallIsDupe; break;
        case kShowAwardControls: awdSel = F.AwdSelVisible; awdVal = F.AwdValVisible; break;
        case kShowAwardItems: awardItems = F.AwardItems; break;
        case kShowBlankItems: blank = F.BlankItems; break;
        case kShowBoxesEnabled: band = F.BandBoxEnabled; mode = F.ModeBoxEnabled; break;
        default: break;
        }
    }
    int ShowPicklist(const std::string&, const TTwoIndex&, int) override
    {
        ++picklists;
        return answer;
    }
    void ReportUnreadable(int field) override { unreadable = field; }
    void FocusField(int field) override { focused = field; }
};

// Fixture that replaces the base entry with one bound to the mirror host.
class OneCopyTest : public QsoEntryTest {
protected:
    void SetUp() override
    {
        QsoEntryTest::SetUp();
        // Assigning to entry_ destroys the entry built by the base SetUp.
        entry_ = std::make_unique<TQsoEntry>(log_.get(), &mirror_);
        // fields must be set before Start, because FieldChanged dereferences it on the first
        // notification.
        mirror_.fields = &entry_->Fields;
        entry_->Start();
    }
    // What the view holds is what the engine holds, after whatever the engine did.
    void ExpectTheViewShowsTheEngine(const char* after)
    {
        const TQsoFields& F = entry_->Fields;
        for (int f = 0; f < kQsoFieldCount; ++f) {
            const auto i = static_cast<std::size_t>(f);
            EXPECT_EQ(mirror_.text[i], F.Text[i]) << QsoFieldName(f) << " after " << after;
            EXPECT_EQ(mirror_.sel[i], F.Sel[i]) << QsoFieldName(f) << " after " << after;
            EXPECT_EQ(mirror_.dateTime[i], F.DateTimeOf(f)) << QsoFieldName(f) << " after " << after;
        }
        EXPECT_EQ(mirror_.country, F.CountryText) << after;
        EXPECT_EQ(mirror_.dirDist, F.DirDist) << after;
        EXPECT_EQ(mirror_.dupe, F.CallIsDupe) << after;
        EXPECT_EQ(mirror_.blank, F.BlankItems) << after;
        EXPECT_EQ(mirror_.awardItems, F.AwardItems) << after;
        EXPECT_EQ(mirror_.band, F.BandBoxEnabled) << after;
        EXPECT_EQ(mirror_.mode, F.ModeBoxEnabled) << after;
    }
    MirrorHost mirror_;
};

// Every operation, whoever calls it, tells the view of each change it makes: no slot changes
// unseen.
TEST_F(OneCopyTest, EveryChangeOfTheEngineIsToldAsItHappens)
{
    // Every question is answered Yes, so no operation stops at a prompt.
    ScopedMessageRecorder answers(mrYes);
    Config.SetContestMode(true);
    Config.SetContestStartDate(Day(2020, 1, 1));
    Config.SetContestStartTime(0);
    ExpectTheViewShowsTheEngine("the start");
    Post("DL1ABC", Day(2020, 5, 1), 3600);
    ExpectTheViewShowsTheEngine("a post");
    entry_->Addrealtime();
    TypeCall("DL1ABC");  // a dupe in the contest
    entry_->SetBand(3);
    entry_->SetMode(mdSSB);
    entry_->ClockUpdate(Day(2020, 5, 2), 7200);
    entry_->StepDateTime(fTime, false);
    ExpectTheViewShowsTheEngine("a real-time entry");
    entry_->PreviewCall("F5ABC", Day(2020, 5, 2));
    entry_->StartQsoFromSpot("OE1XYZ", mdCW, 5);
    TQsoMacroContext macros(entry_.get());
    TFunctionKeys keys{};
    keys[0] = "TU|%@ %l";
    ExpandMacros(1, keys, false, macros);
    ExpectTheViewShowsTheEngine("a spot and \"%l\"");
    entry_->BeginSearch(true);
    ExpectTheViewShowsTheEngine("a new search");
    entry_->Fields.Edit(fCall, "DL*");
    // SearchFor runs the template directly, bypassing EnterKey.
    EXPECT_TRUE(entry_->SearchFor({}, 0));
    ExpectTheViewShowsTheEngine("the search");
    entry_->Fields.Edit(fRstr, "57");
    entry_->Update2Click();
    entry_->Last();
    entry_->Previous();
    entry_->Delete2Click();
    entry_->LogChanged(false);
    ExpectTheViewShowsTheEngine("browsing, an update and a delete");
    entry_->EscapeKey();
    entry_->Addoffline();
    entry_->Fields.EditUnreadable(fDate);
    entry_->StepDateTime(fQslDate, true);
    ExpectTheViewShowsTheEngine("an off-line entry");
}

// A date the field cannot read (yet) is no date: Enter posts nothing and names the field; a value
// given to the slot replaces the text.
TEST_F(OneCopyTest, AnUnreadableDateIsNeverPosted)
{
    // With no recorder answer set, the test also checks that no message box appeared at all.
    ScopedMessageRecorder answers;
    TypeCall("DL1ABC");
    entry_->Fields.EditUnreadable(fDate);
    EXPECT_TRUE(entry_->Fields.Unreadable(fDate));
    // The unreadable date slot holds -1, so it cannot be posted as a real day.
    EXPECT_EQ(entry_->Fields.Date, -1);
    entry_->EnterKey();
    EXPECT_EQ(log_->Count(), 0);
    // The engine names the unreadable field through the host instead of showing a message.
    EXPECT_EQ(mirror_.unreadable, fDate);
    entry_->Fields.EditDateTime(fDate, DayNumberToStDate(Day(2020, 5, 3)));
    EXPECT_FALSE(entry_->Fields.Unreadable(fDate));
    entry_->EnterKey();
    ASSERT_EQ(log_->Count(), 1);
    EXPECT_EQ(log_->At(0)->Date, Day(2020, 5, 3));
    EXPECT_TRUE(answers.texts().empty()) << ::testing::PrintToString(answers.texts());
}

// A prefix the operator typed that no country has is answered by the "Prefix" list before the
// QSO goes into the log, for this QSO: cancelled, nothing is posted and the field is to be
// mended; chosen, the QSO carries the chosen country. A prefix the lookup gave is not asked
// about.
TEST_F(OneCopyTest, ARefusedPrefixIsAnsweredBeforeThePost)
{
    // A typed prefix that no country has is answered by a pick list before posting. Cancelling
    // posts nothing and focuses the prefix; a choice is stored as the QSO's country. A prefix from
    // the lookup is never asked about.
    ScopedMessageRecorder answers;
    TypeCall("DL1ABC");
    EXPECT_EQ(mirror_.picklists, 0);
    entry_->Fields.Edit(fPrefix, "57");
    entry_->EnterKey();
    EXPECT_EQ(mirror_.picklists, 1);
    EXPECT_EQ(log_->Count(), 0);
    EXPECT_EQ(mirror_.focused, fPrefix);
    EXPECT_EQ(entry_->Fields.Text[fPrefix], "57");

    mirror_.answer = 2;  // France, in key order
    entry_->EnterKey();
    EXPECT_EQ(mirror_.picklists, 2);
    ASSERT_EQ(log_->Count(), 1);
    EXPECT_EQ(log_->At(0)->Country, 2);
    EXPECT_EQ(entry_->Fields.Text[fPrefix], "") << "the next entry";
    TypeCall("OE1XYZ");
    entry_->EnterKey();
    EXPECT_EQ(mirror_.picklists, 2);
    EXPECT_EQ(log_->Count(), 2);
}

// An edit whose save was wanted and refused stays on the screen: the move waits until the edit
// is mended, or the question is answered No.
TEST_F(OneCopyTest, ARefusedSaveKeepsTheEditShown)
{
    // Yes to saving an edit with an unreadable date fails, so the entry stays on the edit and the
    // stored QSO is unchanged. No discards the edit and moves on.
    Post("DL1ABC", Day(2020, 5, 1), 3600);
    Post("F5XYZ", Day(2020, 5, 2), 3600);
    entry_->EscapeKey();
    entry_->Previous();
    ASSERT_EQ(entry_->Fields.Text[fCall], "DL1ABC");
    entry_->Fields.Edit(fNote, "edited");
    entry_->Fields.EditUnreadable(fDate);
    ScopedMessageRecorder answers(mrYes);
    entry_->Next();
    EXPECT_EQ(answers.texts(), std::vector<std::string>{"Save the changes to this QSO?"});
    EXPECT_EQ(mirror_.unreadable, fDate);
    EXPECT_EQ(entry_->Fields.Text[fCall], "DL1ABC") << "still the edited QSO";
    EXPECT_EQ(entry_->Fields.Text[fNote], "edited");
    EXPECT_TRUE(entry_->Fields.Unreadable(fDate));
    EXPECT_EQ(log_->At(0)->Date, Day(2020, 5, 1));

    answers.answer(mrNo);
    entry_->Next();
    EXPECT_EQ(entry_->Fields.Text[fCall], "F5XYZ");
    EXPECT_EQ(log_->At(0)->Date, Day(2020, 5, 1));
    EXPECT_EQ(NoteText(log_->At(0)->Note), "");
}

// Update QSO saves the QSO shown and keeps it shown, also while browsing a search.
TEST_F(OneCopyTest, UpdateKeepsTheQsoItSaved)
{
    // Three QSOs of one call. The search shows the first, and Update must keep that same QSO
    // shown, in browse mode.
    for (int day = 1; day <= 3; ++day)
        Post("DL1ABC", Day(2020, 5, day), 3600);
    entry_->BeginSearch(true);
    entry_->Fields.Edit(fCall, "DL1ABC");
    ASSERT_TRUE(entry_->SearchFor({}, 0));
    ASSERT_EQ(entry_->ViewAt(entry_->CurrentIndex())->Date, Day(2020, 5, 1));
    entry_->Fields.Edit(fRstr, "579");
    entry_->Update2Click();
    const TQsoRecord* shown = entry_->ViewAt(entry_->CurrentIndex());
    EXPECT_EQ(shown->Date, Day(2020, 5, 1));
    EXPECT_EQ(shown->RstRcvd, 579);
    EXPECT_EQ(entry_->Fields.Text[fRstr], "579");
    EXPECT_EQ(entry_->EntryMode(), emBrowse);
}

// What the entry shows of a call (its notes, its QSL manager, what its last QSO carried) follows
// the call as it is corrected, before the field is left; what the operator typed stays. Enter in
// the call field logs what was shown, and the notes typed become the logged call's.
TEST_F(OneCopyTest, TheValuesOfACallFollowItsCorrectionExceptWhatWasTyped)
{
    // While the call is corrected, the call notes, QSL manager and YL flag follow the current
    // call. The typed grid and typed notes stay. Enter stores the typed notes under the logged
    // call only.
    Post("F5ABC", Day(2019, 1, 1), 3600);
    log_->At(0)->Grid.assign("JN18");
    log_->At(0)->Flags |= qfYL;
    log_->SetCallNote("F5ABC", "Jean, Paris");
    TypeCall("F5ABC");
    const auto& F = entry_->Fields;
    ASSERT_EQ(F.Text[fCallNotes], "Jean, Paris");
    ASSERT_EQ(F.Text[fQslMgr], "DL1AAA");
    ASSERT_EQ(F.Sel[fYl], ynYes);
    entry_->Fields.Edit(fGrid, "JN19");

    entry_->Fields.Edit(fCall, "F5ABD");
    entry_->CallChange();
    EXPECT_EQ(F.Text[fCallNotes], "");
    EXPECT_EQ(F.Text[fQslMgr], "");
    EXPECT_EQ(F.Sel[fYl], ynNo);
    EXPECT_EQ(F.Text[fGrid], "JN19") << "typed";
    ExpectTheViewShowsTheEngine("the call corrected");

    entry_->Fields.Edit(fCallNotes, "Marie");
    entry_->Fields.Edit(fCall, "F5ABC");
    entry_->CallChange();
    EXPECT_EQ(F.Text[fCallNotes], "Marie") << "typed";
    EXPECT_EQ(F.Text[fQslMgr], "DL1AAA");
    EXPECT_EQ(F.Sel[fYl], ynYes);

    entry_->Fields.Edit(fCall, "F5ABE");
    entry_->CallChange();
    entry_->EnterKey();
    ASSERT_EQ(log_->Count(), 2);
    const TQsoRecord* logged = QsosOf("F5ABE").at(0);
    EXPECT_EQ(logged->Grid.str(), "JN19");
    EXPECT_FALSE(logged->HasFlag(qfYL));
    // The country comes from the call resolved at Enter, the same country as the first QSO.
    EXPECT_EQ(logged->Country, log_->At(0)->Country) << "the call taken in at Enter";
    EXPECT_EQ(log_->GetCallNote("F5ABE"), "Marie");
    EXPECT_EQ(log_->GetCallNote("F5ABC"), "Jean, Paris");
}

// Saving a QSO keeps its note as stored unless the operator edited the note: the outer blanks an
// import kept stay; a note typed loses them.
TEST_F(OneCopyTest, ASaveKeepsANoteThatWasNotEdited)
{
    // A note that was not edited is saved as stored, with its outer blanks. A typed note is
    // trimmed before it is saved.
    Post("DL1ABC", Day(2020, 5, 1), 3600);
    SetQsoNote(*log_->At(0), " 73 from the park ");
    entry_->EscapeKey();
    ASSERT_EQ(entry_->Fields.Text[fNote], " 73 from the park ");
    entry_->Fields.Edit(fRstr, "579");
    ASSERT_TRUE(entry_->Update2Click());
    EXPECT_EQ(NoteText(log_->At(0)->Note), " 73 from the park ");
    entry_->Fields.Edit(fNote, " 73 from the lake ");
    ASSERT_TRUE(entry_->Update2Click());
    EXPECT_EQ(NoteText(log_->At(0)->Note), "73 from the lake");
}

} // namespace
} // namespace korval
