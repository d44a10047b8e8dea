#include "platform/windows/kept_under_box.h"

#include <QEvent>
#include <QWidget>

namespace korval {

// One a window, made with its first box and kept as long as the window lives: while boxes of the
// window's own are up it sees the window's close before the window does and keeps the window from
// freeing itself.
class TBoxKeeper : public QObject {
public:
    explicit TBoxKeeper(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

    int boxes = 0;
    bool closed = false;

    // The last box went: a window closed meanwhile goes now; one shown again stays, and frees
    // itself when closed again.
    void Release()
    {
        if (--boxes > 0 || !closed)
            return;
        closed = false;
        window_->setAttribute(Qt::WA_DeleteOnClose, true);
        if (!window_->isVisible())
            window_->deleteLater();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The close goes on (the window hides), but the window is not freed by it.
        if (boxes > 0 && watched == window_ && e->type() == QEvent::Close &&
            window_->testAttribute(Qt::WA_DeleteOnClose)) {
            window_->setAttribute(Qt::WA_DeleteOnClose, false);
            closed = true;
        }
        return false;
    }

private:
    QWidget* window_;
};

TKeptUnderBox::TKeptUnderBox(QWidget* window)
{
    if (!window)
        return;
    for (QObject* child : window->children())
        if (auto* keeper = dynamic_cast<TBoxKeeper*>(child))
            keeper_ = keeper;
    if (!keeper_)
        keeper_ = new TBoxKeeper(window);
    ++keeper_->boxes;
}

TKeptUnderBox::~TKeptUnderBox()
{
    if (keeper_)
        keeper_->Release();
}

bool TKeptUnderBox::Closed() const
{
    return keeper_ && keeper_->closed;
}

} // namespace korval
