// The entry fields of the program's dialogs as the operator types into them: each dialog opened
// from the main window's menus as the program opens it, its fields clicked into and typed over
// with keys, and what the dialog stores read back from the live settings or the log.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <algorithm>
#include <filesystem>

#include "active_window.h"
#include "entry/windows/ovc_base_field.h"
#include "entry/windows/ovc_intl_locale.h"
#include "entry/windows/ovc_numeric_field.h"
#include "entry/windows/ovc_simple_field.h"
#include "entry/ovc_timer_pool.h"
#include "exchange/windows/ask_group_nr.h"
#include "exchange/windows/contest_dialog.h"
#include "grids/windows/ovc_notebook.h"
#include "base/day_number.h"
#include "logbook/config_record.h"
#include "logbook/log_file.h"
#include "logbook/qso_data.h"
#include "logbook/windows/qso_commands.h"
#include "logbook/windows/qso_form.h"
#include "platform/message_dlg.h"
#include "reference/windows/setup/setup_dialog.h"
#include "test_support.h"
#include "tests/app/main_form_start.h"

using namespace korval;
using test::WithModal;

namespace {

void Settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// A click into a field, then Ctrl+A and the text over what it held.
void TypeOver(QWidget* field, const char* text)
{
    QTest::mouseClick(field, Qt::LeftButton);
    Settle();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

struct EntryDialogsTest : test::MainFormInHome {
    ScopedMessageRecorder unexpected;

    // Preferences as the main window's menu opens it, the window active.
    void WithPreferences(TMainForm& form, const std::function<void(TSetupDialog&)>& work)
    {
        WithModal<TSetupDialog>([&] { form.Preferences1->trigger(); }, [&](TSetupDialog& dlg) {
            test::CloseIfOpen close{dlg};
            EXPECT_TRUE(test::WaitUntilActive(&dlg));
            Settle();
            work(dlg);
        });
    }
    // The setup notebook's tab of a page, clicked as the operator clicks it.
    static void ClickTab(TSetupDialog& dlg, const char* caption)
    {
        TOvcNotebook* nb = dlg.SetupNoteBook;
        for (int i = 0; i < nb->GetPageCount(); ++i)
            if (nb->GetPageAt(i)->GetCaption() == caption) {
                const TTabRect t = nb->GetPageAt(i)->TabRect();
                QTest::mouseClick(nb, Qt::LeftButton, {}, QPoint(t.left + t.Width() / 2, t.top + t.Height() / 2));
                Settle();
                return;
            }
        ADD_FAILURE() << "no page " << caption;
    }
    static std::string Caption(TSetupDialog& dlg)
    {
        return dlg.SetupNoteBook->GetPageAt(dlg.SetupNoteBook->PageIndex())->GetCaption();
    }
};

} // namespace

// Ctrl+A selects a field's whole text, so that the number typed next replaces it; no control key
// types its letter.
TEST_F(EntryDialogsTest, CtrlASelectsTheWholeFieldInPreferencesAndTheContestDialog)
{
    Config.SetRadioPollInterval(5000);
    Config.SetContestExchange("CQWW ##1 CW");
    auto form = Start();
    WithPreferences(*form, [&](TSetupDialog& dlg) {
        ClickTab(dlg, "Radio");
        ASSERT_EQ(Caption(dlg), "Radio");
        QWidget* poll = dlg.Control("Hardware_RadioPollRate");
        TypeOver(poll, "1000");
        dlg.Savechangesandexit1Click();
    });
    EXPECT_EQ(Config.RadioPollInterval(), 1000);

    TQSOForm* qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    WithModal<TContestDialog>([&] { qso->Action(cmContestMode)->trigger(); }, [&](TContestDialog& dlg) {
        test::CloseIfOpen close{dlg};
        ASSERT_TRUE(test::WaitUntilActive(&dlg));
        TypeOver(dlg.FContest_Text, "WPX ##1 CW");
        // Ctrl with another letter is no text either.
        QTest::keyClick(dlg.FContest_Text, Qt::Key_K, Qt::ControlModifier);
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    });
    EXPECT_EQ(Config.ContestExchange(), "WPX ##1 CW");
}

// A click on another page's tab while the field left holds a value out of its range changes
// nothing: the field keeps the focus, the operator is told once with the field's limits, and the
// mended value is the one saved.
TEST_F(EntryDialogsTest, APageChangeWaitsForTheFieldInError)
{
    Config.SetOwnLongitude(12.5);
    auto form = Start();
    WithPreferences(*form, [&](TSetupDialog& dlg) {
        ASSERT_EQ(Caption(dlg), "Personal");
        QWidget* longitude = dlg.Control("Personal_Longitude");
        ScopedMessageRecorder rec;
        TypeOver(longitude, "200");
        ClickTab(dlg, "Station");
        EXPECT_EQ(Caption(dlg), "Personal");
        EXPECT_TRUE(longitude->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), longitude);
        EXPECT_EQ(rec.texts(), std::vector<std::string>{"Value in range 0 to 180 expected"});

        TypeOver(longitude, "20");
        ClickTab(dlg, "Station");
        EXPECT_EQ(Caption(dlg), "Station");
        EXPECT_EQ(rec.texts().size(), 1u);
        dlg.Savechangesandexit1Click();
    });
    EXPECT_DOUBLE_EQ(Config.OwnLongitude(), 20);
}

