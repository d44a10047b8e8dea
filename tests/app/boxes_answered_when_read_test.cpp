// A box is answered only by an operator who has read it. The QSO window's refusal ("Bad
// Callsign", a box with OK), its question ("Save the changes to this QSO?") and the prefix pick
// list, opened by the key that ends a QSO or by a click, meet the rhythms of a pile-up operator:
// the next QSO typed at once or after the pause in which he listens, an impatient Return every
// fraction of a second, one Return, the next call long after the box came. Every key goes to
// whatever has the focus when it comes, through the program's own boxes. No text key answers a
// box or searches a list unseen, the box names what it did not take, an impatient Return answers
// within a second of the box's first moments, nothing is logged or changed that the operator did
// not see, no exception record is written, and the log as saved and read again says so.
#include "logbook/country_db.h"
#include "logbook/windows/picklist.h"
#include "station/morse_sender.h"
#include "station/windows/morse_kb.h"
#include "platform/windows/type_ahead_guard.h"
#include "tests/app/operator_typing.h"
#include "tests/app/qso_window_fixture.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>

#include <tuple>

using namespace korval;
using test::Strokes;
using test::TStroke;

namespace {

constexpr int kPace = 35;  // ms a key, as a contest operator types
// The operator who reads a box before he answers it takes this long.
constexpr int kReadMs = 1200;

const std::vector<TStroke> kReturn{TStroke{Qt::Key_Return, 0, Qt::NoModifier}};
const std::vector<TStroke> kTab{TStroke{Qt::Key_Tab, 0, Qt::NoModifier}};

// Keys typed from a moment after the box showed, kPace apart.
struct TTimedKeys {
    int at;  // ms after the box showed
    std::vector<TStroke> keys;
};

struct TRhythm {
    const char* name;
    bool byClick;  // the box came from a click (a menu command, a field left with the mouse)
    std::vector<TTimedKeys> keys;
    const char* dropped;  // the line the box shows when it goes ("" when it dropped nothing)
    bool answered;        // a Return of the rhythm answers the box
};

std::vector<TTimedKeys> NextQsoAfter(int ms)
{
    return {{ms, Strokes("DL2ABC") + kReturn}};
}
std::vector<TTimedKeys> ReturnEvery(int ms, int count)
{
    std::vector<TTimedKeys> keys;
    for (int i = 1; i <= count; ++i)
        keys.push_back({i * ms, kReturn});
    return keys;
}

const std::string kNextQso = "Not taken, typed ahead: DL2ABC \u23CE";

const TRhythm kRhythms[] = {
    {"NextQsoAtOnce", false, NextQsoAfter(kPace), kNextQso.c_str(), false},
    {"NextQsoAfter400ms", false, NextQsoAfter(400), kNextQso.c_str(), false},
    {"NextQsoAfter800ms", false, NextQsoAfter(800), kNextQso.c_str(), false},
    {"NextQsoAfter1600ms", false, NextQsoAfter(1600), kNextQso.c_str(), false},
    {"NextQsoAfter3s", false, NextQsoAfter(3000), kNextQso.c_str(), false},
    // The Return in the first moments is dropped, the next one answers.
    {"ReturnEvery400ms", false, ReturnEvery(400, 3), "Not taken, typed ahead: \u23CE", true},
    {"ReturnEvery700ms", false, ReturnEvery(700, 3), "", true},
    {"ReturnEvery900ms", false, ReturnEvery(900, 3), "", true},
    {"OneReturnAfter700ms", false, ReturnEvery(700, 1), "", true},
    {"ACallAfter1300ms", false, {{1300, Strokes("N1ABC")}}, "Not taken, typed ahead: N1ABC", false},
    {"OpenedByAClickNextQsoAtOnce", true, NextQsoAfter(kPace), kNextQso.c_str(), false},
};

enum TBoxKind { bkRefusal, bkQuestion, bkPickList };

// A box of the program's as it shows and goes: when (ms on the row's clock) and what it named as
// not taken when it went.
struct TBoxSeen {
    QPointer<QWidget> box;
    qint64 shownAt = -1;
    qint64 closedAt = -1;
    QString dropped;
    QString answers;  // how a message box says it is answered
};

// Watches the boxes and pick lists the program opens modally; the first one's showing starts the
// operator's rhythm.
class TBoxWatch : public QObject {
public:
    explicit TBoxWatch(std::function<void()> firstShown) : firstShown_(std::move(firstShown))
    {
        clock.start();
        qApp->installEventFilter(this);
    }
    ~TBoxWatch() override { qApp->removeEventFilter(this); }

