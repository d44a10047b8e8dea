/*
 * Runs a packet or RTTY terminal window. Bytes received from a serial port, a telnet socket or
 * another program go through lines_ into the list box above; what the operator types goes through
 * typing_ into the memo below and out by SendText. The window does the typing itself:
 * TTerminalMemo hands each key to MemoKey, the event filter catches function keys on release, and
 * ShowMemo copies typing_'s text and caret back into the control. A TCP address whose Web() is
 * true switches the socket over to fetch_, which then takes the received data and the keys.
 * showEvent does the one-time setup, and the resize and splitter handlers wait for it through
 * started_.
 */
#include "station/windows/packet_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <thread>

#include "comms/apd_com_port.h"
#include "comms/apd_winsock_port.h"
#include "comms/apd_errors.h"
#include "entry/windows/ovc_controller.h"
#include "grids/windows/ovc_splitter.h"
#include "grids/windows/ovc_virtual_list_box.h"
#include "base/string_utils.h"
#include "logbook/config_record.h"
#include "logbook/qso_macro_context.h"
#include "logbook/windows/form_placement.h"
#include "logbook/windows/help_window.h"
#include "logbook/windows/qso_form.h"
#include "platform/message_dlg.h"
#include "platform/windows/korval_application.h"
#include "platform/windows/win1252.h"
#include "station/windows/notice_line.h"
#include "station/cluster_commands.h"
#include "station/function_keys.h"
#include "station/spot_tuner.h"
#include "station/windows/button_frame.h"
#include "station/windows/message_link.h"
#include "station/windows/select_ip_addr.h"

namespace korval {

namespace {

// Pasting waits while the TNC's output buffer holds this much.
constexpr unsigned kPasteBacklog = 100;
// Texts this long are confirmed before they are pasted and show their progress.
constexpr std::size_t kLongPaste = 80;

// The typing area: the window does the typing, the control only shows the text and the caret.
class TTerminalMemo : public QPlainTextEdit {
public:
    explicit TTerminalMemo(QWidget* parent) : QPlainTextEdit(parent) {}
    // Returns true when the window has handled the key; on false the control's own handling runs.
    std::function<bool(QKeyEvent*)> OnKey;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (OnKey && OnKey(e))
            return;
        QPlainTextEdit::keyPressEvent(e);
    }
};

// Keys that scroll the received text: the memo forwards them to the list box instead of moving its
// own caret.
bool IsScrollKey(int key)
{
    return key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End;
}

} // namespace

// Copies this kind's port settings into lines_ and typing_ and wires their callbacks. It then
// builds the controls, the menu and the port handlers in that order, because BuildMenu uses VLB
// and Memo1 and the port handlers write into them.
TPacketW::TPacketW(TPacketEnv env, QWidget* parent) : QWidget(parent), env_(std::move(env))
{
    setWindowFlag(Qt::Window, true);
    setObjectName(env_.kind == 0 ? QStringLiteral("PacketW") : QStringLiteral("RttyW"));
    const TPortSettings ps = Config.PortSettings(env_.kind);
    lines_.SetMaxLines(ps.MaxLines());
    lines_.SetUseBell(ps.UseBell());
    lines_.SetTakeLines(env_.queuesLines);
    // Lines that lines_ hands out go to the spot list, when one is wired in.
    lines_.OnLine = [this](const std::string& line) {
        if (env_.spotLine)
            env_.spotLine(line);
    };
    lines_.OnBell = [] { QApplication::beep(); };
    typing_.SetAlwaysImmediate(ps.AlwaysImmediate());
    typing_.OnBeep = [] { QApplication::beep(); };
    typing_.OnModeChanged = [this] { UpdateCaption(); };
    typing_.OnSend = [this](const std::string& s) {
        // In fake mode what is typed is a cluster line for the spot list; nothing goes out.
        if (env_.fake) {
            // A single byte below 32, such as '\r' or Esc, is a control character and not a
            // cluster line, so the spot list does not get it.
            const bool control = s.size() == 1 && static_cast<unsigned char>(s[0]) < 32;
            if (!control && env_.spotLine)
                env_.spotLine(s);
            return;
        }
        SendText(s);
    };

    // Text that the message link receives is handled like text from the port; with neither a
    // serial port nor a socket, SendText sends through the link.
    link_ = new TMessageLink(this);
    link_->OnText = [this](const std::string& data) { TextFromOtherProgram(data); };
    if (!env_.listenName.isEmpty())
        link_->Listen(env_.listenName);

    BuildControls();
    BuildMenu();
    BindPorts();
    UpdateCaption();
    resize(640, 420);
}