// A position typed with its hemisphere letter takes that hemisphere.
TEST_F(EntryDialogsTest, APositionTypedWithItsHemisphereLetterTakesThatHemisphere)
{
    Config.SetOwnLongitude(12.5);
    Config.SetOwnLatitude(41.0);
    auto form = Start();
    WithPreferences(*form, [&](TSetupDialog& dlg) {
        TypeOver(dlg.Control("Personal_Longitude"), "72.727W");
        TypeOver(dlg.Control("Personal_Latitude"), "41.714s");
        dlg.Savechangesandexit1Click();
    });
    EXPECT_NEAR(Config.OwnLongitude(), -72.727, 1e-9);
    EXPECT_NEAR(Config.OwnLatitude(), -41.714, 1e-9);
}

// A number beyond what its field's type holds is out of range like any other, and the operator is
// told once, with the field's own limits, when OK is clicked; the mended value is taken.
TEST_F(EntryDialogsTest, ANumberBeyondItsTypeGetsOneRangeMessageWithTheFieldsLimits)
{
    {
        TQsoData log(home.file("SAVE/GROUPS.KVL"));
        for (const char* call : {"K1XYZ", "DL1ABC"}) {
            auto* q = new TQsoRecord;
            q->Call.assign(call);
            q->Date = EncodeDayNumber(2020, 1, 1);
            q->Band = 5;
            q->Mode = 1;
            log.InsertQso(q);
        }
        ASSERT_TRUE(WriteLogFile(log, true));
    }
    Config.SetLastLogFile(home.file("SAVE/GROUPS.KVL"));
    auto form = Start();
    TQSOForm* qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    ASSERT_EQ(CurrentLog()->Count(), 2);
    struct Case { const char* typed; const char* message; };
    for (const Case& c : {Case{"254", "Value in range 0 to 253 expected"},
                          Case{"300", "Value in range 0 to 253 expected"}}) {
        ScopedMessageRecorder rec;
        WithModal<TAskGroupNr>([&] { qso->Action(cmSetGroupNumber)->trigger(); }, [&](TAskGroupNr& dlg) {
            test::CloseIfOpen close{dlg};
            ASSERT_TRUE(test::WaitUntilActive(&dlg));
            TypeOver(dlg.F_NR, c.typed);
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
            Settle();
            EXPECT_EQ(rec.texts(), std::vector<std::string>{c.message}) << c.typed;
            EXPECT_EQ(QApplication::activeModalWidget(), &dlg);
            TypeOver(dlg.F_NR, "12");
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        });
    }
    const auto& qsos = CurrentLog()->Qsos();
    EXPECT_TRUE(std::any_of(qsos.begin(), qsos.end(), [](const TQsoRecord* q) { return q->Group == 12; }));

    WithModal<TContestDialog>([&] { qso->Action(cmContestMode)->trigger(); }, [&](TContestDialog& dlg) {
        test::CloseIfOpen close{dlg};
        ASSERT_TRUE(test::WaitUntilActive(&dlg));
        ScopedMessageRecorder rec;
        TypeOver(dlg.F_seqnr, "70000");
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        Settle();
        EXPECT_EQ(rec.texts(), std::vector<std::string>{"Value in range 0 to 65535 expected"});
        TypeOver(dlg.F_seqnr, "17");
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    });
    EXPECT_EQ(Config.ContestSerial(), 17);
}

// On a decimal-comma desktop the latitude typed with a point: no box comes in the middle of the
// typing; another page and Save Changes and Exit are refused with a message that names the field
// and the desktop's decimal character, and nothing reaches the settings. Retyped with the comma,
// the latitude is saved, in the settings file as well.
TEST_F(EntryDialogsTest, ALatitudeThatLostARefusedPointIsNotSaved)
{
    test::ScopedIntlSettings intl;
    OvcIntlSup().Apply(IntlSettingsFromLocale("de_DE"));
    SyncFieldIntl();
    Config.SetOwnLatitude(12.5);
    auto form = Start();
    WithPreferences(*form, [&](TSetupDialog& dlg) {
        QWidget* latitude = dlg.Control("Personal_Latitude");
        ScopedMessageRecorder rec;
        TypeOver(latitude, "41.48");
        Settle();
        EXPECT_TRUE(rec.texts().empty()) << rec.texts()[0];
        ClickTab(dlg, "Station");
        QMenu* file = dlg.MainMenu->actions().front()->menu();
        for (QAction* a : file->actions())
            if (a->text() == QStringLiteral("&Save Changes and Exit"))
                a->trigger();
        Settle();
        const std::string told = "Latitude holds 41,000: the \".\" typed was not taken, as the decimal character of "
                                 "this desktop is \",\".";
        EXPECT_EQ(rec.texts(), std::vector<std::string>(2, told));
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(Caption(dlg), "Personal");
        EXPECT_EQ(QApplication::focusWidget(), latitude);
        EXPECT_DOUBLE_EQ(Config.OwnLatitude(), 12.5);
        TypeOver(latitude, "41,48");
        dlg.Savechangesandexit1Click();
    });
    EXPECT_DOUBLE_EQ(Config.OwnLatitude(), 41.48);
    TConfigRecord saved;
    ASSERT_FALSE(LoadConfiguration(saved)) << "the file was read";
    EXPECT_DOUBLE_EQ(saved.OwnLatitude(), 41.48);
}

