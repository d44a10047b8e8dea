// The fields QSOs keep beyond their records: the logbook's store of them (values that repeat
// stored once, each QSO a short run of numbers), the edits they go through, and the log's
// companion file (KVF) that keeps them, including one of an older version, a log changed
// without its companion, and a log copied without it.
#include "logbook/kept_fields_file.h"
#include "logbook/log_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/record_bytes.h"
#include "fake_lookup.h"
#include "platform/message_dlg.h"
#include "test_support.h"

using namespace korval;
using korval::test::FakeLookup;
using korval::test::NewQso;
using korval::test::ReadAll;
using korval::test::TempDir;
using korval::test::WriteAll;

namespace {

std::string Text(const TQsoData& log, const TQsoRecord* q) { return KeptText(log.Fields.Get(*q)); }

// The log file as a program that does not know the companion writes it, or the Korval before
// the mark: it ends after its SWL records.
void CutMark(const std::string& file)
{
    std::string bytes = ReadAll(file);
    const TKeptFieldsMark mark = ReadKeptFieldsMark(file);
    ASSERT_GE(mark.Count, 0);
    bytes.resize(bytes.size() - kKeptFieldsMarkBytes - (mark.Save.Known() ? kLogSaveMarkBytes : 0));
    WriteAll(file, bytes);
}

std::string Fixture(const char* name) { return std::string(KORVAL_TEST_DATA) + "/" + name; }

// A log of n QSOs, each keeping the fields of a log as LoTW users have it: the same station
// fields on every QSO, a date and time of its own.
void FillStationLog(TQsoData& log, int n)
{
    for (int i = 0; i < n; ++i) {
        TQsoRecord* q = NewQso(i % 2 ? "DL1ABC" : "K1XYZ", static_cast<std::uint16_t>(40000 + i / 100), (i % 100) * 60);
        log.InsertQso(q);
        const std::string off = std::to_string(100000 + i % 2400);
        log.Fields.Set(*q, {{"STATION_CALLSIGN", "DL0XYZ"}, {"OPERATOR", "DL1XYZ"}, {"TX_PWR", "100"},
                            {"LOTW_QSL_RCVD", i % 3 ? "Y" : "N"}, {"TIME_OFF", off}});
    }
}

} // namespace

// 20,000 QSOs keep five fields each: the store holds each distinct value once, and its bytes per
// QSO are those of a short run of numbers, not of the texts.
TEST(KeptFields, ValuesThatRepeatAreStoredOnce)
{
    TQsoData log;
    FillStationLog(log, 20000);
    EXPECT_EQ(log.KeptCount(), 20000);
    // "", DL0XYZ, DL1XYZ, 100, Y, N and 2,400 times off.
    EXPECT_EQ(log.Fields.ValueCount(), 6u + 2400u);
    EXPECT_LT(log.Fields.MemoryBytes() / 20000.0, 24.0);
    EXPECT_EQ(Text(log, log.At(1)), "ADIF<STATION_CALLSIGN:6>DL0XYZ<OPERATOR:6>DL1XYZ<TX_PWR:3>100<LOTW_QSL_RCVD:1>Y"
                                    "<TIME_OFF:6>100001");
    std::string_view v;
    ASSERT_TRUE(log.Fields.Find(*log.At(0), "LOTW_QSL_RCVD", &v));
    EXPECT_EQ(v, "N");
    EXPECT_FALSE(log.Fields.Find(*log.At(0), "NAME"));
}

