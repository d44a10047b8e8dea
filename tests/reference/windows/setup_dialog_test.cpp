// The setup window offscreen: every page's controls reach the working copy, OK makes it live
// through fake services, Cancel leaves the live record alone, and the settings file round trip.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "entry/windows/ovc_base_field.h"
#include "entry/windows/ovc_numeric_field.h"
#include "grids/windows/ovc_check_list.h"
#include "grids/windows/ovc_notebook.h"
#include "grids/windows/popup_box.h"
#include "platform/message_dlg.h"
#include "reference/setup_restart.h"
#include "reference/windows/setup/setup_dialog.h"
#include "test_support.h"
#include "window_fit.h"

namespace korval {
namespace {

// Stands in for the program's services. The state queries answer with fixed values or with the two
// public flags. Each action the dialog runs is logged by name into calls, with any integer
// argument appended, so a test can compare the exact sequence.
class TFakeServices : public TSetupServices {
public:
    // Log in call order: a test expects it empty after Cancel and compares it whole after a save.
    std::vector<std::string> calls;
    // A test sets this and logOpen to make the fakes report a running radio and an open log, as in
    // the restart-order test; elsewhere both stay false.
    bool radioRunning = false;
    bool RadioRunning() const override { return radioRunning; }
    bool TerminalOpen(int) const override { return false; }
    bool QsoWindowOpen() const override { return false; }
    bool SpotWindowOpen() const override { return false; }
    bool logOpen = false;
    bool LogOpen() const override { return logOpen; }
    void FreeRadio() override { calls.push_back("FreeRadio"); }
    void ProcessPendingMessages() override {}
    void FreeTerminal(int n) override { calls.push_back("FreeTerminal " + std::to_string(n)); }
    void CloseRotator() override { calls.push_back("CloseRotator"); }
    void UpdateRadioMenu() override { calls.push_back("UpdateRadioMenu"); }
    void CreateRadio() override { calls.push_back("CreateRadio"); }
    void SelectKeyingPort() override { calls.push_back("SelectKeyingPort"); }
    void CreateTerminal(int n) override { calls.push_back("CreateTerminal " + std::to_string(n)); }
    void DeleteNoInterestSpots() override { calls.push_back("DeleteNoInterestSpots"); }
    void ScaleAllForms(int n) override { calls.push_back("ScaleAllForms " + std::to_string(n)); }
    void MarkAwardSummaryStale() override { calls.push_back("MarkAwardSummaryStale"); }
    void PostToMainForm(int n) override { calls.push_back("PostToMainForm " + std::to_string(n)); }
    void OpenRotator() override { calls.push_back("OpenRotator"); }
    // Reports one sound device and always succeeds at playing, so no test here depends on real
    // audio hardware.
    int SoundDeviceCount() override { return 1; }
    bool PlaySoundToken(const std::string&) override { return true; }
    void ApplyOwnCallsign() override { calls.push_back("ApplyOwnCallsign"); }
    void ApplyDateFormats() override { calls.push_back("ApplyDateFormats"); }
};

// The live record is the program's global: each test starts from a blank one and puts the old back.
class SetupDialogTest : public ::testing::Test {
protected:
    // Copies the live record before blanking it. The blank record then gets user level 3 and form
    // scale 100, the starting values the tests below are written against.
    void SetUp() override
    {
        saved_ = Config;
        Config = TConfigRecord();
        Config.SetUserLevel(3);
        Config.SetFormScale(100);
    }
    // Puts the live record back even after a fatal assertion, since gtest still runs TearDown when
    // the test body stops early.
    void TearDown() override { Config = saved_; }