    static QString DroppedLine(QWidget* w)
    {
        if (auto* box = qobject_cast<QMessageBox*>(w))
            return test::DroppedLineOf(box);
        auto* line = w->findChild<QLabel*>(QStringLiteral("TypedAhead"));
        return line && line->isVisible() ? line->text().section(QLatin1Char('\n'), 0, 0) : QString();
    }
    const TBoxSeen* Up() const
    {
        for (const TBoxSeen& b : boxes)
            if (b.closedAt < 0 && b.box && b.box->isVisible())
                return &b;
        return nullptr;
    }

    QElapsedTimer clock;
    std::vector<TBoxSeen> boxes;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (!o->isWidgetType() || (e->type() != QEvent::Show && e->type() != QEvent::Hide))
            return false;
        auto* w = static_cast<QWidget*>(o);
        if (!w->isWindow() || !w->isModal() || (!qobject_cast<QMessageBox*>(w) && !qobject_cast<TPicklist*>(w)))
            return false;
        if (e->type() == QEvent::Show) {
            auto* box = qobject_cast<QMessageBox*>(w);
            boxes.push_back(TBoxSeen{w, clock.elapsed(), -1, {}, box ? test::AnswerLineOf(box) : QString()});
            if (boxes.size() == 1 && firstShown_)
                firstShown_();
        } else {
            for (TBoxSeen& b : boxes)
                if (b.box == w && b.closedAt < 0) {
                    b.closedAt = clock.elapsed();
                    b.dropped = DroppedLine(w);
                }
        }
        return false;
    }

private:
    std::function<void()> firstShown_;
};

struct TRecordKey {
    std::string call;
    int country, band, mode, rsts, rstr;
    bool operator==(const TRecordKey&) const = default;
};
void PrintTo(const TRecordKey& k, std::ostream* os)
{
    *os << k.call << " country " << k.country << " band " << k.band << " mode " << k.mode << " " << k.rsts << "/"
        << k.rstr;
}

// The operator at the QSO window: keys at his rhythm from the moment a box shows, a look at the
// program once they have all come, then each box still up read and answered.
class BoxRhythms : public test::QsoWindowKeys {
protected:
    // A key struck as the desk delivers it: to the window that has the focus (the window under a
    // box that closed gets the keys back, as the window manager gives them).
    void Strike(const TStroke& s)
    {
        if (!QGuiApplication::focusWindow() && !QApplication::activeModalWidget()) {
            qso->activateWindow();
            QCoreApplication::processEvents();
        }
        lastKeyAt_ = watch_ ? watch_->clock.elapsed() : 0;
        test::StrikeWhereTheFocusIs(s);
    }
    // Clicks the QSO window's menu open and an item of it, as the operator does with the mouse.
    void ClickMenu(const QString& title, QAction* item) { test::ClickMenuBarItem(qso->MenuBar(), title, item); }
    std::vector<TRecordKey> Records(const TQsoData& log)
    {
        std::vector<TRecordKey> out;
        for (const TQsoRecord* q : log.Qsos())
            out.push_back({q->Call.str(), q->Country, q->Band, q->Mode, q->RstSent, q->RstRcvd});
        return out;
    }

