// The events calendar and master callsign windows offscreen.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "entry/windows/ovc_picture_field.h"
#include "grids/windows/ovc_list_box.h"
#include "grids/windows/ovc_notebook.h"
#include "grids/windows/popup_box.h"
#include "base/day_number.h"
#include "logbook/config_record.h"
#include "platform/message_dlg.h"
#include "reference/windows/calendar_window.h"
#include "reference/windows/master_lookup.h"
#include "test_support.h"
#include "window_fit.h"

namespace korval {
namespace {

// A fixed instant for the clock, so today_ is the same on every run.
constexpr std::int64_t kNoon = 1737806400; // 2025-01-25 12:00 UTC

// Saves and restores the global Config and pins the UTC clock, so the calendar's today is fixed
// for every test.
class CalendarWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = Config;
        SetUtcClockSource([] { return kNoon; });
        today_ = UtcToday();
    }
    void TearDown() override
    {
        SetUtcClockSource({});
        Config = saved_;
    }
    // Sets the start and end fields to days counted from today_.
    void SetDates(TFCalendar& w, int startOffset, int endOffset)
    {
        w.F_start->SetAsStDate(DayNumberToStDate(static_cast<TDayNumber>(today_ + startOffset)));
        w.F_end->SetAsStDate(DayNumberToStDate(static_cast<TDayNumber>(today_ + endOffset)));
    }
    // The lines of today's list, LB.
    std::vector<std::string> TodayNotes(TFCalendar& w)
    {
        std::vector<std::string> out;
        for (int i = 0; i < w.LB->Items().Count(); ++i)
            out.push_back(w.LB->Items().Strings(i));
        return out;
    }

    test::TempDir dir;
    TConfigRecord saved_;
    TDayNumber today_ = 0;
};

TEST_F(CalendarWindow, AddsEventsInKeyOrderShowsTodaysAndSavesThem)
{
    // The calendar is saved into the SAVE folder, which must already exist.
    std::filesystem::create_directories(dir.file("SAVE"));  // as the start makes it
    const std::string file = dir.file("SAVE/KORVAL.CAL");
    // Made with new because saving closes the window and deletes it.
    auto* w = new TFCalendar(file);
    w->show();
    test::ExpectControlsFit(w, "events calendar");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Events calendar"));

    SetDates(*w, -1, 1);
    w->F_Note->SetText("CQ WW 160");
    // The second event starts earlier, so it is inserted at index 0 and selected there.
    w->AddNewClick();
    SetDates(*w, -10, -5);
    w->F_Note->SetText("Old contest");
    w->AddNewClick();
    ASSERT_EQ(w->Events().Count(), 2u);
    EXPECT_EQ(w->Events().At(0).Note, "Old contest"); // ordered by start date
    EXPECT_EQ(w->F_Note->GetItemIndex(), 0);           // the new one is selected
    // Only the event spanning yesterday to tomorrow covers today.
    EXPECT_EQ(TodayNotes(*w), std::vector<std::string>{"CQ WW 160"});

    // Ctrl+Up on the day moves it on and the list follows.
    QTest::keyClick(w->F_today, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(w->F_today, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_TRUE(TodayNotes(*w).empty());

    ScopedMessageRecorder rec;
    // A start after the end is refused with a message, and nothing is added.
    SetDates(*w, 3, 2);
    w->AddNewClick();
    ASSERT_EQ(rec.texts().size(), 1u);
    EXPECT_EQ(rec.texts()[0], "Please check your dates");
    EXPECT_EQ(w->Events().Count(), 2u);

    w->CleanupClick(); // the old contest ended before today
    ASSERT_EQ(w->Events().Count(), 1u);
    QPointer<TFCalendar> gone(w);
    w->SaveClick();
    // Delivers the pending deferred deletion, so the QPointer can show the window is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull()); // saving closes and frees the window
    // The saved file holds the event covering today.
    EXPECT_TRUE(CalendarHasEventToday(file, today_));
}

TEST_F(CalendarWindow, StartPastTheEndMovesTheEndAndDeletingAllRemovesTheFile)
{
    const std::string file = dir.file("KORVAL.CAL");
    TCalCollection one;
    one.InsertRecord({static_cast<TDayNumber>(today_), static_cast<TDayNumber>(today_), "Today only"});
    SaveCalendar(file, one);
    TFCalendar w(file);
    // The window lives on the stack, so closing must not delete it.
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    ASSERT_EQ(w.Events().Count(), 1u);
    EXPECT_EQ(w.F_Note->GetText(), "Today only");
    // Moving the start past the end pulls the end along.
    QTest::keyClick(w.F_start, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(w.F_end->GetAsStDate(), w.F_start->GetAsStDate());
    w.DeleteClick();
    EXPECT_TRUE(w.Events().Empty());
    // Saving with no events deletes the file.
    w.SaveClick();
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(MasterLookupWindow, ConvertsLoadsAndListsMatches)
{
    test::TempDir dir;
    const std::string mas = dir.file("KORVAL.MAS");
    ScopedMessageRecorder rec;
    // Showing the window tries to load the absent file and reports it.
    TMasterLookup w(mas);
    // Stands in for the file dialog that picks the conversion source.
    w.AskSourceFile = [] { return std::string(KORVAL_TEST_DATA "/master.dta"); };
    w.show();
    ASSERT_EQ(rec.texts().size(), 1u);
    EXPECT_EQ(rec.texts()[0], "Master file:\r" + mas + "\rnot found, no calls loaded");
    // Converts the test list and loads the result.
    w.Convert1Click();
    ASSERT_EQ(rec.texts().size(), 2u);
    EXPECT_EQ(rec.texts()[1].rfind("Conversion finished\r", 0), 0u);
    ASSERT_TRUE(w.Engine().Loaded());
    w.Search("DL1");
    ASSERT_EQ(w.LB->count(), 1);
    EXPECT_EQ(w.LB->item(0)->text(), QStringLiteral("DL1ABC"));
    w.Search("?1A"); // a leading "?" searches inside the calls
    EXPECT_EQ(w.LB->count(), 5); // 9A1A, DL1ABC, K1ABC/P, K1ABCDEFGHIJ, W1AW
    w.Search("X");  // one character lists nothing
    EXPECT_EQ(w.LB->count(), 0);

    // A foreign file is refused with its message.
    { std::ofstream(mas, std::ios::binary | std::ios::trunc) << "NOTAMASTERFILE"; }
    // A file without the master tag is refused, and the engine is left empty.
    w.LoadFile();
    EXPECT_EQ(rec.texts().back(), "Not a KORVAL master file");
    EXPECT_FALSE(w.Engine().Loaded());

    // So is a folder in the file's place, and a folder chosen as the list to convert.
    std::filesystem::remove(mas);
    std::filesystem::create_directory(mas);
    w.LoadFile();
    EXPECT_EQ(rec.texts().back(), "Master file:\r" + mas + "\ris not a file, no calls loaded");
    // The source chosen is a directory.
    w.AskSourceFile = [&] { return dir.path(); };
    const std::size_t shown = rec.texts().size();
    w.Convert1Click();
    ASSERT_EQ(rec.texts().size(), shown + 2);  // the conversion's message, then the file's again
    EXPECT_EQ(rec.texts()[shown], dir.path() + " is not a file");
    // The failed conversion leaves the directory in place.
    EXPECT_TRUE(std::filesystem::is_directory(mas));
}

} // namespace
} // namespace korval
