// ADIF import: the byte-level fixture, the duplicate policies, prefix/zone reconciliation and
// the single-tag edge cases.
#include "exchange_fixture.h"

#include "exchange/adif_dxcc.h"
#include "exchange/adif_kept_values.h"
#include "exchange/adif_modes.h"
#include "exchange/export_driver.h"
#include "exchange/adif_reader.h"
#include "exchange/import_common.h"
#include "exchange/import_context.h"
#include "logbook/bands_modes.h"
#include "logbook/configured_formats.h"
#include "logbook/log_file.h"
#include "logbook/qso_lookup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

using namespace korval;
using namespace korval::test;

namespace {

std::string fixture() { return ReadAll(std::string(KORVAL_TEST_DATA) + "/mixed.adi"); }

std::string rec(const std::string& tags) { return tags + "<eor>\n"; }
std::string tag(const std::string& name, const std::string& value)
{
    return "<" + name + ":" + std::to_string(value.size()) + ">" + value;
}

} // namespace

// mixed.adi: five complete records (mixed-case tags, a typed date, CR/LF in a comment, FREQ after
// BAND, a 300-character note, four QSOs in one minute, FT8, 20230229) and a final one without EOR.
TEST_F(ExchangeTest, FixtureGivesExactRecordsNotesAndSummary)
{
    TQsoData log;
    TImportResult r = Import(log, fixture());
    ASSERT_EQ(log.Count(), 5);
    EXPECT_EQ(questions.policyQuestions, 0);  // an empty log asks nothing

    struct Want {
        const char* call;
        int time;
        int band, mode, rstS, rstR;
        const char* note;
        const char* kept;  // the fields kept beside the record
    };
    const Want want[] = {
        // The comment with its line break, the report as written, a QSL received and reports the
        // file did not give, a time without seconds.
        {"K1AB", 12 * 3600, 5, mdCW, 599, 579, "Freq=14.025|line1|line2",
         "ADIF<COMMENT:12>line1\r\nline2<NAME:4>John<QSL_RCVD:0><RST_SENT:3>5NN<TIME_ON:4>1200"},
        {"K1AB", 12 * 3600 + 1, 3, mdSSB, 59, 59, "", "ADIF<FREQ:4>99.9<QSL_RCVD:0><RST_RCVD:0><RST_SENT:0><TIME_ON:4>1200"},
        {"W1AW", 12 * 3600 + 2, 5, mdCW, 599, 599, "", nullptr},  // the whole note, which the callsign note cuts
        // filed as digital, FT8 kept
        {"DL1X", 12 * 3600 + 3, 5, mdRTTY, 599, 599, "", "ADIF<MODE:3>FT8<QSL_RCVD:0><RST_RCVD:0><RST_SENT:0><TIME_ON:4>1200"},
        {"F5ABC", 13 * 3600, 5, mdCW, 599, 599, "Error:Date=20230229, Date=Empty",
         "ADIF<APP_KORVAL_ERRORS:0><QSL_RCVD:0><RST_RCVD:0><RST_SENT:0>"},
    };
    for (int i = 0; i < 5; ++i) {
        const TQsoRecord* q = log.At(i);
        SCOPED_TRACE(want[i].call);
        EXPECT_EQ(q->Call.str(), want[i].call);
        EXPECT_EQ(q->Date, i < 4 ? Day(2024, 1, 2) : Day(2024, 6, 1));
        EXPECT_EQ(q->Time, want[i].time);
        EXPECT_EQ(q->Band, want[i].band);
        EXPECT_EQ(q->Mode, want[i].mode);
        EXPECT_EQ(q->RstSent, want[i].rstS);
        EXPECT_EQ(q->RstRcvd, want[i].rstR);
        EXPECT_EQ(Note(q), want[i].note);
        EXPECT_EQ(KeptTextOf(log, q), want[i].kept ? want[i].kept
                                                   : "ADIF<NOTES:300>" + std::string(300, 'x') +
                                                         "<QSL_RCVD:0><RST_RCVD:0><RST_SENT:0><TIME_ON:4>1200");
    }
    EXPECT_EQ(log.GetCallNote("K1AB"), "John");
    EXPECT_EQ(log.GetCallNote("W1AW"), std::string(255, 'x'));  // cut, and the next tags still read
    EXPECT_EQ(log.At(0)->Country, 3);
    EXPECT_EQ(log.At(0)->Zone, 5);
    EXPECT_EQ(r.Summary, "Import Finished\r\r"
                         "5 QSOs  read\r"
                         "No Simple error  processed\r"
                         "No Zone exception  processed\r"
                         "No Country exception processed\r"
                         "No Duplicate QSO  processed\r"
                         "No Exception record  added\r"
                         "4 QSOs with ADIF fields kept beside the record\r\r"
                         "2 errors found\rLook for Error in Notefield");
}

TEST_F(ExchangeTest, ReimportWithIgnoreAddsNothingAndCountsAllAsDuplicates)
{
    TQsoData log;
    Import(log, fixture());
    questions.policies = {ipIgnore};
    TImportResult r = Import(log, fixture());
    EXPECT_EQ(questions.policyQuestions, 1);
    EXPECT_EQ(log.Count(), 5);
    EXPECT_EQ(r.Count.Duplicates, 5);
    EXPECT_EQ(r.Count.Added, 0);
    // The notes are not doubled either.
    EXPECT_EQ(log.GetCallNote("K1AB"), "John");
}

TEST_F(ExchangeTest, StopAtDuplicateKeepsEarlierQsosAndNamesTheExistingOne)
{
    TQsoData log;
    const std::string b = rec(tag("call", "K1AB") + tag("qso_date", "20240102") + tag("time_on", "120000") +
                              tag("band", "20m") + tag("mode", "CW"));
    Import(log, "<eoh>" + b);
    const std::string a = rec(tag("call", "W1AW") + tag("qso_date", "20240101") + tag("time_on", "100000") +
                              tag("band", "20m") + tag("mode", "CW"));
    const std::string c = rec(tag("call", "OE1A") + tag("qso_date", "20240103") + tag("time_on", "100000") +
                              tag("band", "20m") + tag("mode", "CW"));
    questions.policies = {ipWarnStop};
    TImportResult r = Import(log, "<eoh>" + a + b + c);
    EXPECT_TRUE(r.Stopped);
    ASSERT_EQ(log.Count(), 2);
    EXPECT_EQ(log.At(0)->Call.str(), "W1AW");
    // The record after the duplicate was not read: the summary says so.
    EXPECT_EQ(r.Summary.rfind("Import aborted because of duplicate QSO\rCall = K1AB Date = " +
                                  FormatDayNumber(Day(2024, 1, 2)) + "\rOne record after it not read\r\r2 QSOs  read",
                              0),
              0u)
        << r.Summary;
}

TEST_F(ExchangeTest, ReplacePolicySwapsTheExistingQso)
{
    TQsoData log;
    const std::string base = tag("call", "K1AB") + tag("qso_date", "20240102") + tag("time_on", "120000") +
                             tag("band", "20m") + tag("mode", "CW");
    Import(log, "<eoh>" + rec(base));
    questions.policies = {ipReplace};
    Import(log, "<eoh>" + rec(base + tag("gridsquare", "FN31pr")));
    ASSERT_EQ(log.Count(), 1);
    EXPECT_EQ(log.At(0)->Grid.str(), "FN31pr");
}