    // Opens the box with `open` and plays the keys from its showing; once they have all come, a
    // look at the program; then the operator reads each box still up and answers it with
    // `answer`. The boxes seen, in the order they came.
    std::vector<TBoxSeen> Run(const std::vector<TTimedKeys>& keys, const std::function<void()>& open,
                              Qt::Key answer = Qt::Key_Return)
    {
        done_ = false;
        firstUpAtLook_ = false;
        TBoxWatch watch([&] { Play(keys); });
        watch_ = &watch;
        QTimer reader;
        QObject::connect(&reader, &QTimer::timeout, [&] {
            const qint64 now = watch.clock.elapsed();
            const TBoxSeen* up = watch.Up();
            if (!up) {
                reader.stop();
                done_ = true;
                return;
            }
            if (now - up->shownAt > 8000) {
                // Answered by nothing the operator can do: closed, so that the test fails
                // instead of waiting in the box for ever.
                ADD_FAILURE() << "a box read and answered with " << QKeySequence(answer).toString().toStdString()
                              << " stayed up";
                if (auto* d = qobject_cast<QDialog*>(up->box.data()))
                    d->reject();
                return;
            }
            if (now - up->shownAt >= kReadMs && now - lastKeyAt_ >= kReadMs / 2)
                Strike(TStroke{answer, 0, Qt::NoModifier});
        });
        reader_ = &reader;
        open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return done_; }, 20000)) << "no box came, or one was left up";
        reader_ = nullptr;
        return watch.boxes;
    }

    void Play(const std::vector<TTimedKeys>& keys)
    {
        int last = 0;
        for (const TTimedKeys& t : keys)
            for (std::size_t i = 0; i < t.keys.size(); ++i) {
                const int at = t.at + static_cast<int>(i) * kPace;
                last = std::max(last, at);
                QTimer::singleShot(at, Qt::PreciseTimer, watch_.data(), [this, s = t.keys[i]] { Strike(s); });
            }
        QTimer::singleShot(last + 300, Qt::PreciseTimer, watch_.data(), [this] {
            const TBoxSeen* up = watch_->Up();
            firstUpAtLook_ = up && up == &watch_->boxes.front();
            logAtLook_ = CurrentLog()->Count();
            fieldsAtLook_ = AllFields();
            if (reader_)
                reader_->start(20);
        });
    }

    QPointer<TBoxWatch> watch_;
    QPointer<QTimer> reader_;
    qint64 lastKeyAt_ = 0;
    bool firstUpAtLook_ = false;
    int logAtLook_ = -1;
    std::string fieldsAtLook_;
    bool done_ = false;
};

class BoxesAnsweredWhenRead : public BoxRhythms, public ::testing::WithParamInterface<std::tuple<TBoxKind, int>> {};

