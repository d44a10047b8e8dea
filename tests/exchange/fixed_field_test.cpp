// Fixed-field export and import through a filter: every coding round-trips, blank lines and
// blank fields, the note file, and the conversion-script import.
#include "exchange_fixture.h"

#include "exchange/export_driver.h"
#include "exchange/import_driver.h"
#include "logbook/bands_modes.h"
#include "logbook/log_file.h"

#include <filesystem>
#include <sys/stat.h>

using namespace korval;
using namespace korval::test;

namespace {

TFilterRecord fixedFilter()
{
    TFilterRecord f;
    f.Id = "FIXED";
    f.Ext = "TXT";
    f.Usage = fuImpExp;
    f.DateChar = '/';
    auto at = [&](int field, int pos, int fmt, int len) {
        f.Field(field) = {static_cast<std::uint8_t>(pos), static_cast<std::uint8_t>(fmt), static_cast<std::uint8_t>(len)};
    };
    at(fiCallsign, 1, 1, 12);
    at(fiDate, 14, 1, 8);       // YYYYMMDD
    at(fiTime, 26, tfHHMMSS, 6);
    at(fiBand, 33, bfKey3, 3);
    at(fiMode, 42, mfName, 4);
    at(fiRstR, 47, 2, 4);
    at(fiRstS, 52, 2, 4);
    at(fiConfrm, 57, 0, 1);
    at(fiState, 59, 0, 2);
    at(fiCounty, 62, 1, 20);
    at(fiIota, 83, 1, 5);
    at(fiGrid, 89, 1, 6);
    at(fiQslDate, 96, 1, 8);
    at(fiQslMethod, 108, 0, 1);
    at(fiLabel, 110, 0, 1);
    at(fiQrp, 111, 1, 1);
    at(fiSatellite, 112, 1, 1);
    at(fiYLop, 113, 0, 1);
    at(fiDxccMixed, 114, 0, 1);
    at(fiZone, 116, 0, 2);
    at(fiGroup, 119, 2, 3);
    at(fiRecvd, 123, 1, 4);
    at(fiNote1, 128, nfWithQso, 60);
    return f;
}

TQsoRecord* qso(const char* call, TDayNumber date, int time, int band, int mode)
{
    return MakeQso(call, date, time, band, mode, 589, 58, 1);
}

} // namespace

class FixedFieldTest : public ExchangeTest {
protected:
    // Exports the log through the filter and imports the file into a new log.
    std::unique_ptr<TQsoData> RoundTrip(TQsoData& log, const TFilterRecord& f, TImportResult* result = nullptr)
    {
        std::vector<const TQsoRecord*> all(log.Qsos().begin(), log.Qsos().end());
        TExportResult w = ExportQsos(dir.file("out.txt"), f, false, all, log);
        EXPECT_TRUE(w.Written) << w.Error;
        auto back = std::make_unique<TQsoData>();
        TImportResult r = Import(*back, ReadAll(dir.file("out.txt")), f);
        EXPECT_EQ(r.Count.ErrorItems, 0) << r.Summary << "\n" << ReadAll(dir.file("out.txt"));
        if (result)
            *result = r;
        return back;
    }
};

TEST_F(FixedFieldTest, EveryFieldOfAQsoRoundTrips)
{
    TQsoData log;
    TQsoRecord* a = qso("N2YY", Day(2024, 1, 5), 12 * 3600 + 34 * 60 + 56, 5, mdCW);
    a->State = 2;
    a->County = 37;
    LookupCall(*a);
    a->Iota = "EU005";
    a->Grid = "FN31pr";
    a->QslSentDate = Day(2024, 2, 1);
    a->QslRoute = 3;
    a->Flags |= qfQslReceived | qfLabelToPrint | qfQRP | qfYL;
    a->SatMode = 3;
    a->Band = SatBand;
    a->AwardFlags = afDxccMixed * 2;
    a->Group = 7;
    a->Exchange = "001";
    SetQsoNote(*a, "a QSO note");
    log.InsertQso(a);
    log.InsertQso(qso("DL1XYZ", Day(1985, 12, 31), 0, 3, mdSSB));
    auto back = RoundTrip(log, fixedFilter());
    ASSERT_EQ(back->Count(), 2);
    const TQsoRecord& b = *back->At(1);
    EXPECT_EQ(b.Call.str(), "N2YY");
    EXPECT_EQ(b.Date, a->Date);
    EXPECT_EQ(b.Time, a->Time);
    EXPECT_EQ(b.Band, SatBand);
    EXPECT_EQ(b.SatMode, 3);
    EXPECT_EQ(b.Mode, mdCW);
    EXPECT_EQ(b.RstRcvd, 589);
    EXPECT_EQ(b.State, 2);
    EXPECT_EQ(b.County, 37);
    EXPECT_EQ(b.Iota.str(), "EU005");
    EXPECT_EQ(b.Grid.str(), "FN31pr");
    EXPECT_EQ(b.QslSentDate, a->QslSentDate);
    EXPECT_EQ(b.QslRoute, 3);
    EXPECT_EQ(b.Flags, a->Flags);
    EXPECT_EQ(b.AwardFlags, a->AwardFlags);
    EXPECT_EQ(b.Zone, a->Zone);
    EXPECT_EQ(b.Group, 7);
    EXPECT_EQ(b.Exchange.str(), "001");
    EXPECT_EQ(NoteText(b.Note), "a QSO note");
    EXPECT_EQ(back->At(0)->Date, Day(1985, 12, 31));
}

