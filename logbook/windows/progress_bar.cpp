#include "logbook/windows/progress_bar.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace korval {

namespace {
TProgressbar* g_progress = nullptr;

// A long operation runs without returning to the event loop: each time the meter moves, the
// windows whose contents changed are painted from here. Only the pending paints are delivered:
// no close, timer, queued call or input may run in the middle of the operation (the main window
// closing the log that is being loaded, an auto-save halfway through a merge).
void KeepWindowsPainted()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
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
    show();
    bar_->repaint();
    KeepWindowsPainted();
}

void TProgressbar::showPercent()
{
    ++updates_;
    bar_->SetPercent(counter_.percent());
    bar_->repaint();
    KeepWindowsPainted();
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
}

} // namespace korval