TEST_P(BoxesAnsweredWhenRead, OnlyAnOperatorWhoReadTheBoxAnswersIt)
{
    const auto [kind, r] = GetParam();
    const TRhythm& rhythm = kRhythms[r];
    TQsoRecord w1aw = Qso("W1AW", CountryNumberOfPrefix("K"), 3, mdSSB);
    TQsoRecord k2dsk = Qso("K2DSK", CountryNumberOfPrefix("K"), 5, mdCW);
    k2dsk.Time = 7200;
    Start({w1aw, k2dsk});
    const int before = CurrentLog()->Count();
    const std::vector<TRecordKey> records = Records(*CurrentLog());
    const int exceptions = CountryDb.ExceptionCalls->Count();
    test::OperatorMessageBoxes boxes;

    // The scene: the window as the box finds it.
    std::string edited;  // the QSO whose call note the question saves
    switch (kind) {
    case bkRefusal:
        if (rhythm.byClick) {
            RetypeCall("1234");  // the QSO shown, its call mistyped; QSO > Update QSO clicked
        } else {
            Key(Qt::Key_R, Qt::ControlModifier);
            ASSERT_EQ(qso->EntryMode(), emRealTime);
        }
        break;
    case bkQuestion:
        edited = qso->Entry().Fields.Text[fCall];
        ASSERT_FALSE(edited.empty());
        Type(fCallNotes, "tnx");
        break;
    case bkPickList:
        Key(Qt::Key_O, Qt::ControlModifier);
        ASSERT_EQ(qso->EntryMode(), emOffline);
        break;
    }
    Settle();

    // The box opened: by the key that ends the QSO, or by a click.
    const std::vector<TBoxSeen> seen = Run(rhythm.keys, [&] {
        switch (kind) {
        case bkRefusal:
            if (rhythm.byClick)
                ClickMenu(QStringLiteral("&QSO"), qso->Action(TQSOForm::cmUpdate));
            else
                test::TypeAtSpeed(Strokes("1234") + kReturn, kPace);
            break;
        case bkQuestion:
            if (rhythm.byClick)
                ClickMenu(QStringLiteral("&Browse"), qso->Action(TQSOForm::cmPrevious));
            else
                test::TypeAtSpeed({TStroke{Qt::Key_PageUp, 0, Qt::NoModifier}}, kPace);
            break;
        case bkPickList:
            // One Tab too few: 57 lands in Prefix.
            if (rhythm.byClick) {
                test::TypeAtSpeed(Strokes("G3ABC") + kTab + Strokes("57"), kPace);
                QTest::mouseClick(qso->Control(fCall), Qt::LeftButton);
            } else {
                test::TypeAtSpeed(Strokes("G3ABC") + kTab + Strokes("57") + kReturn, kPace);
            }
            break;
        }
    });
    ASSERT_FALSE(seen.empty()) << "no box came";
    const TBoxSeen& first = seen.front();

    // Nothing answered a box in its first moments; the first box named what it did not take.
    for (const TBoxSeen& b : seen)
        EXPECT_GE(b.closedAt - b.shownAt, TTypeAheadGuard::FirstMomentsMs) << "a box answered by keys typed ahead";
    EXPECT_EQ(first.dropped.toStdString(), rhythm.dropped);
    if (rhythm.answered) {
        EXPECT_LE(first.closedAt - first.shownAt, TTypeAheadGuard::FirstMomentsMs + 1000)
            << "the impatient Return did not answer";
    } else {
        EXPECT_TRUE(firstUpAtLook_) << "the box was answered by keys it did not show";
        EXPECT_EQ(logAtLook_, before);
        EXPECT_EQ(fieldsAtLook_.find("DL2ABC"), std::string::npos) << fieldsAtLook_;
        EXPECT_EQ(fieldsAtLook_.find("N1ABC"), std::string::npos) << fieldsAtLook_;
    }
    EXPECT_EQ(CountryDb.ExceptionCalls->Count(), exceptions) << "an exception record was written";

    // What waits on the screen: the refused QSO as typed, to be mended.
    if (kind == bkRefusal) {
        EXPECT_EQ(qso->Entry().Fields.Text[fCall], "1234");
    }
    if (kind == bkPickList) {
        EXPECT_EQ(qso->Entry().Fields.Text[fCall], "G3ABC");
        EXPECT_EQ(qso->Entry().Fields.Text[fPrefix], "57");
    }

    // The log as saved and read again: the QSOs as they were, none typed ahead; the question,
    // answered after reading, kept the edit (Return is its Yes).
    auto saved = SavedLog();
    EXPECT_EQ(Records(*saved), records);
    EXPECT_EQ(saved->Count(), before);
    if (kind == bkQuestion) {
        EXPECT_EQ(saved->GetCallNote(edited), "tnx") << "the edit was dropped";
    }
}

// A half call typed in real-time entry, a spot double-clicked: "Save the QSO you just added?" comes
// from the click while the other hand types the next call on. The keys answer nothing: the half
// call is not logged, the spot's QSO does not begin, the box names the call typed, and Escape once
// it is read leaves the half call in the window to be finished.
TEST_F(BoxRhythms, AQuestionADoubleClickAskedTakesNoKeyTypedOn)
{
    Config.SetWarnUnsavedQso(true);
    TPutoutW* spots = StartWithSpots({Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdCW)},
                                     "DX de W3LPL:     14025.0  G4ABC        CW up 2                        1140Z\r\n");
    ASSERT_NE(spots, nullptr);
    const std::vector<TRecordKey> records = Records(*CurrentLog());
    test::OperatorMessageBoxes boxes;
    Key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(qso->EntryMode(), emRealTime);
    test::TypeAtSpeed(Strokes("JA1AB"), kPace);
    ASSERT_EQ(qso->Entry().Fields.Text[fCall], "JA1AB");

    const std::vector<TBoxSeen> seen =
        Run({{kPace, Strokes("W1XYZ") + kReturn}}, [&] { ClickSpot(*spots, 1, true); }, Qt::Key_Escape);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Save the QSO you just added?"});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(firstUpAtLook_) << "the question was answered by keys typed on";
    EXPECT_EQ(logAtLook_, 1);
    EXPECT_EQ(fieldsAtLook_.find("W1XYZ"), std::string::npos) << fieldsAtLook_;
    EXPECT_EQ(seen[0].dropped.toStdString(), "Not taken, typed ahead: W1XYZ \u23CE");
    EXPECT_EQ(qso->EntryMode(), emRealTime);
    EXPECT_EQ(qso->Entry().Fields.Text[fCall], "JA1AB");
    auto saved = SavedLog();
    EXPECT_EQ(Records(*saved), records);
}