    // Sets a control by its kind: text and numbers as typed, a choice by its 1-based selection,
    // a check box "1", a check list by "Y"/"N" per item.
    static void SetControl(TSetupDialog& dlg, const char* name, const std::string& value)
    {
        // If the name is unknown, the ASSERT ends only this helper, because a fatal gtest
        // assertion returns from the function it is in; the test is still marked failed.
        QWidget* w = dlg.Control(name);
        ASSERT_NE(w, nullptr) << name;
        // Brings up the page that holds the control before the edit, so each change is made on the
        // current page.
        dlg.SetupNoteBook->SetPageIndex(dlg.PageOf(w));
        // The casts are tried in order and the first matching kind takes the value. For example,
        // "NNY" on a check list unchecks items 0 and 1, checks item 2 and leaves later items as
        // they were.
        if (auto* field = dynamic_cast<TOvcBaseEntryField*>(w))
            field->SetAsString(value);
        else if (auto* wheel = dynamic_cast<TWheelx*>(w))
            wheel->SetSelection(std::stoi(value));
        else if (auto* box = dynamic_cast<QCheckBox*>(w))
            box->setChecked(value == "1");
        else if (auto* list = dynamic_cast<TOvcCheckList*>(w))
            for (std::size_t i = 0; i < value.size(); ++i)
                list->SetStates(static_cast<int>(i), value[i] == 'Y' ? cbChecked : cbUnchecked);
        else
            FAIL() << name << " is of no known kind";
    }