// Equal QSOs in the file and in the log, the grid square telling each apart: every policy gives
// what importing QSO by QSO gives, each looked up in the log as imported so far (an imported QSO
// goes before its equals, so a later equal QSO of the file meets it first).
TEST_F(ExchangeTest, DuplicatePoliciesMeetEqualQsosOfTheFileAndOfTheLog)
{
    auto qso = [](const char* call, const char* time, const char* grid) {
        return rec(tag("call", call) + tag("qso_date", "20240102") + tag("time_on", time) + tag("band", "20m") +
                   tag("mode", "CW") + tag("gridsquare", grid));
    };
    const std::string file = "<eoh>" + qso("W1AW", "110000", "FN01") + qso("K1AB", "120000", "FN02") +
                             qso("W1AW", "110000", "FN03") + qso("K1AB", "120000", "FN04") +
                             qso("N1N", "140000", "FN05");
    struct Case {
        int policy;
        std::vector<std::string> grids;  // in date order
        long duplicates;
        bool stopped;
    };
    for (const Case& c : {Case{ipReplace, {"FN03", "FN04", "LG01", "LG03", "FN05"}, 3, false},
                          Case{ipIgnore, {"FN01", "LG02", "LG01", "LG03", "FN05"}, 3, false},
                          Case{ipWarnStop, {"FN01", "LG02", "LG01", "LG03"}, 1, true}}) {
        SCOPED_TRACE("policy " + std::to_string(c.policy));
        TQsoData log;
        Import(log, "<eoh>" + qso("K1AB", "120000", "LG01") + qso("Z9ZZ", "130000", "LG03"));
        // A second K1AB of the log, entered later: it stands before the first.
        TQsoRecord* second = log.NewQsoRecord();
        *second = *log.At(0);
        second->Note = nullptr;
        second->Grid.assign("LG02");
        log.InsertQso(second);
        ASSERT_EQ(log.At(0), second);

        questions.policies = {c.policy};
        TImportResult r = Import(log, file);
        std::vector<std::string> grids;
        for (const TQsoRecord* q : log.Qsos())
            grids.push_back(q->Grid.str());
        EXPECT_EQ(grids, c.grids);
        EXPECT_EQ(r.Count.Duplicates, c.duplicates);
        EXPECT_EQ(r.Stopped, c.stopped);
        if (c.stopped) {
            EXPECT_EQ(r.Summary.rfind("Import aborted because of duplicate QSO\rCall = K1AB", 0), 0u) << r.Summary;
        }
        std::vector<const TQsoRecord*> byCall(log.ByCall().Items().begin(), log.ByCall().Items().end());
        EXPECT_TRUE(std::is_sorted(byCall.begin(), byCall.end(),
                                   [](const TQsoRecord* a, const TQsoRecord* b) { return CompareQsoByCall(a, b) < 0; }));
        EXPECT_EQ(byCall.size(), grids.size());
    }
}

// The same QSO however its time was written: a log made by one file and a second file imported
// with a duplicate policy, each record "CALL TIME" (TIME_ON as given: HHMM, whose seconds the
// import makes up, or HHMMSS) and an optional grid telling the QSOs apart; the log after, as
// "CALL HH:MM:SS GRID" in date order.
struct SameQsoCase {
    const char* name;
    std::vector<const char*> log, file;
    int policy;
    long duplicates;
    std::vector<const char*> after;
};
void PrintTo(const SameQsoCase& c, std::ostream* os) { *os << c.name; }
class SameQsoTable : public ExchangeTest, public ::testing::WithParamInterface<SameQsoCase> {
protected:
    static std::string File(const std::vector<const char*>& records)
    {
        std::string adif = "<eoh>";
        for (const std::string r : records) {
            const std::size_t blank = r.find(' '), second = r.find(' ', blank + 1);
            const std::string time = r.substr(blank + 1, second == std::string::npos ? std::string::npos : second - blank - 1);
            adif += rec(tag("call", r.substr(0, blank)) + tag("qso_date", "20151102") + tag("time_on", time) +
                        tag("band", "20m") + tag("mode", "CW") +
                        (second == std::string::npos ? std::string() : tag("gridsquare", r.substr(second + 1))));
        }
        return adif;
    }
};
TEST_P(SameQsoTable, DuplicatesAreFoundByTheSecondsTheFilesGave)
{
    const SameQsoCase& c = GetParam();
    TQsoData log;
    Import(log, File(c.log));
    questions.policies = {c.policy};
    const TImportResult r = Import(log, File(c.file));
    EXPECT_EQ(r.Count.Duplicates, c.duplicates);
    std::vector<std::string> after;
    for (const TQsoRecord* q : log.Qsos()) {
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", q->Time / 3600, q->Time / 60 % 60, q->Time % 60);
        after.push_back(q->Call.str() + " " + time + (q->Grid.empty() ? "" : " " + q->Grid.str()));
    }
    EXPECT_EQ(after, std::vector<std::string>(c.after.begin(), c.after.end()));
}
INSTANTIATE_TEST_SUITE_P(
    BothWays, SameQsoTable,
    ::testing::Values(
        // The log's seconds made up (EV7KE took 16:11:00), the file's given.
        SameQsoCase{"FileWithSecondsMeetsMadeUp", {"EV7KE 1611", "VU7JM 1611"}, {"VU7JM 161142"}, ipIgnore, 1,
                    {"EV7KE 16:11:00", "VU7JM 16:11:01"}},
        // The log's given, the file's made up.
        SameQsoCase{"FileWithoutSecondsMeetsGiven", {"VU7JM 161142"}, {"EV7KE 1611", "VU7JM 1611"}, ipIgnore, 1,
                    {"EV7KE 16:11:00", "VU7JM 16:11:42"}},
        // Where both files gave seconds, they decide.
        SameQsoCase{"GivenSecondsDecide", {"VU7JM 161142"}, {"VU7JM 161105"}, ipIgnore, 0,
                    {"VU7JM 16:11:05", "VU7JM 16:11:42"}},
        SameQsoCase{"AnotherMinuteIsAnotherQso", {"VU7JM 1611"}, {"VU7JM 1612"}, ipIgnore, 0,
                    {"VU7JM 16:11:00", "VU7JM 16:12:00"}},
        // Two QSOs of a call in one minute meet two records, one to one, either way; a third
        // record is a third QSO.
        SameQsoCase{"TwoInAMinuteMeetTwo", {"VU7JM 161105", "VU7JM 161142"}, {"VU7JM 1611", "K1AB 1611", "VU7JM 1611"},
                    ipIgnore, 2, {"K1AB 16:11:01", "VU7JM 16:11:05", "VU7JM 16:11:42"}},
        SameQsoCase{"TwoMadeUpMeetTwoGiven", {"VU7JM 1611", "K1AB 1611", "VU7JM 1611"}, {"VU7JM 161142", "VU7JM 161105"},
                    ipIgnore, 2, {"VU7JM 16:11:00", "K1AB 16:11:01", "VU7JM 16:11:02"}},
        SameQsoCase{"AThirdIsAdded", {"VU7JM 161105", "VU7JM 161142"}, {"VU7JM 1611", "VU7JM 1611", "VU7JM 1611"},
                    ipIgnore, 2, {"VU7JM 16:11:02", "VU7JM 16:11:05", "VU7JM 16:11:42"}},
        // Within one file: a record with seconds and one without are one QSO; two without are two,
        // also where their made-up seconds are the same (they do not follow each other).
        SameQsoCase{"WithinAFileWithAndWithoutSeconds", {"K1AB 1200"}, {"VU7JM 161142", "VU7JM 1611"}, ipIgnore, 1,
                    {"K1AB 12:00:00", "VU7JM 16:11:42"}},
        SameQsoCase{"WithinAFileTwoWithoutSecondsStayTwo", {"K1AB 1200"}, {"VU7JM 1611", "EV7KE 1612", "VU7JM 1611"},
                    ipIgnore, 0, {"K1AB 12:00:00", "VU7JM 16:11:00", "VU7JM 16:11:00", "EV7KE 16:12:00"}},
        // Replace: the file's record takes the place of the QSO it is, each of the two its own.
        SameQsoCase{"ReplaceTakesTheQsosPlace", {"VU7JM 161105 FN01", "VU7JM 161142 FN02"},
                    {"VU7JM 1611 JO01", "VU7JM 1611 JO02"}, ipReplace, 2, {"VU7JM 16:11:00 JO01", "VU7JM 16:11:01 JO02"}},
        SameQsoCase{"ReplaceWithinTheFile", {"K1AB 1200"}, {"VU7JM 1611 FN01", "VU7JM 161142 JO01"}, ipReplace, 1,
                    {"K1AB 12:00:00", "VU7JM 16:11:42 JO01"}},
        SameQsoCase{"StopAtTheFirst", {"EV7KE 161130", "VU7JM 161142"}, {"K1AB 1200", "VU7JM 1611", "EV7KE 1611"},
                    ipWarnStop, 1, {"K1AB 12:00:00", "EV7KE 16:11:30", "VU7JM 16:11:42"}}),
    [](const ::testing::TestParamInfo<SameQsoCase>& info) { return std::string(info.param.name); });