// The record that replaces a QSO in an edit takes its fields, less those that stood for a
// field the edit changed; a QSO deleted takes its own with it; compacting the store changes no
// QSO's fields.
TEST(KeptFields, EditsKeepTheQsosFieldsButThoseOfWhatChanged)
{
    TQsoData log;
    TQsoRecord* q = NewQso("TU3YXC", 40000, 3600, 5, 13);
    log.InsertQso(q);
    log.Fields.Set(*q, {{"MODE", "MFSK"}, {"SUBMODE", "FT8"}, {"NAME", "Zolt\xC3\xA1n"}, {"QSL_SENT", "N"},
                        {"RST_SENT", ""}});
    TQsoRecord* other = NewQso("K1XYZ", 40001, 3600);
    log.InsertQso(other);
    log.Fields.Set(*other, {{"NAME", "Bob"}});

    // The call corrected: every field stays.
    TQsoRecord edit = *q;
    edit.Call.assign("TU3YXD");
    edit.Note = nullptr;
    q = log.ReplaceQso(edit, q);
    EXPECT_EQ(Text(log, q), "ADIF<MODE:4>MFSK<SUBMODE:3>FT8<NAME:7>Zolt\xC3\xA1n<QSL_SENT:1>N<RST_SENT:0>");
    // The QSL sent and the mode changed: the file's QSL_SENT and mode go, the rest stays.
    edit = *q;
    edit.QslSentDate = 40010;
    edit.Mode = 4;
    q = log.ReplaceQso(edit, q);
    EXPECT_EQ(Text(log, q), "ADIF<NAME:7>Zolt\xC3\xA1n<RST_SENT:0>");
    log.DeleteQso(other);
    EXPECT_EQ(log.KeptCount(), 1);
    log.CompactKeptFields();
    EXPECT_EQ(Text(log, q), "ADIF<NAME:7>Zolt\xC3\xA1n<RST_SENT:0>");
    EXPECT_EQ(log.Fields.ValueCount(), 2u);  // "" and the name: nothing of the deleted QSO
}

namespace {

struct KeptFieldsFileTest : ::testing::Test {
    TempDir dir;
    FakeLookup lookup;
    ScopedMessageRecorder messages{mrYes};

    std::unique_ptr<TQsoData> Load(const std::string& file, bool* ok = nullptr)
    {
        auto log = std::make_unique<TQsoData>();
        const bool r = LoadLogFileInto(*log, file, true, 3);
        if (ok)
            *ok = r;
        return log;
    }
    static std::vector<std::string> Texts(const TQsoData& log)
    {
        std::vector<std::string> t;
        for (const TQsoRecord* q : log.Qsos())
            t.push_back(q->Call.str() + " " + Text(log, q));
        return t;
    }
};

} // namespace

// Saved and loaded with the log: every QSO's fields come back as they were (values with line
// breaks, of more than 255 bytes, empty ones; a QSO that keeps an empty run), and the companion
// of a log whose values repeat is smaller than the log.
TEST_F(KeptFieldsFileTest, FieldsAreSavedAndLoadedWithTheLog)
{
    TQsoData log(dir.file("SAVE.KVL"));
    FillStationLog(log, 3000);
    log.Fields.Set(*log.At(5), {{"NOTES", "OMISS #12261\r\nNATA #165"}, {"COMMENT", std::string(300, 'c')},
                                {"RST_RCVD", ""}, {"APP_X_RIG", "a\nb"}});
    log.Fields.Set(*log.At(6), {});
    log.Fields.Erase(*log.At(7));
    ASSERT_TRUE(WriteLogFile(log, true));
    EXPECT_LT(std::filesystem::file_size(dir.file("SAVE.KVF")), std::filesystem::file_size(dir.file("SAVE.KVL")));
    bool ok = false;
    auto back = Load(log.FileName, &ok);
    ASSERT_TRUE(ok) << (messages.texts().empty() ? "" : messages.texts().back());
    EXPECT_EQ(Texts(*back), Texts(log));
    EXPECT_TRUE(TQsoKeptFields::Has(*back->At(6)));
    EXPECT_FALSE(TQsoKeptFields::Has(*back->At(7)));
    EXPECT_TRUE(messages.texts().empty());

    // A log that keeps nothing any more has no companion, and its mark says none.
    for (TQsoRecord* q : back->Qsos())
        back->Fields.Erase(*q);
    log.FileLock.Release();
    ASSERT_TRUE(WriteLogFile(*back, true));
    EXPECT_FALSE(std::filesystem::exists(dir.file("SAVE.KVF")));
    const std::string bytes = ReadAll(log.FileName);
    EXPECT_EQ(bytes.substr(bytes.size() - 12), std::string("KVFIELDS\0\0\0\0", 12));
}

