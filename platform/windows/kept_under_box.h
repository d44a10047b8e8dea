#pragma once
// A window is never freed under a box of its own. The box runs an event loop, and what comes
// meanwhile (the radio stops answering and the main window closes the radio's windows; a log
// closed) may close the window; answering the box then returns into a window that is gone.
//
// Held around the box: while one lives, closing the window hides it but keeps it; the last one to
// go frees it, unless it was shown again meanwhile. Only for windows that free themselves when
// closed (Qt::WA_DeleteOnClose).
#include <QPointer>

class QWidget;

namespace korval {

class TBoxKeeper;

class TKeptUnderBox {
public:
    explicit TKeptUnderBox(QWidget* window);
    ~TKeptUnderBox();
    TKeptUnderBox(const TKeptUnderBox&) = delete;
    TKeptUnderBox& operator=(const TKeptUnderBox&) = delete;

    // The window was closed while the box was up: it goes when the box does.
    bool Closed() const;

private:
    QPointer<TBoxKeeper> keeper_;
};

} // namespace korval