// The ports in env_ are not deleted here, so their handlers, which capture this, are cleared
// first.
TPacketW::~TPacketW()
{
    // Placement is saved only after showEvent has placed the window, so an unshown window does not
    // store its default geometry.
    if (started_)
        SaveFormPlacement(this, env_.kind == 0 ? psPack : psRtty);
    if (env_.serial)
        env_.serial->OnTriggerAvail = nullptr;
    if (env_.tcp) {
        env_.tcp->OnTriggerAvail = nullptr;
        env_.tcp->OnWsConnect = nullptr;
        env_.tcp->OnWsDisconnect = nullptr;
        env_.tcp->OnWsError = nullptr;
        // The handlers are already cleared, so this close does not report a disconnect into the
        // window being destroyed.
        try {
            env_.tcp->SetOpen(false);
        } catch (...) {
            // a trace that cannot be written is of no use to anyone now
        }
    }
    fetch_.SetAddress({}); // the spot grid repaints again
}

void TPacketW::BuildControls()
{
    new TOvcController(this);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    OvcSplitter1 = new TOvcSplitter(this);
    OvcSplitter1->setObjectName(QStringLiteral("OvcSplitter1"));
    OvcSplitter1->SetOrientation(soHorizontal);
    OvcSplitter1->SetSplitterSize(4);
    // An operator's splitter move after the first show is stored as a percentage of the splitter
    // height. PlaceSplitter's own moves set placingSplitter_ and are not stored. The lines are
    // then rewrapped to the list's new size.
    OvcSplitter1->OnResize = [this](QObject*) {
        if (placingSplitter_ || !started_)
            return;
        const int h = OvcSplitter1->height();
        if (h <= 0)
            return;
        TPortSettings ps = Config.PortSettings(env_.kind);
        ps.SetSplitterPercent(SplitPercent());
        Config.SetPortSettings(env_.kind, ps);
        Rewrap();
    };

    // The list and the memo share the configured font, forced to fixed pitch so that Rewrap's
    // count of 'X' advances holds for every character.
    QFont terminalFont = font();
    ApplyConfiguredFont(terminalFont, 2);
    terminalFont.setStyleHint(QFont::TypeWriter);
    terminalFont.setFixedPitch(true);

    VLB = new TOvcVirtualListBox(OvcSplitter1->Section(0));
    VLB->setObjectName(QStringLiteral("VLB"));
    VLB->setFont(terminalFont);
    VLB->SetMultiSelect(true);
    VLB->SetNumItems(0);
    // The list box keeps no text of its own and asks for each row it paints; an index outside
    // lines_ leaves text unchanged.
    VLB->OnGetItem = [this](int index, std::string& text) {
        if (index >= 0 && index < lines_.Count())
            text = lines_.Lines()[static_cast<std::size_t>(index)].text;
    };
    VLB->OnIsSelected = [this](int index, bool& selected) { selected = lines_.Selected(index); };
    // A negative index stands for the whole list (select all or clear all).
    VLB->OnSelect = [this](int index, bool selected) {
        if (index < 0)
            lines_.SelectAll(selected);
        else
            lines_.Select(index, selected);
    };
    // Double-click reads a message only in the packet terminal (kind 0).
    VLB->OnDblClick = [this] {
        if (env_.kind == 0)
            ReadMessage(VLB->ItemIndex());
    };
    // A key typed in the list is consumed (key set to 0). Holding ends, so the list follows new
    // text again, and focus goes to the memo.
    VLB->OnKeyPress = [this](char& key) {
        const char typed = key;
        key = 0;
        if (holding_)
            ToggleHolding();
        Memo1->setFocus();
        // The key goes on into the typing pane: the first letter of a call is not lost.
        if (static_cast<unsigned char>(typed) >= ' ')
            TypeChar(typed, false);
    };
    auto* top = new QVBoxLayout(OvcSplitter1->Section(0));
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(VLB);

    // Keys reach MemoKey first; only the keys it declines get the plain-text control's own
    // handling.
    auto* memo = new TTerminalMemo(OvcSplitter1->Section(1));
    memo->OnKey = [this](QKeyEvent* e) { return MemoKey(e); };
    Memo1 = memo;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFont(terminalFont);
    Memo1->setUndoRedoEnabled(false);
    Memo1->setAcceptDrops(false);
    Memo1->setTabChangesFocus(false);
    // The window types; the control shows the text and lets the caret move.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* bottom = new QVBoxLayout(OvcSplitter1->Section(1));
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(Memo1);
    lay->addWidget(OvcSplitter1, 1);

    // Shown only while a paste of kLongPaste characters or more runs; LabProgress shows its
    // percentage.
    MsgPanel = new QWidget(this);
    MsgPanel->setObjectName(QStringLiteral("MsgPanel"));
    auto* msg = new QHBoxLayout(MsgPanel);
    msg->setContentsMargins(4, 2, 4, 2);
    msg->addWidget(new QLabel(QStringLiteral("Sending Contents of ClipBoard"), MsgPanel));
    msg->addWidget(new QLabel(QStringLiteral("Press ESC to Abort"), MsgPanel));
    LabProgress = new QLabel(MsgPanel);
    LabProgress->setObjectName(QStringLiteral("LabProgress"));
    msg->addWidget(LabProgress, 1);
    MsgPanel->hide();
    lay->addWidget(MsgPanel);

    NoticeLine = NewNoticeLine(this, QStringLiteral("NoticeLine"));
    lay->addWidget(NoticeLine);

    ButtonFrame = new TButtonFrame(this);
    ButtonFrame->OnSendMacro = [this](int index) { SendFunctionKey(index); };
    lay->addWidget(ButtonFrame);

    // The window filters keys on all of these widgets, so function keys are taken on release
    // wherever the focus is, and scroll-key releases in the memo reach the list.
    for (QWidget* w : {static_cast<QWidget*>(VLB), static_cast<QWidget*>(Memo1), static_cast<QWidget*>(ButtonFrame),
                       static_cast<QWidget*>(this)})
        w->installEventFilter(this);
}

