#include "logbook/windows/progress_bar.h"

#include <QApplication>
#include <QBackingStore>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/windows/win1252.h"

namespace korval {

namespace {
TProgressbar* g_progress = nullptr;

// A long operation runs without returning to the event loop, where the window system's requests
// to paint would be answered: each time the meter moves, the windows are painted from here. Only
// paints are delivered: no close, timer, queued call or input may run in the middle of the
// operation (the main window closing the log that is being loaded, an auto-save halfway through a
// merge). What changed is painted into the windows' backing stores (their pending update
// requests), and every window's backing store is put on the screen whole: a window uncovered
// meanwhile (by the file dialog that just closed over it) gets its picture back without any of
// the program's code running for it.
void KeepWindowsPainted(const QWidget* progress)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == progress || !w->isVisible() || !w->testAttribute(Qt::WA_Mapped) || !w->windowHandle())
            continue;
        if (QBackingStore* store = w->backingStore(); store && !store->size().isEmpty())
            store->flush(QRegion(QRect(QPoint(), store->size())), w->windowHandle());
    }
}
} // namespace

TProgressbar* ProgressWindow()
{
    return g_progress;
}

void SetProgressWindow(TProgressbar* window)
{
    g_progress = window;
}

TProgressbar::TProgressbar(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Progressbar"));
    auto* lay = new QVBoxLayout(this);
    bar_ = new TOvcMeter(this);
    bar_->setObjectName(QStringLiteral("bar"));
    bar_->setMinimumSize(300, 22);
    lay->addWidget(bar_);
    resize(340, 60);
}

void TProgressbar::SetUp(const QString& caption, std::int32_t maximum)
{
    setWindowTitle(caption);
    counter_.SetUp(maximum);
    updates_ = 0;
    bar_->SetPercent(0);
    if (!running_) {
        running_ = true;
        // Every window the work opens passes here first: a modal one (a message, a question)
        // makes the progress window step aside.
        qApp->installEventFilter(this);
    }
    std::erase_if(over_, [](const QPointer<QWidget>& w) { return w.isNull() || !w->isVisible(); });
    if (over_.empty())
        showNow();
    bar_->repaint();
    KeepWindowsPainted(this);
}

void TProgressbar::showNow()
{
    if (isVisible())
        return;
    show();
    // The window is mapped now, but the window system says so in an event that the operation
    // gives no chance to come: it counts as on the screen from here, so that it is painted at
    // once and the meter moves on it.
    setAttribute(Qt::WA_Mapped);
    repaint();
}

bool TProgressbar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
        return false;
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window || window == this || !window->isWindow())
        return false;
    if (event->type() == QEvent::Show) {
        if (window->isModal() && std::find(over_.begin(), over_.end(), window) == over_.end()) {
            over_.emplace_back(window);
            hide();
        }
        return false;
    }
    const auto up = std::find(over_.begin(), over_.end(), window);
    if (up == over_.end())
        return false;
    over_.erase(up);
    std::erase_if(over_, [](const QPointer<QWidget>& w) { return w.isNull() || !w->isVisible(); });
    if (over_.empty() && running_)
        showNow();
    return false;
}

void TProgressbar::showPercent()
{
    ++updates_;
    bar_->SetPercent(counter_.percent());
    bar_->repaint();
    KeepWindowsPainted(this);
}

void TProgressbar::ShowProgress()
{
    if (counter_.ShowProgress())
        showPercent();
}

void TProgressbar::NewProgress(std::int32_t position)
{
    if (counter_.NewProgress(position))
        showPercent();
}

void TProgressbar::Finished()
{
    counter_.Finished();
    bar_->SetPercent(100);
    bar_->repaint();
    hide();
    if (running_) {
        running_ = false;
        qApp->removeEventFilter(this);
    }
    over_.clear();
}

void TProgressWindowSink::Start(const std::string& caption, int maximum)
{
    w_.SetUp(FromWin1252(caption), maximum);
}

} // namespace korval