// "Delete current QSO?" from the QSO menu: a Y typed 0.3 s after it and another 0.7 s later are
// letters, no answer; Return, once it is read, is its No, even with the focus moved to Yes; only
// Alt+Y, its button's letter with Alt, deletes the QSO.
TEST_F(BoxRhythms, DeleteIsAnsweredNoByReturnAndYesOnlyByItsAltLetter)
{
    TQsoRecord w1aw = Qso("W1AW", CountryNumberOfPrefix("K"), 3, mdSSB);
    TQsoRecord k2dsk = Qso("K2DSK", CountryNumberOfPrefix("K"), 5, mdCW);
    k2dsk.Time = 7200;
    Start({w1aw, k2dsk});
    test::OperatorMessageBoxes boxes;
    const std::string shown = qso->Entry().Fields.Text[fCall];
    ASSERT_FALSE(shown.empty());
    const auto remove = [&] { ClickMenu(QStringLiteral("&QSO"), qso->Action(TQSOForm::cmDelete)); };

    // Tab, once the box is read, moves the focus to Yes; Return is still the box's No.
    const TStroke tab{Qt::Key_Tab, 0, Qt::NoModifier};
    std::vector<TBoxSeen> seen = Run({{300, Strokes("Y")}, {1000, Strokes("Y")}, {1800, {tab}}}, remove);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(firstUpAtLook_) << "a letter answered";
    EXPECT_EQ(seen[0].dropped.toStdString(), "Not taken, typed ahead: YY");
    EXPECT_EQ(CurrentLog()->Count(), 2) << "Return deleted the QSO";

    seen = Run({{kReadMs, {TStroke{Qt::Key_Y, 0, Qt::AltModifier}}}}, remove);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].dropped.toStdString(), "");
    EXPECT_EQ(boxes.texts(), std::vector<std::string>(2, "Delete current QSO?"));
    auto saved = SavedLog();
    EXPECT_EQ(saved->Count(), 1);
    EXPECT_EQ(Find(*saved, shown.c_str()), nullptr);
}

// Special Keys on, the CW keyboard open, real-time entry: "Bad Callsign" comes at the Return after
// 99999, and F1 and F2 (the CQ and the exchange) are struck while it is up, at once, after a
// second, or followed by an impatient Return again and again. Neither is sent nor lost unseen: the
// box names both, says how it is answered, and the refused call waits in the window.
struct TFunctionKeysRhythm {
    const char* name;
    std::vector<TTimedKeys> keys;
    const char* dropped;
    bool answered;
};
const std::vector<TStroke> kF1F2{TStroke{Qt::Key_F1, 0, Qt::NoModifier}, TStroke{Qt::Key_F2, 0, Qt::NoModifier}};
const TFunctionKeysRhythm kFunctionKeyRhythms[] = {
    {"AtOnce", {{kPace, kF1F2}}, "Not taken, typed ahead: F1 F2", false},
    {"AfterASecond", {{1000, kF1F2}}, "Not taken, typed ahead: F1 F2", false},
    // The Return right behind F2 belongs to the typing; the next one answers.
    {"ThenReturnAgainAndAgain", {{1000, kF1F2}, {1200, kReturn}, {1700, kReturn}},
     "Not taken, typed ahead: F1 F2 \u23CE", true},
};

struct FunctionKeysAtABox : BoxRhythms, ::testing::WithParamInterface<int> {};