TEST_F(FixedFieldTest, EveryDateLayoutRoundTripsWithTheTwoDigitYearPivot)
{
    const TDayNumber dates[] = {Day(2024, 1, 5), Day(1985, 12, 31), Day(2029, 2, 28), Day(1930, 7, 1)};
    for (int fmt = 0; fmt < DateFormatCount; ++fmt) {
        for (char sep : {'/', '-'}) {
            TFilterRecord f = fixedFilter();
            f.DateChar = sep;
            f.Field(fiDate) = {14, static_cast<std::uint8_t>(fmt), static_cast<std::uint8_t>(DateLayout(fmt).Length)};
            f.Field(fiQslDate) = {96, static_cast<std::uint8_t>(fmt), static_cast<std::uint8_t>(DateLayout(fmt).Length)};
            TQsoData log;
            for (int i = 0; i < 4; ++i) {
                TQsoRecord* q = qso("K1AB", dates[i], 3600 * i, 5, mdCW);
                q->QslSentDate = dates[(i + 1) % 4];
                log.InsertQso(q);
            }
            auto back = RoundTrip(log, f);
            ASSERT_EQ(back->Count(), 4) << DateLayout(fmt).Name;
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(back->At(i)->Date, log.At(i)->Date) << DateLayout(fmt).Name << " " << sep;
                EXPECT_EQ(back->At(i)->QslSentDate, log.At(i)->QslSentDate) << DateLayout(fmt).Name;
            }
        }
    }
}

