#include "logbook/windows/help_window.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/windows/type_ahead_guard.h"

namespace korval {

namespace {

std::string g_helpFile;
QPointer<THelpWindow> g_helpWindow;

} // namespace

THelpWindow::THelpWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("KORVAL Help"));
    browser_ = new QTextBrowser(this);
    browser_->setOpenExternalLinks(true);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("SearchText"));
    search_->setPlaceholderText(QStringLiteral("Search for"));
    auto* next = new QPushButton(QStringLiteral("Find &Next"), this);
    next->setAutoDefault(false);
    found_ = new QLabel(this);
    auto* contents = new QPushButton(QStringLiteral("C&ontents"), this);
    contents->setAutoDefault(false);
    auto* howTo = new QPushButton(QStringLiteral("&How to Use Help"), this);
    howTo->setAutoDefault(false);
    // Enter in the search line finds the next place (eventFilter): the dialog's default button
    // would close the help instead.
    search_->installEventFilter(this);
    connect(next, &QPushButton::clicked, this, &THelpWindow::FindNext);
    connect(contents, &QPushButton::clicked, this, &THelpWindow::ShowContents);
    connect(howTo, &QPushButton::clicked, this, &THelpWindow::ShowHowToUse);
    // Keys typed on at once after the key that opened the help were meant for the field they
    // were typed into (F1 meant as a CQ): they go back there. Where it has gone they are named.
    typedAhead_ = new QLabel(this);
    typedAhead_->setObjectName(QStringLiteral("TypedAhead"));
    typedAhead_->setWordWrap(true);
    typedAhead_->hide();
    guard_ = GuardTypeAhead(this);
    guard_->HandBackTo(nullptr);
    guard_->SetShowDropped([this](const QString& line) {
        typedAhead_->setText(line);
        typedAhead_->show();
    });
    guard_->SetHandedBack([this] { MakeRoomFor(returnTo_); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(search_, 1);
    searchRow->addWidget(next);
    searchRow->addWidget(found_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(contents);
    bottom->addWidget(howTo);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(searchRow);
    lay->addWidget(typedAhead_);
    lay->addWidget(browser_);
    lay->addLayout(bottom);
    // What is typed into the help once it is seen goes into the search line, where it shows.
    search_->setFocus(Qt::OtherFocusReason);
    QSize size(760, 600);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize() * 9 / 10);
    resize(size);
}

bool THelpWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !(k->modifiers() & ~Qt::KeypadModifier)) {
            FindNext();
            return true;
        }
        // The keys that move through the guide move it from the search line too.
        const bool ctrl = k->modifiers() & Qt::ControlModifier;
        if (k->key() == Qt::Key_PageUp || k->key() == Qt::Key_PageDown || k->key() == Qt::Key_Up ||
            k->key() == Qt::Key_Down || (ctrl && (k->key() == Qt::Key_Home || k->key() == Qt::Key_End))) {
            QKeyEvent again(k->type(), k->key(), k->modifiers(), k->text(), k->isAutoRepeat(), k->count());
            QCoreApplication::sendEvent(browser_->verticalScrollBar(), &again);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void THelpWindow::LoadFile(const std::string& path)
{
    path_ = path;
    QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
    if (!file.open(QIODevice::ReadOnly)) {
        browser_->setPlainText(QStringLiteral("The help file %1 could not be read.").arg(file.fileName()));
        return;
    }
    QString text = QString::fromUtf8(file.readAll());
    const QString start = QStringLiteral("\n## ") + QLatin1String(OperatorPartHeading) + QLatin1Char('\n');
    if (const qsizetype at = text.indexOf(start); at >= 0)
        text = QStringLiteral("# Korval\n") + text.mid(at);
    // Plain Markdown: the guide's texts hold things like "<ID>" that an HTML reading would take
    // for tags, swallowing every section after them.
    browser_->document()->setMarkdown(
        text, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub | QTextDocument::MarkdownNoHTML));
}