void TPacketW::BuildMenu()
{
    FormPopUp = new QMenu(this);
    FormPopUp->setObjectName(QStringLiteral("FormPopUp"));
    auto add = [this](const char* text, auto slot) {
        QAction* a = FormPopUp->addAction(QString::fromLatin1(text));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add("Help", [this] { ShowHelp(this, "Connecting to a DX cluster"); });
    QAction* settings = add("Settings", [this] {
        if (env_.settings)
            env_.settings();
    });
    // Settings is greyed without a settings handler, Announce DX when the terminal takes no spots,
    // and Internet connection without a socket.
    settings->setEnabled(static_cast<bool>(env_.settings));
    announce_ = add("&Announce DX", [this] { AnnounceDX(true); });
    announce_->setEnabled(env_.takesSpots);
    add("Read message", [this] { ShowHelp(this); });
    FormPopUp->addSeparator();
    add("Toggle holding", [this] { ToggleHolding(); });
    add("Toggle immediate mode", [this] { ToggleImmediate(); });
    FormPopUp->addSeparator();
    add("Copy to ClipBoard", [this] { CopyToClipboard(); });
    add("Clear all text", [this] { ClearAllText(); });
    add("Paste from ClipBoard", [this] { PasteFromClipboard(); });
    // During a paste this item reads "Stop sending ClipBoard", and TypeEsc stops the paste instead
    // of typing Esc.
    escItem_ = add("Type Esc character", [this] { TypeEsc(); });
    FormPopUp->addSeparator();
    internet_ = add("Internet connection", [this] { InternetConnection(); });
    internet_->setEnabled(env_.tcp != nullptr);
    FormPopUp->addSeparator();
    // A checkable action has already flipped when triggered fires, so isChecked() gives the new
    // setting.
    showKeys_ = add("Show function keys", [this] { SetShowFunctionKeys(showKeys_->isChecked()); });
    showKeys_->setCheckable(true);
    add("Edit function keys", [this] { ButtonFrame->EditKeys(); });

    // Both panes open the same pop-up at the click point, mapped to screen coordinates.
    for (QWidget* w : {static_cast<QWidget*>(VLB), static_cast<QWidget*>(Memo1)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& at) { FormPopUp->exec(w->mapToGlobal(at)); });
    }
}