// A minute of many QSOs (a file that gives every QSO the same minute): its QSOs are found by their
// calls, those at the made-up 58 seconds where the minute ran out of seconds among them.
TEST_F(ExchangeTest, AMinuteOfManyQsosFindsEachAgain)
{
    auto file = [](const char* time) {
        std::string adif = "<eoh>";
        for (int i = 0; i < 100; ++i)
            adif += rec(tag("call", "DL" + std::to_string(i) + "XYZ") + tag("qso_date", "20240102") +
                        tag("time_on", time) + tag("band", "20m") + tag("mode", "CW"));
        return adif;
    };
    TQsoData log;
    Import(log, file("0000"));
    ASSERT_EQ(log.Count(), 100);
    questions.policies = {ipIgnore};
    const TImportResult r = Import(log, file("000017"));
    EXPECT_EQ(r.Count.Duplicates, 100);
    EXPECT_EQ(log.Count(), 100);
}

TEST_F(ExchangeTest, CancelledPolicyQuestionReadsNothing)
{
    TQsoData log;
    Import(log, fixture());
    questions.policies = {-1};
    TImportResult r = Import(log, fixture());
    EXPECT_TRUE(r.Cancelled);
    EXPECT_EQ(log.Count(), 5);
}

TEST_F(ExchangeTest, AcceptedZoneConflictAddsExceptionCallSoLaterQsosAgree)
{
    TQsoData log;
    const auto qso = [](const char* date) {
        return rec(tag("call", "DL9ZZ") + tag("qso_date", date) + tag("time_on", "100000") + tag("band", "20m") +
                   tag("mode", "CW") + tag("cqz", "15"));
    };
    questions.answers = {2};
    TImportResult r = Import(log, "<eoh>" + qso("20240101") + qso("20240301"));
    EXPECT_EQ(questions.conflictQuestions, 1);
    ASSERT_EQ(log.Count(), 2);
    EXPECT_EQ(log.At(0)->Zone, 15);
    EXPECT_EQ(log.At(1)->Zone, 15);
    // One exception from the first QSO's day on: the call has no QSO in between or after that
    // would look up otherwise.
    EXPECT_EQ(r.Count.ExceptionRecords, 1);
    EXPECT_EQ(r.Count.ZoneExceptions, 2);
    EXPECT_EQ(Note(log.At(0)), "Error:OtherZone=14");
    EXPECT_EQ(ZoneOfCall("DL9ZZ", Day(2023, 12, 31)), 14);
    EXPECT_EQ(ZoneOfCall("DL9ZZ", Day(2024, 3, 1)), 15);
    EXPECT_EQ(ZoneOfCall("DL9ZZ", Day(2024, 5, 1)), 15);
}

TEST_F(ExchangeTest, KeptConflictNotesTheFilesPrefixAndCancelStops)
{
    TQsoData log;
    const std::string q1 = rec(tag("call", "DL9ZZ") + tag("qso_date", "20240101") + tag("time_on", "100000") +
                               tag("band", "20m") + tag("mode", "CW") + tag("cqz", "15"));
    const std::string q2 = rec(tag("call", "F5ZZ") + tag("qso_date", "20240102") + tag("time_on", "100000") +
                               tag("band", "20m") + tag("mode", "CW") + tag("cqz", "16"));
    questions.answers = {1, 0};
    TImportResult r = Import(log, "<eoh>" + q1 + q2);
    ASSERT_EQ(log.Count(), 1);
    EXPECT_EQ(log.At(0)->Zone, 14);
    EXPECT_EQ(Note(log.At(0)), "Error:OtherZone=15");
    EXPECT_TRUE(r.Stopped);
}

