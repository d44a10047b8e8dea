#include "logbook/windows/form_placement.h"

#include "platform/windows/win1252.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace korval {

namespace {

QPointer<QWidget> mainWindow;
QPointer<QWidget> qsoWindow;

// A station window placed by the program (it had no place of its own), which moves clear of the
// QSO window's fields when that window comes; one the operator placed stays where he put it.
constexpr const char* kPlacedByProgram = "PlacedByProgram";

TFormRect RectOf(const QWidget* w) { return {w->x(), w->y(), w->width(), w->height()}; }
TFormRect RectOf(const QRect& r) { return {r.left(), r.top(), r.width(), r.height()}; }

// A window placed or sized while it is being shown has no frame yet: Qt then puts its client
// area at the place, the window manager adds the frame above it, and each session would find the
// window a title bar higher than it was left. Once the frame is known the place is given again.
void MoveFrameWhenKnown(QWidget* w, QPoint framePos)
{
    auto* timer = w->findChild<QTimer*>(QStringLiteral("PlacementFrameWait"), Qt::FindDirectChildrenOnly);
    if (!timer) {
        timer = new QTimer(w);
        timer->setObjectName(QStringLiteral("PlacementFrameWait"));
        timer->setInterval(20);
    }
    timer->disconnect();
    auto tries = std::make_shared<int>(100);
    QObject::connect(timer, &QTimer::timeout, w, [w, timer, framePos, tries] {
        if (w->frameGeometry().topLeft() != w->geometry().topLeft()) {
            // Only the slip itself is mended: the client area where the frame belongs.
            if (w->geometry().topLeft() == framePos)
                w->move(framePos);
            timer->stop();
        } else if (--*tries <= 0) {
            timer->stop();
        }
    });
    timer->start();
}

void ApplyRect(QWidget* w, const TFormRect& r)
{
    if (r.Width != w->width() || r.Height != w->height())
        w->resize(r.Width, r.Height);
    const bool window = w->isWindow();
    // A window not made yet takes the place as its frame's only from a move, even to where it is.
    if (r.Left != w->x() || r.Top != w->y() || (window && !w->testAttribute(Qt::WA_WState_Created)))
        w->move(r.Left, r.Top);
    // Qt loses that meaning when the window is placed or sized again while it is being shown.
    if (window && w->frameGeometry().topLeft() == w->geometry().topLeft())
        MoveFrameWhenKnown(w, QPoint(r.Left, r.Top));
}

int MainWidth() { return mainWindow ? mainWindow->width() : 0; }
int MainHeight() { return mainWindow ? mainWindow->height() : 0; }

// A window's frame. Before the window manager has framed it the frame is not known: it is taken
// to be as wide as the main window's.
QRect FrameOf(const QWidget* w)
{
    const QRect frame = w->frameGeometry();
    if (frame != w->geometry() || !mainWindow || mainWindow == w)
        return frame;
    const QSize border = mainWindow->frameGeometry().size() - mainWindow->geometry().size();
    return {w->geometry().topLeft(), w->geometry().size() + border};
}

// What the QSO window's entry fields take of the screen at any of its sizes: its frame, down to
// the lowest field it lays out (the rows below a shorter window size come with a taller one).
QRect FieldsArea(const QWidget* qso)
{
    QRect area = FrameOf(qso);
    const QRect fields = qso->childrenRect();
    if (!fields.isEmpty()) {
        const int borderBelow = std::max(0, area.bottom() - qso->geometry().bottom());
        area.setBottom(std::max(area.bottom(), qso->geometry().top() + fields.bottom() + borderBelow));
    }
    return area;
}

QWidget* ShownQsoWindow(const QWidget* besides)
{
    return qsoWindow && qsoWindow != besides && qsoWindow->isVisible() && !qsoWindow->isMinimized() ? qsoWindow.data()
                                                                                                   : nullptr;
}

// Places a window that has no place of its own: clear of the QSO window's fields and of every
// other window; where the screen has no room for that, clear of the fields and the main window
// only; on a screen too small for the fields at the tallest size, clear of the fields shown.
void PlaceClearOfFields(QWidget* form)
{
    QWidget* qso = ShownQsoWindow(form);
    QWidget* owner = qso ? qso : mainWindow.data();
    const QRect fields = qso ? FieldsArea(qso) : QRect();
    QSize frame(0, 0);
    if (owner)
        frame = FrameOf(owner).size() - owner->geometry().size();
    std::vector<TFormRect> windows, fieldsAndMain;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // A dialog (the setup that opened a terminal, a box, the splash at the start) is gone soon.
        if (w == form || !w->isVisible() || w->isMinimized() || w->windowType() == Qt::ToolTip ||
            w->windowType() == Qt::Popup || qobject_cast<QDialog*>(w))
            continue;
        const TFormRect r = RectOf(w == qso ? fields : FrameOf(w));
        windows.push_back(r);
        if (w == qso || w == mainWindow)
            fieldsAndMain.push_back(r);
    }
    TFormRect r{0, 0, form->width() + frame.width(), form->height() + frame.height()};
    const TFormRect below = qso ? RectOf(fields) : owner ? RectOf(FrameOf(owner)) : TFormRect{};
    const TScreenMetrics& screen = ScreenMetrics();
    // The strip across the top ends where the main window's frame does.
    const int strip = mainWindow && mainWindow->isVisible() ? std::max(MainHeight(), FrameOf(mainWindow).bottom() + 1)
                                                            : MainHeight();
    bool placed = PlaceClearOf(r, below, windows, screen, strip) || PlaceClearOf(r, below, fieldsAndMain, screen, strip);
    if (!placed && qso) {
        std::vector<TFormRect> shown{RectOf(FrameOf(qso))};
        if (mainWindow)
            shown.push_back(RectOf(FrameOf(mainWindow)));
        placed = PlaceClearOf(r, shown.front(), shown, screen, strip);
    }
    if (!placed)
        r = {below.Left, below.Top + below.Height, r.Width, r.Height};
    form->move(r.Left, r.Top);
    KeepFormOnScreen(form);
    form->setProperty(kPlacedByProgram, true);
}