// Matches the exact action text, '&' included (as in "&Announce DX"); returns null when no action
// matches.
QAction* TPacketW::MenuItem(const QString& text) const
{
    for (QAction* a : FormPopUp->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

void TPacketW::BindPorts()
{
    // Reads the count bytes the trigger reported, one GetChar at a time.
    auto readAll = [](TApdCustomComPort& port, std::uint16_t count) {
        std::string data;
        data.reserve(count);
        for (unsigned i = 0; i < count; ++i)
            data += port.GetChar();
        return data;
    };
    if (env_.serial)
        env_.serial->OnTriggerAvail = [this, readAll](TApdCustomComPort& port, std::uint16_t count) {
            ReceiveText(readAll(port, count));
        };
    if (!env_.tcp)
        return;
    // While a web address is set, socket data goes to fetch_; otherwise it goes into the terminal.
    env_.tcp->OnTriggerAvail = [this, readAll](TApdCustomComPort& port, std::uint16_t count) {
        const std::string data = readAll(port, count);
        if (webSet_)
            fetch_.Receive(data);
        else
            ReceiveText(data);
    };
    // Clears any notice about not being connected. A web connect is left to fetch_; otherwise the
    // terminal marks itself connected, prints the address and sends an empty connection notice.
    env_.tcp->OnWsConnect = [this](TApdWinsockPort&) {
        SayNotice(std::string());
        if (webSet_) {
            fetch_.Connected();
            return;
        }
        connected_ = true;
        ReceiveText("\rConnected to " + address_.Text() + "\r");
        if (env_.connectionNotice)
            env_.connectionNotice(std::string());
    };
    env_.tcp->OnWsDisconnect = [this](TApdWinsockPort&) {
        if (webSet_) {
            fetch_.Disconnected();
            return;
        }
        // Dropped by the node or the network while the operator may be typing a QSO elsewhere:
        // said where he looks (a notice, the spot window), not only in the terminal's text.
        const bool dropped = connected_;
        connected_ = false;
        // Nothing is printed when no host has been set.
        if (!address_.host.empty())
            ReceiveText("\rConnection to " + address_.Text() + " closed\r");
        if (dropped && env_.connectionNotice)
            env_.connectionNotice(ConnectionLostText(env_.kind, address_.Text()));
    };
    env_.tcp->OnWsError = [this](TApdWinsockPort&, int code) {
        // The code as the terminal always gave it, and the system's reason beside it.
        const std::string reason = WinsockErrorReason(code);
        ReceiveText("\rWinsock error = " + std::to_string(code) + (reason.empty() ? "" : " (" + reason + ")") + "\r");
    };
}

// ---- Showing and sizing ----

void TPacketW::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Only the first show event runs the setup below; later shows keep the splitter, the text and
    // the typing as they were.
    if (started_)
        return;
    started_ = true;
    PlaceStationWindow(this, env_.kind == 0 ? psPack : psRtty);
    const TPortSettings ps = Config.PortSettings(env_.kind);
    ButtonFrame->Assign(TerminalKeySet(env_.kind));
    showKeys_->setChecked(ps.ShowFunctionKeys());
    ButtonFrame->setVisible(ps.ShowFunctionKeys());
    layout()->activate(); // the sections get their sizes before the splitter is placed
    PlaceSplitter();
    Rewrap();
    // Placed and wrapped again after the event loop has run, once the sections have their final
    // sizes.
    QTimer::singleShot(0, this, [this] {
        PlaceSplitter();
        Rewrap();
    });
    // The first text appears at the bottom of the list.
    if (lines_.Count() == 0) {
        // rows is two thirds of the rows that fit: a 300-pixel viewport with 15-pixel lines gives
        // 600 / 45 = 13, so Fill(12) runs.
        const int rows = std::max(1, VLB->viewport()->height() * 2 / (3 * QFontMetrics(VLB->font()).height()));
        lines_.Fill(rows - 1);
    }
    // The typing pane starts empty, and the list then jumps to its last rows.
    typing_.Clear();
    ShowMemo();
    JumpToEnd();
    UpdateCaption();
}

// Before the first show, or with no height, the stored percentage is returned. Otherwise the
// splitter position as a share of the height is returned, kept within 5..95: position 150 of 400
// gives 37.
int TPacketW::SplitPercent() const
{
    const int h = OvcSplitter1->height();
    if (!started_ || h <= 0)
        return Config.PortSettings(env_.kind).SplitterPercent();
    return std::clamp(OvcSplitter1->Position() * 100 / h, 5, 95);
}

void TPacketW::PlaceSplitter()
{
    // A stored value outside 5..95 falls back to an even split.
    int percent = Config.PortSettings(env_.kind).SplitterPercent();
    if (percent < 5 || percent > 95)
        percent = 50;
    // Flagged, so the OnResize this move may raise is not saved back as the operator's choice.
    placingSplitter_ = true;
    // A height of 400 at 30 percent puts the splitter at 120, never below 1.
    OvcSplitter1->SetPosition(std::max(1, OvcSplitter1->height() * percent / 100));
    placingSplitter_ = false;
}

void TPacketW::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Resizes before showEvent's setup are ignored; showEvent places the splitter itself.
    if (!started_)
        return;
    PlaceSplitter();
    Rewrap();
    // A window manager's resize may reach the sections only after this event.
    QTimer::singleShot(0, this, [this] {
        PlaceSplitter();
        Rewrap();
    });
}

void TPacketW::Rewrap()
{
    const int x = std::max(1, QFontMetrics(VLB->font()).horizontalAdvance(QLatin1Char('X')));
    const int width = std::max(8, VLB->viewport()->width() / x - 2);
    // An unchanged width leaves the lines alone, so the repeated calls from resizes and timers
    // cost little.
    if (width == lines_.WrapWidth())
        return;
    lines_.SetWrapWidth(width);
    // Rewrapping changes the line count: the list gets the new count and follows the end unless
    // holding.
    VLB->SetNumItems(lines_.Count());
    if (!holding_)
        JumpToEnd();
    VLB->viewport()->update();
}

void TPacketW::closeEvent(QCloseEvent* e)
{
    // The terminal lives as long as its setting says; the operator cannot close it.
    e->ignore();
}

// Built from the kind, fake mode, both immediate-mode flags and holding, so a change to any of
// these calls UpdateCaption.
QString TPacketW::CaptionText() const
{
    return FromWin1252(TerminalCaption(
        {env_.kind, env_.fake, typing_.AlwaysImmediate(), typing_.ImmediateToggled(), holding_}));
}

