// The QSO window's commands: their actions and shortcuts, the table that connects each to what it
// does, the menus built from it, and the commands that follow the state of the program.
#include "logbook/windows/qso_form.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "logbook/config_record.h"
#include "logbook/main_form_code.h"
#include "logbook/sort_orders.h"
#include "base/string_utils.h"
#include "logbook/windows/qsl_commands.h"

namespace korval {

namespace {

// A service the command needs; raises when the program did not connect it.
template <typename Fn>
const Fn& Need(const Fn& fn, TQsoCommand c)
{
    // Need returns the function itself so the caller invokes it at once; an empty std::function
    // raises std::logic_error whose message quotes the command's caption from the command table.
    if (!fn)
        throw std::logic_error(std::string("\"") + QsoCommand(c).caption + "\" is not connected");
    return fn;
}

} // namespace

// Every entry of QsoCommands gets one QAction, stored in actions_ by its id and routed through
// RunCommand, so menu clicks, shortcuts and direct RunCommand calls share one path. EnableCommand,
// UpdateMenus and BuildMenus index actions_ and reportActions_, so this has to run before any of
// them.
void TQSOForm::BuildActions()
{
    for (const TQsoCommandDef& d : QsoCommands()) {
        auto* act = new QAction(QString::fromLatin1(d.caption), this);
        act->setObjectName(QString::fromLatin1(d.name));
        act->setShortcut(QKeySequence(QString::fromLatin1(d.key), QKeySequence::PortableText));
        // Window context plus addAction on this widget makes the shortcut work whenever this
        // window is the active one, with or without a menu bar.
        act->setShortcutContext(Qt::WindowShortcut);
        addAction(act);
        actions_[d.id] = act;
        // The id is copied into a local so the lambda captures a value rather than a reference to
        // the loop variable.
        const TQsoCommand c = d.id;
        connect(act, &QAction::triggered, this, [this, c] { RunCommand(c); });
    }
    actions_[cmSpecialKeys]->setCheckable(true);
    for (const TReportEntry& r : ReportEntries()) {
        auto* act = new QAction(QString::fromLatin1(r.caption), this);
        // Before push_back, reportActions_.size() equals the entry's index in ReportEntries(): the
        // third entry gets 2. This keeps object names distinct when two reports share a menu.
        act->setObjectName(QStringLiteral("Report%1%2").arg(QString::fromLatin1(r.menu)).arg(reportActions_.size()));
        const TReportEntry entry = r;
        connect(act, &QAction::triggered, this, [this, entry] {
            // Reports bypass handlers_ and RunCommand, so the service is checked here, only when
            // the report is triggered.
            if (!services_.OpenReport)
                throw std::logic_error(std::string("the report \"") + entry.caption + "\" is not connected");
            services_.OpenReport(entry);
        });
        // The position in reportActions_ matches the position in ReportEntries(), which BuildMenus
        // and ReportAction rely on.
        reportActions_.push_back(act);
    }
    ConnectCommands();
    // Commands that wait for a state of the window, the rotator or the program.
    EnableRotatorMenu(false);
    EnableCommand(cmSpecialKeys, false);
    // Sets the service-dependent commands from services_ as they stand now; SetServices calls
    // UpdateMenus again once the real services arrive.
    UpdateMenus(0);
}

void TQSOForm::ConnectCommands()
{
    // Each handler is converted to std::function<void()> and stored by command. SetCommandHandler
    // can later overwrite any of these entries.
    auto on = [this](TQsoCommand c, auto fn) { handlers_[c] = fn; };
    on(cmAddRealTime, [this] { entry_->Addrealtime(); });
    on(cmAddOffline, [this] { entry_->Addoffline(); });
    on(cmUpdate, [this] { entry_->Update2Click(); });
    on(cmDelete, [this] { entry_->Delete2Click(); });
    on(cmSearch, [this] { entry_->BeginSearch(true); });
    on(cmSearchOldFilter, [this] { entry_->BeginSearch(false); });
    on(cmCount, [this] { entry_->Count2Click(); });
    on(cmCancelFilter, [this] { entry_->CancelFilter(); });
    on(cmFirst, [this] { entry_->First(); });
    on(cmPrevious, [this] { entry_->Previous(); });
    on(cmNext, [this] { entry_->Next(); });
    on(cmLast, [this] { entry_->Last(); });
    on(cmNextSorted, [this] { entry_->NextSorted(true); });
    on(cmPreviousSorted, [this] { entry_->NextSorted(false); });
    on(cmDisableFields, [this] { DisableFields1Click(); });
    handlers_[cmNextWindowSize] = [this] { Nextwindowsize1Click(); };
    // Every child-window slot gets the command that ChildWindowCommand maps it to; i is captured
    // by value.
    for (int i = 0; i < kChildWindowCount; ++i)
        handlers_[ChildWindowCommand(i)] = [this, i] { OpenChildWindow(i); };
    handlers_[cmShortPath] = [this] { ShortPath1Click(); };
    handlers_[cmLongPath] = [this] { LongPath1Click(); };
    handlers_[cmStopRotator] = [this] { StopRotator1Click(); };
    // The service is looked up only when the command runs, so services may be connected after
    // construction.
    handlers_[cmRotatorParameters] = [this] { Need(services_.RotatorParameters, cmRotatorParameters)(); };
    handlers_[cmCwKeyboard] = [this] { Need(services_.OpenCwKeyboard, cmCwKeyboard)(); };
    handlers_[cmSpecialKeys] = [this] { SetSpecialKeys(!specialKeys_); };
    handlers_[cmAnnounceDx] = [this] {
        // A call that is empty after trimming does nothing, without raising. Otherwise the call is
        // upper-cased before it goes out.
        const std::string call = TrimSpaces(entry_->Fields.Text[fCall]);
        if (!call.empty())
            Need(services_.AnnounceDx, cmAnnounceDx)(UpperAscii(call));
    };
    handlers_[cmSwitchToPacket] = [this] { Need(services_.SwitchToPacket, cmSwitchToPacket)(); };
    handlers_[cmSelection] = [this] { Selection1Click(); };
    handlers_[cmEditGroupNames] = [this] { Need(services_.RunGroupNamesDialog, cmEditGroupNames)(); };
    handlers_[cmChangeAwardFlags] = [this] { Need(services_.RunAwardFlagsDialog, cmChangeAwardFlags)(); };
    // The QSL day and the changes over the selection (their dialogs come through SetCommandHandler).
    handlers_[cmConfirmLabel] = [this] { korval::ConfirmLabel(*this); };
    handlers_[cmConfirmSwl] = [this] { korval::ConfirmSwl(*this); };
    handlers_[cmSetLabelFlags] = [this] { korval::SetLabelFlags(*this, false); };
    handlers_[cmClearPrintFlags] = [this] { korval::SetLabelFlags(*this, true); };
    handlers_[cmClearSequencedPrint] = [this] { korval::ClearSequencedPrint(*this); };
    handlers_[cmClearSwlLabels] = [this] { korval::ClearSwlLabels(*this); };
    handlers_[cmSetConfirmed] = [this] { SetSelectedConfirmed(*this); };
    handlers_[cmSetUsaStates] = [this] { korval::SetUsaStates(*this); };
    handlers_[cmSetQslDate] = [this] { SetSelectedQslDate(*this); };
    handlers_[cmDeleteQsos] = [this] { DeleteSelectedQsos(*this); };
}

void TQSOForm::BuildMenus()
{
    std::map<std::string, QMenu*> menus;
    for (const char* title : QsoTopMenus()) {
        QMenu* m = menuBar_->addMenu(QString::fromLatin1(title));
        m->setToolTipsVisible(true);
        menus[title] = m;
    }
    // A submenu is made where its first item stands (after a separator when that item asks for one).
    std::function<QMenu*(const std::string&, bool)> menuOf = [&](const std::string& path, bool separated) -> QMenu* {
        // A path already made is returned, so each submenu is created only once, at the first item
        // that asks for it.
        if (auto it = menus.find(path); it != menus.end())
            return it->second;
        // The path is split at its last slash: "A/B" gives parent "A" and name "B". The parent is
        // resolved recursively, so deeper paths create their intermediate menus.
        const std::size_t slash = path.rfind('/');
        // Intermediate menus never take a separator; only the level where the item itself stands
        // may ask for one.
        QMenu* parent = menuOf(path.substr(0, slash), false);
        // A separator is added only after existing items, so a menu never starts with one.
        if (separated && !parent->isEmpty())
            parent->addSeparator();
        QMenu* m = parent->addMenu(QString::fromLatin1(path.substr(slash + 1)));
        m->setToolTipsVisible(true);
        menus[path] = m;
        return m;
    };
    // The exclusive group leaves only one sort order checked at a time.
    auto* group = new QActionGroup(this);
    // The captions are indexed by sort order number, so their order must follow the order values.
    const char* const captions[] = {"Band", "Call", "County", "Cust Awd", "Date", "Grid", "Group",
                                    "IOTA", "Prefix", "SeqPrtNr", "State", "WPX", "Zone"};
    for (int order = 0; order < kSortOrderCount; ++order) {
        QAction* a = menus[kSortMenu]->addAction(QString::fromLatin1(captions[order]));
        a->setCheckable(true);
        group->addAction(a);
        sortActions_[static_cast<std::size_t>(order)] = a;
        connect(a, &QAction::triggered, this, [this, order] { SetSortOrder(order); });
    }
    const auto& reports = ReportEntries();
    for (std::size_t i = 0; i < reports.size(); ++i) {
        QMenu* m = menuOf(std::string(kReportsMenu) + "/" + reports[i].menu, false);
        m->addAction(reportActions_[i]);
    }
    for (const TQsoCommandDef& d : QsoCommands()) {
        // For a command starting a new submenu, the separator goes into the parent before the
        // submenu. The submenu is then still empty, so the check below adds no second separator.
        QMenu* m = menuOf(d.menu, d.separatorBefore);
        if (d.separatorBefore && !m->isEmpty())
            m->addSeparator();
        m->addAction(actions_[d.id]);
    }
}

void TQSOForm::RunCommand(TQsoCommand c)
{
    // Need is evaluated as the argument, so a missing handler raises before RunEntryOperation
    // touches operations_.
    RunEntryOperation(Need(handlers_[c], c));
}

// An empty handler makes the command raise when it runs.
void TQSOForm::SetCommandHandler(TQsoCommand c, std::function<void()> handler) { handlers_[c] = std::move(handler); }

void TQSOForm::EnableCommand(TQsoCommand c, bool on)
{
    actions_[c]->setEnabled(on);
}

void TQSOForm::UpdateMenus(int code)
{
    // A service that is not connected counts as false here, so the command is disabled rather than
    // raising.
    EnableCommand(cmAnnounceDx, services_.TerminalHandlesSpots && services_.TerminalHandlesSpots());
    EnableCommand(cmSwitchToPacket, services_.PacketWindowExists && services_.PacketWindowExists());
    // The lookup command needs either a callbook kind above 0 or the QSL manager program.
    EnableCommand(cmLookupExtData, Config.CallbookKind() > 0 || Config.QslManagerProgramOn());
    // The commands of a user level follow the level as Preferences last set it.
    EnableCommand(cmSelection, UserLevelAllows(2));
    EnableCommand(cmEditGroupNames, UserLevelAllows(2));
    // The boxes are the operator's again once no QSO begun with the radio is being typed.
    if (code == mfRadioStopped)
        entry_->RadioStateChanged();
    // The controls are laid out again only when the configured font differs from the one they were
    // last laid out in.
    if (code == mfSetupChanged && !(Config.Font(1) == laidOutFont_))
        LayOutControls(); // another input font
    // On a setup change, every open summary child window is rebuilt when its kind has Rebuild, and
    // is marked dirty either way.
    if (code == mfSetupChanged)
        if (TChildWindows* children = ChildWindowSlots())
            for (int i = 0; i < kChildWindowCount; ++i)
                if (TChildWindows::IsSummary(i) && children->Window(i)) {
                    if (children->Kind(i).Rebuild)
                        children->Kind(i).Rebuild(children->Window(i));
                    children->MarkDirty(i);
                }
}

void TQSOForm::EnableRotatorMenu(bool enabled)
{
    for (TQsoCommand c : {cmShortPath, cmLongPath, cmStopRotator})
        EnableCommand(c, enabled);
}

int TQSOForm::RotatorHeading() const { return entry_->Heading(); }

void TQSOForm::ShortPath1Click() { Need(services_.TurnRotator, cmShortPath)(RotatorHeading()); }

// The long path is the opposite direction: a heading of 45 is sent as 225.
void TQSOForm::LongPath1Click() { Need(services_.TurnRotator, cmLongPath)(RotatorHeading() + 180); }

void TQSOForm::StopRotator1Click() { Need(services_.StopRotator, cmStopRotator)(); }

void TQSOForm::SetSpecialKeys(bool on)
{
    // Only real-time entry sends macros from the function keys.
    if (on && EntryMode() != emRealTime)
        return;
    // Turning the keys off is allowed in any mode; only turning them on is refused outside
    // real-time entry.
    specialKeys_ = on;
    // Each command with a special key swaps its shortcut between its normal key and its special
    // key.
    for (const TQsoCommandDef& d : QsoCommands())
        if (d.specialKey)
            actions_[d.id]->setShortcut(
                QKeySequence(QString::fromLatin1(on ? d.specialKey : d.key), QKeySequence::PortableText));
    // The check mark is set here so it stays in step even when this method is called directly
    // rather than through the action.
    actions_[cmSpecialKeys]->setChecked(on);
}

void TQSOForm::Selection1Click()
{
    // False means the operator kept the unfinished entry, and the selection dialog does not open.
    if (!FinishEntry())
        return;
    const int result = Need(services_.RunSelectionDialog, cmSelection)();
    // A result of 1 or 2 refreshes the entry, passing true only for 2; a result of 0 or less
    // leaves the entry as it is.
    if (result > 0)
        entry_->RefreshAfterSelection(result == 2);
}

} // namespace korval