// QSOs of one call, date, time, band and mode (a log another program wrote, a copy): each keeps
// its own fields through a save and a load, the third's stay the third's.
TEST_F(KeptFieldsFileTest, QsosOfOneKeyKeepTheirOwnFields)
{
    TQsoData log(dir.file("SAME.KVL"));
    for (int i = 0; i < 4; ++i)
        log.InsertQso(NewQso("DL1ABC", 40000, 3600));
    log.Fields.Set(*log.At(2), {{"NAME", "third"}});
    log.Fields.Set(*log.At(3), {{"NAME", "fourth"}});
    ASSERT_TRUE(WriteLogFile(log, true));
    log.FileLock.Release();
    auto back = Load(log.FileName);
    ASSERT_EQ(back->Count(), 4);
    EXPECT_EQ(Text(*back, back->At(0)), "");
    EXPECT_EQ(Text(*back, back->At(1)), "");
    EXPECT_EQ(Text(*back, back->At(2)), "ADIF<NAME:5>third");
    EXPECT_EQ(Text(*back, back->At(3)), "ADIF<NAME:6>fourth");
    EXPECT_TRUE(messages.texts().empty());
}

// A note typed to lead with "Error:" in a log that keeps no fields: saved and loaded, it is still
// the operator's note, not the error line of an import (which an older log's would be).
TEST_F(KeptFieldsFileTest, ANoteTypedAsAnErrorLineStaysTypedInALogThatKeepsNothing)
{
    TQsoData log(dir.file("TYPED.KVL"));
    TQsoRecord* q = NewQso("DL1ABC", 40000, 3600);
    SetQsoNote(*q, "Error:the rig went off");
    log.InsertQso(q);
    ASSERT_TRUE(WriteLogFile(log, true));
    log.FileLock.Release();
    auto back = Load(log.FileName);
    ASSERT_EQ(back->Count(), 1);
    EXPECT_EQ(NoteText(back->At(0)->Note), "Error:the rig went off");
    EXPECT_EQ(Text(*back, back->At(0)), "");
    EXPECT_EQ(back->KeptCount(), 0);
}

// The companion file of the version before (entries by place and key, the fields as text) still
// reads; the next save writes it in the present form.
TEST_F(KeptFieldsFileTest, ACompanionOfTheVersionBeforeStillReads)
{
    TQsoData log(dir.file("OLD.KVL"));
    log.InsertQso(NewQso("DL1ABC", 40000, 3600));
    log.InsertQso(NewQso("K1XYZ", 40001, 7200, 9, 14));
    ASSERT_TRUE(WriteLogFile(log, true));  // no kept fields yet: no companion
    CutMark(log.FileName);                  // and no mark, as logs of that companion were
    std::string v1 = std::string("KVFIELDS\x01", 9) + std::string("\x01\0\0\0", 4);
    std::uint8_t key[4 + 21] = {};
    PutU32(key, 0, 1);
    PutU16(key, 4, 40001);
    PutI32(key, 6, 7200);
    key[10] = 9;
    key[11] = 14;
    PutShortStr(key, 12, 12, "K1XYZ");
    v1.append(reinterpret_cast<const char*>(key), sizeof key);
    const std::string text = "ADIF<MODE:3>USB<QSLSDATE:0><TX_PWR:3>100";
    std::uint8_t len[4];
    PutU32(len, 0, static_cast<std::uint32_t>(text.size()));
    v1.append(reinterpret_cast<const char*>(len), 4);
    v1 += text;
    WriteAll(dir.file("OLD.KVF"), v1);
    log.FileLock.Release();

    auto back = Load(log.FileName);
    ASSERT_EQ(back->Count(), 2);
    EXPECT_EQ(Text(*back, back->At(0)), "");
    EXPECT_EQ(Text(*back, back->At(1)), "ADIF<MODE:3>USB<QSLSDATE:0><TX_PWR:3>100");
    ASSERT_TRUE(WriteLogFile(*back, true));
    EXPECT_EQ(ReadAll(dir.file("OLD.KVF")).substr(0, 9), std::string("KVFIELDS\x03", 9));
    back->FileLock.Release();
    EXPECT_EQ(Texts(*Load(log.FileName)), Texts(*back));
}