void TPacketW::UpdateCaption()
{
    setWindowTitle(CaptionText());
}

// ---- Receiving ----

void TPacketW::ReceiveText(std::string_view data)
{
    UpdateView(lines_.Receive(data));
}

void TPacketW::UpdateView(const TTerminalLines::TChange& change)
{
    // When the change is not Counted(), only the last row is repainted.
    if (!change.Counted()) {
        if (lines_.Count() > 0)
            VLB->RepaintItem(lines_.Count() - 1);
        return;
    }
    const int top = VLB->TopIndex();
    VLB->SetNumItems(lines_.Count());
    // While holding, the top row moves back by change.removed so the view stays still: top 40 with
    // 3 removed becomes 37, floored at 0.
    if (holding_)
        VLB->SetTopIndex(std::max(0, top - change.removed));
    else
        JumpToEnd();
    VLB->viewport()->update();
}

void TPacketW::JumpToEnd()
{
    // Clears the current row and puts the last lines at the bottom of the view: 120 lines in 25
    // rows give top row 95.
    VLB->SetNumItems(lines_.Count());
    VLB->SetItemIndex(-1);
    VLB->SetTopIndex(std::max(0, lines_.Count() - VLB->Rows()));
}

void TPacketW::TextFromOtherProgram(const std::string& data)
{
    // Lines the receive path does not hand to the spot list itself go there from here.
    if (!env_.queuesLines && Config.PortSettings(env_.kind).ComPort() != 10 && env_.spotLine)
        for (const std::string& line : copied_.Take(data))
            env_.spotLine(line);
    ReceiveText(data);
}

// ---- Sending ----

void TPacketW::SendText(const std::string& text)
{
    // Routes the text by what the environment provides: the serial port first, else the message
    // link when there is no socket, else the socket unless a web address holds it.
    if (env_.serial) {
        // A port that could not be opened is a state the operator is in, not a fault.
        if (!env_.serial->Open() && !env_.serial->AutoOpen()) {
            // Said in the notice line, not in a box: the operator types on, and a box would
            // take the next line's keys.
            if (!text.empty() && text.back() == '\r')
                SayNotice(PortClosedText);
            return;
        }
        // A path that sends clears any earlier port notice.
        SayNotice(std::string());
        RunShowingExceptions([&] { env_.serial->PutString(text); });
        return;
    }
    if (!env_.tcp) {
        link_->Send(Config.MessageHandshake(), text);
        return;
    }
    // While a web address holds the socket, typed text is not sent.
    if (webSet_)
        return;
    if (!env_.tcp->Open()) {
        // Nothing to send on yet: told at the end of the line, not at each key.
        if (!text.empty() && text.back() == '\r')
            SayNotice(NotConnectedText);
        return;
    }
    SayNotice(std::string());
    // A telnet node does not echo: the text is shown here, and a line ends in LF on the wire.
    std::string echo = text, out = text;
    // For example, "SH/DX\r" is shown as "SH/DX\r\n" and sent as "SH/DX\n".
    if (!text.empty() && text.back() == '\r') {
        echo += '\n';
        out.back() = '\n';
    }
    ReceiveText(echo);
    RunShowingExceptions([&] { env_.tcp->PutString(out); });
}

// Program text takes the same path as typed keys, with byProgram set so the memo's selection is
// not used.
void TPacketW::TypeText(const std::string& text)
{
    for (char c : text)
        TypeChar(c, true);
}

// The operator may have moved the caret with the mouse or the arrows; typing_ is told before any
// edit that depends on the caret.
void TPacketW::SyncCaret()
{
    typing_.SetCaret(static_cast<std::size_t>(Memo1->textCursor().position()));
}

void TPacketW::TypeChar(char c, bool byProgram)
{
    if (webSet_) {
        // Any key starts the page's fetch, or stops it while it runs.
        fetch_.StartOrAbort();
        return;
    }
    const auto u = static_cast<unsigned char>(c);
    // For the operator's own keys, a selection is erased first when the key is printable or a
    // backspace (8). A backspace stops after erasing, and when typing_ refuses the erase the key
    // is dropped.
    if (!byProgram) {
        const QTextCursor cursor = Memo1->textCursor();
        SyncCaret();
        if (cursor.hasSelection() && (u >= 32 || u == 8)) {
            const bool erased = typing_.EraseRange(static_cast<std::size_t>(cursor.selectionStart()),
                                                   static_cast<std::size_t>(cursor.selectionEnd()));
            if (!erased || u == 8) {
                ShowMemo();
                return;
            }
        }
    }
    // typing_ applies the key; sending and beeps come back through its OnSend and OnBeep.
    typing_.KeyPress(c, byProgram);
    ShowMemo();
}

