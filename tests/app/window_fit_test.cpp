// The small windows of the main window as its menus open them: the configured fonts, sizes that
// fit what they show, and the windows following a screen that changes while the program runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTest>


#include "entry/ovc_timer_pool.h"
#include "entry/windows/ovc_base_field.h"
#include "exchange/filter_record.h"
#include "exchange/windows/filter_windows.h"
#include "grids/windows/my_grid.h"
#include "logbook/config_record.h"
#include "logbook/qso_data.h"
#include "logbook/windows/form_placement.h"
#include "logbook/windows/prog_status.h"
#include "logbook/windows/qso_form.h"
#include "platform/message_dlg.h"
#include "test_support.h"
#include "tests/app/main_form_start.h"

using namespace korval;
using test::WithModal;

namespace {

struct WindowFitTest : test::MainFormInHome {
    TScreenMetrics savedScreen = ScreenMetrics();
    void TearDown() override
    {
        MainFormInHome::TearDown();
        SetScreenMetrics(savedScreen);
    }
};

void Settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// File > Info shows the log's status in the configured fonts, captions and values alike.
TEST_F(WindowFitTest, TheStatusWindowTakesTheConfiguredFonts)
{
    Config.SetFont(0, {"DejaVu Serif", 17, true});
    auto form = Start();
    WithModal<TProgStatus>([&] { form->Info1->trigger(); }, [&](TProgStatus& d) {
        test::CloseIfOpen close{d};
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        for (QLabel* l : d.findChildren<QLabel*>()) {
            SCOPED_TRACE(l->text().toStdString());
            EXPECT_EQ(l->font().pointSize(), 17);
            EXPECT_TRUE(l->font().bold());
            EXPECT_EQ(l->font().family().toStdString(), "DejaVu Serif");
        }
        EXPECT_EQ(d.F_nrq->text().toStdString(), "0");
    });
}

// File > Import/Export opens the filter list the size of its grid, all its columns and rows in
// view and no scroll bar, centred on the screen: the program's own filter, and a list of several.
TEST_F(WindowFitTest, TheFilterListWindowFitsItsGrid)
{
    const std::string own = test::ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.IEP");
    for (const int count : {1, 5}) {
        SCOPED_TRACE(count);
        std::string file = own;
        for (int i = 1; i < count; ++i) {
            TFilterRecord copy = TFilterRecord::FromBytes(reinterpret_cast<const std::uint8_t*>(own.data()));
            copy.Id = "FIX" + std::to_string(i);
            file += copy.ToBytes();
        }
        test::WriteAll(home.file("SAVE/KORVAL.IEP"), file);
        auto form = Start();
        WithModal<TPickIEFilter>([&] { form->ImpExpfilters1->trigger(); }, [&](TPickIEFilter& d) {
            test::CloseIfOpen close{d};
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
            Settle();
            ASSERT_EQ(d.Filters().Count(), count);
            TMyGrid* g = d.DG;
            EXPECT_GE(g->viewport()->width(), g->GridWith()) << "every column shows";
            EXPECT_LE(g->viewport()->width(), g->GridWith() + 40) << "no empty room beside the columns";
            EXPECT_GE(g->viewport()->height(), g->GridHeight()) << "every row shows";
            EXPECT_LE(g->viewport()->height(), g->GridHeight() + 40) << "no empty room under the rows";
            EXPECT_FALSE(g->horizontalScrollBar()->isVisible());
            EXPECT_FALSE(g->verticalScrollBar()->isVisible());
            const QRect screen = d.screen()->availableGeometry();
            EXPECT_LE(std::abs(d.frameGeometry().center().x() - screen.center().x()), 2);
            EXPECT_LE(std::abs(d.frameGeometry().center().y() - screen.center().y()), 2);
        });
    }
}

// A screen of another resolution or width while the program runs (a laptop docked): the open
// windows take the default fonts and scale of that screen, as a start on it would give them, the
// operator is told once, and the new screen is the one the settings file notes.
TEST_F(WindowFitTest, AScreenChangedWhileRunningRescalesTheOpenWindows)
{
    Config.SetFont(1, {"DejaVu Sans Mono", 21, false});
    auto form = Start();
    TQSOForm* qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    ASSERT_EQ(qso->Field(fCall)->font().pointSize(), 21);
    const TScreenMetrics actual = ScreenMetrics();
    ScopedMessageRecorder told;
    // The screen the program started on was narrower and of another resolution than this one.
    SetScreenMetrics({actual.PixelsPerInch + 24, actual.Width - 200, actual.Height});
    QScreen* screen = QGuiApplication::primaryScreen();
    emit screen->geometryChanged(screen->geometry());
    Settle();
    EXPECT_EQ(told.texts(), std::vector<std::string>{ScreenChangedMessage});
    EXPECT_EQ(ScreenMetrics().PixelsPerInch, actual.PixelsPerInch);
    EXPECT_EQ(ScreenMetrics().Width, actual.Width);
    const TConfigFont input = Config.Font(1);
    EXPECT_NE(input.Size, 21);
    EXPECT_EQ(qso->Field(fCall)->font().pointSize(), input.Size) << "the QSO window took the default";
    // The same screen again changes nothing.
    emit screen->geometryChanged(screen->geometry());
    Settle();
    EXPECT_EQ(told.texts().size(), 1u);
    form->close();
    form.reset();
    TConfigRecord saved;
    ASSERT_FALSE(LoadConfiguration(saved)) << "read, and of this screen: no message";
    EXPECT_EQ(saved.ScreenWidth(), actual.Width);
    EXPECT_EQ(saved.Font(1).Size, input.Size);
}