// A version-1 companion whose entries stand out of the log's order, one keeping the places of
// its texts in the callsign note ("CALLNOTE"): every QSO still gets its fields, in UTF-8, and
// its texts from the callsign note, which still shows them.
TEST_F(KeptFieldsFileTest, ACompanionOfTheVersionBeforeOutOfOrderStillReadsWhole)
{
    TQsoData log(dir.file("OLD1.KVL"));
    log.InsertQso(NewQso("DL1ABC", 40000, 3600));
    log.InsertQso(NewQso("K1XYZ", 40001, 7200, 9, 14));
    log.SetCallNote("DL1ABC", "Jos\xE9|Madrid|typed here");
    ASSERT_TRUE(WriteLogFile(log, true));
    CutMark(log.FileName);
    auto entry = [](std::uint32_t place, const TQsoRecord& q, const std::string& text) {
        std::uint8_t key[4 + 21 + 4] = {};
        PutU32(key, 0, place);
        PutU16(key, 4, q.Date);
        PutI32(key, 6, q.Time);
        key[10] = q.Band;
        key[11] = q.Mode;
        PutShortStr(key, 12, 12, q.Call.view());
        PutU32(key, 25, static_cast<std::uint32_t>(text.size()));
        return std::string(reinterpret_cast<const char*>(key), sizeof key) + text;
    };
    const std::string v1 = std::string("KVFIELDS\x01", 9) + std::string("\x02\0\0\0", 4) +
                           entry(1, *log.At(1), "ADIF<TX_PWR:3>100") +
                           entry(0, *log.At(0), "ADIF<OPERATOR:5>Andr\xE9<CALLNOTE:4>N4Q6");
    WriteAll(dir.file("OLD1.KVF"), v1);
    log.FileLock.Release();

    auto back = Load(log.FileName);
    ASSERT_EQ(back->Count(), 2);
    EXPECT_EQ(Text(*back, back->At(0)), "ADIF<OPERATOR:6>Andr\xC3\xA9<NAME:5>Jos\xC3\xA9<QTH:6>Madrid");
    EXPECT_EQ(Text(*back, back->At(1)), "ADIF<TX_PWR:3>100");
    EXPECT_EQ(back->GetCallNote("DL1ABC"), "Jos\xE9|Madrid|typed here") << "it shows the call's texts";
    EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
}