TEST_P(FunctionKeysAtABox, AreNamedNotSent)
{
    const TFunctionKeysRhythm& rhythm = kFunctionKeyRhythms[GetParam()];
    Start({Qso("W1AW", CountryNumberOfPrefix("K"), 3, mdCW)});
    Key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(qso->EntryMode(), emRealTime);
    {
        ScopedMessageRecorder keyerNotice;
        qso->Action(TQSOForm::cmCwKeyboard)->trigger();
    }
    ASSERT_NE(MorseSender(), nullptr);
    ASSERT_NO_FATAL_FAILURE(SpecialKeysOnInTheCall());
    test::OperatorMessageBoxes boxes;

    const std::vector<TBoxSeen> seen =
        Run(rhythm.keys, [&] { test::TypeAtSpeed(Strokes("99999") + kReturn, kPace); });
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Bad Callsign"});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].dropped.toStdString(), rhythm.dropped);
    EXPECT_EQ(seen[0].answers.toStdString(), "Answer: Return = OK, Escape = OK, or click a button.");
    if (!rhythm.answered) {
        EXPECT_TRUE(firstUpAtLook_) << "the box was answered by keys it did not show";
    }
    EXPECT_EQ(Sent(), "") << "a function key typed at the box was sent";
    EXPECT_TRUE(qso->SpecialKeys());
    EXPECT_EQ(qso->Entry().Fields.Text[fCall], "99999");
    TMorseKb::CloseWindow();
    EXPECT_EQ(SavedLog()->Count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Rhythms, FunctionKeysAtABox,
                         ::testing::Range(0, static_cast<int>(std::size(kFunctionKeyRhythms))),
                         [](const ::testing::TestParamInfo<int>& info) { return kFunctionKeyRhythms[info.param].name; });

// Four QSOs typed on unseen while "Bad Callsign" is up: the box names every key of them, the first
// call first, wrapped over lines within the screen.
TEST_F(BoxRhythms, ABoxNamesEveryKeyItDidNotTakeFromTheFirst)
{
    Start({Qso("W1AW", CountryNumberOfPrefix("K"), 3, mdCW)});
    Key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(qso->EntryMode(), emRealTime);
    test::OperatorMessageBoxes boxes;
    std::vector<TStroke> fourQsos;
    for (const char* call : {"G4XYZ", "DL1AAA", "F5BBB", "OK1CCC"})
        fourQsos = fourQsos + Strokes(call) + kTab + Strokes("599") + kReturn;
    int boxWidth = 0;
    QTimer measure;
    QObject::connect(&measure, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            boxWidth = std::max(boxWidth, box->width());
    });
    measure.start(50);
    const std::vector<TBoxSeen> seen =
        Run({{kPace, fourQsos}}, [&] { test::TypeAtSpeed(Strokes("1234") + kReturn, kPace); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].dropped.toStdString(), "Not taken, typed ahead: G4XYZ \u21E5 599 \u23CE DL1AAA \u21E5 599 \u23CE "
                                             "F5BBB \u21E5 599 \u23CE OK1CCC \u21E5 599 \u23CE");
    EXPECT_GT(boxWidth, 0);
    EXPECT_LE(boxWidth, QGuiApplication::primaryScreen()->availableGeometry().width());
    EXPECT_EQ(SavedLog()->Count(), 1);
}

// File > Save as, a name typed into the file dialog whose log file is there already: "... already
// exists. Do you want to replace it?" is the program's own box. A "y" typed 0.8 s after it came,
// or an impatient Return again and again, do not replace the file: Return says No and the dialog
// comes again, where Escape cancels. Only Alt+Y replaces it, with the name typed with or without
// the log's extension alike.
struct TReplaceCase {
    const char* name;
    const char* typed;  // into the file dialog
    std::vector<TTimedKeys> atTheQuestion;
    const char* dropped;
    bool replaced;
};
const TReplaceCase kReplaceCases[] = {
    {"YTypedAfter800ms", "OTHER.KVL", {{800, Strokes("y")}}, "Not taken, typed ahead: y", false},
    {"NameWithoutTheExtension_YTypedAfter800ms", "OTHER", {{800, Strokes("y")}}, "Not taken, typed ahead: y", false},
    {"ReturnAgainAndAgain", "OTHER.KVL", ReturnEvery(400, 2), "Not taken, typed ahead: \u23CE", false},
    {"AltYAfterReading", "OTHER.KVL", {{kReadMs, {TStroke{Qt::Key_Y, 0, Qt::AltModifier}}}}, "", true},
    {"NameWithoutTheExtension_AltY", "OTHER", {{kReadMs, {TStroke{Qt::Key_Y, 0, Qt::AltModifier}}}}, "", true},
};

