/*
 * Shows a lookup window that searches the configured callbook, and optionally a QSL manager
 * program, for a callsign and lists the result lines. A manager found for a call goes into the
 * manager field and is looked up too, and qso_ lets the window hand that manager to the linked QSO
 * or open its manager address. Popup menu actions with window-wide shortcuts drive every command;
 * the Full Size and Automatic Update checks are restored on first show and saved to Config when
 * the window is destroyed.
 */
#include "reference/windows/ext_data_lookup.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>

#include "entry/windows/ovc_controller.h"
#include "entry/windows/ovc_simple_field.h"
#include "base/string_utils.h"
#include "logbook/config_record.h"
#include "logbook/paths.h"
#include "logbook/windows/form_fonts.h"
#include "logbook/windows/form_placement.h"
#include "logbook/windows/list_box_clipboard.h"
#include "platform/windows/win1252.h"
#include "reference/callbook_lookup.h"

namespace korval {

namespace {

// Trims, uppercases ASCII letters only and cuts to CallCap, so comparisons with the QSO call
// ignore case and padding.
std::string UpperCall(const std::string& s)
{
    std::string call = TrimSpaces(s);
    for (char& c : call)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return call.substr(0, TExtDataLookup::CallCap);
}

TOvcSimpleField* CallField(QWidget* parent, const char* name)
{
    auto* f = new TOvcSimpleField(parent);
    f->setObjectName(name);
    f->SetMaxLength(TExtDataLookup::CallCap);
    f->SetPictureMask('!');
    return f;
}

TCallbookSettings ConfiguredCallbook()
{
    // Without a data folder of its own the callbook's data lies beside its library.
    const std::string data = Config.CallbookPath();
    return {Config.CallbookKind(), data.empty() ? GetExtDataDir() : data, GetExtDataDir()};
}

} // namespace

TExtDataLookup::TExtDataLookup(TExtDataQsoLink* qso, QWidget* owner) : QWidget(owner), qso_(qso)
{
    setWindowFlag(Qt::Window, true);
    // The window deletes itself on close, so the destructor's settings save and OnClosed run on
    // each close.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ExtDataLookup"));
    setWindowTitle(QStringLiteral("Callsign / Mgr lookup"));
    new TOvcController(this);

    Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    F_Call = CallField(Panel, "F_Call");
    F_mgr = CallField(Panel, "F_mgr");
    auto* row = new QHBoxLayout(Panel);
    row->setContentsMargins(4, 4, 4, 0);
    row->addWidget(new QLabel(QStringLiteral("Call"), Panel));
    row->addWidget(F_Call);
    row->addWidget(new QLabel(QStringLiteral("QSL Mgr"), Panel));
    row->addWidget(F_mgr);
    row->addStretch();

    LB = new QListWidget(this);
    LB->setObjectName(QStringLiteral("LB"));
    LB->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    lay->addWidget(Panel);
    lay->addWidget(LB, 1);

    PopupMenu = new QMenu(this);
    auto item = [this](const char* caption, QKeySequence key, void (TExtDataLookup::*fn)()) {
        QAction* a = PopupMenu->addAction(QString::fromLatin1(caption), this, [this, fn] { (this->*fn)(); });
        if (!key.isEmpty()) {
            a->setShortcut(key);
            // Shortcuts are added to the window itself with this context, so they work while focus
            // is anywhere inside it, not only while the menu is open.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        return a;
    };
    LookupCallsign1 = item("Lookup Callsign", QKeySequence(Qt::Key_Return), &TExtDataLookup::LookupCallsign1Click);
    // Both the main Return key and the keypad Enter start a lookup.
    LookupCallsign1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    SetQSLManager1 = item("Set QSL Manager", {}, &TExtDataLookup::SetQSLManager1Click);
    CopytoClipBoard1 = item("Copy to ClipBoard", QKeySequence(Qt::CTRL | Qt::Key_C), &TExtDataLookup::CopytoClipBoard1Click);
    CopytoQSLManagerAddress1 = item("Copy to QSL Manager Address", QKeySequence(Qt::ALT | Qt::Key_M),
                                    &TExtDataLookup::CopytoQSLManagerAddress1Click);
    SwitchtoQSOWindow1 = item("Switch to QSO Window", QKeySequence(Qt::Key_F9), &TExtDataLookup::SwitchtoQSOWindow1Click);
    Close1 = PopupMenu->addAction(QStringLiteral("Close"), this, [this] { close(); });
    Close1->setShortcut(QKeySequence(Qt::Key_Escape));
    Close1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(Close1);
    PopupMenu->addSeparator();
    FullSize1 = item("Full Size", {}, &TExtDataLookup::FullSize1Click);
    FullSize1->setCheckable(true);
    AutomaticUpdate1 = item("Automatic Update", {}, &TExtDataLookup::AutomaticUpdate1Click);
    AutomaticUpdate1->setCheckable(true);
    // Stays disabled until a lookup finds a manager for the QSO's own call (see UpdateSetManager).
    SetQSLManager1->setEnabled(false);

    resize(420, 220);
}

TExtDataLookup::~TExtDataLookup()
{
    Config.SetLookupFullSize(FullSize1->isChecked());
    Config.SetLookupAutoUpdate(AutomaticUpdate1->isChecked());
    if (OnClosed)
        OnClosed();
}

void TExtDataLookup::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Restoring happens on the first show only, so hiding and showing again keeps the current size
    // and panel state.
    if (shown_)
        return;
    shown_ = true;
    SetFormFont(this);
    // A stored size already is the size of the stored panel state.
    const bool placed = RestoreFormPlacement(this, psExt);
    FullSize1->setChecked(Config.LookupFullSize());
    SetFullSize(FullSize1->isChecked(), !placed);
    AutomaticUpdate1->setChecked(Config.LookupAutoUpdate());
}

void TExtDataLookup::closeEvent(QCloseEvent* e)
{
    SaveFormPlacement(this, psExt);
    QWidget::closeEvent(e);
}

void TExtDataLookup::contextMenuEvent(QContextMenuEvent* e) { PopupMenu->popup(e->globalPos()); }

std::vector<std::string> TExtDataLookup::Lines() const
{
    std::vector<std::string> lines;
    for (int i = 0; i < LB->count(); ++i)
        lines.push_back(ToWin1252(LB->item(i)->text()));
    return lines;
}

void TExtDataLookup::ShowLines(const std::vector<std::string>& lines)
{
    LB->clear();
    for (const std::string& line : lines)
        LB->addItem(FromWin1252(line));
}

void TExtDataLookup::LookupCall(const std::string& text, bool asManager)
{
    const std::string call = UpperCall(text);
    // An empty call beeps through the OnBeep hook when set, otherwise through the application
    // beep.
    if (call.empty()) {
        if (OnBeep)
            OnBeep();
        else
            QApplication::beep();
        return;
    }
    F_Call->SetAsString(asManager ? std::string() : call);
    F_mgr->SetAsString(asManager ? call : std::string());
    // The fields are filled before this guard, so a request during a running lookup updates them
    // but starts no second lookup.
    if (running_)
        return;
    ++running_;
    // Decrements running_ however the function is left.
    struct TDone {
        int& n;
        ~TDone() { --n; }
    } done{running_};
    LB->clear();
    lastCall_ = call;

    const TCallbookSettings callbook = ConfiguredCallbook();
    const bool haveCallbook = callbook.Source != 0;
    std::vector<std::string> lines;
    if (haveCallbook)
        CallbookLookup(callbook, call, lines);
    // A manager lookup skips the manager program and manager extraction. For a callsign, the
    // manager found in the lines is looked up as well and its address lines follow a separator
    // line.
    if (!asManager) {
        const std::string program = Config.QslManagerProgram();
        if (Config.QslManagerProgramOn() && !program.empty())
            QslManagerProgramLookup(program, call, lines);
        const std::string manager = ExtractManager(lines, call);
        F_mgr->SetAsString(manager);
        if (haveCallbook && !manager.empty()) {
            lines.push_back("----Address for " + manager);
            CallbookLookup(callbook, manager, lines);
        }
    }
    ShowLines(lines);
    UpdateSetManager();
}

void TExtDataLookup::UpdateSetManager()
{
    // Offered only when the QSO link exists and is writable, a manager is shown, and the last
    // looked-up call matches the QSO's call after UpperCall, so a manager found for one call is
    // not set on a QSO with another.
    const bool allowed = qso_ && !TrimSpaces(F_mgr->GetAsString()).empty() && lastCall_ == UpperCall(qso_->QsoCallsign()) &&
                         !qso_->QsoReadOnly();
    SetQSLManager1->setEnabled(allowed);
}

void TExtDataLookup::AutoUpdate()
{
    if (!AutomaticUpdate1->isChecked() || !qso_)
        return;
    // Comparing with the Call field means a QSO call is looked up once, not again on each later
    // AutoUpdate.
    const std::string call = UpperCall(qso_->QsoCallsign());
    // An empty QSO call would only beep on every idle pass.
    if (call.empty() || call == UpperCall(F_Call->GetAsString()))
        return;
    LookupCall(call, false);
}

void TExtDataLookup::LookupCallsign1Click()
{
    // With focus in the manager field the typed text is looked up as a manager.
    if (F_mgr->hasFocus())
        LookupCall(F_mgr->GetAsString(), true);
    else
        LookupCall(F_Call->GetAsString(), false);
}

void TExtDataLookup::SetQSLManager1Click()
{
    // Rechecked here because the QSO may have changed since the last lookup.
    UpdateSetManager();
    if (!SetQSLManager1->isEnabled())
        return;
    qso_->SetQsoManager(UpperCall(F_mgr->GetAsString()));
}

void TExtDataLookup::CopytoClipBoard1Click() { CopyListBoxToClipboard(LB); }

void TExtDataLookup::CopytoQSLManagerAddress1Click()
{
    CopyListBoxToClipboard(LB);
    if (!qso_)
        return;
    // With no manager on the QSO, its own callsign is entered as the manager before the manager
    // address editor opens.
    if (TrimSpaces(qso_->QsoManager()).empty())
        qso_->SetQsoManager(UpperCall(qso_->QsoCallsign()));
    qso_->EditManagerAddress(true);
}

void TExtDataLookup::SwitchtoQSOWindow1Click()
{
    if (qso_)
        qso_->ActivateQsoWindow();
}

void TExtDataLookup::SetFullSize(bool on, bool resizeWindow)
{
    // Nothing changes when the panel already has the requested visibility; isVisibleTo also
    // answers before the window is first shown.
    if (Panel->isVisibleTo(this) == on)
        return;
    // The window grows or shrinks by the panel's height plus layout spacing, never below its
    // minimum: a 30-pixel panel with spacing 2 turns a 220-high window into 188 when hidden.
    const int h = Panel->sizeHint().height() + layout()->spacing();
    Panel->setVisible(on);
    if (resizeWindow)
        resize(width(), std::max(minimumSizeHint().height(), height() + (on ? h : -h)));
}

void TExtDataLookup::FullSize1Click() { SetFullSize(FullSize1->isChecked(), true); }

// Checking the option looks up the QSO call at once; unchecking it does nothing here because
// AutoUpdate returns early.
void TExtDataLookup::AutomaticUpdate1Click() { AutoUpdate(); }

} // namespace korval