// A log another program changed without its companion (a QSO added before the others, one with
// fields deleted, one's time changed): each QSO still finds its own entry, and the entries that
// match no QSO any more are kept in a file beside the log that the message names, instead of
// going at the next save.
TEST_F(KeptFieldsFileTest, ALogChangedWithoutItsCompanionKeepsWhatNoQsoMatchesAside)
{
    TQsoData log(dir.file("CHANGED.KVL"));
    FillStationLog(log, 6);
    log.Fields.Set(*log.At(2), {{"NAME", "Jürgen"}, {"LOTW_QSL_RCVD", "Y"}});
    ASSERT_TRUE(WriteLogFile(log, true));
    log.FileLock.Release();
    const std::string kvf = ReadAll(dir.file("CHANGED.KVF"));
    const std::vector<std::string> before = Texts(log);

    // The older program: no companion, its own changes.
    TQsoData older(dir.file("OLDER.KVL"));
    for (const TQsoRecord* q : log.Qsos())
        older.InsertQso(new TQsoRecord(*q));
    for (TQsoRecord* q : older.Qsos())
        q->Kept = 0;
    older.InsertQso(NewQso("AA1AA", 39000, 0));
    older.DeleteQso(older.At(3));  // the QSO with Jürgen's fields
    TQsoRecord moved = *older.At(5);
    moved.Time += 1;
    moved.Note = nullptr;
    older.ReplaceQso(moved, older.At(5));
    ASSERT_TRUE(WriteLogFile(older, true));
    older.FileLock.Release();
    CutMark(dir.file("OLDER.KVL"));
    std::filesystem::copy_file(dir.file("OLDER.KVL"), log.FileName, std::filesystem::copy_options::overwrite_existing);
    WriteAll(dir.file("CHANGED.KVF"), kvf);

    messages.answer(mrNo);  // not read-only: the log is to be changed
    auto back = Load(log.FileName);
    ASSERT_EQ(back->Count(), 6);
    const std::vector<std::string> after = Texts(*back);
    EXPECT_EQ(after[0], "AA1AA ");
    EXPECT_EQ(after[1], before[0]);
    EXPECT_EQ(after[2], before[1]);
    EXPECT_EQ(after[3], before[3]);
    EXPECT_EQ(after[4], before[4]);
    EXPECT_EQ(after[5], "DL1ABC ") << "its time changed: no entry is its own";
    ASSERT_EQ(messages.texts().size(), 2u);
    EXPECT_EQ(messages.texts()[0], "The companion file " + dir.file("CHANGED.KVF") + " beside the log " + log.FileName +
                                       " was not saved with it.\rIt holds the kept ADIF fields of 4 QSOs of the log; 2 "
                                       "of its entries match no QSO of the log.\rOpen the log read-only?");
    const std::string aside = dir.file("CHANGED-unmatched.adi");
    EXPECT_NE(messages.texts()[1].find("The kept ADIF fields of 2 QSOs in " + dir.file("CHANGED.KVF") + " match no QSO"),
              std::string::npos)
        << messages.texts()[1];
    EXPECT_NE(messages.texts()[1].find(aside), std::string::npos) << messages.texts()[1];
    const std::string adi = ReadAll(aside);
    EXPECT_NE(adi.find("<NAME:7>Jürgen"), std::string::npos) << adi;
    EXPECT_NE(adi.find("<CALL:5>K1XYZ <QSO_DATE:8>20090905 <TIME_ON:6>000200 <BAND:3>20m <MODE:2>CW"), std::string::npos)
        << adi;
    EXPECT_NE(adi.find("<CALL:6>DL1ABC <QSO_DATE:8>20090905 <TIME_ON:6>000500"), std::string::npos) << adi;
    EXPECT_NE(adi.find("<eoh>"), std::string::npos);

    // Opened again before a save: the same file, not another.
    messages.answer(mrNo);
    Load(log.FileName);
    EXPECT_FALSE(std::filesystem::exists(dir.file("CHANGED-unmatched-2.adi")));
}