// A date typed into Preferences as each desktop writes it. Without a desktop locale (the C
// locale, a Debian system's default) the field shows and takes the program's own "/"; a German
// desktop's "." goes with its day-month-year order only, so the configured month-day order keeps
// "/". The desktop's separator and "/" are both typed as separators. The cutoff is saved, in the
// file as well.
TEST_F(EntryDialogsTest, DatesShowAndTakeTheSeparatorOfTheirOrder)
{
    struct Case { const char* desktop; int format; const char* shown; const char* typed; const char* after; };
    for (const Case& c : {Case{"C", 1, "01/02/2020", "12/13/2026", "12/13/2026"},
                          Case{"de_DE", 1, "01/02/2020", "12/13/2026", "12/13/2026"},
                          Case{"de_DE", 1, "01/02/2020", "12.13.2026", "12/13/2026"},
                          Case{"de_DE", 2, "02.01.2020", "13.12.2026", "13.12.2026"},
                          Case{"de_DE", 2, "02.01.2020", "13/12/2026", "13.12.2026"},
                          Case{"C", 3, "2020-01-02", "2026-12-13", "2026-12-13"}}) {
        SCOPED_TRACE(std::string(c.desktop) + " " + c.typed);
        test::ScopedIntlSettings intl;
        OvcIntlSup().Apply(IntlSettingsFromLocale(c.desktop));
        SyncFieldIntl();
        Config.SetDateFormat(static_cast<std::uint8_t>(c.format));
        Config.SetWorkedCutoff(EncodeDayNumber(2020, 1, 2));
        auto form = Start();
        WithPreferences(*form, [&](TSetupDialog& dlg) {
            auto* cutoff = static_cast<TOvcBaseEntryField*>(dlg.Control("F_WorkedCutoff"));
            EXPECT_EQ(cutoff->GetDisplayString(), c.shown);
            TypeOver(cutoff, c.typed);
            QTest::keyClick(cutoff, Qt::Key_Tab);
            Settle();
            EXPECT_EQ(cutoff->GetDisplayString(), c.after);
            dlg.Savechangesandexit1Click();
        });
        EXPECT_EQ(Config.WorkedCutoff(), EncodeDayNumber(2026, 12, 13));
        TConfigRecord saved;
        ASSERT_FALSE(LoadConfiguration(saved)) << "the file was read";
        EXPECT_EQ(saved.WorkedCutoff(), EncodeDayNumber(2026, 12, 13));
        form.reset();
        FreeCurrentLog();
    }
}

// The dialogs of the main window's menus open with the keyboard in their first field: Preferences
// and the radio definitions (whose first control is their notebook) in the first field of the page
// shown, so that what the operator types at once goes there; the callsign typed so is saved.
TEST_F(EntryDialogsTest, DialogsOpenWithTheTypingInTheirFirstField)
{
    auto form = Start();
    struct Case { QAction* command; const char* first; };
    for (const Case& c : {Case{form->Preferences1, "Personal_Callsign"}, Case{form->Radios1, "F_RModel"},
                          Case{form->IOTA1, "F_IOTASearch"}, Case{form->QSLManagers1, "F_CallSearch"}}) {
        SCOPED_TRACE(c.first);
        bool opened = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || opened)
                return;
            opened = true;
            test::CloseIfOpen close{*d};
            EXPECT_TRUE(test::WaitUntilActive(d));
            Settle();
            QWidget* focus = QApplication::focusWidget();
            EXPECT_EQ(focus ? focus->objectName().toStdString() : std::string("nothing"), c.first);
        });
        poll.start(10);
        c.command->trigger();
        poll.stop();
        EXPECT_TRUE(opened);
    }
    WithPreferences(*form, [&](TSetupDialog& dlg) {
        QTest::keyClicks(QApplication::focusWidget(), "DL1ABC");
        // A page chosen with its tab gives the typing to its first field too.
        ClickTab(dlg, "QSO");
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus ? focus->objectName().toStdString() : std::string("nothing"), "DefQSO_band");
        dlg.Savechangesandexit1Click();
    });
    EXPECT_EQ(Config.OwnCall(), "DL1ABC");
}