bool THelpWindow::ShowSection(const std::string& heading)
{
    // The heading's block: a line of the guide that is a heading and says just that.
    const QString wanted = QString::fromUtf8(heading.c_str());
    for (QTextBlock b = browser_->document()->begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().headingLevel() == 0 || b.text() != wanted)
            continue;
        QTextCursor at(b);
        browser_->setTextCursor(at);
        // At the top of the window, not merely somewhere in it.
        QScrollBar* bar = browser_->verticalScrollBar();
        bar->setValue(bar->maximum());
        browser_->ensureCursorVisible();
        return true;
    }
    return false;
}

void THelpWindow::StartSearch()
{
    search_->setFocus();
    search_->selectAll();
}

bool THelpWindow::FindNext()
{
    const QString text = search_->text();
    found_->clear();
    if (text.isEmpty())
        return false;
    if (browser_->find(text))
        return true;
    // Past the last place: once more from the top.
    QTextCursor top = browser_->textCursor();
    top.movePosition(QTextCursor::Start);
    browser_->setTextCursor(top);
    if (browser_->find(text))
        return true;
    found_->setText(QStringLiteral("Not found"));
    return false;
}

void THelpWindow::ShowHowToUse()
{
    browser_->setMarkdown(QStringLiteral(
        "# How to use help\n\n"
        "This window shows Korval's guide. Scroll with the mouse wheel, the scroll bar, Page Up and Page Down; "
        "Ctrl+Home goes to the top.\n\n"
        "To find a word, type it into the line at the top and press Enter: the next place it occurs is "
        "selected. Press Enter or **Find Next** again for the place after it; after the last one the search "
        "starts again at the top. *Not found* beside the line means the guide does not hold the word.\n\n"
        "**Contents** shows the guide again, and links open in your web browser. The window stays open "
        "beside Korval's other windows until you close it."));
}

void THelpWindow::ShowContents() { LoadFile(path_); }

void THelpWindow::ReturnTo(QWidget* field)
{
    returnTo_ = field;
    guard_->HandBackTo(field);
}

void THelpWindow::MakeRoomFor(QWidget* field)
{
    // The operator types on into the window the keys went back to: the help stands below it, or
    // beside it, where the screen has room, not over it.
    if (!field || !isVisible())
        return;
    const QRect typing = field->window()->frameGeometry();
    QRect help = frameGeometry();
    if (!help.intersects(typing))
        return;
    QScreen* screen = field->window()->screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    if (typing.bottom() + 1 + help.height() <= room.bottom() + 1)
        help.moveTopLeft(QPoint(std::max(room.left(), std::min(help.left(), room.right() + 1 - help.width())),
                                typing.bottom() + 1));
    else if (typing.right() + 1 + help.width() <= room.right() + 1)
        help.moveTopLeft(QPoint(typing.right() + 1, std::max(room.top(), help.top())));
    else
        return;
    move(help.topLeft());
}

void THelpWindow::done(int result)
{
    // Left with the keys: they go back to the field they came from, as it was (a window system
    // that activates another window, or none, would leave the operator typing into nothing).
    const bool hadTheKeys = isActiveWindow();
    QPointer<QWidget> to = returnTo_;
    QDialog::done(result);
    if (hadTheKeys && to && to->isVisible()) {
        QWidget* window = to->window();
        window->activateWindow();
        if (!window->focusWidget() && to->focusPolicy() != Qt::NoFocus)
            to->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void SetHelpFile(const std::string& path) { g_helpFile = path; }

const std::string& HelpFile() { return g_helpFile; }

THelpWindow* ShowHelp(QWidget* parent, const std::string& section)
{
    // Where the keys went when the help was asked for.
    QWidget* typedFor = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (typedFor && g_helpWindow && typedFor->window() == g_helpWindow.data())
        typedFor = nullptr;
    if (!g_helpWindow) {
        g_helpWindow = new THelpWindow(parent);
        g_helpWindow->setAttribute(Qt::WA_DeleteOnClose);
        g_helpWindow->LoadFile(g_helpFile);
    }
    g_helpWindow->show();
    if (!section.empty())
        g_helpWindow->ShowSection(section);
    g_helpWindow->raise();
    g_helpWindow->activateWindow();
    g_helpWindow->ReturnTo(typedFor);
    return g_helpWindow;
}

} // namespace korval