// A log saved with kept fields and copied without its companion: the operator is told when it
// opens, and answering Yes opens it read-only, so that no save of it drops them; No opens it
// for writing (the operator agreed to lose them). A merge of it asks before it merges.
TEST_F(KeptFieldsFileTest, ALogCopiedWithoutItsCompanionIsSaidAndLosesNothingUnasked)
{
    TQsoData log(dir.file("KEPT.KVL"));
    FillStationLog(log, 4);
    ASSERT_TRUE(WriteLogFile(log, true));
    log.FileLock.Release();
    std::filesystem::create_directories(dir.file("copy"));
    const std::string copy = dir.file("copy/KEPT.KVL");
    std::filesystem::copy_file(log.FileName, copy);

    bool ok = false;
    auto opened = Load(copy, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], "The kept ADIF fields of 4 QSOs of the log " + copy + " are in its companion file " +
                                       dir.file("copy/KEPT.KVF") +
                                       ", which is missing (copy it beside the log).\rSaving the log without it loses "
                                       "them.\rOpen the log read-only?");
    EXPECT_EQ(opened->ReadOnlyFile, copy);
    EXPECT_FALSE(WriteLogFile(*opened, true));
    EXPECT_EQ(ReadAll(copy), ReadAll(log.FileName)) << "still saying that it has kept fields";

    messages.answer(mrNo);
    auto writable = Load(copy);
    EXPECT_TRUE(writable->ReadOnlyFile.empty());

    // Merged into another log: asked first; No merges nothing.
    TQsoData other;
    other.InsertQso(NewQso("W1AW", 30000, 0));
    messages.answer(mrNo);
    EXPECT_FALSE(LoadLogFileInto(other, copy, false, dpSkip));
    EXPECT_EQ(other.Count(), 1);
    messages.answer(mrYes);
    EXPECT_TRUE(LoadLogFileInto(other, copy, false, dpSkip));
    EXPECT_EQ(other.Count(), 5);
}

// A companion damaged where an entry's date step stands (the largest step a number of the file
// can say, found by the log-file fuzz harness): the log is not loaded and the message says why,
// rather than a date made of an overflow.
TEST_F(KeptFieldsFileTest, ACompanionWithADamagedDateStepIsSaidToBeUnreadable)
{
    TQsoData log(dir.file("STEP.KVL"));
    for (const char* call : {"K1ABC", "K1ABD"}) {
        TQsoRecord* q = NewQso(call, static_cast<std::uint16_t>(call[4] == 'C' ? 44592 : 44593), 3600);
        log.InsertQso(q);
        log.Fields.Set(*q, {{"TX_PWR", "100"}});
    }
    ASSERT_TRUE(WriteLogFile(log, true));
    log.FileLock.Release();
    // The later QSO's entry ends the file: its length, the date step (one day), the time, band,
    // mode, the call, the QSO's check and its run of one pair.
    const TQsoRecord* later = log.At(1);
    std::uint8_t check[4];
    PutU32(check, 0, KeptFieldsCheck(*later));
    const std::string entry = std::string("\x02\xA0\x38", 3) + static_cast<char>(later->Band) +
                              static_cast<char>(later->Mode) + "\x05K1ABD" +
                              std::string(reinterpret_cast<const char*>(check), 4) + std::string("\x01\x00", 2);
    std::string kept = ReadAll(dir.file("STEP.KVF"));
    ASSERT_EQ(kept.substr(kept.size() - entry.size() - 1), static_cast<char>(entry.size()) + entry);
    // The largest step up a number of the file can say.
    const std::string damaged = std::string("\xFE\xFF\xFF\xFF\x0F", 5) + entry.substr(1);
    kept.replace(kept.size() - entry.size() - 1, entry.size() + 1, static_cast<char>(damaged.size()) + damaged);
    WriteAll(dir.file("STEP.KVF"), kept);

    bool ok = true;
    auto back = Load(log.FileName, &ok);
    EXPECT_FALSE(ok);
    ASSERT_FALSE(messages.texts().empty());
    EXPECT_NE(messages.texts().back().find("cannot be read"), std::string::npos) << messages.texts().back();
}