// Stores in its slot a place the operator gives the window: a move or a resize the window system
// reports, once it has settled (a drag reports every step of the way), and only where the window
// ends up elsewhere than the program last put it (the window manager's own adjustments as it
// frames a window settle back there). The settings file follows at the main window's next
// second.
class TPlacementKeeper : public QObject {
public:
    TPlacementKeeper(QWidget* form, int slot) : QObject(form), form_(form), slot_(slot)
    {
        setObjectName(QStringLiteral("PlacementKeeper"));
        settle_.setSingleShot(true);
        settle_.setInterval(kPlacementSettleMs);
        connect(&settle_, &QTimer::timeout, this, &TPlacementKeeper::Settled);
        programPlace_ = Place();
        form->installEventFilter(this);
    }
    // The program put the window where it is now.
    void ProgramPlaced()
    {
        settle_.stop();
        programPlace_ = Place();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == form_ && (e->type() == QEvent::Move || e->type() == QEvent::Resize)) {
            if (e->spontaneous() && form_->isVisible())
                settle_.start();
            else
                ProgramPlaced();
        }
        return false;
    }

private:
    QRect Place() const { return {form_->pos(), form_->size()}; }
    void Settled()
    {
        if (!form_->isVisible() || form_->isMinimized() || form_->isMaximized() || form_->isFullScreen())
            return;
        if (Place() == programPlace_)
            return;
        programPlace_ = Place();
        form_->setProperty(kPlacedByProgram, false);
        TFormPlacement p = Config.Placement(slot_);
        p.Top = form_->y();
        p.Left = form_->x();
        p.Height = form_->height();
        p.Width = form_->width();
        Config.SetPlacement(slot_, p);
    }

    QWidget* form_;
    int slot_;
    QTimer settle_;
    QRect programPlace_;
};

