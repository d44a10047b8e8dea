#pragma once
// The QSO window of the assembled program as the operator drives it: the main window started on a
// log of the test's QSOs, keys typed into the QSO window's fields, its questions answered in the
// program's own message boxes, and the log saved and read back.
#include "app/main_form.h"
#include "exchange/windows/change_qsl.h"
#include "exchange/windows/filter_windows.h"
#include "exchange/windows/import_dialogs.h"
#include "station/morse_sender.h"
#include "entry/ovc_timer_pool.h"
#include "entry/windows/ovc_base_field.h"
#include "grids/windows/my_grid.h"
#include "grids/windows/popup_box.h"
#include "logbook/bands_modes.h"
#include "logbook/call_lookup.h"
#include "base/day_number.h"
#include "logbook/config_record.h"
#include "logbook/country_db.h"
#include "logbook/log_file.h"
#include "logbook/qso_data.h"
#include "logbook/windows/qso_form.h"
#include "platform/message_dlg.h"
#include "platform/windows/message_box.h"
#include "platform/windows/win1252.h"
#include "station/windows/cluster_terminals.h"
#include "station/windows/putout_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <array>
#include <deque>
#include <functional>
#include <filesystem>
#include <utility>
#include <gtest/gtest.h>

#include "test_support.h"
#include "tests/app/main_form_start.h"

namespace korval::test {

namespace fs = std::filesystem;

// Shows the program's message box for req and clicks the button of `want` (a TModalResult; the
// box's first button when it lacks that one) once it is up. Only its own box: another question
// asked while it is up (a field's error report arriving meanwhile) is answered by its own call.
inline int AnswerMessageBox(const TMessageRequest& req, int want)
{
    QString text = FromWin1252(req.text);
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The click waits for the box's own event loop: clicked while it is still being shown (a
    // question asked meanwhile, by a field losing the focus to it, runs a loop of its own), the
    // box would close before its loop starts and then wait for ever.
    const int outside = QThread::currentThread()->loopLevel();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&poll, &text, want, outside] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || QThread::currentThread()->loopLevel() != outside + 1 || box->text() != text)
            return;
        poll.stop();
        const QMessageBox::StandardButton button = want == mrYes ? QMessageBox::Yes
                                                   : want == mrNo ? QMessageBox::No
                                                   : want == mrCancel ? QMessageBox::Cancel
                                                                      : QMessageBox::Ok;
        QAbstractButton* b = box->button(button);
        if (!b)
            b = box->buttons().value(0);
        if (b)
            b->click();
    });
    poll.start(2);
    return ShowMessageBox(req);
}

class RealMessageBoxes {
public:
    explicit RealMessageBoxes(int defaultAnswer = mrOk) : default_(defaultAnswer)
    {
        previous_ = SetMessageHandler([this](const TMessageRequest& req) {
            texts_.push_back(req.text);
            const int want = answers_.empty() ? default_ : answers_.front();
            if (!answers_.empty())
                answers_.pop_front();
            return AnswerMessageBox(req, want);
        });
    }
    ~RealMessageBoxes() { SetMessageHandler(previous_); }
    void answer(int a) { answers_.push_back(a); }
    const std::vector<std::string>& texts() const { return texts_; }

private:
    TMessageHandler previous_;
    std::deque<int> answers_;
    std::vector<std::string> texts_;
    int default_;
};

struct QsoWindowKeys : ::testing::Test {
    test::TempDir home;
    test::ScopedHome scopedHome{home.path()};
    TConfigRecord savedConfig = Config;
    TOvcManualTickSource clock{1000};
    TOvcManualTimerDriver driver;
    std::string file = home.file("SAVE/KEYS.KVL");
    std::unique_ptr<TMainForm> form;
    TQSOForm* qso = nullptr;
    std::string soundDevice = "default";  // the station's sound (a test may name one that is missing)