namespace {

// Whose companion stands beside a log: the log saved twice (ONE: K1AAA and K1BBB keep a NAME;
// TWO: K1AAA's note edited since, K1CCC added), ONE opened and saved apart as a copy (COPY), and
// another log that holds K1BBB's very record with a NAME of its own (OTHER).
struct TStandingCase {
    const char* log;
    const char* companion;
    const char* said;   // the message's first line after the log's name; empty: nothing said
    const char* holds;  // its second line
    const char* names;  // the NAME each QSO of the log got, "-" for none
};

struct CompanionOfAnotherSave : KeptFieldsFileTest, ::testing::WithParamInterface<TStandingCase> {
    void SetUp() override
    {
        ScopedMessageRecorder quiet;
        TQsoData log(dir.file("L.KVL"));
        for (const char* call : {"K1AAA", "K1BBB"}) {
            TQsoRecord* q = NewQso(call, 40000, call[2] == 'A' ? 3600 : 7200);
            log.InsertQso(q);
            log.Fields.Set(*q, {{"NAME", std::string_view(call + 4, 1)}});
        }
        ASSERT_TRUE(WriteLogFile(log, true));
        Keep("L", "ONE");
        {
            TQsoData copy;
            ASSERT_TRUE(LoadLogFileInto(copy, dir.file("ONE.KVL"), true, 3));
            copy.FileName = dir.file("COPY.KVL");
            ASSERT_TRUE(WriteLogFile(copy, true));
        }
        TQsoRecord edit = *log.At(0);
        edit.Note = nullptr;
        SetQsoNote(edit, "edited");
        log.ReplaceQso(edit, log.At(0));
        TQsoRecord* c = NewQso("K1CCC", 40000, 9000);
        log.InsertQso(c);
        log.Fields.Set(*c, {{"NAME", "C"}});
        ASSERT_TRUE(WriteLogFile(log, true));
        Keep("L", "TWO");
        TQsoData other(dir.file("OTHER.KVL"));
        TQsoRecord* b = NewQso("K1BBB", 40000, 7200);
        other.InsertQso(b);
        other.Fields.Set(*b, {{"NAME", "other"}});
        ASSERT_TRUE(WriteLogFile(other, true));
    }
    void Keep(const std::string& from, const std::string& to)
    {
        std::filesystem::copy_file(dir.file(from + ".KVL"), dir.file(to + ".KVL"));
        std::filesystem::copy_file(dir.file(from + ".KVF"), dir.file(to + ".KVF"));
    }
};

} // namespace

// Each companion beside each log: only its own opens without a word; any other is said, with
// what it holds for the log's QSOs and what they keep that it does not hold, and the log opens
// read-only on Yes. A QSO gets only the fields of an entry written for it: of its own log, with
// its record as it is (K1AAA's note was edited since ONE).
TEST_P(CompanionOfAnotherSave, IsSaidAndGivesOnlyWhatWasWrittenForTheQso)
{
    const TStandingCase& c = GetParam();
    const std::string log = dir.file("T.KVL");
    std::filesystem::copy_file(dir.file(std::string(c.log) + ".KVL"), log);
    std::filesystem::copy_file(dir.file(std::string(c.companion) + ".KVF"), dir.file("T.KVF"));
    auto back = Load(log);
    std::string names;
    for (const TQsoRecord* q : back->Qsos()) {
        std::string_view name = "-";
        back->Fields.Find(*q, "NAME", &name);
        names += std::string(names.empty() ? "" : " ") + std::string(name);
    }
    EXPECT_EQ(names, c.names);
    if (*c.said == 0) {
        EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
        EXPECT_TRUE(back->ReadOnlyFile.empty());
        return;
    }
    ASSERT_EQ(messages.texts().size(), 1u) << messages.texts().back();
    const std::string kvf = dir.file("T.KVF");
    const bool ofTheLog = std::string_view(c.companion) != "OTHER";
    EXPECT_EQ(messages.texts()[0], "The companion file " + kvf + (ofTheLog ? " of the log " : " beside the log ") + log +
                                       c.said + "\r" + c.holds + "\rOpen the log read-only?");
    EXPECT_EQ(back->ReadOnlyFile, log);
    EXPECT_FALSE(std::filesystem::exists(dir.file("T-unmatched.adi"))) << "the companion stays as it is";
}