TEST_F(FixedFieldTest, EveryBandCodingRoundTripsTheBandsItCanHold)
{
    struct C {
        int fmt, len;
        std::vector<int> bands;
    };
    const C cases[] = {
        {bfKey3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {bfKey2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14}},
        {bfFreqMHz, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {bfFreqKHz, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {bfKeyM, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {bfKeyLeft, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {bf1to3, 1, {1, 2, 3, 5, 7, 9}},
        {bf1to6, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {bf1to160, 2, {1, 2, 3, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const C& c : cases) {
        for (int mode : {mdCW, mdSSB}) {
            TFilterRecord f = fixedFilter();
            f.Field(fiBand) = {33, static_cast<std::uint8_t>(c.fmt), static_cast<std::uint8_t>(c.len)};
            TQsoData log;
            int i = 0;
            for (int band : c.bands)
                log.InsertQso(qso("K1AB", Day(2024, 1, 5), 60 * i++, band, mode));
            auto back = RoundTrip(log, f);
            ASSERT_EQ(back->Count(), log.Count());
            for (int k = 0; k < log.Count(); ++k)
                EXPECT_EQ(back->At(k)->Band, log.At(k)->Band) << KindFormats(fkBand)[c.fmt] << " mode " << mode;
        }
    }
}

TEST_F(FixedFieldTest, EveryModeCodingRoundTrips)
{
    for (int fmt = 0; fmt < 9; ++fmt) {
        TFilterRecord f = fixedFilter();
        f.Field(fiMode) = {42, static_cast<std::uint8_t>(fmt), static_cast<std::uint8_t>(FieldLengthRule(fiMode, fmt).Length)};
        TQsoData log;
        std::vector<int> modes = {mdCW, mdSSB, mdRTTY};
        if (fmt == mfName)
            modes = {mdAM, mdATV, mdCLOV, mdCW, mdFM, mdFSTV, mdGTOR, mdMTOR, mdPACK, mdPSK, mdPSK3, mdPTOR, mdRTTY, mdSSB, mdSSTV};
        int i = 0;
        for (int m : modes)
            log.InsertQso(qso("K1AB", Day(2024, 1, 5), 60 * i++, 5, m));
        auto back = RoundTrip(log, f);
        ASSERT_EQ(back->Count(), log.Count());
        for (int k = 0; k < log.Count(); ++k)
            EXPECT_EQ(back->At(k)->Mode, log.At(k)->Mode) << KindFormats(fkMode)[fmt];
    }
}

TEST_F(FixedFieldTest, TimeCodingsAndFrequencyTexts)
{
    for (int fmt = 0; fmt < 3; ++fmt) {
        TFilterRecord f = fixedFilter();
        f.Field(fiTime) = {26, static_cast<std::uint8_t>(fmt), static_cast<std::uint8_t>(FieldLengthRule(fiTime, fmt).Length)};
        TQsoData log;
        log.InsertQso(qso("K1AB", Day(2024, 1, 5), 7 * 3600 + 8 * 60 + (fmt == 2 ? 9 : 0), 5, mdCW));
        auto back = RoundTrip(log, f);
        ASSERT_EQ(back->Count(), 1);
        EXPECT_EQ(back->At(0)->Time, log.At(0)->Time) << fmt;
    }
    TFilterRecord f = fixedFilter();
    f.Field(fiBand) = {33, bfFreqMHz, 8};
    TQsoRecord q = *std::unique_ptr<TQsoRecord>(qso("K1AB", Day(2024, 1, 5), 0, 1, mdCW));
    std::string line;
    ExportFixedRecord(q, f, nullptr, line);
    EXPECT_EQ(line.substr(32, 8), "   1.510");
    f.Field(fiBand) = {33, bfFreqKHz, 6};
    q.Band = 5;
    line.clear();
    ExportFixedRecord(q, f, nullptr, line);
    EXPECT_EQ(line.substr(32, 6), " 14010");
    // The QSO's own frequency where its note keeps one on its band (an import's, the radio's).
    SetQsoNote(q, "Freq=14.074|FT8");
    line.clear();
    ExportFixedRecord(q, f, nullptr, line);
    EXPECT_EQ(line.substr(32, 6), " 14074");
    f.Field(fiBand) = {33, bfFreqMHz, 8};
    line.clear();
    ExportFixedRecord(q, f, nullptr, line);
    EXPECT_EQ(line.substr(32, 8), "  14.074");
    SetQsoNote(q, "Freq=7.074");
    line.clear();
    ExportFixedRecord(q, f, nullptr, line);
    EXPECT_EQ(line.substr(32, 8), "  14.010");
    FreeNote(q.Note);
    q.Note = nullptr;
}

// A time column without seconds: the QSO keeps the TIME_ON (HHMM) that says its seconds were made
// up, and the file meets the same QSO with seconds again, here the log it was written from.
TEST_F(FixedFieldTest, ATimeWithoutSecondsMeetsTheSameQsoWithSeconds)
{
    TFilterRecord f = fixedFilter();
    f.Field(fiTime) = {26, tfHHMM, 4};
    TQsoData log;
    log.InsertQso(qso("VU7JM", Day(2015, 11, 2), 16 * 3600 + 11 * 60 + 42, 5, mdCW));
    std::string line;
    ASSERT_EQ(ExportFixedRecord(*log.At(0), f, nullptr, line), "");
    TQsoData fresh;
    Import(fresh, line, f);
    ASSERT_EQ(fresh.Count(), 1);
    EXPECT_EQ(KeptTextOf(fresh, fresh.At(0)), "ADIF<TIME_ON:4>1611<APP_KORVAL_FIXED:0>");
    questions.policies = {ipIgnore};
    const TImportResult r = Import(log, line, f);
    EXPECT_EQ(r.Count.Duplicates, 1);
    EXPECT_EQ(log.Count(), 1);
}

// A "Freq MHz" column that holds kHz, as many loggers write it: the HF values read on their
// bands, not as microwaves on the Sat band; MHz values and real microwave ones stay as they are.
TEST_F(FixedFieldTest, FreqMhzColumnTakesKilohertzToo)
{
    TFilterRecord f = fixedFilter();
    f.Field(fiBand) = {33, bfFreqMHz, 8};
    struct C { const char* text; int band; };
    const C cases[] = {{"1825", 1},     {"3510", 2},      {"7025", 3},    {"14025", 5},  {"21025", 7},
                       {"28025.5", 9},  {"14.025", 5},    {"144.300", 11}, {"1296.1", 14}, {"2400", SatBand},
                       {"5760.1", SatBand}, {"SAT", SatBand}};
    for (const C& c : cases) {
        std::string band = c.text;
        band.insert(0, 8 - band.size(), ' ');
        std::string line = "K1AB         20240105    120000 " + band + " CW  599  599";
        TQsoData log;
        TImportResult r = Import(log, line + "\r\n", f);
        ASSERT_EQ(log.Count(), 1) << c.text;
        EXPECT_EQ(log.At(0)->Band, c.band) << c.text << " " << r.Summary;
    }
}

// Exported and read back with the same filter, each field the filter carries comes back: the
// confirmation column decides "QSL received" beside a credited award, the QSO's note in Note2
// (stored with the QSO) keeps its double blank, the 10-10 number has its column, and without a
// Mode column the reports stay as written (599, not the default phone mode's 59).
TEST_F(FixedFieldTest, WhatTheFilterCarriesComesBackUnchanged)
{
    TFilterRecord f = fixedFilter();
    f.Field(fiMode) = {0, 0, 0};
    f.Field(fiNote1) = {0, 0, 0};
    f.Field(fiNote2) = {128, nfWithQso, 60};
    f.Field(fiTenTen) = {190, 2, 8};
    TQsoData log;
    TQsoRecord* a = qso("K1AB", Day(2024, 1, 5), 3600, 5, mdCW);
    a->AwardFlags = afDxccMixed * 2;  // credited, QSL not received
    a->CustAwdId = "1010";
    a->CustAwdVal = "12345";
    SetQsoNote(*a, "first  second");
    log.InsertQso(a);
    auto back = RoundTrip(log, f);
    ASSERT_EQ(back->Count(), 1);
    const TQsoRecord& b = *back->At(0);
    EXPECT_FALSE(b.HasFlag(qfQslReceived));
    EXPECT_EQ(b.AwardFlags, a->AwardFlags);
    EXPECT_EQ(b.RstSent, 599);
    EXPECT_EQ(b.RstRcvd, 589);
    EXPECT_EQ(NoteText(b.Note), "first  second");
    EXPECT_EQ(b.CustAwdId.str(), "1010");
    EXPECT_EQ(b.CustAwdVal.str(), "12345");

    // Without a confirmation column a credited award is a confirmation, as before.
    f.Field(fiConfrm) = {0, 0, 0};
    EXPECT_TRUE(RoundTrip(log, f)->At(0)->HasFlag(qfQslReceived));
}

// A note that follows the QSO in Note2: each QSO has its note line, with or without a note,
// so every QSO comes back with its own note.
TEST_F(FixedFieldTest, NotesFollowingTheQsoInAnyNoteFieldKeepEveryQso)
{
    for (int n : {fiNote1, fiNote2, fiNote3}) {
        TFilterRecord f = fixedFilter();
        f.Field(fiNote1) = {0, 0, 0};
        f.Field(n) = {0, nfFollows, 0};
        TQsoData log;
        log.InsertQso(qso("K1AB", Day(2024, 1, 5), 3600, 5, mdCW));
        TQsoRecord* b = qso("W1AW", Day(2024, 1, 6), 3600, 5, mdCW);
        SetQsoNote(*b, "second note");
        log.InsertQso(b);
        log.InsertQso(qso("DL1XYZ", Day(2024, 1, 7), 3600, 5, mdCW));
        auto back = RoundTrip(log, f);
        ASSERT_EQ(back->Count(), 3) << "Note" << n - fiNote1 + 1;
        EXPECT_EQ(NoteText(back->At(0)->Note), "");
        EXPECT_EQ(NoteText(back->At(1)->Note), "second note");
        EXPECT_EQ(NoteText(back->At(2)->Note), "");
    }
}

TEST_F(FixedFieldTest, BlankLinesAddNoQsoAndBlankFieldsGetDefaultsWithItems)
{
    TFilterRecord f = fixedFilter();
    const std::string good = "K1AB         20240105    120000  20      CW  599  599";
    TQsoData log;
    TImportResult r = Import(log, "\r\n" + good + "\r\nDL1XYZ       20230229            20      CW\r\n\r\n   \r\n\r\n", f);
    ASSERT_EQ(log.Count(), 2) << r.Summary;
    EXPECT_EQ(r.Count.Read, 2);
    const TQsoRecord* bad = log.At(0)->Call == std::string_view("DL1XYZ") ? log.At(0) : log.At(1);
    EXPECT_EQ(bad->Time, 0);
    EXPECT_EQ(bad->Date, Day(2024, 6, 1));
    EXPECT_EQ(NoteText(bad->Note), "Error:Date=20230229, Time=      , Date=Empty");
}

TEST_F(FixedFieldTest, NoteFileAndNoteFollowingTheQso)
{
    TFilterRecord f = fixedFilter();
    f.NoteExt = "NOT";
        f.Field(fiNote1) = {0, nfFollows, 0};
    TQsoData log;
    TQsoRecord* a = qso("K1AB", Day(2024, 1, 5), 3600, 5, mdCW);
    SetQsoNote(*a, "first note");
    log.InsertQso(a);
    log.InsertQso(qso("W1AW", Day(2024, 1, 6), 3600, 5, mdCW));
    log.SetCallNote("K1AB", "John");
    log.SetCallNote("OE1XX", "not exported");
    std::vector<const TQsoRecord*> all(log.Qsos().begin(), log.Qsos().end());
    TExportResult w = ExportQsos(dir.file("log.txt"), f, false, all, log);
    ASSERT_TRUE(w.Written);
    EXPECT_EQ(ReadAll(dir.file("log.NOT")), "K1AB,John\r\n");
    TQsoData back;
    ImportFileInto(back, dir.file("log.txt"), f, false, TImportSettings::FromConfig());
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.GetCallNote("K1AB"), "John");
    EXPECT_EQ(NoteText(back.At(0)->Note), "first note");  // a note following the QSO stays with it
}

// The conversion script is IMPORT/<ID> or IMPORT/<ID>.sh, run by /bin/sh with the chosen file and
// the IMPORT folder (paths with blanks too); its export.txt is imported.
TEST_F(FixedFieldTest, ConversionScriptWithSpacesInPathsAndAFailingOne)
{
    const std::string importDir = dir.file("IMPORT");
    std::filesystem::create_directories(importDir);
    std::filesystem::create_directories(dir.file("my logs"));
    WriteAll(importDir + "/CONV", "#!/bin/sh\ncp \"$1\" \"$2/export.txt\"\n");
    WriteAll(importDir + "/SHCONV.sh", "sed s/K1AB/W1AW/ \"$1\" > \"$2/export.txt\"\n");
    WriteAll(importDir + "/BROKEN", "#!/bin/sh\nexit 3\n");
    const std::string chosen = dir.file("my logs/file one.dat");
    WriteAll(chosen, "K1AB         20240105    120000  20      CW  599  599\r\n");
    TFilterRecord f = fixedFilter();
    f.Usage = fuBinaryImp;
    SetCurrentLog(std::make_unique<TQsoData>());
    struct Case { const char* id; bool imported; const char* message; };
    for (const Case& c : {Case{"CONV", true, nullptr}, Case{"SHCONV", true, nullptr},
                          Case{"BROKEN", false, "Conversion failed"},
                          Case{"NOSUCH", false, "Error executing NOSUCH\rNo conversion script NOSUCH or NOSUCH.sh in "}}) {
        f.Id = c.id;
        const int before = CurrentLog()->Count();
        ScopedMessageRecorder told;
        EXPECT_EQ(ImportThroughScript(f, chosen), c.imported) << c.id;
        EXPECT_EQ(CurrentLog()->Count(), before + (c.imported ? 1 : 0)) << c.id;
        if (c.message) {
            ASSERT_FALSE(told.texts().empty()) << c.id;
            EXPECT_EQ(told.texts().back().rfind(c.message, 0), 0u) << told.texts().back();
        }
    }
    FreeCurrentLog();
}

TEST_F(FixedFieldTest, MergingALogIntoAnEmptyLogAsksNothing)
{
    auto other = std::make_unique<TQsoData>(dir.file("OTHER.KVL"));
    other->InsertQso(qso("K1AB", Day(2024, 1, 5), 3600, 5, mdCW));
    other->InsertQso(qso("W1AW", Day(2024, 1, 6), 3600, 5, mdCW));
    SetCurrentLog(std::move(other));
    ASSERT_TRUE(WriteLogFile(*CurrentLog(), true));
    SetCurrentLog(std::make_unique<TQsoData>(dir.file("MINE.KVL")));
    EXPECT_EQ(korval::MergeKorvalLog(dir.file("OTHER.KVL")), 2);
    EXPECT_EQ(questions.policyQuestions, 0);
    EXPECT_EQ(messages.texts().back(), "2 QSOs  added");
    questions.policies = {ipIgnore};
    EXPECT_EQ(korval::MergeKorvalLog(dir.file("OTHER.KVL")), 0);
    EXPECT_EQ(questions.policyQuestions, 1);
    EXPECT_EQ(messages.texts().back(), "No QSO  added");
    FreeCurrentLog();
}

// Files of other programs write a time as a number padded with blanks (" 930", " 9:30", and
// "  30" for 00:30): the blanks are zeros, in every time layout, and the QSO keeps its time
// without an error item.
struct BlankHourCase {
    int format;
    const char* text;
    int seconds;
};
class BlankPaddedHours : public FixedFieldTest, public ::testing::WithParamInterface<BlankHourCase> {};
TEST_P(BlankPaddedHours, AreReadAsTheHoursDigit)
{
    TFilterRecord f = fixedFilter();
    f.Field(fiTime) = {26, static_cast<std::uint8_t>(GetParam().format),
                       static_cast<std::uint8_t>(FieldLengthRule(fiTime, GetParam().format).Length)};
    // The line of a QSO as this program writes it, with the other program's time in its columns.
    std::unique_ptr<TQsoRecord> written(qso("K1AB", Day(2024, 1, 5), 12 * 3600, 5, mdCW));
    std::string line;
    ASSERT_EQ(ExportFixedRecord(*written, f, nullptr, line), "");
    line.replace(25, std::string_view(GetParam().text).size(), GetParam().text);
    TQsoData log;
    TImportResult r = Import(log, line, f);
    ASSERT_EQ(log.Count(), 1) << r.Summary;
    EXPECT_EQ(log.At(0)->Time, GetParam().seconds) << GetParam().text;
    EXPECT_EQ(r.Count.ErrorItems, 0) << NoteText(log.At(0)->Note);
}
INSTANTIATE_TEST_SUITE_P(TimeLayouts, BlankPaddedHours,
                         ::testing::Values(BlankHourCase{tfHHMM, " 930", 9 * 3600 + 30 * 60},
                                           BlankHourCase{tfHHcMM, " 9:30", 9 * 3600 + 30 * 60},
                                           BlankHourCase{tfHHMMSS, " 93015", 9 * 3600 + 30 * 60 + 15},
                                           BlankHourCase{tfHHMM, "0930", 9 * 3600 + 30 * 60},
                                           BlankHourCase{tfHHMM, "  30", 30 * 60},
                                           BlankHourCase{tfHHcMM, "  :30", 30 * 60},
                                           BlankHourCase{tfHHMMSS, "  3015", 30 * 60 + 15},
                                           BlankHourCase{tfHHMM, "   5", 5 * 60}));

// A QSO on a band the band list lacks (60 m, of an ADIF file) goes out with that band in a column
// of band keys, or with its own frequency in a column of frequencies, never as a blank or made-up
// key: the same filter's import names it in its error item, and the export counts the QSO, so that
// its message says so. A column of numbered bands has no number for it.
struct NoKeyCase {
    int format, length;
    const char* column;  // as written
    const char* errors;  // the import's error line
};
class BandListLacks : public FixedFieldTest, public ::testing::WithParamInterface<NoKeyCase> {};
TEST_P(BandListLacks, TheBandGoesOutAsFarAsTheColumnHoldsIt)
{
    TQsoData log;
    Import(log, "<eoh><call:4>W1AW<qso_date:8>20240102<time_on:4>1200<band:3>60m<freq:5>5.357<mode:2>CW<eor>");
    ASSERT_EQ(log.Count(), 1);
    ASSERT_EQ(log.At(0)->Band, 0);
    TFilterRecord f = fixedFilter();
    f.Field(fiBand) = {33, static_cast<std::uint8_t>(GetParam().format), static_cast<std::uint8_t>(GetParam().length)};
    TExportResult w = ExportQsos(dir.file("out.txt"), f, false, {log.At(0)}, log);
    ASSERT_TRUE(w.Written) << w.Error;
    EXPECT_EQ(w.WithoutBand, 1);
    const std::string line = ReadAll(dir.file("out.txt"));
    EXPECT_EQ(line.substr(32, static_cast<std::size_t>(GetParam().length)), GetParam().column) << line;
    TQsoData back;
    Import(back, line, f);
    ASSERT_EQ(back.Count(), 1);
    const std::string note = Note(back.At(0));
    EXPECT_EQ(note.substr(0, note.find('|')), GetParam().errors);
}
INSTANTIATE_TEST_SUITE_P(BandCodings, BandListLacks,
                         ::testing::Values(NoKeyCase{bfKey3, 3, " 60", "Error:Band=60"},
                                           NoKeyCase{bfKeyM, 4, "60M ", "Error:Band=60M "},
                                           NoKeyCase{bfKeyLeft, 3, "60 ", "Error:Band=60 "},
                                           NoKeyCase{bfFreqMHz, 7, "  5.357", "Error:Band=5.357"},
                                           NoKeyCase{bfFreqKHz, 6, "  5357", "Error:Band=5357"}));

// The award columns the export writes come back through the same filter: a 10-10 number (filed
// under the award "1010", which no custom-award list defines) in the Awd group and Awd value
// columns, with or without a TenTen column beside them.
TEST_F(FixedFieldTest, TheAwardColumnsTheExportWritesAreReadBack)
{
    for (bool tenTenColumn : {false, true}) {
        SCOPED_TRACE(tenTenColumn ? "with a TenTen column" : "without a TenTen column");
        TFilterRecord f = fixedFilter();
        f.Field(fiAwdGroup) = {190, 1, 4};
        f.Field(fiAwdValue) = {195, 1, 8};
        if (tenTenColumn)
            f.Field(fiTenTen) = {204, 2, 8};
        TQsoData log;
        TQsoRecord* a = qso("K1AB", Day(2024, 1, 5), 3600, 5, mdCW);
        a->CustAwdId = "1010";
        a->CustAwdVal = "12345";
        log.InsertQso(a);
        auto back = RoundTrip(log, f);
        ASSERT_EQ(back->Count(), 1);
        EXPECT_EQ(back->At(0)->CustAwdId.str(), "1010");
        EXPECT_EQ(back->At(0)->CustAwdVal.str(), "12345");
        EXPECT_EQ(NoteText(back->At(0)->Note), "");
    }
}

// A 10-10 number in its own column, padded with blanks on either side, is the number without
// them, as the Awd value column beside it reads it: both give the QSO the same value, and the
// file it is written to reads back to the same file. (The fixed-field fuzz harness found a
// leading blank kept by one column and dropped by the other.)
struct TenTenCase {
    const char* column;  // the TenTen column's 8 characters
    const char* value;
};
class TenTenColumns : public FixedFieldTest, public ::testing::WithParamInterface<TenTenCase> {};
TEST_P(TenTenColumns, ReadAsTheAwdValueColumnReadsThem)
{
    for (bool awdValueColumn : {false, true}) {
        SCOPED_TRACE(awdValueColumn ? "with an Awd value column" : "without an Awd value column");
        TFilterRecord f = fixedFilter();
        f.Field(fiTenTen) = {190, 2, 8};
        if (awdValueColumn)
            f.Field(fiAwdValue) = {199, 1, 8};
        std::unique_ptr<TQsoRecord> written(qso("K1AB", Day(2024, 1, 5), 3600, 5, mdCW));
        std::string line;
        ASSERT_EQ(ExportFixedRecord(*written, f, nullptr, line), "");
        line.resize(line.find("\r\n"));
        line.resize(189, ' ');
        line += GetParam().column;
        TQsoData log;
        Import(log, line + "\r\n", f);
        ASSERT_EQ(log.Count(), 1);
        EXPECT_EQ(log.At(0)->CustAwdId.str(), "1010");
        EXPECT_EQ(log.At(0)->CustAwdVal.str(), GetParam().value) << "[" << GetParam().column << "]";
        auto back = RoundTrip(log, f);
        const std::string first = ReadAll(dir.file("out.txt"));
        ASSERT_EQ(back->Count(), 1);
        EXPECT_EQ(back->At(0)->CustAwdVal.str(), GetParam().value);
        RoundTrip(*back, f);
        EXPECT_EQ(ReadAll(dir.file("out.txt")), first);
    }
}
INSTANTIATE_TEST_SUITE_P(PaddedAndInnerBlanks, TenTenColumns,
                         ::testing::Values(TenTenCase{"   12345", "12345"}, TenTenCase{" n      ", "n"},
                                           TenTenCase{"12345   ", "12345"}, TenTenCase{" 12 34  ", "12 34"},
                                           TenTenCase{"12345678", "12345678"}));

// Reports come back as written, whatever the filter does with the mode: each of the nine mode
// layouts and none at all, and mode columns of filters made elsewhere (a format the list does not
// have, a group-name column one character wide); CW reports of 599, 449 and 339, an RTTY 599, a
// phone 59 and the three-digit reports of the phone modes that take them (SSTV 599, FSTV 449: a
// layout that writes only the mode's group reads them back as phone QSOs), received and sent.
TFieldEntry modeColumn(int fmt, int len) { return {42, static_cast<std::uint8_t>(fmt), static_cast<std::uint8_t>(len)}; }
class ReportsThroughModeLayouts : public FixedFieldTest, public ::testing::WithParamInterface<TFieldEntry> {};
TEST_P(ReportsThroughModeLayouts, ComeBackAsWritten)
{
    TFilterRecord f = fixedFilter();
    f.Field(fiMode) = GetParam();
    struct R {
        int mode, rcvd, sent;
    };
    const R reports[] = {{mdCW, 599, 599}, {mdCW, 449, 559}, {mdCW, 339, 229}, {mdRTTY, 599, 579}, {mdSSB, 59, 44},
                          {mdSSTV, 599, 595}, {mdFSTV, 449, 339}};
    TQsoData log;
    int i = 0;
    for (const R& r : reports) {
        TQsoRecord* q = qso("K1AB", Day(2024, 1, 5), 60 * i++, 5, r.mode);
        q->RstRcvd = static_cast<std::uint16_t>(r.rcvd);
        q->RstSent = static_cast<std::uint16_t>(r.sent);
        log.InsertQso(q);
    }
    auto back = RoundTrip(log, f);
    ASSERT_EQ(back->Count(), log.Count());
    for (int k = 0; k < log.Count(); ++k) {
        EXPECT_EQ(back->At(k)->RstRcvd, log.At(k)->RstRcvd) << k;
        EXPECT_EQ(back->At(k)->RstSent, log.At(k)->RstSent) << k;
    }
}
INSTANTIATE_TEST_SUITE_P(EveryModeLayoutAndNone, ReportsThroughModeLayouts,
                         ::testing::Values(TFieldEntry{}, modeColumn(mfGroup, 3), modeColumn(mfGroupSsb, 3),
                                           modeColumn(mf123, 1), modeColumn(mf012, 1), modeColumn(mfCPR, 1),
                                           modeColumn(mfGroupRight, 3), modeColumn(mfCSR, 1),
                                           modeColumn(mfUsbLsbCw, 1), modeColumn(mfName, 4),
                                           modeColumn(12, 3), modeColumn(mfGroup, 1)),
                         [](const auto& info) {
                             const TFieldEntry& e = info.param;
                             return e.Pos == 0 ? std::string("NoModeColumn")
                                               : "Format" + std::to_string(e.Fmt) + "Width" + std::to_string(e.Len);
                         });

// A layout that cannot hold the log writes no file, and says which field of which QSO: a report
// column of two characters for a 599, a band written into the callsign's columns, a line the
// import would pass over as blank. The file that was there stays as it was.
TEST_F(FixedFieldTest, ALayoutThatCannotHoldAQsoWritesNothingAndSaysWhy)
{
    TQsoData log;
    log.InsertQso(qso("K1AB", Day(2024, 1, 5), 3600, 5, mdCW));
    std::vector<const TQsoRecord*> all(log.Qsos().begin(), log.Qsos().end());
    WriteAll(dir.file("out.txt"), "the file before");

    TFilterRecord shortReport = fixedFilter();
    shortReport.Field(fiRstR) = {47, 2, 2};
    TExportResult w = ExportQsos(dir.file("out.txt"), shortReport, false, all, log);
    EXPECT_FALSE(w.Written);
    EXPECT_NE(w.Error.find("cannot hold \"589\" (its rstR field has 2 columns in the line)"), std::string::npos) << w.Error;
    EXPECT_NE(w.Error.find("K1AB"), std::string::npos) << w.Error;

    TFilterRecord overlap = fixedFilter();
    overlap.Field(fiBand) = {3, bfKey3, 3};
    w = ExportQsos(dir.file("out.txt"), overlap, false, all, log);
    EXPECT_FALSE(w.Written);
    EXPECT_NE(w.Error.find("has Band and Callsign in the same columns of the line"), std::string::npos) << w.Error;
    EXPECT_EQ(ReadAll(dir.file("out.txt")), "the file before");

    // A layout whose columns hold only a call, for a QSO whose call is a tab (read from a line
    // with more beyond the columns): the line would read back as blank, and the QSO as none.
    TFilterRecord callOnly;
    callOnly.Id = "CALLONLY";
    callOnly.Usage = fuImpExp;
    callOnly.Field(fiCallsign) = {1, 1, 1};
    TQsoData tabbed;
    tabbed.InsertQso(qso("\t", Day(2024, 1, 5), 3600, 5, mdCW));
    std::vector<const TQsoRecord*> tab(tabbed.Qsos().begin(), tabbed.Qsos().end());
    w = ExportQsos(dir.file("out.txt"), callOnly, false, tab, tabbed);
    EXPECT_FALSE(w.Written);
    EXPECT_NE(w.Error.find("gives a blank line"), std::string::npos) << w.Error;
    EXPECT_EQ(ReadAll(dir.file("out.txt")), "the file before");

    // A QSO note longer than its column is cut, as the free texts are.
    TFilterRecord shortNote = fixedFilter();
    shortNote.Field(fiNote1) = {128, nfWithQso, 5};
    SetQsoNote(*log.At(0), "a long note");
    EXPECT_TRUE(ExportQsos(dir.file("out.txt"), shortNote, false, all, log).Written);
}

// A filter record of another program or a damaged file (a time format the list does not have,
// date and mode columns of the wrong length, a line break as the date separator) is written
// and read as the filter editor would have set it: every QSO comes back whole.
TEST_F(FixedFieldTest, ADamagedLayoutWritesWhatItReadsBack)
{
    TFilterRecord f = fixedFilter();
    f.Field(fiTime) = {26, 23, 2};
    f.Field(fiDate) = {14, 3, 4};  // MM/DD/YYYY in 4 columns
    f.Field(fiMode) = {42, mfGroup, 9};
    f.DateChar = '\n';
    TQsoData log;
    log.InsertQso(qso("K1AB", Day(2024, 1, 5), 12 * 3600 + 34 * 60, 5, mdCW));
    log.InsertQso(qso("W1AW", Day(2023, 12, 31), 23 * 3600 + 59 * 60, 3, mdSSB));
    auto back = RoundTrip(log, f);
    ASSERT_EQ(back->Count(), 2);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(back->At(k)->Date, log.At(k)->Date);
        EXPECT_EQ(back->At(k)->Time, log.At(k)->Time);
        EXPECT_EQ(back->At(k)->Mode, log.At(k)->Mode);
    }
}

// What an import found wrong with a file (a band it could not read, no time column) leads the
// QSO's note as an "Error:" line; the operator's words after it go back out, the error line does
// not, so reading the file again gives the same note and no new items. A time the layout has no
// column for is no text of another field's columns.
TEST_F(FixedFieldTest, AnImportsErrorItemsStayOutOfTheFileItWrites)
{
    TFilterRecord f = fixedFilter();
    f.Field(fiTime) = {};
    std::unique_ptr<TQsoRecord> written(qso("K1AB", Day(2024, 1, 5), 0, 5, mdCW));
    std::string line;
    ASSERT_EQ(ExportFixedRecord(*written, f, nullptr, line), "");
    line.resize(line.find("\r\n"));
    line.resize(150, ' ');
    line.replace(32, 3, "2x ");                 // a band no table knows
    line.replace(127, 15, "worked on 80m||");  // the note column, ending in empty lines
    line += "\r\n";
    TQsoData log;
    Import(log, line, f);
    ASSERT_EQ(log.Count(), 1);
    EXPECT_EQ(NoteText(log.At(0)->Note), "Error:Time=, Band=2x |worked on 80m|");
    std::vector<const TQsoRecord*> all(log.Qsos().begin(), log.Qsos().end());
    ASSERT_TRUE(ExportQsos(dir.file("out.txt"), f, false, all, log).Written);
    const std::string file = ReadAll(dir.file("out.txt"));
    EXPECT_EQ(file.find("Error"), std::string::npos) << file;
    EXPECT_NE(file.find("worked on 80m\r\n"), std::string::npos) << file;
    TQsoData back;
    Import(back, file, f);
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(NoteText(back.At(0)->Note), "Error:Time=|worked on 80m");
}

// A note the operator began with "Error:" is theirs, typed here or read from a file: only the
// error line an import put before it stays out of the file the export writes. A fixed-field
// file's QSO with an error line keeps that through the log saved and loaded, and its ADIF export
// writes the line as a field of its own and the call's note as its notes, as for a QSO logged
// here, also once the operator has edited the note.
TEST_F(FixedFieldTest, ANoteBegunWithErrorIsTheOperatorsAndGoesOutWhole)
{
    {
        TQsoData log;
        TQsoRecord* a = qso("K1AB", Day(2024, 1, 5), 0, 5, mdCW);
        SetQsoNote(*a, "Error: wrong call|73");
        log.InsertQso(a);
        auto back = RoundTrip(log, fixedFilter());
        ASSERT_EQ(back->Count(), 1);
        EXPECT_EQ(NoteText(back->At(0)->Note), "Error: wrong call|73");
    }
    TFilterRecord f = fixedFilter();
    f.Field(fiNote2) = {190, nfWithCall, 20};
    std::unique_ptr<TQsoRecord> written(qso("K1AB", Day(2024, 1, 5), 3600, 5, mdCW));
    std::string fileLine;
    ASSERT_EQ(ExportFixedRecord(*written, f, nullptr, fileLine), "");
    fileLine.resize(fileLine.find("\r\n"));
    fileLine.resize(209, ' ');
    fileLine.replace(127, 14, "Error: see log");
    fileLine.replace(189, 7, "nice op");
    struct Case {
        const char* band;  // in the band column, or null for the one written
        const char* note;  // the QSO's note once imported
    };
    for (const Case& c : {Case{nullptr, "Error: see log"}, Case{"2x ", "Error:Band=2x |Error: see log"}}) {
        SCOPED_TRACE(c.note);
        std::string line = fileLine;
        if (c.band)
            line.replace(32, 3, c.band);
        TQsoData log;
        Import(log, line + "\r\n", f);
        ASSERT_EQ(log.Count(), 1);
        EXPECT_EQ(NoteText(log.At(0)->Note), c.note);
        auto back = RoundTrip(log, f);
        const std::string first = ReadAll(dir.file("out.txt"));
        EXPECT_EQ(first.substr(127, 16), "Error: see log\r\n") << first;
        ASSERT_EQ(back->Count(), 1);
        EXPECT_EQ(NoteText(back->At(0)->Note), "Error: see log");

        log.FileName = dir.file("FIXED.KVL");
        ASSERT_TRUE(WriteLogFile(log, true));
        TQsoData loaded;
        ASSERT_TRUE(LoadLogFileInto(loaded, log.FileName, true, dpAbort));
        RoundTrip(loaded, f);
        EXPECT_EQ(ReadAll(dir.file("out.txt")).substr(127), "Error: see log\r\n");
        std::vector<const TQsoRecord*> all(loaded.Qsos().begin(), loaded.Qsos().end());
        ASSERT_TRUE(ExportQsos(dir.file("out.adi"), AdifFilter(), true, all, loaded).Written);
        std::string adif = ReadAll(dir.file("out.adi"));
        EXPECT_NE(adif.find("<notes:7>nice op"), std::string::npos) << adif;
        EXPECT_NE(adif.find("<comment:14>Error: see log"), std::string::npos) << adif;
        EXPECT_EQ(adif.find("<app_korval_errors:8>Band=2x ") != std::string::npos, c.band != nullptr) << adif;
        EXPECT_EQ(adif.find("app_korval_fixed"), std::string::npos) << adif;

        TQsoRecord edited = *loaded.At(0);
        edited.Note = nullptr;  // the record replaced keeps its own
        SetQsoNote(edited, std::string(c.note) + " again");
        loaded.ReplaceQso(edited, loaded.At(0));
        all.assign(loaded.Qsos().begin(), loaded.Qsos().end());
        ASSERT_TRUE(ExportQsos(dir.file("out.adi"), AdifFilter(), true, all, loaded).Written);
        adif = ReadAll(dir.file("out.adi"));
        EXPECT_NE(adif.find("<notes:7>nice op"), std::string::npos) << adif;
        EXPECT_EQ(adif.find("app_korval_errors"), std::string::npos) << adif;
    }
}

// A note longer than its column (60 here) is cut to the column. Line breaks ("|") and blanks the
// cut leaves at the column's end are not written: they read back as the end of the column, and
// the file read again would write the note without them. The note read back writes the same file.
TEST_F(FixedFieldTest, ANoteCutToItsColumnEndsInItsText)
{
    TQsoData log;
    TQsoRecord* a = qso("K1AB", Day(2024, 1, 5), 0, 5, mdCW);
    SetQsoNote(*a, "worked on 80m " + std::string(60, '|') + "73");
    log.InsertQso(a);
    auto back = RoundTrip(log, fixedFilter());
    const std::string first = ReadAll(dir.file("out.txt"));
    EXPECT_EQ(first.find('|'), std::string::npos) << first;
    ASSERT_EQ(back->Count(), 1);
    EXPECT_EQ(NoteText(back->At(0)->Note), "worked on 80m");
    RoundTrip(*back, fixedFilter());
    EXPECT_EQ(ReadAll(dir.file("out.txt")), first);
}