// The error list stands first in the note, then the rest; the ADIF values the record cannot hold
// stay beside it, whatever the note's length; and the export of the QSOs imports to the same
// notes.
TEST_F(ExchangeTest, ErrorListLeadsTheNoteAndTheKeptValuesStayBesideIt)
{
    questions.answers = {1, 1, 1, 1};
    auto qso = [](const char* call, const std::string& more) {
        return rec(tag("call", call) + tag("qso_date", "20240101") + tag("time_on", "100000") + tag("band", "20m") +
                   tag("mode", "SSB") + tag("submode", "LSB") + tag("cqz", "15") + tag("freq", "14.250") + more);
    };
    const std::string file = "<eoh>" + qso("DL9ZZ", tag("comment", "hello")) +
                             qso("DL9ZY", tag("gridsquare", "ZZ99") + tag("comment", std::string(240, 'c')));
    TQsoData log;
    Import(log, file);
    ASSERT_EQ(log.Count(), 2);
    const TQsoRecord* zz = log.At(0)->Call.view() == "DL9ZZ" ? log.At(0) : log.At(1);
    const TQsoRecord* zy = zz == log.At(0) ? log.At(1) : log.At(0);
    EXPECT_EQ(Note(zz), "Error:OtherZone=15|Freq=14.250|hello");
    EXPECT_EQ(KeptTextOf(log, zz), "ADIF<APP_KORVAL_ERRORS:0><CQZ:2>15<MODE:3>SSB<QSL_RCVD:0><RST_RCVD:0><RST_SENT:0>"
                                   "<SUBMODE:3>LSB");
    const std::string cut = Note(zy);
    EXPECT_EQ(cut, ("Error:Grid=ZZ99, OtherZone=15|Freq=14.250|" + std::string(240, 'c')).substr(0, 255));
    EXPECT_EQ(KeptValueOf(log, zy, "SUBMODE"), "LSB");

    const std::string out = dir.file("notes.adi");
    ASSERT_TRUE(ExportQsos(out, AdifFilter(), true, {log.Qsos().begin(), log.Qsos().end()}, log).Written);
    const std::string text = ReadAll(out);
    // The error items go in a field of their own, never into the comment.
    EXPECT_NE(text.find("<app_korval_errors:12>OtherZone=15 <comment:5>hello"), std::string::npos) << text;
    TQsoData back;
    Import(back, text);
    ASSERT_EQ(back.Count(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Note(back.At(i)), Note(log.At(i)));
}

// Nothing the file did not say: no label queued by the default of new entries, no date made up
// for a card sent (the QSO's date marks it sent, and no QSLSDATE goes out for it). A record
// without reports takes the mode's 59 or 599 as before, which the award counts ask for.
TEST_F(ExchangeTest, ImportQueuesNoLabelAndDatesNoCardItWasNotTold)
{
    Config.SetDefaultLabel(1);
    TQsoData log;
    Import(log, "<eoh>" + rec(tag("call", "K1AB") + tag("qso_date", "20240102") + tag("band", "20m") + tag("mode", "CW") +
                              tag("qsl_sent", "Y")) +
                    rec(tag("call", "K1AC") + tag("qso_date", "20240103") + tag("band", "20m") + tag("mode", "SSB")));
    ASSERT_EQ(log.Count(), 2);
    for (const TQsoRecord* q : log.Qsos())
        EXPECT_FALSE(q->HasFlag(qfLabelToPrint)) << q->Call.str();
    EXPECT_EQ(log.At(0)->QslSentDate, Day(2024, 1, 2));
    EXPECT_EQ(log.At(1)->QslSentDate, 0);
    EXPECT_EQ(log.At(0)->RstRcvd, 599);
    EXPECT_EQ(log.At(1)->RstRcvd, 59);
    std::string out;
    TAdifExportState state;
    ExportADIFRecord(*log.At(0), TAdifKept(&log, *log.At(0)), "", nullptr, out, state);
    EXPECT_NE(out.find("<qsl_sent:1>Y"), std::string::npos) << out;
    EXPECT_EQ(out.find("qslsdate"), std::string::npos) << out;
}

TEST_F(ExchangeTest, RecordWithoutCallIsNotImportedButNamedInTheSummary)
{
    TQsoData log;
    TImportResult r = Import(log, "<eoh>" + rec(tag("qso_date", "20240102") + tag("time_on", "0815") + tag("band", "20m") +
                                                tag("mode", "CW")) +
                                      rec(tag("call", "K1AB") + tag("qso_date", "20240102") + tag("band", "20m") +
                                          tag("mode", "CW")));
    EXPECT_EQ(log.Count(), 1);
    EXPECT_EQ(r.Count.NoCall, 1);
    EXPECT_NE(r.Summary.find("No errors found\r\rOne record without callsign not imported:\rRecord 1 Date=" +
                             FormatDayNumber(Day(2024, 1, 2)) + " Time=08:15"),
              std::string::npos)
        << r.Summary;
}

TEST_F(ExchangeTest, FileStartingWithATagHasNoHeader)
{
    TQsoData log;
    Import(log, rec(tag("call", "K1AB") + tag("qso_date", "20240102") + tag("band", "20m") + tag("mode", "CW")));
    EXPECT_EQ(log.Count(), 1);
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(ExchangeTest, FileWithoutHeaderTagImportsNothing)
{
    TQsoData log;
    TImportResult r = Import(log, "just text " + rec(tag("call", "K1AB")));
    EXPECT_TRUE(r.HeaderMissing);
    EXPECT_EQ(log.Count(), 0);
    EXPECT_EQ(r.Count.Read, 0);
}

// One record per row: the tags after the call, what the QSO gets, and its note.
struct TagCase {
    const char* tags;
    const char* field;  // what is checked
    std::string expected;
};

class AdifTagTable : public ExchangeTest, public ::testing::WithParamInterface<TagCase> {
protected:
    // What the row's tags keep: without the marks of the reports, the card received and the
    // error line, which no row gives.
    static std::string rowKept(const TQsoData& log, const TQsoRecord* q)
    {
        std::vector<TKeptField> fields = log.Fields.Get(*q);
        std::erase_if(fields, [](const TKeptField& f) {
            return f.Value.empty() && (f.Tag == "RST_SENT" || f.Tag == "RST_RCVD" || f.Tag == "QSL_RCVD" ||
                                       f.Tag == "APP_KORVAL_ERRORS");
        });
        return KeptText(fields);
    }
};

TEST_P(AdifTagTable, TagGivesValue)
{
    TQsoData log;
    const TagCase& c = GetParam();
    Import(log, "<eoh><call:4>K1AB<qso_date:8>20240102" + std::string(c.tags) + "<eor>");
    ASSERT_EQ(log.Count(), 1);
    const TQsoRecord* q = log.At(0);
    std::string f = c.field, got;
    if (f == "band") got = std::to_string(q->Band);
    else if (f == "mode") got = std::to_string(q->Mode);
    else if (f == "note") got = Note(q);
    else if (f == "kept") got = rowKept(log, q);
    else if (f == "note+kept") got = Note(q) + " & " + rowKept(log, q);
    else if (f == "qslsent") got = std::to_string(q->QslSentDate);
    else if (f == "rsts") got = std::to_string(q->RstSent);
    else if (f == "iota") got = q->Iota.str();
    else if (f == "time") got = std::to_string(q->Time);
    else if (f == "county") got = std::to_string(q->State) + "/" + std::to_string(q->County);
    else if (f == "call") got = q->Call.str() + (q->HasFlag(qfValidForAwards) ? "" : " invalid");
    EXPECT_EQ(got, c.expected) << c.tags;
}

INSTANTIATE_TEST_SUITE_P(
    Tags, AdifTagTable,
    ::testing::Values(
        TagCase{"<band:3>20m<mode:2>CW", "band", "5"},
        TagCase{"<band:4>AO13<mode:2>CW", "band", "15"},
        TagCase{"<band:5>1.25m<mode:2>CW", "band", "12"},
        TagCase{"<band:4>70CM<mode:2>CW", "band", "13"},
        TagCase{"<band:3>xyz<mode:2>CW", "note", "Error:Band=xyz"},
        TagCase{"<freq:0><band:3>40m<mode:2>CW", "band", "3"},          // empty FREQ: BAND stands
        TagCase{"<freq:3>abc<band:3>40m<mode:2>CW", "band", "3"},       // unreadable FREQ: BAND stands
        TagCase{"<band:3>40m<freq:5>14.02<mode:2>CW", "band", "5"},     // a good FREQ wins
        TagCase{"<freq:3>abc<mode:2>CW", "note+kept", "Error:Band=abc & ADIF<FREQ:3>abc"},
        // FREQ in Hz (Cloudlog) or kHz: read as MHz where that unit, and only it, gives the BAND.
        TagCase{"<band:3>20m<freq:8>14070000<mode:2>CW", "note", "Freq=14.070000"},
        TagCase{"<freq:8>14070000<band:3>20m<mode:2>CW", "band", "5"},
        TagCase{"<freq:8>14070000<mode:2>CW", "band", "5"},              // no BAND: Hz before kHz
        TagCase{"<band:3>20M<freq:5>14200<mode:2>CW", "note", "Freq=14.200"},
        TagCase{"<band:4>630m<freq:6>472500<mode:2>CW", "note+kept", "Freq=0.472500 & ADIF<BAND:4>630m"},
        TagCase{"<band:3>40m<freq:8>14070000<mode:2>CW", "note+kept", " & ADIF<FREQ:8>14070000"},  // Hz gives 20 m
        TagCase{"<band:3>40m<freq:8>14070000<mode:2>CW", "band", "3"},
        TagCase{"<band:3>20m<freq:10>-556636544<mode:2>CW", "note+kept", " & ADIF<FREQ:10>-556636544"},
        TagCase{"<band:3>20m<prop_mode:3>SAT<mode:2>CW", "band", "15"},
        TagCase{"<band:3>20m<mode:3>PSK<submode:5>PSK31", "mode", "11"},
        TagCase{"<band:3>20m<submode:5>PSK31<mode:3>PSK", "mode", "11"},
        TagCase{"<band:3>20m<mode:3>PSK<submode:5>PSK63", "mode", "10"},
        TagCase{"<band:3>20m<mode:3>CLO", "mode", "3"},
        TagCase{"<band:3>20m<mode:3>PKT", "mode", "9"},
        TagCase{"<band:3>20m<mode:3>PAC", "mode", "12"},
        TagCase{"<band:3>20m<mode:3>TOR<submode:4>GTOR", "mode", "7"},
        TagCase{"<band:3>20m<mode:3>TOR", "mode", "8"},
        TagCase{"<band:3>20m<mode:3>SSB<submode:3>USB", "mode", "14"},
        TagCase{"<band:3>20m<mode:3>ATV<app_korval_mode:4>FSTV", "mode", "6"},
        TagCase{"<band:3>20m<mode:4>MFSK<submode:3>FT4", "kept", "ADIF<MODE:4>MFSK<SUBMODE:3>FT4"},
        TagCase{"<band:3>20m<mode:4>MFSK<submode:3>FT4", "mode", "13"},
        TagCase{"<band:3>20m<mode:3>XYZ", "note", "Error:Mode=XYZ"},
        TagCase{"<band:3>20m<mode:2>CW<qsl_sent:1>R", "qslsent", "0"},
        TagCase{"<band:3>20m<mode:2>CW<qsl_sent:1>Y", "qslsent", std::to_string(Day(2024, 1, 2))},  // the QSO's date
        TagCase{"<band:3>20m<mode:2>CW<qsl_sent:1>Y", "kept", "ADIF<QSLSDATE:0>"},
        TagCase{"<band:3>20m<mode:2>CW<qslsdate:8>20240301<qsl_sent:1>Y", "qslsent", std::to_string(Day(2024, 3, 1))},
        TagCase{"<band:3>20m<mode:2>CW<rst_sent:0>", "rsts", "0"},
        TagCase{"<band:3>20m<mode:2>CW<iota:6>eu-005", "iota", "EU005"},
        TagCase{"<band:3>20m<mode:2>CW<iota:4>EU-5", "iota", "EU005"},
        TagCase{"<band:3>20m<mode:2>CW<time_off:4>1300<time_on:4>1200", "time", "43200"},
        TagCase{"<band:3>20m<mode:2>CW<time_on:4>2500", "note", "Error:Time=2500, Time=Empty"},
        TagCase{"<band:3>20m<mode:2>CW<cnty:14>CA,Los Angeles", "county", "2/37"},
        // STATE and CNTY in either order: STATE's state, the county within it, one item for a
        // CNTY of another state (kept for the export, as the record cannot hold it)
        TagCase{"<band:3>20m<mode:2>CW<cnty:11>Los Angeles<state:2>CA", "county", "2/37"},
        TagCase{"<band:3>20m<mode:2>CW<state:2>CA<cnty:14>CA,Los Angeles", "note", ""},
        TagCase{"<band:3>20m<mode:2>CW<cnty:14>CA,Los Angeles<state:2>TX", "county", "5/0"},
        TagCase{"<band:3>20m<mode:2>CW<state:2>TX<cnty:14>CA,Los Angeles", "county", "5/0"},
        TagCase{"<band:3>20m<mode:2>CW<cnty:14>CA,Los Angeles<state:2>TX", "note+kept",
                "Error:County=CA,Los Angeles(TX) & ADIF<CNTY:14>CA,Los Angeles"},
        TagCase{"<band:3>20m<mode:2>CW<state:2>TX<cnty:14>CA,Los Angeles", "note+kept",
                "Error:County=CA,Los Angeles(TX) & ADIF<CNTY:14>CA,Los Angeles"},
        TagCase{"<band:3>20m<mode:2>CW<cnty:14>CA,Los Angeles<arrl_sect:3>CAL<state:2>CA", "note", ""},
        // seconds as the file has them
        TagCase{"<band:3>20m<mode:2>CW<time_on:6>134959", "time", std::to_string(13 * 3600 + 49 * 60 + 59)},
        TagCase{"<band:3>20m<mode:2>CW<cqz:2>41", "note", "Error:Zone=41"},
        TagCase{"<band:3>20m<mode:2>CW<dxcc:3>291", "note", ""},  // ADIF's entity of the USA, as the lookup has it
        TagCase{"<band:3>20m<mode:2>CW<dxcc:2>ZZ", "note", "Error:Prefix=ZZ"}));

// The tag scanner: names upper-cased whatever their length or case (line breaks inside left
// out, cut to 64 characters), values taken as the length says, line breaks as '|'.
TEST(ReadADIFTag, NamesAndValues)
{
    auto scan = [](std::string_view text) {
        TImportContext ctx;
        ctx.Data = text;
        TADIFTag tag;
        std::string out;
        for (;;) {
            ReadADIFTag(ctx, tag);
            if (tag.name.empty() && ctx.AtEnd())
                return out;
            out.append(tag.name).append("=").append(tag.value).append(";");
        }
    };
    const std::string longName(70, 'x');
    const struct {
        std::string text, want;
    } cases[] = {
        {"<call:4>dl1a<Qso_Date:8:d>20240102 <eor>\n", "CALL=dl1a;QSO_DATE=20240102;EOR=;"},
        {"<app_korval_mode:3>Abc<APP_N3FJP_MYCALL:2>K1<a:1>z", "APP_KORVAL_MODE=Abc;APP_N3FJP_MYCALL=K1;A=z;"},
        {"<comm\r\nent:8>one\r\ntwo<eor>", "COMMENT=one|two;EOR=;"},
        {"text before <name:10>cut", "NAME=cut;"},
        {"<" + longName + ":1>v<eor>", std::string(64, 'X') + "=v;EOR=;"},
        {"<mode:2>CW<", "MODE=CW;"},
        {"<\xe9t\xe9:2>ok", "\xe9T\xe9=ok;"},
        {"<calls:2>AB<[{}@`~:1>q", "CALLS=AB;[{}@`~=q;"},
        // Control characters other than line breaks stay in the name; lengths of any width, with
        // blanks, or none; line breaks found anywhere in a long value, and at the file's end.
        {"<ca\tll:2>AB<x\x0b:1>y", "CA\tLL=AB;X\x0b=y;"},
        {"<comment:12>abcdef7890XY<notes:105>" + std::string(105, 'n') + "<call: 2 >K1<eor:0><x>",
         "COMMENT=abcdef7890XY;NOTES=" + std::string(105, 'n') + ";CALL=K1;EOR=;X=;"},
        {"<comment:14>abcdefghij\r\nkl<n:4>a\nb", "COMMENT=abcdefghij|kl;N=a|b;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scan(c.text), c.want) << c.text;
}

TEST_F(ExchangeTest, CallsignConversions)
{
    TQsoData log;
    Import(log, "<eoh><call:6>k1ab-p<qso_date:8>20240102<band:3>20m<mode:2>CW<eor>"
                "<call:9>DL1XYZ/MM<qso_date:8>20240103<band:3>20m<mode:2>CW<eor>");
    ASSERT_EQ(log.Count(), 2);
    EXPECT_EQ(log.At(0)->Call.str(), "K1AB/P");
    EXPECT_TRUE(log.At(0)->HasFlag(qfValidForAwards));
    EXPECT_EQ(log.At(1)->Call.str(), "DL1XYZ/MM");
    EXPECT_FALSE(log.At(1)->HasFlag(qfValidForAwards));
}

TEST_F(ExchangeTest, SixtiethQsoOfAMinuteStaysAt58Seconds)
{
    TQsoData log;
    std::string file = "<eoh>";
    for (int i = 0; i < 60; ++i)
        file += "<call:5>K1A" + std::string(1, char('A' + i % 26)) + std::string(1, char('A' + i / 26)) +
                "<qso_date:8>20240102<time_on:4>1200<band:3>20m<mode:2>CW<eor>\n";
    Import(log, file);
    ASSERT_EQ(log.Count(), 60);
    int maxSeconds = 0;
    for (const TQsoRecord* q : log.Qsos())
        maxSeconds = std::max(maxSeconds, q->Time - 12 * 3600);
    EXPECT_EQ(maxSeconds, 58);
}

TEST(AddToNote, ComparesWholeItems)
{
    TImportContext ctx;
    ctx.AddToNote("Band=20");
    ctx.AddToNote("Band=2");
    ctx.AddToNote("Band=20");
    EXPECT_EQ(ctx.Errors, "Band=20, Band=2, ");
    EXPECT_EQ(ctx.Count.ErrorItems, 2);
}

// A text already in the note as a whole (between its ends, bars or blanks; case ignored) is
// not merged again: a name that every QSO of a call brings does not grow the callsign note.
TEST(MergeNote, ComparesWholeTexts)
{
    std::string dest = "QSL via W1AW";
    MergeNote(dest, 255, "qs", true);
    EXPECT_EQ(dest, "QSL via W1AW qs");
    MergeNote(dest, 255, "QSL VIA W1AW QS", true);
    MergeNote(dest, 255, "w1aw", true);
    EXPECT_EQ(dest, "QSL via W1AW qs");
    std::string bars = "John|Boston";
    MergeNote(bars, 255, "BOSTON", true);
    EXPECT_EQ(bars, "John|Boston");
    std::string names = "Gavin Nesbitt";
    for (int i = 0; i < 3; ++i)
        MergeNote(names, 255, "Gavin", true);
    MergeNote(names, 255, "x=x|Gavin Nesbitt", true);
    MergeNote(names, 255, "x=x|Gavin Nesbitt", true);
    EXPECT_EQ(names, "x=x|Gavin Nesbitt");  // a note the text holds whole is not written twice
    std::string errs = "note";
    MergeNote(errs, 255, "Error:Band=xx", false);
    EXPECT_EQ(errs, "Error:Band=xx|note");
}

// Two QSOs of one call whose records give the same NAME, one of them a QTH besides: the callsign
// note holds the name once, the same whichever QSO is the earlier, whatever the order of the
// file's records, and whether the two came in one import or one after the other.
TEST_F(ExchangeTest, ANameOfTwoQsosOfACallIsInItsNoteOnce)
{
    auto record = [](const char* date, bool qth) {
        return std::string("<call:6>DL1XYZ<qso_date:8>") + date + "<time_on:4>1200<band:3>20m<mode:2>CW<name:5>J\xC3\xB6rg" +
               (qth ? "<qth:7>Hamburg" : "") + "<eor>\n";
    };
    struct TCase {
        const char* nameOnly;  // the date of the QSO with the name alone; the other is of 2024-01-05
        bool nameOnlyFirstInFile;
        bool apart;  // imported one after the other, in the file's order
    };
    for (const TCase& c : {TCase{"20240102", true, false}, TCase{"20240102", false, false}, TCase{"20240109", true, false},
                           TCase{"20240109", false, false}, TCase{"20240102", true, true}, TCase{"20240102", false, true}}) {
        SCOPED_TRACE(std::string(c.nameOnly) + (c.nameOnlyFirstInFile ? " first" : " second") + (c.apart ? " apart" : ""));
        const std::string a = record(c.nameOnly, false), b = record("20240105", true);
        const std::string first = c.nameOnlyFirstInFile ? a : b, second = c.nameOnlyFirstInFile ? b : a;
        TQsoData log;
        if (c.apart) {
            Import(log, "<eoh>" + first);
            Import(log, "<eoh>" + second);
        } else {
            Import(log, "<eoh>" + first + second);
        }
        ASSERT_EQ(log.Count(), 2);
        EXPECT_EQ(log.GetCallNote("DL1XYZ"), "J\xF6rg|Hamburg");
    }
}

// Every frequency and "import from" text goes, not the first alone: a note the program exports
// and reads again keeps what the first reading left.
TEST(NoteFilters, StripRoutines)
{
    const struct {
        void (*strip)(std::string&);
        const char* in;
        const char* out;
    } cases[] = {
        {StripKHzFreq, "worked on 14.025 kHz today", "worked on today"},
        {StripKHzFreq, "CW   599  kHz 579 7.010 kHz end", "CW end"},
        {StripKHzFreq, "a 1 kHz kHz", "a"},
        {StripKHzFreq, " kHz", ""},
        {StripImportFrom, "x; Imported from LOG_2.ADI; y", "x; ; y"},
        {StripImportFrom, "import from A; IMPORTED FROM B.ADI; c", "; ; c"},
    };
    for (const auto& c : cases) {
        std::string s = c.in;
        c.strip(s);
        EXPECT_EQ(s, c.out) << c.in;
        c.strip(s);
        EXPECT_EQ(s, c.out) << c.in << " (again)";
    }
    std::string s = "a   b  c";
    RemoveDoubleBlanks(s);
    EXPECT_EQ(s, "a b c");
}

// Frequencies are read without strtod where they are plain decimals: every reading must be the
// one strtod gives, to the last bit, and what is no plain number still reads (or fails) as before.
// The band tables read by name and by frequency: band edges, neighbouring bands within one MHz,
// frequencies above 1 GHz, and values that are no band.
TEST(AdifBands, ByNameAndByFrequency)
{
    const struct {
        double mhz;
        const char* band;
    } byFrequency[] = {
        {0.1357, "2190m"}, {0.1356, ""},     {0.479, "630m"},      {0.5, ""},      {0.501, "560m"},
        {1.8, "160m"},     {2.0, "160m"},    {2.0001, ""},         {14.35, "20m"}, {54.0, "6m"},
        {54.0000005, ""},  {54.000001, "5m"}, {69.9, "5m"},        {1023.9, ""},   {1240.0, "23cm"},
        {1300.0, "23cm"},  {10368.0, "3cm"}, {7500000.0, "submm"}, {7500001.0, ""}, {-1.0, ""},
        {std::nan(""), ""},
    };
    for (const auto& c : byFrequency)
        EXPECT_STREQ(AdifBandOfFrequency(c.mhz), c.band) << c.mhz;
    int band = -1;
    EXPECT_STREQ(AdifBandOfFrequency(14.074, &band), "20m");
    EXPECT_EQ(band, 5);
    EXPECT_STREQ(AdifBandOfFrequency(5.357, &band), "60m");
    EXPECT_EQ(band, 0);

    const struct {
        std::string name;
        const char* band;
    } byName[] = {
        {"20M", "20m"}, {" 70CM ", "70cm"}, {"1.25CM", "1.25cm"}, {"SubMM", "submm"}, {"2190m", "2190m"},
        {std::string("20m\0", 4), ""}, {"20mm", ""}, {"", ""}, {"1.25cmx", ""}, {"2190meters", ""},
    };
    for (const auto& c : byName)
        EXPECT_STREQ(AdifBandCanonical(c.name), c.band) << c.name;

    EXPECT_EQ(DirectAdifMode("cw"), mdCW);
    EXPECT_EQ(DirectAdifMode("Rtty"), mdRTTY);
    EXPECT_EQ(DirectAdifMode("SSTV"), mdSSTV);
    const std::string_view others[] = {"SST", "CWX", "", "MFSK", std::string_view("CW\0", 3)};
    for (std::string_view other : others)
        EXPECT_EQ(DirectAdifMode(other), 0) << other;
}

TEST(ReadReal, PlainDecimalsReadAsStrtodOfTheCLocaleDoesInEveryDesktopLocale)
{
    // Plain decimals, then texts longer than the plain reading takes or not plain.
    const char* texts[] = {"14.025", "14.074123", "7.0", "0.1357", "144.300000", "24048.1", "14070000", "5.3570",
                           ".5", "14.", "123456789012345", "0.000000000000001", "  3.5  ", "1234567890123456.5",
                           "14.02500000000000001", "1e3", "-5.25", "+7.1"};
    for (const char* locale : kDesktopLocales) {
        ScopedLocale scoped(locale);
        ASSERT_TRUE(scoped.Ok()) << locale << " is not installed (scripts/deps.sh generates it)";
        SCOPED_TRACE(locale);
        for (const char* text : texts) {
            double got = 0;
            ASSERT_TRUE(ReadReal(text, got)) << text;
            EXPECT_EQ(got, CStrtod(text)) << text;
        }
        double v = 0;
        for (const char* bad : {"", ".", "1.2.3", "14,025", "14.0 MHz", "   "})
            EXPECT_FALSE(ReadReal(bad, v)) << bad;
    }
}

// alaska-counties.adi (the shared round-trip file): "AK,Pribilof Islands" of the ADIF county
// enumeration is a county of the shipped database like "AK,Fairbanks North Star": read without an
// error item, and written back by its own name.
TEST_F(ExchangeTest, AlaskanCountiesOfTheAdifEnumerationAreKnownAndWrittenBack)
{
    std::string reason;
    ASSERT_TRUE(LoadCountryFileFrom(std::string(KORVAL_SOURCE_DIR) + "/data/SAVE/KORVAL.CTY", false, &reason)) << reason;
    TQsoData log;
    const TImportResult r = Import(log, ReadAll(std::string(KORVAL_TEST_DATA) + "/alaska-counties.adi"));
    ASSERT_EQ(log.Count(), 2) << r.Summary;
    for (const TQsoRecord* q : log.Qsos()) {
        EXPECT_EQ(q->State, StateNumber("AK")) << q->Time;
        EXPECT_NE(q->County, 0) << q->Time;
        EXPECT_EQ(Note(q).find("Error:"), std::string::npos) << Note(q);
    }
    std::vector<const TQsoRecord*> qsos(log.Qsos().begin(), log.Qsos().end());
    ASSERT_TRUE(ExportQsos(dir.file("out.adi"), AdifFilter(), true, qsos, log).Written);
    const std::string out = ReadAll(dir.file("out.adi"));
    EXPECT_NE(out.find(">AK,Pribilof Islands"), std::string::npos) << out;
    EXPECT_NE(out.find(">AK,Fairbanks North Star"), std::string::npos) << out;
    FreeCountryData(false);
}

namespace {

// The log saved to its file and loaded into back, each QSO looked up again in the country
// database, as the program's load does.
bool SavedAndLoadedAgain(TQsoData& log, TQsoData& back)
{
    if (!WriteLogFile(log, true))
        return false;
    TQsoLookup* before = SetQsoLookup(nullptr);
    InstallCountryLookup();
    const bool loaded = LoadLogFileInto(back, log.FileName, true, 3);
    SetQsoLookup(before);
    return loaded;
}

} // namespace

// A QSO whose file names another country than the lookup, imported with "Accept imported values":
// the log saved and loaded again gives it the file's country and zone, and the same call's other
// QSOs, later and earlier, keep their own lookup. An exception of the call that the country file
// already had holds again for the call's next QSO.
TEST_F(ExchangeTest, AnImportedCountryHoldsForItsQsoAloneAfterTheLogIsLoadedAgain)
{
    std::string reason;
    ASSERT_TRUE(LoadCountryFileFrom(std::string(KORVAL_SOURCE_DIR) + "/data/SAVE/KORVAL.CTY", false, &reason)) << reason;
    Config.SetImportConflictAction(2);
    const std::uint16_t usa = CountryOfCall("W1ABC", Day(2023, 6, 1)), canada = CountryOfCall("VE3ABC", Day(2023, 6, 1));
    ASSERT_NE(usa, canada);
    // K2XYZ has an exception of its own from 2020 in the country file: Canada, zone 2.
    CountryDb.ExceptionCalls->InsertRecord(TExceptionCallRecord{"K2XYZ", canada, 2, Day(2020, 1, 1)}.ToBytes().data());
    // The files name the country by its prefix, as a file without a translation table does.
    const auto dxcc = [](std::uint16_t country) {
        const std::string prefix = CountryPrefix(country);
        return "<dxcc:" + std::to_string(prefix.size()) + ">" + prefix;
    };
    const std::string file =
        "<eoh>"
        "<call:5>W1ABC<qso_date:8>20221201<time_on:4>1200<band:3>20m<mode:2>CW<eor>"
        "<call:5>W1ABC<qso_date:8>20230101<time_on:4>1200<band:3>20m<mode:2>CW" + dxcc(canada) + "<cqz:1>4<eor>"
        "<call:5>W1ABC<qso_date:8>20230601<time_on:4>1200<band:3>20m<mode:2>CW<eor>"
        "<call:5>K2XYZ<qso_date:8>20230101<time_on:4>1200<band:3>20m<mode:2>CW" + dxcc(usa) + "<cqz:1>5<eor>"
        "<call:5>K2XYZ<qso_date:8>20230601<time_on:4>1200<band:3>20m<mode:2>CW<eor>";
    TQsoData log(dir.file("LOG.KVL"));
    const TImportResult r = Import(log, file);
    ASSERT_EQ(log.Count(), 5) << r.Summary;
    TQsoData back(dir.file("LOG.KVL"));
    ASSERT_TRUE(SavedAndLoadedAgain(log, back));
    std::vector<std::string> got;
    for (const TQsoRecord* q : back.Qsos())
        got.push_back(q->Call.str() + " " + std::to_string(q->Date) + " " +
                      (q->Country == usa ? "USA" : q->Country == canada ? "Canada" : std::to_string(q->Country)) + " " +
                      std::to_string(q->Zone));
    const std::vector<std::string> want = {
        "W1ABC " + std::to_string(Day(2022, 12, 1)) + " USA 5", "W1ABC " + std::to_string(Day(2023, 1, 1)) + " Canada 4",
        "K2XYZ " + std::to_string(Day(2023, 1, 1)) + " USA 5", "W1ABC " + std::to_string(Day(2023, 6, 1)) + " USA 5",
        "K2XYZ " + std::to_string(Day(2023, 6, 1)) + " Canada 2"};
    std::sort(got.begin(), got.end());
    std::vector<std::string> sorted = want;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(got, sorted);
    FreeCountryData(false);
}

// The fields a QSO keeps stand in the order of their tags with its own texts together, in the
// order its record gave them, whatever order the records before it had; and an 8-bit character
// in any place of a value (the reader looks at eight bytes at a time) is converted.
TEST_F(ExchangeTest, KeptFieldsTakeTheirOrderAndCharactersFromTheirOwnRecord)
{
    auto qso = [](const char* call, const std::string& more) {
        return rec(tag("call", call) + tag("qso_date", "20240101") + tag("time_on", "100000") + tag("band", "20m") +
                   tag("mode", "CW") + tag("rst_sent", "599") + tag("rst_rcvd", "599") + tag("qsl_rcvd", "N") + more);
    };
    std::string file = "<eoh>" +
                       qso("DL1AA", tag("tx_pwr", "100") + tag("name", "Bob") + tag("lotw_qsl_rcvd", "Y") +
                                        tag("qth", "Rome") + tag("lotw_qslrdate", "20240105") + tag("operator", "K1AB")) +
                       qso("DL1AB", tag("qth", "Oslo") + tag("operator", "K1AB") + tag("name", "Ann") +
                                        tag("lotw_qsl_sent", "Y") + tag("address", "Main St") + tag("tx_pwr", "5"));
    // Windows-1252 names (the file has no UTF-8) with "\xE9" (é) at the start, in the middle and
    // at the end of values of 1 to 17 bytes, each followed by plain text in the next tag.
    for (std::size_t length = 1; length <= 17; ++length)
        for (std::size_t at : {std::size_t(0), length / 2, length - 1}) {
            std::string name(length, 'x');
            name[at] = '\xE9';
            file += qso(("DL2A" + std::string(1, char('A' + length)) + std::string(1, char('A' + at))).c_str(),
                        tag("name", name) + tag("qth", "Oslo"));
        }
    TQsoData log;
    Import(log, file);
    const TQsoRecord* first = nullptr;
    const TQsoRecord* second = nullptr;
    int names = 0;
    for (const TQsoRecord* q : log.Qsos()) {
        const std::string call(q->Call.view());
        if (call == "DL1AA")
            first = q;
        else if (call == "DL1AB")
            second = q;
        else {
            ++names;
            const std::size_t length = static_cast<std::size_t>(call[4] - 'A'), at = static_cast<std::size_t>(call[5] - 'A');
            std::string want(length, 'x');
            want.replace(at, 1, "\xC3\xA9");
            EXPECT_EQ(KeptValueOf(log, q, "NAME"), want) << call;
            EXPECT_EQ(KeptValueOf(log, q, "QTH"), "Oslo") << call;
        }
    }
    EXPECT_EQ(names, 17 * 3);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(KeptTextOf(log, first), "ADIF<LOTW_QSLRDATE:8>20240105<LOTW_QSL_RCVD:1>Y<NAME:3>Bob<QTH:4>Rome"
                                      "<OPERATOR:4>K1AB<TX_PWR:3>100");
    EXPECT_EQ(KeptTextOf(log, second), "ADIF<LOTW_QSL_SENT:1>Y<QTH:4>Oslo<NAME:3>Ann<ADDRESS:7>Main St"
                                       "<OPERATOR:4>K1AB<TX_PWR:1>5");
}

// A file's DXCC as ADIF's entity code (the ADIF standard's DXCC_Entity_Code list: 13
// ANTARCTICA, 32 CEUTA & MELILLA, 34 CHATHAM IS., 45 DODECANESE, 170 NEW ZEALAND, 201 PR. EDWARD &
// MARION IS., 236 GREECE, 281 SPAIN, 462 SOUTH AFRICA) against the shipped country database: a
// QSO of an island or base whose file gives the mother country's entity is asked about as any
// other country of a file, counted and noted; the export writes the entity the QSO counts for
// after the answer ("Korval": the lookup's; "Import": the file's, which the exception record
// keeps when the log is loaded again). The file's own entity and ADIF's 0 ask nothing; a deleted
// entity (2, ABU AIL IS.) is an error item and goes back out as it was.
TEST_F(ExchangeTest, AnAdifEntityCodeIsComparedWithTheLookupAndTheExportAgreesWithTheAnswer)
{
    std::string reason;
    ASSERT_TRUE(LoadCountryFileFrom(std::string(KORVAL_SOURCE_DIR) + "/data/SAVE/KORVAL.CTY", false, &reason)) << reason;
    struct TCase {
        const char* call;
        const char* fileDxcc;
        const char* lookupPrefix;
        const char* filePrefix;
        const char* lookupDxcc;
    };
    const TCase mothers[] = {
        {"ZL7AA", "170", "ZL7", "ZL", "34"}, {"ZL5BB", "170", "CE9", "ZL", "13"},
        {"EA9CC", "281", "EA9", "EA", "32"}, {"ZS8M", "462", "ZS8", "ZS", "201"},
        {"SV5DD", "236", "SV5", "SV", "45"},
    };
    std::string file = "<eoh>";
    int minute = 0;
    auto record = [&](const std::string& call, const std::string& dxcc) {
        file += "<call:" + std::to_string(call.size()) + ">" + call + "<qso_date:8>20240102<time_on:4>12" +
                (minute < 10 ? "0" : "") + std::to_string(minute) + "<band:3>20m<mode:2>CW" +
                (dxcc.empty() ? std::string() : "<dxcc:" + std::to_string(dxcc.size()) + ">" + dxcc) + "<eor>\n";
        ++minute;
    };
    for (const TCase& c : mothers)
        record(c.call, c.fileDxcc);
    record("ZL7XX", "34");  // its own entity
    record("VK0XY", "0");   // ADIF's "in no entity"
    record("4W6AA", "2");   // a deleted entity

    for (const int answer : {1, 2}) {
        SCOPED_TRACE(answer == 1 ? "Korval" : "Import");
        LoadCountryFileFrom(std::string(KORVAL_SOURCE_DIR) + "/data/SAVE/KORVAL.CTY", false, &reason);
        questions.conflictQuestions = 0;
        questions.answers.assign(5, answer);
        TQsoData log(dir.file("LOG.KVL"));
        const TImportResult r = Import(log, file);
        ASSERT_EQ(log.Count(), 8) << r.Summary;
        EXPECT_EQ(questions.conflictQuestions, 5);
        EXPECT_EQ(r.Count.CountryExceptions, 5);
        EXPECT_EQ(r.Count.ExceptionRecords, answer == 2 ? 5 : 0);
        EXPECT_NE(r.Summary.find("5 Country exceptions processed"), std::string::npos) << r.Summary;
        TQsoData back(dir.file("LOG.KVL"));
        ASSERT_TRUE(SavedAndLoadedAgain(log, back));
        const std::vector<const TQsoRecord*> qsos(back.Qsos().begin(), back.Qsos().end());
        ASSERT_TRUE(ExportQsos(dir.file("out.adi"), AdifFilter(), true, qsos, back).Written);
        const std::string out = ReadAll(dir.file("out.adi"));
        auto dxccOf = [&out](const std::string& call) {
            const std::size_t at = out.find("<call:" + std::to_string(call.size()) + ">" + call);
            const std::size_t end = out.find("<eor>", at);
            const std::size_t tag = out.find("<dxcc:", at);
            if (at == std::string::npos || tag == std::string::npos || tag > end)
                return std::string("none");
            const std::size_t close = out.find('>', tag);
            return out.substr(close + 1, std::stoul(out.substr(tag + 6, close - tag - 6)));
        };
        for (const TCase& c : mothers) {
            const TQsoRecord* q = nullptr;
            for (const TQsoRecord* each : back.Qsos())
                if (each->Call.view() == c.call)
                    q = each;
            ASSERT_NE(q, nullptr) << c.call;
            EXPECT_EQ(CountryPrefix(q->Country), answer == 1 ? c.lookupPrefix : c.filePrefix) << c.call;
            EXPECT_EQ(dxccOf(c.call), answer == 1 ? c.lookupDxcc : c.fileDxcc) << c.call;
        }
        EXPECT_EQ(dxccOf("ZL7XX"), "34");
        EXPECT_EQ(dxccOf("VK0XY"), "0");
        EXPECT_EQ(dxccOf("4W6AA"), "2");
        // The export imported again asks nothing and keeps what the first import kept.
        questions.conflictQuestions = 0;
        TQsoData again;
        Import(again, out);
        EXPECT_EQ(questions.conflictQuestions, 0);
        ASSERT_EQ(again.Count(), log.Count());
        for (int i = 0; i < log.Count(); ++i)
            EXPECT_EQ(KeptTextOf(again, again.At(i)), KeptTextOf(log, log.At(i))) << log.At(i)->Call.str();
        for (const TQsoRecord* q : back.Qsos()) {
            const std::string note(NoteText(q->Note));
            if (q->Call.view() == "4W6AA") {
                EXPECT_EQ(note, "Error:Prefix=2");
            } else if (answer == 1 && q->Call.view() != "ZL7XX" && q->Call.view() != "VK0XY") {
                EXPECT_EQ(note.rfind("Error:OtherPFX=", 0), 0u) << q->Call.str() << " " << note;
            }
        }
        back.FileLock.Release();
        log.FileLock.Release();
    }
    FreeCountryData(false);
}

// Records whose DXCC the lookup cannot place (data/roundtrip/dxcc-no-entity.adi; the codes of the
// ADIF standard's DXCC_Entity_Code list, the last day of an entity from the ARRL's list of deleted
// entities: 85 Bonaire, Curacao until 2010-10-09). A special-event call (2O12L, DXCC 223) and a
// portable one the lookup places in no entity (GM0ZZE/S, 279) count for none here: whatever the
// answer to the question, their DXCC and COUNTRY go back out as the file gave them. LoTW's PJ2T of
// 2010-02-13 with DXCC 85 is no error, the entity being current then; a year later it is one.
TEST_F(ExchangeTest, ADxccTheLookupCannotPlaceGoesBackAsGiven)
{
    std::string reason;
    const std::string file = ReadAll(std::string(KORVAL_TEST_DATA) + "/roundtrip/dxcc-no-entity.adi");
    // A field's value in the exported record of a call and date ("none": not there).
    auto field = [](const std::string& text, const std::string& call, const std::string& date, const std::string& tag) {
        for (std::size_t start = 0, end; (end = text.find("<eor>", start)) != std::string::npos; start = end + 5) {
            const std::string record = text.substr(start, end - start);
            if (record.find("<call:" + std::to_string(call.size()) + ">" + call) == std::string::npos ||
                record.find("<qso_date:8:d>" + date) == std::string::npos)
                continue;
            const std::size_t t = record.find("<" + tag + ":");
            if (t == std::string::npos)
                return std::string("none");
            const std::size_t close = record.find('>', t);
            return record.substr(close + 1, std::stoul(record.substr(t + tag.size() + 2, close - t - tag.size() - 2)));
        }
        return std::string("no record");
    };
    for (const int answer : {1, 2}) {
        SCOPED_TRACE(answer == 1 ? "Korval" : "Import");
        ASSERT_TRUE(LoadCountryFileFrom(std::string(KORVAL_SOURCE_DIR) + "/data/SAVE/KORVAL.CTY", false, &reason)) << reason;
        questions.answers.assign(4, answer);
        TQsoData log(dir.file("LOG.KVL"));
        const TImportResult r = Import(log, file);
        ASSERT_EQ(log.Count(), 4) << r.Summary;
        TQsoData back(dir.file("LOG.KVL"));
        ASSERT_TRUE(SavedAndLoadedAgain(log, back));
        std::map<std::string, std::string> notes;
        for (const TQsoRecord* q : back.Qsos()) {
            notes[q->Call.str() + " " + std::to_string(q->Date)] = std::string(NoteText(q->Note));
            if (q->Call.view() != "PJ2T") {
                EXPECT_EQ(CountryPrefix(q->Country), answer == 1 ? "" : q->Call.view()[0] == '2' ? "G" : "GM") << q->Call.str();
            }
        }
        EXPECT_EQ(notes["PJ2T " + std::to_string(Day(2010, 2, 13))].find("Prefix="), std::string::npos);
        EXPECT_NE(notes["PJ2T " + std::to_string(Day(2011, 2, 13))].find("Error:Prefix=85"), std::string::npos);
        ASSERT_TRUE(ExportQsos(dir.file("out.adi"), AdifFilter(), true, {back.Qsos().begin(), back.Qsos().end()}, back).Written);
        const std::string out = ReadAll(dir.file("out.adi"));
        struct TWant {
            const char* call;
            const char* date;
            const char* dxcc;
            const char* country;
        };
        for (const TWant& w : {TWant{"2O12L", "20120727", "223", "ENGLAND"}, TWant{"GM0ZZE/S", "20230610", "279", "SCOTLAND"},
                               TWant{"PJ2T", "20100213", "85", "NETHERLANDS ANTILLES"}, TWant{"PJ2T", "20110213", "85", "none"}}) {
            EXPECT_EQ(field(out, w.call, w.date, "dxcc"), w.dxcc) << w.call << " " << w.date;
            EXPECT_EQ(field(out, w.call, w.date, "country"), w.country) << w.call << " " << w.date;
        }
        back.FileLock.Release();
        log.FileLock.Release();
    }
    FreeCountryData(false);
}

// Every country of the shipped database is a DXCC entity whose ADIF code leads back to it, and
// the DXCC of every QSO of other programs' files that give one (data/adif: Log4OM, N3FJP's ACLog,
// SKCCLogger, QLog) names the country the shipped lookup gives the QSO: no question, no exception.
TEST_F(ExchangeTest, EveryShippedCountryHasTheAdifCodeOfItsEntity)
{
    std::string reason;
    ASSERT_TRUE(LoadCountryFileFrom(std::string(KORVAL_SOURCE_DIR) + "/data/SAVE/KORVAL.CTY", false, &reason)) << reason;
    ASSERT_GT(CountryDb.Countries->Count(), 300);
    for (std::int32_t n = 1; n < CountryDb.Countries->Count(); ++n) {
        const std::string prefix = CountryPrefix(static_cast<std::uint16_t>(n));
        const int code = DxccEntityCode(prefix);
        EXPECT_GT(code, 0) << prefix;
        EXPECT_EQ(CountryNumberOfPrefix(DxccEntityPrefix(code)), n) << prefix << " " << code;
    }
    int compared = 0;
    for (const char* name : {"log4om-2.22.adi", "n3fjp-aclog-7.0.adi", "skcclogger-3.00.adi", "qlog-0.34-lu7hf.adi",
                             "qlog-all-fields.adi"}) {
        SCOPED_TRACE(name);
        TQsoData log;
        const TImportResult r = Import(log, ReadAll(std::string(KORVAL_TEST_DATA) + "/adif/" + name));
        EXPECT_EQ(r.Count.CountryExceptions, 0);
        for (const TQsoRecord* q : log.Qsos()) {
            std::string_view dxcc;
            std::string prefix;
            if (!log.Fields.Find(*q, "DXCC", &dxcc))
                continue;
            EXPECT_EQ(CountryOfDxccValue(dxcc, nullptr, true, prefix), q->Country) << q->Call.str() << " " << dxcc;
            ++compared;
        }
    }
    EXPECT_GT(compared, 500);
    FreeCountryData(false);
}