    void SetUp() override
    {
        fs::create_directories(home.file("SAVE"));
        test::WriteAll(home.file("SAVE/KORVAL.CTY"), test::ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.CTY"));
        Config = TConfigRecord();
        Config.SetWarnUnsavedQso(false);
        // The countries and states the QSOs of a test are written with (the program loads the
        // same file again when it starts).
        ASSERT_TRUE(LoadCountryFileFrom(home.file("SAVE/KORVAL.CTY"), false));
    }
    void TearDown() override
    {
        form.reset();
        FreeCurrentLog();
        SetUtcClockSource(nullptr);
        Config = savedConfig;
    }
    static TQsoRecord Qso(const char* call, int country, int band, int mode, const char* note = "")
    {
        TQsoRecord q;
        q.Call.assign(call);
        q.Date = EncodeDayNumber(2020, 5, 1);
        q.Time = 3600;
        q.Country = static_cast<std::uint16_t>(country);
        q.Band = static_cast<std::uint8_t>(band);
        q.Mode = static_cast<std::uint8_t>(mode);
        q.RstSent = q.RstRcvd = mode == mdCW ? 599 : 59;
        q.QslRoute = 1;
        q.Flags = qfValidForAwards;
        q.Note = NewNote(note);
        return q;
    }
    // The log the program opens at its start (its QSOs and the callsign notes of their calls),
    // and the program started on it (with params on its command line).
    void Start(const std::vector<TQsoRecord>& qsos, std::vector<std::string> params = {},
               const std::vector<std::pair<std::string, std::string>>& callNotes = {})
    {
        {
            TQsoData log(file);
            for (const TQsoRecord& q : qsos)
                log.InsertQso(new TQsoRecord(q));
            for (const auto& [call, note] : callNotes)
                log.SetCallNote(call, note);
            ASSERT_TRUE(WriteLogFile(log, true));
        }
        Config.SetLastLogFile(file);
        form = test::StartMainForm(TMainFormEnv{std::move(params), &clock, &driver, {}, soundDevice});
        qso = form->QsoForm();
        ASSERT_NE(qso, nullptr);
        qso->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(qso));
    }
    // The program started with its packet terminal on a cluster over the internet (not
    // connected) and the spot lines of a file named on the command line in its spot window.
    TPutoutW* StartWithSpots(const std::vector<TQsoRecord>& qsos, const std::string& spotLines)
    {
        TPortSettings packet = Config.PacketPort();
        packet.SetTerminalKind(2);
        packet.SetComPort(9);
        Config.SetPortSettings(0, packet);
        const std::string spotFile = home.file("spots.txt");
        test::WriteAll(spotFile, spotLines);
        Start(qsos, {"/s", spotFile});
        TPutoutW* spots = form && form->Terminals() ? form->Terminals()->SpotWindow() : nullptr;
        EXPECT_NE(spots, nullptr) << "no spot window";
        if (!spots)
            return nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                form->AppIdle();
                return !spots->List().spots().empty();
            },
            5000));
        return spots;
    }
    // Clicks the row of the spot window (1 the first spot), or double-clicks it.
    static void ClickSpot(TPutoutW& spots, int row, bool twice)
    {
        const int pitch = spots.Grid()->DefaultRowHeight + spots.Grid()->GridLineWidth;
        const QPoint at(8, row * pitch + pitch / 2);
        QTest::mouseClick(spots.Grid()->viewport(), Qt::LeftButton, {}, at);
        if (twice)
            QTest::mouseDClick(spots.Grid()->viewport(), Qt::LeftButton, {}, at);
    }
    // File > Save, then the file read back into a log of its own.
    std::unique_ptr<TQsoData> SavedLog()
    {
        form->Save1Click();
        auto log = std::make_unique<TQsoData>(file);
        ScopedMessageRecorder quiet;
        EXPECT_TRUE(LoadLogFileInto(*log, file, true, 3));
        return log;
    }
    static const TQsoRecord* Find(const TQsoData& log, const char* call)
    {
        for (const TQsoRecord* q : log.Qsos())
            if (q->Call.view() == call)
                return q;
        return nullptr;
    }
    static void Settle(int ms = 20)
    {
        QTest::qWait(ms);
        QCoreApplication::processEvents();
    }
    // One second of the program's clock: its one-second trigger runs.
    void Second()
    {
        clock.Advance(1000);
        driver.Fire();
        Settle(20);
    }
    // Special Keys CW/RTTY switched on in the active QSO window, the caret in the call field.
    void SpecialKeysOnInTheCall()
    {
        qso->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(qso));
        qso->Action(TQSOForm::cmSpecialKeys)->trigger();
        ASSERT_TRUE(qso->SpecialKeys());
        qso->Control(fCall)->setFocus(Qt::OtherFocusReason);
        Settle();
    }
    // Every field's text the entry holds, to tell where a key went.
    std::string AllFields() const
    {
        std::string all;
        for (int f = 0; f < kQsoFieldCount; ++f)
            all += qso->Entry().Fields.Text[f] + "|";
        return all;
    }
    // Where the next key goes: the QSO window's field with the focus (a message box closed
    // offscreen does not hand the activation back by itself).
    QWidget* Focused()
    {
        if (!QApplication::activeWindow()) {
            qso->activateWindow();
            Settle(5);
        }
        return qso->focusWidget() ? qso->focusWidget() : qso->Control(fCall);
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* w = Focused();
        QTest::keyClick(w, static_cast<Qt::Key>(key), mods);
        Settle();
    }
    static bool ChooseFromMenu(const std::function<void()>& open, const QString& choose, QStringList* items = nullptr)
    {
        return test::ChooseFromMenu(open, choose, items);
    }
    // Right-clicks a control: the items of the menu that comes up; the item named `choose` is
    // clicked (the menu is closed when there is none such).
    QStringList RightClick(int field, const QString& choose = {})
    {
        QWidget* w = qso->Control(field);
        for (int i = 0; i < TQSOForm::kWindowSizeCount && !w->isEnabled(); ++i)
            qso->Action(TQSOForm::cmNextWindowSize)->trigger();
        QStringList items;
        ChooseFromMenu(
            [w] {
                const QPoint at = w->rect().center();
                QContextMenuEvent e(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
                QApplication::sendEvent(w, &e);
            },
            choose, &items);
        return items;
    }
    // Rows of a grid window (the log list, the same-call window, the spot window): a click, and a
    // right-click as the window system delivers it (the press, then the menu it opens) with the
    // item named `choose` clicked in that menu; false when the menu had no such item enabled.
    static QPoint RowPoint(TMyGrid* grid, int row) { return {8, grid->RowTop(row) + grid->DefaultRowHeight / 2}; }
    static void ClickRow(TMyGrid* grid, int row)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, RowPoint(grid, row));
        Settle();
    }
    static bool RightClickRow(TMyGrid* grid, int row, const QString& choose)
    {
        QWidget* window = grid->window();
        window->raise();
        window->activateWindow();
        if (!QTest::qWaitForWindowExposed(window))
            return false;
        return ChooseFromMenu(
            [&] {
                QTest::mouseClick(window->windowHandle(), Qt::RightButton, {},
                                  grid->viewport()->mapTo(window, RowPoint(grid, row)));
            },
            choose);
    }
    // Double-clicks a cell of a grid (row 1 the first data row, column 0 the first).
    static void DoubleClickCell(TMyGrid& grid, int col, int row)
    {
        int x = 0;
        for (int c = 0; c < col; ++c)
            x += grid.ColWidth(c) + grid.GridLineWidth;
        const int pitch = grid.DefaultRowHeight + grid.GridLineWidth;
        const QPoint at(x + grid.ColWidth(col) / 2, row * pitch + pitch / 2);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
        Settle();
    }
    // Labels > Change QSL Routing as it is open; null when it is not.
    static TChangeQSL* RoutingWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<TChangeQSL*>(w); r && r->isVisible())
                return r;
        return nullptr;
    }
    // An ADIF file of QSOs (call, QSO_DATE, TIME_ON, BAND, MODE; 599 both ways) in the home, brought
    // in with File > Import/Export, the ADIF row, Import. A log that holds QSOs asks what to do
    // with duplicates: a QSO the log has is kept as it was, or replaced by the file's.
    void ImportAdif(ScopedExchangeFiles& files, const std::vector<std::array<std::string, 5>>& qsos, bool replacing)
    {
        auto tag = [](const std::string& name, const std::string& value) {
            return "<" + name + ":" + std::to_string(value.size()) + ">" + value;
        };
        std::string adif = "<EOH>\n";
        for (const auto& q : qsos)
            adif += tag("CALL", q[0]) + tag("QSO_DATE", q[1]) + tag("TIME_ON", q[2]) + tag("BAND", q[3]) +
                    tag("MODE", q[4]) + tag("RST_SENT", "599") + tag("RST_RCVD", "599") + "<EOR>\n";
        const std::string in = home.file("in.adi");
        test::WriteAll(in, adif);
        files.answers.push_back(in);
        ScopedMessageRecorder summary;
        test::WithModal<TPickIEFilter>([&] { form->ImpExpfilters1->trigger(); }, [&](TPickIEFilter& w) {
            w.SetCurrentIndex(w.Filters().IndexOf("ADIF"));
            const auto import = [&] { w.Import1->trigger(); };
            if (CurrentLog()->Count() == 0)
                import();
            else
                test::WithModal<TAskDupesImport>(import, [&](TAskDupesImport& q) {
                    if (replacing) {
                        QTest::keyClick(q.RG, Qt::Key_Down);
                        EXPECT_EQ(q.RG->GetText(), "Imported QSO replaces existing QSO (SLOW)");
                    }
                    QTest::mouseClick(q.Button1, Qt::LeftButton);
                });
            w.close();
        });
    }
    // Clicks into the call field, selects its text with Ctrl+A and types over it.
    void RetypeCall(const char* call)
    {
        QWidget* w = qso->Control(fCall);
        QTest::mouseClick(w, Qt::LeftButton);
        Settle(5);
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w, call);
        Settle(5);
    }
    // What the CW keyboard has queued for the transmitter since the last look.
    static std::string Sent()
    {
        TMorseSender* sender = MorseSender();
        if (!sender)
            return "(no CW sender)";
        const std::string text = sender->BufferText();
        sender->ClearBuffer();
        EXPECT_TRUE(QTest::qWaitFor([sender] { return sender->BufferText().empty(); }, 2000));
        return text;
    }
    // Clicks into a field and types over what it holds.
    void Type(int field, const char* text)
    {
        QWidget* w = qso->Control(field);
        for (int i = 0; i < TQSOForm::kWindowSizeCount && !w->isEnabled(); ++i)
            qso->Action(TQSOForm::cmNextWindowSize)->trigger();
        QTest::mouseClick(w, Qt::LeftButton);
        Settle(5);
        if (auto* f = dynamic_cast<TOvcBaseEntryField*>(w))
            f->SelectAll();
        QTest::keyClicks(w, text);
        Settle(5);
    }
};

} // namespace korval::test