void KeepPlaceGiven(QWidget* form, int slot)
{
    if (auto* keeper = form->findChild<TPlacementKeeper*>(QStringLiteral("PlacementKeeper"), Qt::FindDirectChildrenOnly))
        keeper->ProgramPlaced();
    else
        new TPlacementKeeper(form, slot);
}

} // namespace

void NoteScreenMetrics()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    TScreenMetrics m;
    m.PixelsPerInch = static_cast<int>(screen->logicalDotsPerInch() + 0.5);
    m.Width = screen->geometry().width();
    m.Height = screen->geometry().height();
    SetScreenMetrics(m);
}

void SetPlacementMainWindow(QWidget* w) { mainWindow = w; }
QWidget* PlacementMainWindow() { return mainWindow; }

void SaveFormPlacement(QWidget* form, int slot)
{
    if (form->isMaximized() || form->isMinimized())
        form->showNormal();
    TFormPlacement p = Config.Placement(slot);
    p.Top = form->y();
    p.Left = form->x();
    p.Height = form->height();
    p.Width = form->width();
    Config.SetPlacement(slot, p);
}

bool RestoreFormPlacement(QWidget* form, int slot)
{
    TFormRect r = RectOf(form);
    bool restored = RestoreRectFromSlot(Config, slot, r, MainHeight());
    ApplyRect(form, r);
    form->setProperty("Tag", slot + 1);
    KeepFormOnScreen(form);
    return restored;
}

void KeepFormOnScreen(QWidget* form)
{
    TFormRect r = RectOf(form);
    KeepRectOnScreen(r, ScreenMetrics(), MainWidth(), MainHeight());
    ApplyRect(form, r);
}

void PlaceClearOfOtherWindows(QWidget* form, QWidget* owner)
{
    const QRect ownerFrame = owner->frameGeometry();
    // The frame the window manager gives the window is not known before it is shown: it is taken
    // to be its owner's.
    const QSize frame = ownerFrame.size() - owner->geometry().size();
    std::vector<TFormRect> taken;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == form || !w->isVisible() || w->isMinimized() || w->windowType() == Qt::ToolTip ||
            w->windowType() == Qt::Popup)
            continue;
        const QRect f = w->frameGeometry();
        taken.push_back({f.left(), f.top(), f.width(), f.height()});
    }
    TFormRect r{0, 0, form->width() + frame.width(), form->height() + frame.height()};
    const TFormRect below{ownerFrame.left(), ownerFrame.top(), ownerFrame.width(), ownerFrame.height()};
    if (!PlaceClearOf(r, below, taken, ScreenMetrics(), MainHeight()))
        r = {ownerFrame.left(), ownerFrame.bottom() + 1, r.Width, r.Height};
    form->move(r.Left, r.Top);
    KeepFormOnScreen(form);
}

void SetPlacementQsoWindow(QWidget* qso)
{
    qsoWindow = qso;
    if (!ShownQsoWindow(nullptr))
        return;
    const QRect fields = FieldsArea(qso);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != qso && w->isVisible() && w->property(kPlacedByProgram).toBool() && FrameOf(w).intersects(fields))
            PlaceClearOfFields(w);
}

bool PlaceStationWindow(QWidget* form, int slot)
{
    const bool restored = RestoreFormPlacement(form, slot);
    if (restored)
        form->setProperty(kPlacedByProgram, false);
    else
        PlaceClearOfFields(form);
    KeepPlaceGiven(form, slot);
    return restored;
}

void ApplyConfiguredFont(QFont& font, int index)
{
    TConfigFont f = Config.Font(index);
    font.setFamily(FromWin1252(f.Name));
    if (f.Size > 0)
        font.setPointSize(f.Size);
    font.setBold(f.Bold);
    // Fixed-pitch names of the other platform seldom exist here: ask for any fixed-pitch font.
    if (f.Name == "Fixedsys" || f.Name == "Courier New" || f.Name == "Courier")
        font.setStyleHint(QFont::TypeWriter);
    else
        font.setStyleHint(QFont::AnyStyle);
}

} // namespace korval