void TPacketW::ShowMemo()
{
    const std::string& text = typing_.Text();
    if (shownMemo_ != text) {
        // Typing mostly adds at the end: the control then only takes the new characters.
        if (text.size() > shownMemo_.size() && text.compare(0, shownMemo_.size(), shownMemo_) == 0) {
            // Shown "CQ" and new text "CQ DX" insert only " DX"; any other difference replaces the
            // whole text.
            QTextCursor end(Memo1->document());
            end.movePosition(QTextCursor::End);
            end.insertText(FromWin1252(std::string_view(text).substr(shownMemo_.size())));
        } else {
            Memo1->setPlainText(FromWin1252(text));
        }
        shownMemo_ = text;
    }
    QTextCursor cursor = Memo1->textCursor();
    // The caret is clamped to the shown text's length before it is placed.
    cursor.setPosition(static_cast<int>(std::min<std::size_t>(typing_.Caret(), shownMemo_.size())));
    Memo1->setTextCursor(cursor);
    Memo1->ensureCursorVisible();
}

// Returns false, leaving the key to QPlainTextEdit, for Alt or Meta chords and for keys that carry
// other than one character, such as the arrows.
bool TPacketW::MemoKey(QKeyEvent* e)
{
    const int key = e->key();
    // The copy goes to the list, so PageUp, PageDown, Home and End scroll the received text.
    if (IsScrollKey(key)) {
        QKeyEvent copy(e->type(), key, e->modifiers(), e->text());
        QCoreApplication::sendEvent(VLB, &copy);
        return true;
    }
    // Esc beeps. During a paste it only stops the paste; otherwise it falls through and is typed
    // like any one-character key.
    if (key == Qt::Key_Escape) {
        QApplication::beep();
        if (pasting_) {
            stopPaste_ = true;
            return true;
        }
    }
    // Delete erases the selection, or the one character after the caret (position 5 erases 5..6),
    // only where typing_ allows it. With a web address it starts or stops the fetch instead.
    if (key == Qt::Key_Delete) {
        SyncCaret();
        if (webSet_) {
            fetch_.StartOrAbort();
        } else if (typing_.DeleteAllowed()) {
            const QTextCursor cursor = Memo1->textCursor();
            const auto from = static_cast<std::size_t>(cursor.hasSelection() ? cursor.selectionStart() : cursor.position());
            const auto to = cursor.hasSelection() ? static_cast<std::size_t>(cursor.selectionEnd()) : from + 1;
            typing_.EraseRange(from, to);
            ShowMemo();
        }
        return true;
    }
    if (e->modifiers() & (Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = e->text();
    if (text.size() != 1)
        return false;
    // When the conversion gives no byte, '?' is typed.
    const std::string bytes = ToWin1252(text);
    TypeChar(bytes.empty() ? '?' : bytes[0], false);
    return true;
}

bool TPacketW::eventFilter(QObject* watched, QEvent* e)
{
    // The shift state follows every key. F1..F8 are swallowed on press and on auto-repeat.
    // ButtonFrame->KeyUp decides at release whether the bar takes the key, and a macro is sent
    // only when the index it returns is above 0.
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        ButtonFrame->SetShifted(k->modifiers());
        const bool fkey = k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F8;
        if (e->type() == QEvent::KeyPress)
            return fkey;
        if (k->isAutoRepeat())
            return fkey;
        // A scroll key's release in the memo also goes to the list, matching the press that
        // MemoKey forwarded.
        if (watched == Memo1 && IsScrollKey(k->key())) {
            QKeyEvent copy(QEvent::KeyRelease, k->key(), k->modifiers(), k->text());
            QCoreApplication::sendEvent(VLB, &copy);
            return true;
        }
        int index = 0;
        if (ButtonFrame->KeyUp(k->key(), k->modifiers(), index)) {
            if (index > 0)
                SendFunctionKey(index);
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// Expands macro 1..16 of this kind's key set against the QSO window's entry when there is one. The
// result is typed as program text, unlike the CW keyboard, which upper-cases it.
void TPacketW::SendFunctionKey(int index)
{
    if (index < 1 || index > 16)
        return;
    const TFunctionKeys keys = TerminalKeySet(env_.kind).load();
    TQSOForm* qso = env_.qsoWindow ? env_.qsoWindow() : nullptr;
    TQsoMacroContext context(qso ? &qso->Entry() : nullptr);
    TypeText(ExpandMacros(index, keys, false, context));
}

// ---- Announcing ----

bool TPacketW::TakesAnnouncements() const
{
    // The RTTY terminal (kind 1) takes announcements only when its settings say it takes spots,
    // and a socket held by a web address takes none.
    if (env_.kind == 1 && !Config.PortSettings(1).TakesSpots())
        return false;
    return !(env_.tcp && webSet_);
}

// Prefills the dialog from the QSO window's call and mode and the radio's frequencies, with QSX
// only when split. With send false the command only goes to the spot list; an announce handler
// alone takes it when set. Otherwise it is typed with a CR when the terminal can send, and it
// always goes to the spot list.
void TPacketW::AnnounceDX(bool send)
{
    if (!env_.takesSpots)
        return;
    TAnnouncement a;
    if (TQSOForm* qso = env_.qsoWindow ? env_.qsoWindow() : nullptr) {
        a.call = UpperAscii(TrimSpaces(qso->Entry().Fields.Text[fCall]));
        a.remarks = AnnounceRemarks(qso->Entry().GetMode());
    }
    if (env_.radio) {
        double rx = 0, tx = 0;
        int mode = 0;
        bool split = false;
        env_.radio->Read(rx, tx, mode, split);
        a.kHz = rx;
        a.qsxKHz = split ? tx : 0;
    }
    TAnnounceDXDialog dialog(a, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    a = dialog.Result();
    // An empty call drops the announcement.
    if (a.call.empty())
        return;
    const std::string command = AnnounceDXCommand(a.kHz, a.call, a.qsxKHz, a.remarks);
    if (!send) {
        if (env_.spotLine)
            env_.spotLine(command);
        return;
    }
    if (env_.announce) {
        env_.announce(command);
        return;
    }
    if (!env_.fake && TakesAnnouncements())
        TypeText(command + "\r");
    if (env_.spotLine)
        env_.spotLine(command);
}

void TPacketW::RestoreAndFocusInput()
{
    // Un-minimizes before showing, so the window comes back at its normal size before the typing
    // pane takes focus.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
    Memo1->setFocus();
}

// ---- Menu commands ----

void TPacketW::InternetConnection()
{
    if (!env_.tcp)
        return;
    TInternetAddress a;
    const int result = SelectInternetAddress(env_.addressFile, a, this);
    // The dialog's result picks connect or close; any other result leaves the connection as it is.
    if (result == siConnect)
        ConnectTo(a);
    else if (result == siClose)
        CloseConnection();
}

void TPacketW::ConnectTo(const TInternetAddress& address)
{
    if (!env_.tcp)
        return;
    // Any current connection is closed first without reporting a drop. A web address turns telnet
    // off and starts fetch_; any other address opens the socket once it has finished closing.
    CloseConnection();
    address_ = address;
    webSet_ = address.Web();
    env_.tcp->SetTelnet(!webSet_);
    fetch_.SetAddress(address);
    if (webSet_) {
        fetch_.StartOrAbort();
    } else {
        UpdateCaption();
        OpenWhenClosed(address, 0);
    }
}

void TPacketW::CloseConnection()
{
    // Closed by the operator (or to connect elsewhere): no drop to tell.
    connected_ = false;
    if (env_.tcp)
        RunShowingExceptions([&] { env_.tcp->SetOpen(false); });
}

std::string TPacketW::ConnectionLostText(int kind, const std::string& address)
{
    return std::string(kind == 0 ? "Packet" : "RTTY") + " terminal: the connection to " + address +
           " was lost\rNo cluster lines come in until it connects again (\"Internet connection\" in the "
           "terminal's pop-up menu).";
}

void TPacketW::OpenConnection(const TInternetAddress& address)
{
    OpenWhenClosed(address, 0);
}

// Polls every 10 ms, up to 500 tries (about 5 s), until the socket reports closed, then sets the
// host and port and opens it. When the open throws, the error goes to fetch_ for a web address and
// to an error box otherwise.
void TPacketW::OpenWhenClosed(const TInternetAddress& address, int tries)
{
    // A connection closed from inside its own data event finishes closing a little later.
    if (env_.tcp->State() != csClosed) {
        if (tries < 500)
            QTimer::singleShot(10, this, [this, address, tries] { OpenWhenClosed(address, tries + 1); });
        return;
    }
    try {
        env_.tcp->SetWsAddress(address.host);
        env_.tcp->SetWsPort(address.port);
        env_.tcp->SetOpen(true);
    } catch (const std::exception& e) {
        if (webSet_)
            fetch_.OpenFailed(e.what());
        else
            MessageDlg(AppExceptionText(e.what()), TMsgDlgType::mtError, mbOK);
    }
}

void TPacketW::ToggleHolding()
{
    // While holding_ is set, new text leaves the list's scroll position alone; releasing it jumps
    // to the end.
    holding_ = !holding_;
    if (!holding_)
        JumpToEnd();
    UpdateCaption();
}

void TPacketW::ToggleImmediate()
{
    // Flips typing_'s toggled immediate mode, and the caption shows the new state.
    typing_.SetImmediate(!typing_.ImmediateToggled());
    UpdateCaption();
}

void TPacketW::CopyToClipboard()
{
    // Copies only the selected received lines, converted from the 8-bit set.
    QGuiApplication::clipboard()->setText(FromWin1252(lines_.SelectedText()));
}

void TPacketW::ClearAllText()
{
    // Only the received text is cleared; the typing pane keeps its text.
    lines_.Clear();
    VLB->SetNumItems(0);
    VLB->viewport()->update();
}

void TPacketW::TypeEsc()
{
    if (pasting_) {
        stopPaste_ = true;
        return;
    }
    TypeChar('\x1b', true);
}

void TPacketW::PasteFromClipboard()
{
    // Types the clipboard one character at a time as program text, skipping LF so that CRLF line
    // ends type as one CR. The loop runs inside this call. It lets events in every 10 ms, and
    // while the serial port's output holds kPasteBacklog bytes or more, so Esc can set stopPaste_
    // and received text still shows.
    if (pasting_)
        return;
    SyncCaret();
    // typing_ decides from the caret whether a paste can go in; otherwise the key just beeps.
    if (!typing_.CanPaste()) {
        QApplication::beep();
        return;
    }
    const QString clip = QGuiApplication::clipboard()->text();
    if (clip.isEmpty()) {
        MessageDlg("ClipBoard does not contain text", TMsgDlgType::mtWarning, mbOK);
        return;
    }
    const std::string text = ToWin1252(clip);
    const bool longText = text.size() >= kLongPaste;
    if (longText && MessageDlg("Paste " + std::to_string(text.size()) + " characters", TMsgDlgType::mtConfirmation,
                               mbYes | mbNo) != mrYes)
        return;
    // alive turns null when the window is deleted during processEvents; the loop then returns
    // without touching any member.
    QPointer<TPacketW> alive(this);
    pasting_ = true;
    stopPaste_ = false;
    escItem_->setText(QStringLiteral("Stop sending ClipBoard"));
    MsgPanel->setVisible(longText);
    // Progress is redrawn only when the whole percent changes: character 41 of 200 gives 20%.
    int shownPercent = -1;
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    for (std::size_t i = 0; i < text.size() && !stopPaste_; ++i) {
        if (text[i] == '\n')
            continue;
        // A slow TNC is given time to take what waits before more is typed.
        while (env_.serial && env_.serial->Open() &&
               env_.serial->OutSize() - env_.serial->OutBuffFree() >= kPasteBacklog) {
            QCoreApplication::processEvents();
            if (!alive || stopPaste_)
                break;
            // Sleeps 5 ms between checks so the wait does not spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!alive)
            return;
        if (stopPaste_)
            break;
        TypeChar(text[i], true);
        const int percent = static_cast<int>((i + 1) * 100 / text.size());
        if (longText && percent != shownPercent) {
            shownPercent = percent;
            LabProgress->setText(QStringLiteral("Transfered %1%").arg(percent));
        }
        // Received text and the operator's ESC are taken between the characters.
        if (sinceEvents.elapsed() >= 10) {
            QCoreApplication::processEvents();
            if (!alive)
                return;
            sinceEvents.restart();
        }
    }
    // Reached on completion or Esc; the menu item and the panel go back to normal.
    pasting_ = false;
    escItem_->setText(QStringLiteral("Type Esc character"));
    MsgPanel->hide();
}

void TPacketW::SetShowFunctionKeys(bool on)
{
    // Stored in this kind's port settings; the menu check and the bar follow.
    TPortSettings ps = Config.PortSettings(env_.kind);
    ps.SetShowFunctionKeys(on);
    Config.SetPortSettings(env_.kind, ps);
    showKeys_->setChecked(on);
    ButtonFrame->setVisible(on);
}

void TPacketW::ReadMessage(int line)
{
    // Sends the command ReadMessageCommand makes from the row's whole line; when it makes none,
    // nothing is sent.
    const std::string command = ReadMessageCommand(lines_.WholeLine(line));
    if (!command.empty())
        SendText(command);
}

// ---- The web page's connection ----

void TPacketW::ShowCaption(const std::string& caption)
{
    // Replaces the terminal caption until UpdateCaption runs again.
    setWindowTitle(FromWin1252(caption));
}

void TPacketW::SendRequest(const std::string& request)
{
    // The request goes out on the socket unchanged, without the echo or the CR to LF change that
    // SendText applies.
    RunShowingExceptions([&] { env_.tcp->PutString(request); });
}

void TPacketW::DeliverLine(const std::string& line)
{
    // Handled as received text, so it is wrapped and passed through lines_ like port data.
    ReceiveText(line);
}

void TPacketW::SayNotice(const std::string& text)
{
    // A CR in the text becomes a line break, and an empty text hides the notice line.
    SetNoticeLine(NoticeLine, FromWin1252(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
}

void TPacketW::Warn(const std::string& text)
{
    MessageDlg(text, TMsgDlgType::mtWarning, mbOK);
}

void TPacketW::SuspendSpotUpdates(bool suspend)
{
    if (env_.suspendSpotUpdates)
        env_.suspendSpotUpdates(suspend);
}

} // namespace korval