    // The live record as it was before the test; it is restored in TearDown.
    TConfigRecord saved_;
    // A new fixture is built for each test, so the call log always starts empty.
    TFakeServices services;
};

// Reads a length-prefixed string: the byte at the offset gives the length and that many characters
// follow it, so "DL1ABC" is a byte 6 followed by the six letters.
std::string ShortString(const TConfigRecord& r, std::size_t offset)
{
    const auto* b = r.Bytes() + offset;
    return std::string(reinterpret_cast<const char*>(b + 1), b[0]);
}

// Sets one control of each kind on each page, saves, and then reads the live record at each row's
// offset.
TEST_F(SetupDialogTest, EveryKindOfFieldOnEveryPageReachesItsOffset)
{
    // Base offsets of the two port-settings blocks; the rows add each field's offset within a
    // block.
    const std::size_t pk = TConfigRecord::PacketPortOffset, rt = TConfigRecord::RttyPortOffset;
    // The award settings are equal-sized blocks in a row, so the WAZ block starts Size times akWaz
    // bytes past the first.
    const std::size_t waz = TConfigRecord::AwardSettingsOffset + TAwardSettings::Size * akWaz;
    // name, value set, offset, expected: a text or the bytes from the offset.
    const struct {
        // Numbers wider than a byte are expected low byte first: 300 is 0x012C, giving 0x2C, 0x01.
        // Some choices are expected one below their selection, e.g. imp_action 3 gives 2 in four
        // bytes, while DefQSO_band 5 gives 5.
        const char* name;
        std::string value;
        std::size_t offset;
        std::string text;               // for a text field
        std::vector<std::uint8_t> bytes;  // otherwise
    } rows[] = {
        {"Personal_Callsign", "DL1ABC", TConfigRecord::OwnCallOffset, "DL1ABC", {}},
        {"Personal_UserLevel", "2", TConfigRecord::UserLevelOffset, "", {2}},
        {"Personal_Addr3", "Hauptstr. 1", TConfigRecord::AddressOffset + 82, "Hauptstr. 1", {}},
        {"Personal_grid", "JO62QM", TConfigRecord::OwnGridOffset, "JO62qm", {}},  // the picture lowers the square
        {"Personal_DateFormat", "3", TConfigRecord::DateFormatOffset, "", {3}},
        {"Personal_UnitFormat", "2", TConfigRecord::DistanceUnitOffset, "", {2}},
        {"CL_station_bands", "NNY", TConfigRecord::StationBandOffset + 1, "", {0, 0, 1}},
        {"Rotator_type", "4", TConfigRecord::RotatorKindOffset, "", {4}},
        {"Rotator_port", "3", TConfigRecord::RotatorPortOffset, "", {3}},
        {"F_Band_sel", "3", TConfigRecord::BandDecoderKindOffset, "", {3}},
        {"DefQSO_band", "5", TConfigRecord::DefaultBandOffset, "", {5}},
        {"DefQSO_Group", "200", TConfigRecord::MergeGroupOffset, "", {200}},
        {"DefQSO_BackupInterval", "300", TConfigRecord::AutoSaveIntervalOffset, "", {0x2C, 0x01}},
        {"DefQSO_ShowSecs", "1", TConfigRecord::TimeFormatOffset, "", {1}},
        {"DefQSO_DateSearch", "3", TConfigRecord::DateSearchMethodOffset, "", {3}},
        {"F_FormScale", "120", TConfigRecord::FormScaleOffset, "", {120}},
        {"imp_zone", "1", TConfigRecord::ImportZoneDiffsOffset, "", {1}},
        {"imp_action", "3", TConfigRecord::ImportConflictActionOffset, "", {2, 0, 0, 0}},
        {"Hardware_RadioCOMPort", "4", TConfigRecord::RadioComPortOffset, "", {4}},
        {"Hardware_RadioPollRate", "700", TConfigRecord::RadioPollIntervalOffset, "", {0xBC, 0x02}},
        {"Hardware_RadioMaxTries", "7", TConfigRecord::RadioRetriesOffset, "", {7}},
        {"hardware_cwport", "3", TConfigRecord::CwKeyingInterfaceOffset, "", {3}},
        {"hardware_PTTDelay", "33", TConfigRecord::CwPttDelayOffset, "", {33}},
        {"Hardware_RTSHigh", "1", TConfigRecord::RadioRtsOffset, "", {1}},
        {"TNC_Baudrate", "4", pk + TPortSettings::BaudIndexOffset, "", {4}},
        {"Packet_DXVoice", "3", TConfigRecord::AnnounceContentOffset, "", {2, 0, 0, 0}},
        {"Packet_OkPrefixes", "DL,F", TConfigRecord::SpotterFilterOffset, "DL,F", {}},
        {"Packet_max_putout", "500", TConfigRecord::SpotListCapacityOffset, "", {0xF4, 0x01}},
        {"Packet_pat3", "DX de", TConfigRecord::SpotTemplateOffset + 66, "DX de", {}},
        {"RTTY_Flow", "3", rt + TPortSettings::FlowControlOffset, "", {3}},
        {"rtty_alwaysimmed", "1", rt + TPortSettings::AlwaysImmediateOffset, "", {1}},
        {"F_ExtAddrType", "3", TConfigRecord::CallbookKindOffset, "", {2}},
        {"F_ExtAddrPath", "/srv/cd", TConfigRecord::CallbookPathOffset, "/srv/cd", {}},
        {"F_F2_NextQSO", "2", TConfigRecord::ConfirmNextActionOffset, "", {1, 0, 0, 0}},
        {"CL_WAZ_modes", "NY", waz + 33, "", {0, 1}},
        {"F_RepFontSize", "12", TConfigRecord::ReportFontSizeOffset, "", {12}},
        {"F_RepEmbellish", "3", TConfigRecord::ReportEmbellishmentOffset, "", {2}},
        {"F_LabGreeting2", "73 es tnx", TConfigRecord::LabelGreetingOffset + 41, "73 es tnx", {}},
    };
    // Collects the messages the dialog shows, so the callbook refusal can be checked below.
    ScopedMessageRecorder messages;
    TSetupDialog dlg(services);
    dlg.show();
    // The test stops here if the offscreen window is never exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    for (const auto& r : rows)
        SetControl(dlg, r.name, r.value);
    // Takes the OK path against the fake services; the dialog's result shows that it accepted.
    dlg.Savechangesandexit1Click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The copy went live whole; only the callbook source, whose library is not installed here,
    // was given up again after the check said so.
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_NE(messages.texts()[0].find("could not be found"), std::string::npos);
    EXPECT_EQ(Config.CallbookKind(), 0);
    // The refusal reset the live callbook kind to 0. The copy's value is put back into Config only
    // so that the whole-record comparison covers every other byte.
    Config.SetCallbookKind(dlg.Copy.CallbookKind());
    EXPECT_EQ(std::memcmp(Config.Bytes(), dlg.Copy.Bytes(), TConfigRecord::Size), 0);
    // Text rows compare the length-prefixed string and the others compare raw bytes; the row name
    // in the failure message tells which control missed.
    for (const auto& r : rows) {
        if (r.bytes.empty()) {
            EXPECT_EQ(ShortString(Config, r.offset), r.text) << r.name;
        } else {
            const std::vector<std::uint8_t> got(Config.Bytes() + r.offset,
                                                Config.Bytes() + r.offset + r.bytes.size());
            EXPECT_EQ(got, r.bytes) << r.name;
        }
    }
}

// A new home's setup names no Windows drive as the callbook's data folder: empty stands for the
// EXTDATA folder of the Korval home, where the callbook libraries are.
TEST_F(SetupDialogTest, ANewSetupHasNoDriveLetterForTheCallbookData)
{
    // The dialog is built but never shown; the field is read just as construction filled it.
    TSetupDialog dlg(services);
    auto* path = dynamic_cast<TOvcBaseEntryField*>(dlg.Control("F_ExtAddrPath"));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetAsString(), "");
    EXPECT_NE(path->toolTip().indexOf(QStringLiteral("EXTDATA")), -1);
}

TEST_F(SetupDialogTest, CancelLeavesTheLiveRecordByteForByte)
{
    Config.SetAnnounceContent(0);
    Config.SetSoundConfirmed(true);  // the dialog forgets it only in its copy
    // The snapshot is taken before the dialog exists, so a change made by construction alone would
    // also fail the comparison.
    const TConfigRecord before = Config;
    TSetupDialog dlg(services);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    SetControl(dlg, "Personal_Callsign", "W1AW");
    SetControl(dlg, "DefQSO_band", "7");
    SetControl(dlg, "Hardware_RadioCOMPort", "2");
    SetControl(dlg, "CL_DXCC_valid", "NNNN");
    // Returns to the first page, so every edited page has been left before cancelling.
    dlg.SetupNoteBook->SetPageIndex(0);
    dlg.Cancelchangesandexit2Click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(std::memcmp(Config.Bytes(), before.Bytes(), TConfigRecord::Size), 0);
    // Cancel asks for no restart, menu update or other service call.
    EXPECT_TRUE(services.calls.empty());
}

// Exports to a settings file, blanks the copy and merges the file back; the copy must match the
// export byte for byte.
TEST_F(SetupDialogTest, ExportThenMergeGivesTheSameCopy)
{
    Config.SetReportHeading("Log of DL1ABC, Berlin, 2026");  // commas in a Rep/Lab value
    // Both values are set before the dialog is built, so they are in the copy it starts from.
    Config.SetOwnCall("DL1ABC");
    const test::TempDir tmp;
    const std::string file = tmp.file("korval-setup.ini");
    TSetupDialog dlg(services);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    SetControl(dlg, "Packet_DXCallsign", "VP8,3Y0");
    SetControl(dlg, "Hardware_RadioPollRate", "900");
    SetControl(dlg, "CL_WPX_Valid", "YNY");
    // Makes the report/label page current, so the heading with commas is on the page passed to
    // LoadPage and StorePage below.
    dlg.SetupNoteBook->SetPageIndex(TSetupDialog::pgRepLab);
    dlg.WriteIniFile(file);
    // Snapshot of the exported copy, the reference for the byte loop.
    const TConfigRecord exported = dlg.Copy;

    // Blanks the copy, and LoadPage refills the current page's controls from it. The old values
    // shown there therefore cannot be stored back and hide a failed merge.
    dlg.Copy = TConfigRecord();
    dlg.LoadPage(dlg.SetupNoteBook->PageIndex());
    dlg.MergeIniFile(file);
    // Stores the current page's controls, so the result includes whatever the merge left in them.
    dlg.StorePage(dlg.SetupNoteBook->PageIndex());
    // ASSERT stops at the first differing byte and reports its index, rather than one failure per
    // byte.
    for (std::size_t i = 0; i < TConfigRecord::Size; ++i)
        ASSERT_EQ(dlg.Copy.Bytes()[i], exported.Bytes()[i]) << "byte " << i;
    // Checked again as text: the commas did not split the heading.
    EXPECT_EQ(dlg.Copy.ReportHeading(), "Log of DL1ABC, Berlin, 2026");
    std::filesystem::remove(file);
}

// The radio's address is shown in hex ("94" for an IC-7300's 0x94): the settings file has it as
// shown, and a merge reads it the same way. A text with hex letters merges without an exception;
// a file without the key or with a text that is no address leaves the address alone.
TEST_F(SetupDialogTest, TheRadioAddressIsMergedAsTheHexItWasWrittenIn)
{
    const test::TempDir tmp;
    const std::string file = tmp.file("korval-civ.ini");
    ScopedMessageRecorder messages;
    // The live record holds 0x94, so both the dialog's copy and the exported file start with it.
    Config.SetRadioAddress(0x94);
    TSetupDialog dlg(services);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.WriteIniFile(file);
    const TConfigRecord exported = dlg.Copy;
    dlg.SetupNoteBook->SetPageIndex(TSetupDialog::pgRadio);
    // Puts 0xA4 in through the field and stores the page, so the copy differs from the export and
    // the merge must restore 0x94.
    dynamic_cast<TOvcBaseEntryField*>(dlg.Control("Hardware_RadioID"))->SetAsInteger(0xA4);
    dlg.StorePage(dlg.SetupNoteBook->PageIndex());
    ASSERT_EQ(dlg.Copy.RadioAddress(), 0xA4);
    ASSERT_TRUE(dlg.MergeIniFile(file));
    dlg.StorePage(dlg.SetupNoteBook->PageIndex());
    for (std::size_t i = 0; i < TConfigRecord::Size; ++i)
        ASSERT_EQ(dlg.Copy.Bytes()[i], exported.Bytes()[i]) << "byte " << i;

    // Each case writes a file with one key. Hex is read in either case ("0a" gives 10). No key, a
    // non-hex text and an empty value all keep the 0x94 set before.
    struct Case { const char* line; int address; };
    for (const Case& c : {Case{"Hardware_RadioID=5E\n", 0x5E}, Case{"Hardware_RadioID=A4\n", 0xA4},
                          Case{"Hardware_RadioID=0a\n", 0x0A}, Case{"", 0x94},
                          Case{"Hardware_RadioID=G1\n", 0x94}, Case{"Hardware_RadioID=\n", 0x94}}) {
        // Resets the copy and reloads the page, so the field shows 0x94 again and the StorePage
        // after the merge cannot carry over the previous case's address.
        dlg.Copy.SetRadioAddress(0x94);
        dlg.LoadPage(dlg.SetupNoteBook->PageIndex());
        {
            // Truncation leaves only this case's section and line in the file; the inner scope
            // closes the stream before the merge reads it.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << "[Radio]\n" << c.line;
        }
        ASSERT_TRUE(dlg.MergeIniFile(file)) << c.line;
        dlg.StorePage(dlg.SetupNoteBook->PageIndex());
        EXPECT_EQ(dlg.Copy.RadioAddress(), c.address) << c.line;
    }
    // No case, not even a bad text, raised a message.
    EXPECT_TRUE(messages.texts().empty());
    std::filesystem::remove(file);
}

// Saving without touching anything gives the live record back as it was, byte for byte: a grid
// length the choice has no line for (none set) is not made "2 chars" by opening its page.
TEST_F(SetupDialogTest, SavingWithoutTouchingAnythingChangesNothing)
{
    Config.SetGridSquareLength(0);
    // A non-zero address is also set; it has to come back unchanged through the hex field on its
    // page.
    Config.SetRadioAddress(0x94);
    TSetupDialog dlg(services);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // The baseline is the dialog's copy after construction, compared below with the live record
    // after the save.
    const TConfigRecord before = dlg.Copy;
    for (int page = 0; page < TSetupDialog::PageCount; ++page)
        dlg.SetupNoteBook->SetPageIndex(page);  // every page looked at, nothing changed
    dlg.SetupNoteBook->SetPageIndex(0);
    dlg.Savechangesandexit1Click();
    for (std::size_t i = 0; i < TConfigRecord::Size; ++i)
        ASSERT_EQ(Config.Bytes()[i], before.Bytes()[i]) << "byte " << i;
}

// A folder chosen as the settings file to merge is refused with a message; nothing is merged.
TEST_F(SetupDialogTest, MergingAFolderIsRefusedAndChangesNothing)
{
    const test::TempDir tmp;
    // A folder named like a settings file, so only its kind tells it apart.
    const std::string folder = tmp.file("korval-setup-folder.ini");
    std::filesystem::create_directories(folder);
    ScopedMessageRecorder messages;
    TSetupDialog dlg(services);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const TConfigRecord before = dlg.Copy;
    // Replaces the file question with a fixed answer, so no file dialog opens.
    dlg.AskIniFile = [&](bool) { return folder; };
    dlg.MergeINIfile1Click();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Settings not merged: " + folder + " is not a file"});
    // The Merged flag stays false when nothing was merged.
    EXPECT_FALSE(dlg.Merged);
    EXPECT_EQ(std::memcmp(dlg.Copy.Bytes(), before.Bytes(), TConfigRecord::Size), 0);
    std::filesystem::remove(folder);
}

TEST_F(SetupDialogTest, BadHomeLocatorIsRefusedAndTheCoordinatesStay)
{
    ScopedMessageRecorder messages;
    TSetupDialog dlg(services);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // A longitude is typed first, so the test can see that a refused locator does not overwrite
    // it.
    SetControl(dlg, "Personal_Longitude", "13.5");
    SetControl(dlg, "Personal_grid", "ZZ99zz");
    dlg.GridToPositionClick();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Bad Grid locator"});
    EXPECT_DOUBLE_EQ(dlg.Personal_Longitude->GetAsFloat(), 13.5);
    SetControl(dlg, "Personal_grid", "");
    dlg.GridToPositionClick();  // an empty locator is passed over silently
    EXPECT_EQ(messages.texts().size(), 1u);
}

TEST_F(SetupDialogTest, KeyingOnARadioPortLineWithNoRadioIsSavedAsNone)
{
    TSetupDialog dlg(services);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    SetControl(dlg, "hardware_cwport", "5");  // DTR on radio port
    dlg.Savechangesandexit1Click();
    // The blank record names no radio model, so the radio-port line is stored as 1 instead of the
    // selected 5.
    EXPECT_EQ(Config.CwKeyingInterface(), 1);
    // The keying port is still reselected on save.
    EXPECT_NE(std::find(services.calls.begin(), services.calls.end(), "SelectKeyingPort"), services.calls.end());
}

TEST_F(SetupDialogTest, SaveRestartsWhatChangedInItsFixedOrder)
{
    services.radioRunning = true;
    services.logOpen = true;
    Config.SetRadioModel("IC-7300");  // no longer installed: it loads as "None" and is saved so
    // Port 1 is stored first, so choosing 2 below counts as a change.
    Config.SetRotatorPort(1);
    TSetupDialog dlg(services);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    SetControl(dlg, "Hardware_RadioPollRate", "1234");  // the radio
    SetControl(dlg, "Rotator_port", "2");               // the rotator
    SetControl(dlg, "F_FormScale", "110");              // the fonts
    SetControl(dlg, "CL_DXCC_Awards", "NYN");           // the award summary
    dlg.Savechangesandexit1Click();
    EXPECT_EQ(Config.RadioModel(), "");
    // Compared whole, so a missing, extra or reordered step fails. The scale call carries 100, not
    // the 110 chosen above.
    const std::vector<std::string> expected{"FreeRadio",       "CloseRotator",          "UpdateRadioMenu",
                                            "ScaleAllForms 100", "MarkAwardSummaryStale", "PostToMainForm 9", "OpenRotator",
                                            "PostToMainForm 8"};
    EXPECT_EQ(services.calls, expected);
}

// A plain test without the fixture, so the live record is neither blanked nor restored here.
TEST(SetupDialog, Opens)
{
    TFakeServices services;
    TSetupDialog dlg(services);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    for (int page = 0; page < TSetupDialog::PageCount; ++page) {
        dlg.SetupNoteBook->SetPageIndex(page);
        // Lets pending layout and paint events run before the page's controls are measured.
        QCoreApplication::processEvents();
        test::ExpectControlsFit(&dlg, "page " + std::to_string(page), true);
        // Only when KORVAL_SHOTS names a folder: each page is saved as a PNG with a two-digit
        // number, so page 3 becomes setup-03.png.
        if (const char* dir = std::getenv("KORVAL_SHOTS"))
            dlg.grab().save(QString::fromLatin1(dir) + QStringLiteral("/setup-%1.png").arg(page, 2, 10, QChar('0')));
    }
}

} // namespace
} // namespace korval