struct ReplaceAskedByTheProgram : BoxRhythms, ::testing::WithParamInterface<int> {};

TEST_P(ReplaceAskedByTheProgram, OnlyItsYesReplacesTheFile)
{
    const TReplaceCase& c = kReplaceCases[GetParam()];
    TQsoRecord w1aw = Qso("W1AW", CountryNumberOfPrefix("K"), 3, mdSSB);
    TQsoRecord k2dsk = Qso("K2DSK", CountryNumberOfPrefix("K"), 5, mdCW);
    k2dsk.Time = 7200;
    Start({w1aw, k2dsk});
    const std::string other = home.file("SAVE/OTHER.KVL");
    {
        TQsoData log(other);
        log.InsertQso(new TQsoRecord(Qso("ZZ9ZZ", CountryNumberOfPrefix("K"), 5, mdCW)));
        ASSERT_TRUE(WriteLogFile(log, true));
    }
    const std::string otherBytes = test::ReadAll(other);
    test::OperatorMessageBoxes boxes;

    // The file dialog as the operator meets it: the name typed at his pace, then Return; shown
    // again after a No, left with Escape.
    int dialogsShown = 0;
    bool dialogHandled = false;
    QTimer dialogs;
    QObject::connect(&dialogs, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            dialogHandled = false;
            return;
        }
        if (dialogHandled)
            return;
        dialogHandled = true;
        const std::vector<TStroke> keys = ++dialogsShown == 1 ? Strokes(c.typed) + kReturn
                                                              : std::vector<TStroke>{TStroke{Qt::Key_Escape, 0, {}}};
        for (std::size_t i = 0; i < keys.size(); ++i)
            QTimer::singleShot(300 + static_cast<int>(i) * kPace, Qt::PreciseTimer, dialog,
                               [s = keys[i]] { test::StrikeWhereTheFocusIs(s); });
    });
    dialogs.start(10);
    const std::vector<TBoxSeen> seen = Run(c.atTheQuestion, [&] {
        test::ClickMenuBarItem(form->menuBar(), QStringLiteral("&File"), form->Saveas1);
    });
    ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 5000)) << "a dialog stayed up";
    dialogs.stop();

    const std::string question = other + " already exists.\rDo you want to replace it?";
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{question});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].dropped.toStdString(), c.dropped);
    EXPECT_EQ(seen[0].answers.toStdString(), "Answer: Return = No, Escape = No, Alt+Y = Yes, Alt+N = No, or click a button.");
    EXPECT_GE(seen[0].closedAt - seen[0].shownAt, TTypeAheadGuard::FirstMomentsMs);
    if (!c.replaced) {
        EXPECT_EQ(dialogsShown, 2) << "No did not go back to the file dialog";
        EXPECT_EQ(test::ReadAll(other), otherBytes) << "the file was replaced";
        EXPECT_EQ(CurrentLog()->FileName, file);
        return;
    }
    EXPECT_EQ(dialogsShown, 1);
    EXPECT_EQ(CurrentLog()->FileName, other);
    TQsoData saved(other);
    ScopedMessageRecorder quiet;
    ASSERT_TRUE(LoadLogFileInto(saved, other, true, 3));
    EXPECT_EQ(saved.Count(), 2);
    EXPECT_NE(Find(saved, "K2DSK"), nullptr);
    EXPECT_EQ(Find(saved, "ZZ9ZZ"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Answers, ReplaceAskedByTheProgram, ::testing::Range(0, static_cast<int>(std::size(kReplaceCases))),
                         [](const ::testing::TestParamInfo<int>& info) { return kReplaceCases[info.param].name; });

std::string RowName(const ::testing::TestParamInfo<std::tuple<TBoxKind, int>>& info)
{
    static const char* const kinds[] = {"BadCallsign", "SaveChanges", "PrefixList"};
    return std::string(kinds[std::get<0>(info.param)]) + "_" + kRhythms[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(KindsByRhythms, BoxesAnsweredWhenRead,
                         ::testing::Combine(::testing::Values(bkRefusal, bkQuestion, bkPickList),
                                            ::testing::Range(0, static_cast<int>(std::size(kRhythms)))),
                         RowName);

} // namespace