INSTANTIATE_TEST_SUITE_P(
    Standings, CompanionOfAnotherSave,
    ::testing::Values(
        TStandingCase{"TWO", "TWO", "", "", "A B C"},
        TStandingCase{"TWO", "ONE", " is older than the log: it was saved with an earlier save of the log.",
                      "It holds the kept ADIF fields of one QSO of the log; 2 QSOs of the log keep fields it does not hold, "
                      "which saving the log loses; one of its entries matches no QSO of the log.",
                      "- B -"},
        TStandingCase{"ONE", "TWO",
                      " is newer than the log: it was saved with a later save of the log (the log is an "
                      "older copy).",
                      "It holds the kept ADIF fields of one QSO of the log; one QSO of the log keeps fields it does not "
                      "hold, which saving the log loses; 2 of its entries match no QSO of the log.",
                      "- B"},
        TStandingCase{"TWO", "COPY", " was saved with another copy of the log.",
                      "It holds the kept ADIF fields of one QSO of the log; 2 QSOs of the log keep fields it does not hold, "
                      "which saving the log loses; one of its entries matches no QSO of the log.",
                      "- B -"},
        TStandingCase{"TWO", "OTHER", " belongs to another log.",
                      "It holds the kept ADIF fields of none of the log's QSOs; 3 QSOs of the log keep fields it does not "
                      "hold, which saving the log loses; one of its entries matches no QSO of the log.",
                      "- - -"}));

// BEFORE.KVL and BEFORE.KVF: a log of three QSOs and its companion as the Korval before this one
// saved them (version 2, no save named). They open as they were, and the next save names its
// save in both. That companion put back beside the log saved since is older and gives nothing;
// beside a log it does not match whole (a program that does not know it removed a QSO) it gives
// nothing either, and is said.
TEST_F(KeptFieldsFileTest, ACompanionOfTheKorvalBeforeIsTakenOnlyWhereItMatchesItsLogWhole)
{
    const std::string log = dir.file("OLD.KVL"), kvf = dir.file("OLD.KVF");
    std::filesystem::copy_file(Fixture("BEFORE.KVL"), log);
    std::filesystem::copy_file(Fixture("BEFORE.KVF"), kvf);
    std::vector<std::string> texts;
    {
        auto back = Load(log);
        ASSERT_EQ(back->Count(), 3);
        EXPECT_EQ(back->KeptCount(), 3);
        EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
        texts = Texts(*back);
        ASSERT_TRUE(WriteLogFile(*back, true));
    }
    EXPECT_TRUE(ReadKeptFieldsMark(log).Save.Known());
    EXPECT_EQ(Texts(*Load(log)), texts);
    EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];

    std::filesystem::copy_file(Fixture("BEFORE.KVF"), kvf, std::filesystem::copy_options::overwrite_existing);
    auto older = Load(log);
    EXPECT_EQ(older->KeptCount(), 0);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_NE(messages.texts()[0].find(" is older than the log"), std::string::npos) << messages.texts()[0];
    EXPECT_EQ(older->ReadOnlyFile, log);

    // Without one of its QSOs, saved by a program that does not know the companion.
    {
        TQsoData changed(dir.file("CUT.KVL"));
        older->FileLock.Release();
        ASSERT_TRUE(LoadLogFileInto(changed, Fixture("BEFORE.KVL"), true, 3));
        changed.FileName = dir.file("CUT.KVL");
        changed.DeleteQso(changed.At(1));
        for (TQsoRecord* q : changed.Qsos())
            changed.Fields.Erase(*q);
        ASSERT_TRUE(WriteLogFile(changed, true));
    }
    CutMark(dir.file("CUT.KVL"));
    std::filesystem::copy_file(Fixture("BEFORE.KVF"), dir.file("CUT.KVF"));
    const std::size_t before = messages.texts().size();
    auto cut = Load(dir.file("CUT.KVL"));
    EXPECT_EQ(cut->KeptCount(), 0);
    ASSERT_EQ(messages.texts().size(), before + 1);
    EXPECT_EQ(messages.texts()[before], "The companion file " + dir.file("CUT.KVF") + " beside the log " + dir.file("CUT.KVL") +
                                       " was not saved with it.\rIt holds the kept ADIF fields of none of the log's QSOs; "
                                       "3 of its entries match no QSO of the log.\rOpen the log read-only?");
}
