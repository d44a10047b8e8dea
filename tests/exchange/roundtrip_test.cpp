// What goes out comes back: the small files of data/roundtrip/ (each shows one way an import and
// an export could lose or change what a file held; its README says which) and the fields a QSO
// record has no place for, kept beside the log in its companion file.
#include "exchange_fixture.h"

#include "exchange/adif_kept_values.h"
#include "exchange/export_driver.h"
#include "logbook/log_file.h"
#include "logbook/qso_lookup.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>

using namespace korval;
using namespace korval::test;

namespace {

// The records of an ADIF file as (tag, value) lists, tags in upper case, in the file's order.
using TFields = std::vector<std::pair<std::string, std::string>>;
std::vector<TFields> adifRecords(const std::string& text)
{
    std::vector<TFields> records;
    TFields cur;
    bool body = false;
    for (std::size_t p = 0; (p = text.find('<', p)) != std::string::npos;) {
        const std::size_t close = text.find('>', p);
        if (close == std::string::npos)
            break;
        const std::string field = text.substr(p + 1, close - p - 1);
        std::string name = field.substr(0, field.find(':'));
        for (char& c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::size_t len = field.find(':') == std::string::npos ? 0 : std::stoul(field.substr(field.find(':') + 1));
        const std::string value = text.substr(close + 1, len);
        p = close + 1 + len;
        if (name == "EOH") {
            body = true;
        } else if (body && name == "EOR") {
            records.push_back(cur);
            cur.clear();
        } else if (body && !value.empty()) {
            cur.emplace_back(name, value);
        }
    }
    return records;
}
std::string valueOf(const TFields& r, std::string_view tag)
{
    for (const auto& [t, v] : r)
        if (t == tag)
            return v;
    return {};
}

std::string roundtripFile(const std::string& name)
{
    return ReadAll(std::string(KORVAL_TEST_DATA) + "/roundtrip/" + name);
}

class RoundTrip : public ExchangeTest {
protected:
    // A log load looks country and zone up again, as the import did.
    void SetUp() override
    {
        ExchangeTest::SetUp();
        InstallCountryLookup();
    }
    void TearDown() override
    {
        SetQsoLookup(nullptr);
        ExchangeTest::TearDown();
    }
    std::string Export(TQsoData& log, const std::string& name = "out.adi")
    {
        const std::string file = dir.file(name);
        EXPECT_TRUE(ExportQsos(file, AdifFilter(), true, {log.Qsos().begin(), log.Qsos().end()}, log).Written);
        return ReadAll(file);
    }
    // Everything a QSO holds: its record, its note and the fields kept beside it.
    static std::string Whole(const TQsoData& log, const TQsoRecord& q)
    {
        std::uint8_t b[kQsoStoredSize];
        PutQsoStored(b, q);
        std::string s(reinterpret_cast<const char*>(b), sizeof b);
        s += "|note=" + std::string(NoteText(q.Note));
        // The kept fields as a set: an export writes some of them among the record's own.
        std::vector<std::string> kept;
        for (const TKeptField& f : log.Fields.Get(q))
            kept.push_back(std::string(f.Tag) + "=" + std::string(f.Value));
        std::sort(kept.begin(), kept.end());
        s += TQsoKeptFields::Has(q) ? "|kept" : "|none";
        for (const std::string& o : kept)
            s += "|" + o;
        return s;
    }
    // QSO by QSO, so that a failure names the QSOs that differ.
    static void expectSameQsos(const TQsoData& is, const TQsoData& was)
    {
        ASSERT_EQ(is.Count(), was.Count());
        for (int i = 0; i < is.Count(); ++i)
            EXPECT_EQ(Whole(is, *is.At(i)), Whole(was, *was.At(i))) << was.At(i)->Call.str();
    }
    static std::vector<std::string> Wholes(const TQsoData& log)
    {
        std::vector<std::string> all;
        for (const TQsoRecord* q : log.Qsos())
            all.push_back(Whole(log, *q));
        return all;
    }
};

} // namespace

// unmapped-fields.adi (written by hand as loggers and LoTW write them): every field of every
// record comes back in its own field with its own value, however the record holds it or not.
TEST_F(RoundTrip, FieldsTheRecordHasNoPlaceForComeBackEachInItsOwnField)
{
    const std::string text = roundtripFile("unmapped-fields.adi");
    TQsoData log;
    TImportResult r = Import(log, text);
    ASSERT_EQ(log.Count(), 3) << r.Summary;
    EXPECT_EQ(r.Summary.find("not kept"), std::string::npos) << r.Summary;
    const std::vector<TFields> in = adifRecords(text), out = adifRecords(Export(log));
    ASSERT_EQ(out.size(), in.size());
    for (const TFields& rec : in) {
        const std::string call = valueOf(rec, "CALL");
        SCOPED_TRACE(call);
        auto it = std::find_if(out.begin(), out.end(), [&](const TFields& o) { return valueOf(o, "CALL") == call; });
        ASSERT_NE(it, out.end());
        for (const auto& [tag, value] : rec) {
            // The record's own form: time with seconds.
            if (tag == "TIME_ON")
                EXPECT_EQ(valueOf(*it, tag).substr(0, value.size()), value) << tag;
            else
                EXPECT_EQ(valueOf(*it, tag), value) << tag;
        }
    }
}

// The log file keeps its layout byte for byte; the kept fields go to the companion file, saved and
// loaded with the log, and stay with each QSO through an edit, a delete, a re-sort and a merge.
TEST_F(RoundTrip, KeptFieldsLiveInTheCompanionFileAndStayWithTheirQsos)
{
    const std::string text = roundtripFile("unmapped-fields.adi");
    TQsoData log;
    Import(log, text);
    ASSERT_EQ(log.Count(), 3);
    ASSERT_EQ(log.KeptCount(), 3);
    const std::string firstExport = Export(log, "first.adi");

    log.FileName = dir.file("KEPT.KVL");
    ASSERT_TRUE(WriteLogFile(log, true));
    EXPECT_EQ(KeptFieldsFileName(log.FileName), dir.file("KEPT.KVF"));
    ASSERT_TRUE(std::filesystem::exists(dir.file("KEPT.KVF")));
    // The same log without kept fields gives the same log file, but for the mark at its end: the
    // number of the QSOs that keep fields in the companion, and the save that both name.
    {
        TQsoData plain;
        Import(plain, text);
        for (TQsoRecord* q : plain.Qsos())
            plain.Fields.Erase(*q);
        plain.FileName = dir.file("PLAIN.KVL");
        ASSERT_TRUE(WriteLogFile(plain, true));
        const std::string kept = ReadAll(log.FileName);
        const std::string plainBytes = ReadAll(dir.file("PLAIN.KVL"));
        EXPECT_EQ(plainBytes.substr(plainBytes.size() - 12), std::string("KVFIELDS\0\0\0\0", 12));
        const TKeptFieldsMark mark = ReadKeptFieldsMark(log.FileName);
        EXPECT_TRUE(mark.Save.Known());
        EXPECT_EQ(plainBytes.substr(0, plainBytes.size() - kKeptFieldsMarkBytes) + KeptFieldsMarkBytes(3, mark.Save), kept);
        EXPECT_FALSE(std::filesystem::exists(dir.file("PLAIN.KVF")));
    }

    TQsoData loaded;
    ASSERT_TRUE(LoadLogFileInto(loaded, log.FileName, true, dpAbort));
    EXPECT_EQ(Wholes(loaded), Wholes(log));
    EXPECT_EQ(Export(loaded, "loaded.adi"), firstExport);

    // An edit that moves the QSO to another place in the log's order keeps its fields with it.
    TQsoRecord* or7mr = loaded.At(0);
    ASSERT_EQ(or7mr->Call.view(), "OR7MR");
    const std::string kept(KeptTextOf(loaded, or7mr));
    TQsoRecord edited = *or7mr;
    edited.Date = Day(2025, 1, 1);
    or7mr->Note = nullptr;
    TQsoRecord* now = loaded.ReplaceQso(edited, or7mr);
    EXPECT_EQ(loaded.At(loaded.Count() - 1), now);
    EXPECT_EQ(KeptTextOf(loaded, now), kept);
    // A deleted QSO takes its fields with it; the others keep theirs.
    loaded.DeleteQso(loaded.At(0));
    EXPECT_EQ(loaded.KeptCount(), 2);
    loaded.FileName = dir.file("EDITED.KVL");
    ASSERT_TRUE(WriteLogFile(loaded, true));
    TQsoData again;
    ASSERT_TRUE(LoadLogFileInto(again, loaded.FileName, true, dpAbort));
    EXPECT_EQ(Wholes(again), Wholes(loaded));

    // Merged into another log, the file's QSOs bring their fields along.
    TQsoData other;
    other.InsertQso(MakeQso("K1AB", Day(2020, 1, 1), 0, 5, mdCW));
    ASSERT_TRUE(LoadLogFileInto(other, log.FileName, false, dpAbort));
    ASSERT_EQ(other.Count(), 4);
    EXPECT_EQ(other.KeptCount(), 3);
    for (const TQsoRecord* q : log.Qsos()) {
        int at = 0;
        ASSERT_TRUE(other.Find(*q, at));
        EXPECT_EQ(KeptTextOf(other, other.At(at)), KeptTextOf(log, q)) << q->Call.str();
    }
}

// A damaged companion file is refused with a message, never half read.
TEST_F(RoundTrip, DamagedCompanionFileIsRefused)
{
    TQsoData log;
    Import(log, roundtripFile("unmapped-fields.adi"));
    log.FileName = dir.file("DAMAGED.KVL");
    ASSERT_TRUE(WriteLogFile(log, true));
    std::string bytes = ReadAll(dir.file("DAMAGED.KVF"));
    bytes.resize(bytes.size() - 3);
    WriteAll(dir.file("DAMAGED.KVF"), bytes);
    TQsoData loaded;
    EXPECT_FALSE(LoadLogFileInto(loaded, log.FileName, true, dpAbort));
    ASSERT_FALSE(messages.texts().empty());
    EXPECT_NE(messages.texts().back().find("DAMAGED.KVF"), std::string::npos);
}

// A log of an older version keeps its kept values in an "ADIF<" line of the QSO's note: it
// still loads, and its export writes them back.
TEST_F(RoundTrip, OlderLogWithKeptValuesInTheNoteStillExports)
{
    TQsoData old(dir.file("OLD.KVL"));
    TQsoRecord* q = MakeQso("DL1X", Day(2024, 1, 2), 12 * 3600, 5, mdRTTY, 599, 59);
    SetQsoNote(*q, "ADIF<MODE:3>FT8<RST_SENT:3>-10|Freq=14.074|nice");
    old.InsertQso(q);
    ASSERT_TRUE(WriteLogFile(old, true));
    old.FileLock.Release();
    // As the older version wrote it: without the mark at the end that says the present form.
    std::string bytes = ReadAll(old.FileName);
    bytes.resize(bytes.size() - kKeptFieldsMarkBytes);
    WriteAll(old.FileName, bytes);
    TQsoData log;
    ASSERT_TRUE(LoadLogFileInto(log, old.FileName, true, dpAbort));
    const std::string out = Export(log);
    for (const char* item : {"<mode:3>FT8", "<rst_sent:3>-10", "<freq:6>14.074", "<comment:4>nice"})
        EXPECT_NE(out.find(item), std::string::npos) << item << "\n" << out;
}

// call-texts-home.adi and call-texts-laptop.adi (their README says what they hold): the QSO's own
// NAME and QTH come back with that QSO alone, in the letters the file wrote, after the laptop's
// log is merged into the home log, after a DL2ABC QSO is deleted, and when one DL2ABC QSO alone
// is exported; the callsign note shows the call's texts but gives no QSO its fields, and only
// what it holds beyond the texts of the call's QSOs goes out as their notes.
TEST_F(RoundTrip, EachQsoKeepsItsOwnTextsThroughMergeDeleteAndSearch)
{
    TQsoData laptop(dir.file("LAPTOP.KVL"));
    Import(laptop, roundtripFile("call-texts-laptop.adi"));
    ASSERT_EQ(laptop.Count(), 1);
    ASSERT_TRUE(WriteLogFile(laptop, true));
    laptop.FileLock.Release();
    TQsoData home;
    Import(home, roundtripFile("call-texts-home.adi"));
    ASSERT_EQ(home.Count(), 3);
    questions.policies = {dpSkip};
    ASSERT_TRUE(LoadLogFileInto(home, laptop.FileName, false, dpSkip));
    ASSERT_EQ(home.Count(), 4);
    EXPECT_EQ(home.GetCallNote("K1XYZ"), "Bob/Zden\xC4\x9Bk") << "the call's texts, merged";

    auto records = [&](const std::vector<const TQsoRecord*>& qsos) {
        const std::string file = dir.file("out.adi");
        EXPECT_TRUE(ExportQsos(file, AdifFilter(), true, qsos, home).Written);
        return adifRecords(ReadAll(file));
    };
    auto texts = [](const TFields& r) {
        return valueOf(r, "NAME") + "/" + valueOf(r, "QTH") + "/" + valueOf(r, "NOTES") + "/" + valueOf(r, "QSL_VIA");
    };
    const std::vector<TFields> all = records({home.Qsos().begin(), home.Qsos().end()});
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(texts(all[0]), "J\xC3\xBCrgen/Berlin//");
    EXPECT_EQ(texts(all[1]), "O\xC4\x9Fuz/K\xC3\xB6ln//");
    EXPECT_EQ(texts(all[2]), "Bob///");
    EXPECT_EQ(texts(all[3]), "Zden\xC4\x9Bk///");
    EXPECT_EQ(valueOf(all[3], "STATION_CALLSIGN"), "TO7TRL");
    EXPECT_EQ(valueOf(all[2], "LOTW_QSL_SENT"), "Y");

    // One DL2ABC QSO alone, as an export of a search writes it.
    const std::vector<TFields> second = records({home.At(1)});
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(texts(second[0]), "O\xC4\x9Fuz/K\xC3\xB6ln//");
    EXPECT_EQ(valueOf(second[0], "COMMENT"), "second QSO");

    // The deleted QSO's texts stay in the callsign note, where no QSO of the log gives them any
    // more: they go out as the call's notes, not as the other QSO's name and QTH.
    home.DeleteQso(home.At(0));
    const std::vector<TFields> left = records({home.Qsos().begin(), home.Qsos().end()});
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(texts(left[0]), "O\xC4\x9Fuz/K\xC3\xB6ln/J\xC3\xBCrgen|Berlin/");
}

// Every file of other programs (data/adif/) and of data/roundtrip/: imported, exported and
// imported again it gives the same QSOs, notes and kept fields, and the second export equals
// the first byte for byte; the log saved and loaded gives the same QSOs.
class RoundTripFiles : public RoundTrip, public ::testing::WithParamInterface<const char*> {};
std::string fileTestName(const ::testing::TestParamInfo<const char*>& info)
{
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

TEST_P(RoundTripFiles, ExportImportsToTheSameLogAndExportsTheSameBytes)
{
    const std::string text = ReadAll(std::string(KORVAL_TEST_DATA) + "/" + GetParam());
    TQsoData first;
    Import(first, text);
    ASSERT_GT(first.Count(), 0);
    const std::string out1 = Export(first, "first.adi");
    TQsoData second;
    Import(second, out1);
    expectSameQsos(second, first);
    for (int i = 0; i < first.Notes.Count(); ++i)
        EXPECT_EQ(second.GetCallNote(first.Notes.CallAt(i)), first.Notes.TextAt(i)) << first.Notes.CallAt(i);
    EXPECT_EQ(second.Notes.Count(), first.Notes.Count());
    EXPECT_EQ(Export(second, "second.adi"), out1);

    first.FileName = dir.file("SAVED.KVL");
    ASSERT_TRUE(WriteLogFile(first, true));
    TQsoData loaded;
    ASSERT_TRUE(LoadLogFileInto(loaded, first.FileName, true, dpAbort));
    expectSameQsos(loaded, first);
}

INSTANTIATE_TEST_SUITE_P(
    SharedFiles, RoundTripFiles,
    ::testing::Values("adif/cloudlog-0.1-backup.adi", "adif/csn-sat-5.668.adi", "adif/fle-sota.adi",
                      "adif/log4om-2.22.adi", "adif/minos-2.2.1-vhf-contest.adi", "adif/n3fjp-aclog-7.0.adi",
                      "adif/qlog-0.34-lu7hf.adi", "adif/qlog-all-fields.adi", "adif/skcclogger-3.00.adi",
                      "roundtrip/alaska-counties.adi", "roundtrip/call-13-blank.adi", "roundtrip/call-mm-13.adi",
                      "roundtrip/call-note-file-order.adi", "roundtrip/call-note-five-qsos.adi",
                      "roundtrip/call-note-two-qsos.adi", "roundtrip/callnote-over-255.adi",
                      "roundtrip/call-texts-home.adi", "roundtrip/call-texts-laptop.adi",
                      "roundtrip/county-without-state.adi", "roundtrip/error-item-bar.adi",
                      "roundtrip/error-item-double-blank.adi", "roundtrip/long-notes-337.adi",
                      "roundtrip/long-notes-beside-qth.adi", "roundtrip/name-utf8-pass.adi",
                      "roundtrip/note-8bit-240.adi", "roundtrip/note-8bit-cut-sequence.adi",
                      "roundtrip/state-8bit.adi", "roundtrip/unmapped-fields.adi", "roundtrip/adif-316-excerpt.adi"),
    fileTestName);

// adif-316-excerpt.adi, records of the ADIF 3.1.6 test file (its README says which): every field of
// every record comes back as the file wrote it from the log saved and loaded again: calls in small
// letters, a BAND beside a FREQ of another band (54.000001 MHz is the lower edge of ADIF's 5 m
// band, 54 the upper of its 6 m band), an 8-character GRIDSQUARE with its GRIDSQUARE_EXT.
TEST_F(RoundTrip, RecordsOfTheAdifTestFileComeBackAsWritten)
{
    const std::string text = roundtripFile("adif-316-excerpt.adi");
    TQsoData log(dir.file("TEST316.KVL"));
    Import(log, text);
    ASSERT_TRUE(WriteLogFile(log, true));
    log.FileLock.Release();
    TQsoData loaded;
    ASSERT_TRUE(LoadLogFileInto(loaded, log.FileName, true, dpAbort));
    const std::vector<TFields> in = adifRecords(text), out = adifRecords(Export(loaded));
    ASSERT_EQ(in.size(), 8u);
    ASSERT_EQ(out.size(), in.size());
    for (const TFields& rec : in) {
        const std::string key = valueOf(rec, "CALL") + " " + valueOf(rec, "QSO_DATE") + " " + valueOf(rec, "TIME_ON");
        auto it = std::find_if(out.begin(), out.end(), [&](const TFields& o) {
            return valueOf(o, "CALL") + " " + valueOf(o, "QSO_DATE") + " " + valueOf(o, "TIME_ON") == key;
        });
        ASSERT_NE(it, out.end()) << key << " is not in the export";
        for (const auto& [tag, value] : rec)
            EXPECT_EQ(valueOf(*it, tag), value) << key << " " << tag;
    }
}

// One record per row, of the shipped country database and the import's default settings (simple
// errors not reported): saved, loaded and exported, each field the record cannot hold as the file
// wrote it comes back so, or the summary says why not; the export reads back to the same QSO and
// the same bytes. A county of another state than STATE is a county of Massachusetts and of Rhode
// Island alike (ADIF's county list has "MA,Bristol" and "RI,Bristol").
struct TAsGivenCase {
    std::string tags;                 // after QSO_DATE, TIME_ON and MODE
    std::vector<std::string> items;   // in the export as they are
    std::vector<std::string> absent;  // not in the export
    std::string summary;              // in the import's summary
};
class ComesBackAsGiven : public RoundTrip, public ::testing::WithParamInterface<TAsGivenCase> {
protected:
    void SetUp() override
    {
        RoundTrip::SetUp();
        std::string reason;
        ASSERT_TRUE(LoadCountryFileFrom(std::string(KORVAL_SOURCE_DIR) + "/data/SAVE/KORVAL.CTY", false, &reason)) << reason;
        Config.SetImportDiagnostics(false);
        Config.SetImportConflictAction(1);
    }
    void TearDown() override
    {
        FreeCountryData(false);
        RoundTrip::TearDown();
    }
};

TEST_P(ComesBackAsGiven, FromTheLogSavedAndLoaded)
{
    const TAsGivenCase& c = GetParam();
    TQsoData log(dir.file("GIVEN.KVL"));
    const TImportResult r = Import(log, "<eoh><qso_date:8>20240102<time_on:6>120000<mode:2>CW" + c.tags + "<eor>");
    ASSERT_EQ(log.Count(), 1) << r.Summary;
    if (!c.summary.empty()) {
        EXPECT_NE(r.Summary.find(c.summary), std::string::npos) << r.Summary;
    }
    ASSERT_TRUE(WriteLogFile(log, true));
    log.FileLock.Release();
    TQsoData loaded;
    ASSERT_TRUE(LoadLogFileInto(loaded, log.FileName, true, dpAbort));
    const std::string out = Export(loaded, "first.adi");
    for (const std::string& item : c.items)
        EXPECT_NE(out.find(item), std::string::npos) << item << "\n" << out;
    for (const std::string& item : c.absent)
        EXPECT_EQ(out.find(item), std::string::npos) << item << "\n" << out;
    TQsoData back;
    Import(back, out);
    expectSameQsos(back, loaded);
    EXPECT_EQ(Export(back, "second.adi"), out);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ComesBackAsGiven,
    ::testing::Values(
        TAsGivenCase{"<call:5>W1ABC<band:3>20m<state:2>RI<cnty:10>MA,Bristol", {"<state:2>RI", "<cnty:10>MA,Bristol"}, {"RI,Bristol"}, ""},
        // an empty report is the record's 0, and goes back out empty
        TAsGivenCase{"<call:5>W1ABC<band:3>20m<rst_sent:0><rst_rcvd:3>579", {"<rst_sent:0>", "<rst_rcvd:3>579"}, {"<rst_sent:1>"}, ""},
        // a call in small letters, with a dash (the record holds K1AB/P)
        TAsGivenCase{"<call:3>g5o<band:3>20m", {"<call:3>g5o"}, {"G5O"}, ""},
        TAsGivenCase{"<call:6>k1ab-p<band:3>20m", {"<call:6>k1ab-p"}, {"K1AB/P"}, ""},
        // a BAND of no band beside a FREQ that gives one
        TAsGivenCase{"<call:5>W1ABC<band:2>xx<freq:6>14.025", {"<band:2>xx", "<freq:6>14.025"}, {"<band:3>20m"}, ""},
        // of a UTF-8 file, a name with a stray byte: read as 8-bit text, which the summary says
        TAsGivenCase{"<call:5>W1ABC<band:3>20m<qth:5>K\xC3\xB6ln<name:8>Bad\xC3" "Byte", {"<qth:5>K\xC3\xB6ln", "<name:9>Bad\xC3\x83" "Byte"}, {},
                     "NAME: One value not in UTF-8 as the rest of the file, read as 8-bit text and exported in UTF-8"}));

// One record per row, imported and exported: the items the export must hold, as the file wrote
// them.
struct TBackCase {
    std::string tags;
    std::vector<std::string> items;
};
class FieldComesBack : public RoundTrip, public ::testing::WithParamInterface<TBackCase> {};

TEST_P(FieldComesBack, AsTheFileWroteIt)
{
    TQsoData log;
    Import(log, std::string("<eoh><call:4>W1AW<qso_date:8>20240102<time_on:4>1200<mode:2>CW") + GetParam().tags + "<eor>");
    ASSERT_EQ(log.Count(), 1);
    const std::string out = Export(log);
    for (const std::string& item : GetParam().items)
        EXPECT_NE(out.find(item), std::string::npos) << item << "\n" << out;
    // The import's own error items never go out as the operator's comment.
    EXPECT_EQ(out.find(">Error:"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FieldComesBack,
    ::testing::Values(
        // a comment's blanks as written
        TBackCase{"<band:3>20m<comment:12>599  tnx  73", {"<comment:12>599  tnx  73"}},
        // a comment longer than the QSO's note, whole
        TBackCase{"<band:3>20m<comment:300>" + std::string(300, 'c'), {"<comment:300>" + std::string(300, 'c')}},
        // a state written out, which names no state of the record
        TBackCase{"<band:3>20m<state:11>Connecticut", {"<state:11>Connecticut"}},
        // the serial number sent in its own field, not in the comment
        TBackCase{"<band:3>40m<stx:3>007<srx:6>114 EA", {"<stx:3>007", "<SRX:6>114 EA"}},
        // a card requested, a grid of 8 characters
        TBackCase{"<band:3>20m<qsl_rcvd:1>R<qsl_sent:1>N<gridsquare:8>FN31pr45", {"<qsl_rcvd:1>R", "<qsl_sent:1>N", "<gridsquare:8>FN31pr45"}},
        // FREQ in Hz of a satellite's downlink on another band, and a negative one
        TBackCase{"<band:2>2m<prop_mode:3>SAT<freq:9>436804070", {"<band:2>2m", "<freq:9>436804070"}},
        TBackCase{"<band:3>20m<freq:10>-556636544", {"<band:3>20m", "<freq:10>-556636544"}}));

// One record per row as another program wrote it: exported, the export holds each field as the
// file wrote it, nothing the file did not give, no field twice; and read again it gives the
// same QSO and the same export, byte for byte.
struct TWrittenCase {
    std::string tags;                 // after CALL W1AW and QSO_DATE
    std::vector<std::string> items;   // in the export as they are
    std::vector<std::string> absent;  // not in the export
};
class AsWritten : public RoundTrip, public ::testing::WithParamInterface<TWrittenCase> {};

TEST_P(AsWritten, ComesBackAndReadsBackToTheSameExport)
{
    TQsoData log;
    Import(log, "<eoh>\n<call:4>W1AW<qso_date:8>20240102" + GetParam().tags + "<eor>\n");
    ASSERT_EQ(log.Count(), 1);
    const std::string out = Export(log, "first.adi");
    for (const std::string& item : GetParam().items)
        EXPECT_NE(out.find(item), std::string::npos) << item << "\n" << out;
    for (const std::string& item : GetParam().absent)
        EXPECT_EQ(out.find(item), std::string::npos) << item << "\n" << out;
    const std::vector<TFields> records = adifRecords(out);
    ASSERT_EQ(records.size(), 1u);
    std::set<std::string> tags;
    for (const auto& [tag, value] : records[0])
        EXPECT_TRUE(tags.insert(tag).second) << tag << " twice\n" << out;
    TQsoData back;
    Import(back, out);
    expectSameQsos(back, log);
    EXPECT_EQ(Export(back, "second.adi"), out);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AsWritten,
    ::testing::Values(
        // modes the table files under another, with their submodes
        TWrittenCase{"<band:3>20m<mode:5>MTONE<submode:8>SCAMP_OO<rst_sent:2>59<rst_rcvd:2>59",
                     {"<mode:5>MTONE", "<submode:8>SCAMP_OO"}, {"<mode:3>SSB"}},
        TWrittenCase{"<band:3>20m<mode:3>FSK<submode:10>SCAMP_FAST", {"<mode:3>FSK", "<submode:10>SCAMP_FAST"}, {"RTTY"}},
        // QSL statuses queued and ignored
        TWrittenCase{"<band:3>20m<mode:2>CW<qsl_sent:1>Q<qsl_rcvd:1>N", {"<qsl_sent:1>Q", "<qsl_rcvd:1>N"}, {"<qsl_sent:1>Y"}},
        TWrittenCase{"<band:3>20m<mode:2>CW<qsl_sent:1>I<qsl_rcvd:1>I", {"<qsl_sent:1>I", "<qsl_rcvd:1>I"}, {"<qsl_sent:1>Y"}},
        // a county written out, which the county database names otherwise
        TWrittenCase{"<band:3>20m<mode:2>CW<state:2>CA<cnty:21>CA,LOS ANGELES COUNTY",
                     {"<cnty:21>CA,LOS ANGELES COUNTY"}, {"CA,Los Angeles"}},
        // no report, no QSL received, where the file gave none
        TWrittenCase{"<band:3>20m<mode:3>SSB<time_on:6>120000", {"<mode:3>SSB"}, {"rst_sent", "rst_rcvd", "qsl_rcvd"}},
        TWrittenCase{"<band:3>20m<mode:2>CW<rst_sent:3>5NN", {"<rst_sent:3>5NN"}, {"rst_rcvd"}},
        // a frequency outside ADIF's band, on the band the table widens it to
        TWrittenCase{"<band:3>17m<mode:2>CW<freq:9>18.208000", {"<band:3>17m", "<freq:9>18.208000"}, {"Freq="}},
        // a time without seconds
        TWrittenCase{"<time_on:4>1632<band:3>20m<mode:2>CW", {"<time_on:4>1632"}, {"163200"}},
        // leading and double blanks
        TWrittenCase{"<band:3>20m<mode:2>CW<name:13>  Jo  Smith  <qsl_via:6>  W1XX<notes:7>a  b   ",
                     {"<name:13>  Jo  Smith  ", "<qsl_via:6>  W1XX", "<notes:7>a  b   "}, {}},
        // a character cut off at the end of a name of a UTF-8 file
        TWrittenCase{"<band:3>20m<mode:2>CW<qth:5>K\xC3\xB6ln<name:4>Jos\xC3", {"<name:4>Jos\xC3", "<qth:5>K\xC3\xB6ln"},
                     {"Jos\xC3\x83"}},
        // a prefix of 8-bit text the import refuses, and a value longer than 255 bytes
        TWrittenCase{"<band:3>20m<mode:2>CW<dxcc:1>\xCE<cqz:2>4\xCE", {"<app_korval_errors:"}, {}},
        TWrittenCase{"<band:3>20m<mode:2>CW<app_x_long:300>" + std::string(300, 'x'),
                     {"<app_x_long:300>" + std::string(300, 'x')}, {}},
        // a county and a state written otherwise, with a letter beyond ASCII: of a UTF-8 file as it
        // came, of an 8-bit file in UTF-8 (Windows-1252's D1 and E9 are U+00D1 and U+00E9), never
        // as 8-bit bytes behind the mark of UTF-8
        TWrittenCase{"<band:3>20m<mode:2>CW<state:2>NM<cnty:12>NM,DO\xC3\x91" "A ANA", {"<cnty:12>NM,DO\xC3\x91" "A ANA"},
                     {"\xEF\xBB\xBF"}},
        TWrittenCase{"<band:3>20m<mode:2>CW<state:2>NM<cnty:11>NM,DO\xD1" "A ANA", {"<cnty:12>NM,DO\xC3\x91" "A ANA"},
                     {"\xEF\xBB\xBF"}},
        TWrittenCase{"<band:3>20m<mode:2>CW<state:6>Qu\xE9" "bec", {"<state:7>Qu\xC3\xA9" "bec"}, {"\xEF\xBB\xBF"}},
        // a comment that reads as a frequency line, of a record without FREQ: no FREQ goes out;
        // a FREQ beside a comment whose second line reads as it: the FREQ goes out
        TWrittenCase{"<band:3>20m<mode:2>CW<comment:11>Freq=14.303", {"<comment:11>Freq=14.303"}, {"<freq"}},
        TWrittenCase{"<band:3>20m<mode:2>CW<freq:6>14.303<comment:16>abc\r\nFreq=14.303",
                     {"<freq:6>14.303", "<comment:16>abc\r\nFreq=14.303"}, {}},
        // a BAND no table knows, of a satellite QSO and of a QSO on a microwave frequency, whose
        // export the next import reads as a satellite's
        TWrittenCase{"<band:2>LU<mode:2>CW<prop_mode:3>SAT", {"<band:2>LU", "<prop_mode:3>SAT"}, {"Band="}},
        TWrittenCase{"<mode:3>SSB<freq:5>14200<band:2>LU", {"<band:2>LU", "<freq:5>14200"}, {"Band="}},
        // a band as written ("20M"), beside a frequency of no ADIF band
        TWrittenCase{"<band:3>20M<mode:3>SSB<freq:9>1440.4000", {"<band:3>20M", "<freq:9>1440.4000"}, {"20m"}}));

// Records as no logging program writes them (the shapes the fuzz harness found): whatever the
// file, the first export reads back to the same QSOs, and its import exports to the same bytes.
TEST_F(RoundTrip, WhateverTheFileTheFirstExportReadsBackToItself)
{
    const std::string head = "<call:4>W1AW<qso_date:8>20240102<time_on:6>120000";
    std::vector<std::string> files = {
        // 8-bit values the import refuses, whose error items pass 255 bytes in UTF-8
        "<eoh>" + head + "<band:3>20m<mode:2>CW<gridsquare:100>" + std::string(100, '\xB5') + "<iota:100>" +
            std::string(100, '\xE9') + "<eor>",
        // a grid given again, the later one not a grid
        "<eoh>" + head + "<band:3>20m<mode:2>CW<gridsquare:6>FN31PR<gridsquare:6>IO8sl_<eor>",
        // a call with a line break in it
        "<eoh><call:8>\r\nDL1ABC<qso_date:8>20240102<time_on:4>1200<band:3>20m<mode:2>CW<eor>",
        // a county of another state than STATE
        "<eoh>" + head + "<band:3>20m<mode:2>CW<state:2>OH<cnty:9>AL,MORGAN<eor>",
        // a microwave frequency (the satellite band's), a propagation mode other than SAT
        "<eoh>" + head + "<mode:3>SSB<freq:5>14200<prop_mode:2>SA<eor>",
        // an exchange of three characters of the program's set, five bytes in UTF-8
        "<eoh>" + head + "<band:3>20m<mode:2>CW<name:4>J\xC3\xB6n<srx:5>00\xE2\x80\xB0<eor>",
        // a card not sent, with a date
        "<eoh>" + head + "<band:3>20m<mode:2>CW<qsl_sent:1>N<qslsdate:8>20240105<eor>",
        // a report of a line break, of a mode the table does not know
        "<eoh>" + head + "<band:3>20m<mode:2>3.<rst_sent:1>\r<rst_rcvd:4>\r\n>><eor>",
        // an exchange longer than the record's with a line break in its first four characters
        "<eoh>" + head + "<band:3>20m<mode:2>CW<srx:5>SP\n<M<eor>",
        // a 10-10 number with line breaks, longer than the record's and within it
        "<eoh>" + head + "<band:3>20m<mode:2>CW<ten_ten:20>\r\n\r\n<qso_date:8>2022<eor>",
        "<eoh>" + head + "<band:3>20m<mode:2>CW<ten_ten:4>12\n3<eor>",
        // a mode the tables do not know, of a UTF-8 file, with a line of UTF-8 and a line of an
        // 8-bit byte
        "<eoh>" + head + "<band:3>20m<mode:5>\xC3\xA9\r\n\xF6<eor>",
        // an ARRL section given again, the earlier one of a state, the later one of none; a
        // county without a state and a zone
        "<eoh><call:4>N1MM<qso_date:8>20240102<time_on:4>1200<band:3>20m<mode:3>SSB<arrl_sect:3>CAL<cnty:9>New Haven"
        "<cqz:1>5<arrl_sect:2>CA<eor>",
        // of a UTF-8 file, a 10-10 number with an 8-bit byte, longer than the record's; a call
        // and an exchange each with a line of UTF-8 and a line of an 8-bit byte
        "<eoh>" + head + "<band:3>20m<mode:2>CW<name:4>J\xC3\xB6n<ten_ten:10>AK\xF9Made by<eor>",
        "<eoh><call:5>\xC3\xA9\r\n\xF6<qso_date:8>20240102<time_on:4>1200<band:3>20m<mode:2>CW<srx:5>\xC3\xA9\r\n\xF6<eor>",
        // a comment given again, the first one of a UTF-8 file cut in a character; and so in a
        // line with a letter the program's character set lacks
        "<eoh>" + head + "<band:3>20m<mode:2>CW<name:4>J\xC3\xB6n<comment:3>ab\xC3<comment:2>cd<eor>",
        "<eoh>" + head + "<band:3>20m<mode:2>CW<comment:5>O\xC4\x9FK\xC3<comment:1>:<eor>",
        // a satellite QSO without BAND and FREQ, whose comment reads as a frequency line
        "<eoh><call:4>W1AW<qso_date:8>20240102<time_on:6>120000<mode:2>CW<prop_mode:3>SAT<comment:11>Freq=14.303<eor>",
        // a county of a call's state with no state before its comma
        "<eoh><call:6>KL7XYZ<qso_date:8>20240102<time_on:4>1200<band:3>20m<mode:2>CW<cnty:17>#\xA4,Aleutians East<eor>",
        // of a UTF-8 file, a report of 32 8-bit characters, longer in UTF-8
        "<eoh>" + head + "<band:3>20m<mode:2>CW<name:4>J\xC3\xB6n<rst_rcvd:32>" + std::string(32, '\xB1') + "<eor>",
        // of a UTF-8 file, a report and a grid the import refuses, of 200 8-bit characters, more
        // than 255 bytes in UTF-8
        "<eoh>" + head + "<band:3>20m<mode:2>CW<name:4>J\xC3\xB6n<rst_rcvd:200>" + std::string(200, '\xC7') + "<eor>",
        "<eoh>" + head + "<band:3>20m<mode:2>CW<name:4>J\xC3\xB6n<gridsquare:200>" + std::string(200, '\xC7') + "<eor>",
        // a zone, an IOTA reference and a DXCC entity of 8-bit characters, fewer than 255 but more
        // than 255 bytes in UTF-8 (the zone's digits at both ends), of an 8-bit and of a UTF-8 file
        "<eoh>" + head + "<band:3>20m<mode:2>CW<cqz:132>1" + std::string(130, '\xFF') + "5<eor>",
        "<eoh>" + head + "<band:3>20m<mode:2>CW<name:4>J\xC3\xB6n<cqz:132>1" + std::string(130, '\xFF') + "5<eor>",
        "<eoh>" + head + "<band:3>20m<mode:2>CW<iota:132>EU" + std::string(130, '\xE9') + "<eor>",
        "<eoh>" + head + "<band:3>20m<mode:2>CW<name:4>J\xC3\xB6n<iota:132>EU" + std::string(130, '\xE9') + "<eor>",
        "<eoh>" + head + "<band:3>20m<mode:2>CW<dxcc:132>DL" + std::string(130, '\xE9') + "<eor>",
        "<eoh>" + head + "<band:3>20m<mode:2>CW<name:4>J\xC3\xB6n<dxcc:132>DL" + std::string(130, '\xE9') + "<eor>",
        // the satellite band by the file's own word for it, with another propagation mode
        "<eoh>" + head + "<band:3>SAT<mode:2>CW<prop_mode:3>ly\n<eor>",
        // a county of another state than STATE, with a line break after it
        "<eoh><call:5>W6ABC<qso_date:8>20240102<time_on:4>1200<band:3>20m<mode:2>CW<state:2>CA<cnty:15>NY,LOS ANGELES\n<eor>",
        // a county of another state than STATE, after an error line the note has no room for
        "<eoh><call:5>W6ABC<qso_date:8>20240102<time_on:4>1200<band:3>20m<mode:2>CW<gridsquare:250>" + std::string(250, 'g') +
            "<state:2>CA<cnty:14>NY,LOS ANGELES<eor>",
        // ... and after one the import cut right behind an item, which leaves it two characters short
        "<eoh><call:5>W6ABC<qso_date:8>20240102<time_on:4>1200<band:3>20m<mode:2>CW<gridsquare:233>" + std::string(233, 'g') +
            "<cqz:2>99<state:2>CA<cnty:14>NY,LOS ANGELES<eor>",
        // a FREQ that does not read, and a comment that reads as a frequency line
        "<eoh>" + head + "<band:3>20m<mode:2>CW<freq:3>\x03`2<comment:11>Freq=14.303<eor>",
        // a comment whose first line reads as a frequency line, and a second line
        "<eoh>" + head + "<band:3>20m<mode:2>CW<comment:11>Freq=14\nabc<eor>",
        // QSL statuses that begin with a carriage return before their "Y" (a card received, one sent)
        "<eoh>" + head + "<band:3>20m<mode:2>CW<qsl_rcvd:4>\rYes<eor>",
        "<eoh>" + head + "<band:3>20m<mode:2>CW<qsl_sent:4>\rYes<eor>",
        "<eoh>" + head + "<band:3>20m<mode:2>CW<qsl_sent:4>\rYes<qslsdate:8>20240105<eor>",
        // error items of an export with line breaks in them, and a bar, before this import's own
        "<eoh>" + head + "<band:3>20m<mode:2>CW<app_korval_errors:12>20\r\n<e>90\n<A<dxcc:3>20M<eor>",
        "<eoh>" + head + "<band:3>20m<mode:2>CW<app_korval_errors:5>a|b c<comment:2>hi<eor>",
    };
    TCountyRecord aleutians{"AK013", "Aleutians East"};
    CountryDb.Counties->InsertRecord(aleutians.ToBytes().data());
    // A comment whose first line reads as a frequency line, after an error line that leaves
    // that line no room whole.
    for (int n : {150, 200})
        files.push_back("<eoh>" + head + "<band:3>20m<mode:2>CW<gridsquare:120>" + std::string(120, 'g') + "<comment:" +
                        std::to_string(n + 2) + ">Freq=Antenne" + std::string(static_cast<std::size_t>(n) - 12, 'a') + "|b<eor>");
    // Error lines that fill the note to every length about its end, with a frequency and a
    // comment after them.
    for (int n = 90; n < 130; ++n)
        files.push_back("<eoh>" + head + "<band:3>20m<mode:2>CW<freq:6>14.025<gridsquare:120>" + std::string(120, 'g') + "<iota:" +
                        std::to_string(n) + ">" + std::string(static_cast<std::size_t>(n), 'i') + "<comment:5>a|, b<eor>");
    for (const std::string& file : files) {
        TQsoData log;
        Import(log, file);
        ASSERT_EQ(log.Count(), 1) << file;
        const std::string out = Export(log, "first.adi");
        TQsoData back;
        Import(back, out);
        expectSameQsos(back, log);
        EXPECT_EQ(Export(back, "second.adi"), out) << file;
    }
}

// A TIME_ON of four digits and a line break ("1200" CR LF), in the minute of a QSO with seconds
// that comes before it in the log, either QSO first in the file: read again, the export gives
// each QSO its time again (the import makes up a second for a time without seconds in a minute
// already met), and the second export equals the first.
TEST_F(RoundTrip, ATimeWithALineBreakReadsBackToTheSameTime)
{
    for (const char* calls : {"W1AWK1AB", "K1ABW1AW"}) {
        const std::string a(calls, 4), b(calls + 4, 4);
        TQsoData log;
        Import(log, "<eoh><call:4>" + a + "<qso_date:8>20240102<time_on:6>1200\r\n<band:3>20m<mode:2>CW<eor><call:4>" + b +
                        "<qso_date:8>20240102<time_on:6>120000<band:3>20m<mode:2>CW<eor>");
        ASSERT_EQ(log.Count(), 2);
        const std::string out = Export(log, "first.adi");
        TQsoData back;
        Import(back, out);
        ASSERT_EQ(back.Count(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(back.At(i)->Time, log.At(i)->Time) << calls << " " << log.At(i)->Call.str();
        EXPECT_EQ(Export(back, "second.adi"), out) << calls;
    }
}

// Notes the operator typed into QSOs logged here: with a bar first, a "Freq=" line after the
// first, an "Error:" line of his own. Exported and read again, each note is the same, and the
// second export equals the first.
TEST_F(RoundTrip, NotesTypedInTheProgramComeBackAsTyped)
{
    TQsoData log;
    const char* notes[] = {"|first line empty", "nice|Freq=14.074", "Error: QSL went astray|resent", "a|Error:b",
                           "Freq=7.0100|on 40"};
    int minute = 0;
    for (const char* note : notes) {
        TQsoRecord* q = MakeQso("DL1ABC", Day(2024, 1, 2), 3600 + 60 * minute++, 3, mdCW);
        SetQsoNote(*q, note);
        log.InsertQso(q);
    }
    const std::string out = Export(log, "typed.adi");
    TQsoData back;
    Import(back, out);
    ASSERT_EQ(back.Count(), log.Count());
    for (int i = 0; i < log.Count(); ++i)
        EXPECT_EQ(Note(back.At(i)), Note(log.At(i)));
    EXPECT_EQ(Export(back, "again.adi"), out);
}

// A zone taken from the file ("Accept imported values") for a call the country file cannot
// place: the log saved and loaded again keeps it, and so does another log it is merged into on a
// computer without the import's exception; the export writes it as the file did.
TEST_F(RoundTrip, AZoneTakenFromTheFileStaysAfterALoadAndAMerge)
{
    Config.SetImportConflictAction(2);
    TQsoData log(dir.file("ZONE.KVL"));
    Import(log, "<eoh><call:6>ZZ9XYZ<qso_date:8>20240102<time_on:4>1200<band:3>20m<mode:2>CW<cqz:2>27<eor>");
    ASSERT_EQ(log.Count(), 1);
    ASSERT_EQ(log.At(0)->Zone, 27);
    ASSERT_TRUE(WriteLogFile(log, true));
    log.FileLock.Release();
    TQsoData loaded;
    ASSERT_TRUE(LoadLogFileInto(loaded, log.FileName, true, dpAbort));
    EXPECT_EQ(loaded.At(0)->Zone, 27);

    CountryDb = MakeFixtureDb();  // another computer: no exception of the call
    TQsoData other;
    other.InsertQso(MakeQso("K1AB", Day(2020, 1, 1), 0, 5, mdCW));
    ASSERT_TRUE(LoadLogFileInto(other, log.FileName, false, dpSkip));
    ASSERT_EQ(other.Count(), 2);
    EXPECT_EQ(other.At(1)->Zone, 27);
    EXPECT_NE(Export(other).find("<cqz:2>27"), std::string::npos);
}

// A field the record holds once, given twice in one record with different values: the later one
// stands and the summary names the earlier one as kept nowhere.
TEST_F(RoundTrip, FieldKeptNowhereIsNamedInTheSummary)
{
    TQsoData log;
    TImportResult r = Import(log, "<eoh><call:4>W1AW<qso_date:8>20240102<band:3>20m<mode:2>CW<call:4>W1AX<eor>");
    ASSERT_EQ(log.Count(), 1);
    EXPECT_EQ(log.At(0)->Call.view(), "W1AX");
    EXPECT_NE(r.Summary.find("CALL: One field kept nowhere"), std::string::npos) << r.Summary;
}

// With the note filter Frequency the frequency stays out of the note, but not out of the log.
TEST_F(RoundTrip, NoteFilterFrequencyStillKeepsTheFrequency)
{
    TFilterRecord f = AdifFilter();
    f.FilterFreq = true;
    TQsoData log;
    Import(log, "<eoh><call:4>W1AW<qso_date:8>20240102<band:3>20m<mode:2>CW<freq:6>14.025<eor>", f);
    ASSERT_EQ(log.Count(), 1);
    EXPECT_EQ(Note(log.At(0)), "");
    EXPECT_NE(Export(log).find("<freq:6>14.025"), std::string::npos);
}
