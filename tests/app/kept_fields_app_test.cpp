// The fields a QSO keeps beyond its record, through the assembled program as the operator works
// it: File > Open of a log copied without its companion, the import and export of the filter
// window, the QSO window's edits and label runs. Every export is read back by the small ADIF
// reader of this file, not by the program's own.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>

#include <cctype>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>

#include "app/main_form.h"
#include "entry/ovc_timer_pool.h"
#include "exchange/import_driver.h"
#include "exchange/windows/filter_windows.h"
#include "logbook/config_record.h"
#include "logbook/log_file.h"
#include "logbook/qso_data.h"
#include "platform/message_dlg.h"
#include "test_support.h"
#include "tests/app/main_form_start.h"

using namespace korval;
namespace fs = std::filesystem;

namespace {

// An ADIF file as any program reads it: the header up to <eoh>, then records of fields up to
// <eor>, each field a name, a length in bytes and that many bytes. A record's fields in their
// order, names in upper case.
using TAdifRecord = std::vector<std::pair<std::string, std::string>>;
std::vector<TAdifRecord> ReadAdif(const std::string& text)
{
    std::vector<TAdifRecord> records;
    TAdifRecord record;
    bool inHeader = text.empty() || text[0] != '<';
    std::size_t p = 0;
    while ((p = text.find('<', p)) != std::string::npos) {
        const std::size_t close = text.find('>', p);
        if (close == std::string::npos)
            break;
        const std::string spec = text.substr(p + 1, close - p - 1);
        std::string name = spec.substr(0, spec.find(':'));
        for (char& c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::size_t len = 0;
        if (spec.find(':') != std::string::npos)
            len = std::stoul(spec.substr(spec.find(':') + 1));
        p = close + 1;
        const std::string value = text.substr(p, len);
        p += len;
        if (name == "EOH") {
            inHeader = false;
        } else if (inHeader) {
            continue;
        } else if (name == "EOR") {
            records.push_back(record);
            record.clear();
        } else {
            record.emplace_back(name, value);
        }
    }
    return records;
}
// The values of a field in a record (more than one: the field is there twice).
std::vector<std::string> Values(const TAdifRecord& r, const std::string& name)
{
    std::vector<std::string> v;
    for (const auto& [n, value] : r)
        if (n == name)
            v.push_back(value);
    return v;
}
std::string Value(const TAdifRecord& r, const std::string& name)
{
    const auto v = Values(r, name);
    return v.empty() ? std::string() : v.front();
}
const TAdifRecord* WithCall(const std::vector<TAdifRecord>& records, const std::string& call)
{
    for (const TAdifRecord& r : records)
        if (Value(r, "CALL") == call)
            return &r;
    return nullptr;
}

struct KeptFieldsApp : ::testing::Test {
    test::TempDir home;
    test::ScopedHome scopedHome{home.path()};
    TConfigRecord savedConfig = Config;
    TOvcManualTickSource clock{1000};
    TOvcManualTimerDriver driver;
    std::deque<std::optional<std::string>> openAnswers;
    std::deque<std::string> chooserAnswers;
    TFileDialogHandler previousDialogs;
    ScopedMessageRecorder messages{mrOk};

    void SetUp() override
    {
        fs::create_directories(home.file("SAVE"));
        test::WriteAll(home.file("SAVE/KORVAL.CTY"), test::ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.CTY"));
        test::WriteAll(home.file("SAVE/KORVAL.IEP"), test::ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.IEP"));
        Config = TConfigRecord();
        Config.SetUserLevel(3);
        Config.SetImportConflictAction(1);
        Config.SetWarnUnsavedQso(false);
        Config.SetLastLogFile("<none>");
        previousDialogs = SetFileDialogHandler([this](const TFileDialogRequest&) -> std::optional<std::string> {
            if (openAnswers.empty())
                return std::nullopt;
            auto a = openAnswers.front();
            openAnswers.pop_front();
            return a;
        });
        SetExchangeFileChooser([this](bool, const std::string&, const std::string&) {
            if (chooserAnswers.empty())
                return std::string();
            std::string a = chooserAnswers.front();
            chooserAnswers.pop_front();
            return a;
        });
    }
    void TearDown() override
    {
        SetExchangeFileChooser({});
        SetFileDialogHandler(previousDialogs);
        FreeCurrentLog();
        Config = savedConfig;
    }
    std::unique_ptr<TMainForm> Start() { return test::StartMainForm(TMainFormEnv{{}, &clock, &driver, {}}); }

    // Import/Export, the ADIF filter, then one of the window's commands on the file.
    void FilterCommand(TMainForm& form, const std::string& file, QAction* TPickIEFilter::*command)
    {
        chooserAnswers.push_back(file);
        test::WithModal<TPickIEFilter>([&] { form.ImpExpfilters1->trigger(); }, [command](TPickIEFilter& w) {
            w.SetCurrentIndex(w.Filters().IndexOf("ADIF"));
            (w.*command)->trigger();
            w.close();
        });
    }
    std::vector<TAdifRecord> Export(TMainForm& form, const std::string& name)
    {
        const std::string file = home.file(name);
        FilterCommand(form, file, &TPickIEFilter::Export1);
        return fs::exists(file) ? ReadAdif(test::ReadAll(file)) : std::vector<TAdifRecord>{};
    }
    // A log made by importing an ADIF file, saved with its companion.
    void SaveImportedLog(const std::string& logFile, const std::string& adif)
    {
        TQsoData log(logFile);
        TFilterRecord f;
        f.Id = "ADIF";
        f.Ext = "ADI";
        ImportData(log, adif, "in.adi", f, true, TImportSettings::FromConfig());
        ASSERT_GT(log.Count(), 0);
        ASSERT_TRUE(WriteLogFile(log, true));
    }
    bool SaidSomething(const std::string& part) const
    {
        for (const std::string& t : messages.texts())
            if (t.find(part) != std::string::npos)
                return true;
        return false;
    }
};

// Two QSOs as LoTW users log them: the station's fields, LoTW status, an FT8 report.
const std::string kLotwLog =
    "<eoh>\n"
    "<CALL:5>K1XYZ<QSO_DATE:8>20240103<TIME_ON:6>120000<BAND:3>20m<MODE:3>FT8<RST_SENT:3>-10<RST_RCVD:3>-12"
    "<STATION_CALLSIGN:6>DL1TRL<LOTW_QSL_RCVD:1>Y<LOTW_QSLRDATE:8>20240110<DXCC:3>291<eor>\n"
    "<CALL:5>JA1AA<QSO_DATE:8>20240104<TIME_ON:6>130000<BAND:3>40m<MODE:2>CW<RST_SENT:3>599<RST_RCVD:3>579"
    "<STATION_CALLSIGN:6>DL1TRL<LOTW_QSL_RCVD:1>N<eor>\n";

} // namespace

// SAVE/KORVAL.KVL copied to another folder without its KVF and opened with File > Open: the
// program says that the kept fields are missing and, answered Yes, opens it read-only, so that
// File > Save cannot drop them; with the companion copied beside it, it opens as it was and its
// export has every field back.
TEST_F(KeptFieldsApp, ALogCopiedWithoutItsCompanionIsSaidWhenItOpensAndNothingIsLost)
{
    SaveImportedLog(home.file("SAVE/KORVAL.KVL"), kLotwLog);
    fs::create_directories(home.file("COPY"));
    const std::string copy = home.file("COPY/KORVAL.KVL");
    fs::copy_file(home.file("SAVE/KORVAL.KVL"), copy);
    const std::string saved = test::ReadAll(copy);

    auto form = Start();
    messages.answer(mrYes);
    openAnswers.push_back(copy);
    form->Open1->trigger();
    ASSERT_NE(CurrentLog(), nullptr);
    EXPECT_EQ(CurrentLog()->Count(), 2);
    EXPECT_TRUE(SaidSomething("The kept ADIF fields of 2 QSOs of the log " + copy + " are in its companion file " +
                              home.file("COPY/KORVAL.KVF") + ", which is missing"));
    form->Save1->trigger();
    EXPECT_TRUE(SaidSomething("is read-only and was not saved"));
    EXPECT_EQ(test::ReadAll(copy), saved);

    fs::copy_file(home.file("SAVE/KORVAL.KVF"), home.file("COPY/KORVAL.KVF"));
    const std::size_t before = messages.texts().size();
    openAnswers.push_back(copy);
    form->Open1->trigger();
    ASSERT_NE(CurrentLog(), nullptr);
    EXPECT_EQ(messages.texts().size(), before) << messages.texts().back();
    EXPECT_TRUE(CurrentLog()->ReadOnlyFile.empty());
    const auto out = Export(*form, "back.adi");
    const TAdifRecord* k1 = WithCall(out, "K1XYZ");
    ASSERT_NE(k1, nullptr);
    EXPECT_EQ(Value(*k1, "LOTW_QSL_RCVD"), "Y");
    EXPECT_EQ(Value(*k1, "LOTW_QSLRDATE"), "20240110");
    EXPECT_EQ(Value(*k1, "STATION_CALLSIGN"), "DL1TRL");
    EXPECT_EQ(Value(*k1, "DXCC"), "291");
    EXPECT_EQ(Value(*k1, "RST_SENT"), "-10");
    EXPECT_NE(Value(*k1, "MODE"), "RTTY");
}

// A companion whose entries match no QSO of the log any more (the log was changed by a program
// that does not know the companion): File > Open names the file its unmatched entries are kept
// in, and the next save drops nothing that file does not hold.
TEST_F(KeptFieldsApp, CompanionEntriesMatchingNoQsoAreKeptInAFileTheMessageNames)
{
    const std::string log = home.file("SAVE/KORVAL.KVL");
    SaveImportedLog(log, kLotwLog);
    const std::string kvf = test::ReadAll(home.file("SAVE/KORVAL.KVF"));
    {
        // The same log without the JA1AA QSO, as a program that does not know the companion saves it.
        TQsoData changed(home.file("SAVE/OTHER.KVL"));
        ASSERT_TRUE(LoadLogFileInto(changed, log, true, 3));
        changed.FileLock.Release();
        changed.FileName = home.file("SAVE/OTHER.KVL");
        changed.DeleteQso(changed.At(1));
        for (TQsoRecord* q : changed.Qsos())
            changed.Fields.Erase(*q);
        ASSERT_TRUE(WriteLogFile(changed, true));
    }
    fs::copy_file(home.file("SAVE/OTHER.KVL"), log, fs::copy_options::overwrite_existing);
    test::WriteAll(home.file("SAVE/KORVAL.KVF"), kvf);

    auto form = Start();
    openAnswers.push_back(log);
    form->Open1->trigger();
    ASSERT_NE(CurrentLog(), nullptr);
    const std::string aside = home.file("SAVE/KORVAL-unmatched.adi");
    EXPECT_TRUE(SaidSomething("The kept ADIF fields of One QSO in " + home.file("SAVE/KORVAL.KVF") +
                              " match no QSO of the log " + log));
    EXPECT_TRUE(SaidSomething("they are kept in " + aside));
    form->Save1->trigger();
    const auto keptAside = ReadAdif(test::ReadAll(aside));
    ASSERT_EQ(keptAside.size(), 1u);
    EXPECT_EQ(Value(keptAside[0], "CALL"), "JA1AA");
    EXPECT_EQ(Value(keptAside[0], "QSO_DATE"), "20240104");
    EXPECT_EQ(Value(keptAside[0], "STATION_CALLSIGN"), "DL1TRL");
    EXPECT_EQ(Value(keptAside[0], "LOTW_QSL_RCVD"), "N");
    // The K1XYZ QSO kept its own.
    const auto out = Export(*form, "out.adi");
    const TAdifRecord* k1 = WithCall(out, "K1XYZ");
    ASSERT_NE(k1, nullptr);
    EXPECT_EQ(Value(*k1, "LOTW_QSL_RCVD"), "Y");
}
