#pragma once
// TQSOForm: the window in which the operator adds, edits, browses and searches the QSOs of the
// open logbook. A thin Qt layer over TQsoEntry, which alone holds the QSO being entered: each
// control is a view of one of the engine's field slots. An edit of the operator goes into its
// slot as it is typed or chosen; every change of a slot, whoever makes it (a key, a command, a
// macro, the export, another window), reaches the window through TQsoEntryHost::FieldChanged and
// is shown at once. Keys, exits and commands run the engine's operations.
//
// The main window creates it with the logbook once a log is open and feeds it the clock
// (ClockUpdate, once a second) and the radio (RadioUpdate, from its radio poll). Its menus are
// built from the command table (qso_commands.h); what they open outside the logbook comes
// through TQsoWindowServices, the child windows through the main window's slots
// (child_windows.h). The actions, the command handlers and the menus are defined in
// qso_form_commands.cpp.
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "logbook/config_record.h"
#include "logbook/qso_entry.h"
#include "logbook/sort_orders.h"
#include "logbook/windows/child_windows.h"
#include "logbook/windows/qso_commands.h"
#include "logbook/windows/qso_window_services.h"

class QAction;
class QKeyEvent;
class QLabel;
class QMenuBar;

namespace korval {

class TOvcController;
class TOvcBaseEntryField;
class TWheelx;

class TQSOForm : public QWidget, private TQsoEntryHost {
    Q_OBJECT
public:
    // log must outlive the window; the country database is the program's (CountryDb).
    explicit TQSOForm(TQsoData* log, QWidget* parent = nullptr);
    ~TQSOForm() override;

    TQsoEntry& Entry() { return *entry_; }
    int EntryMode() const { return entry_->EntryMode(); }

    // ---- what the main window calls ----
    void ClockUpdate(TDayNumber date, std::int32_t seconds);
    void RadioUpdate(int mode, double kHz);
    void SetRadio(TQsoRadio* radio) { entry_->SetRadio(radio); }
    void SetIgnoreModeInRealTime(bool on) { ignoreMode_ = on; }
    void RadioStateChanged();
    void SetSortOrder(int order);
    // The main window's log scroll bar: codes 0 line up, 1 line down, 2 page up, 3 page down,
    // 5 to position, 6 first, 7 last; position comes back as the index shown.
    void ScrollTo(int code, int& position);
    // Tells the log scroll bar's state again (to a main window that connects after the start).
    void ResendLogScrollBar() { emit logScrollBarChanged(scrollBar_.visible, scrollBar_.max, scrollBar_.position); }
    // Re-applies the configured date and time pictures, keeping the values.
    void ApplyDateFormats();
    // Asks the operator about an unfinished entry before a move or a mode change; false keeps it.
    bool FinishEntry();
    // The same before the log closes: the entry stays on the screen until the close has gone
    // through; false keeps it.
    bool MayClose();
    void Addrealtime1Click();
    void Addoffline1Click();
    // The caption of a field's control ("Prefix", "RST sent" ...).
    static const char* FieldCaption(int field);
    // Disable Fields: the fields the Tab key skips; the tab stops follow an OK at once.
    void DisableFields1Click();
    // Ctrl+E in a note field: its lines in the note editor.
    void EditNote(int field);
    // Ctrl+E in the QSL-manager field: the manager's address in the address editor; with
    // startModified it starts as changed, the caret at the end.
    void EditManagerAddress(bool startModified);
    // A logged QSO chosen in another window (the log list, the same-call window): once the
    // entry may be left, the window shows it and takes the focus. False when it could not.
    bool ShowQso(const TQsoRecord* rec);
    // A spot shown in the empty real-time entry (its call's country and zone), and a real-time
    // QSO started from a spot (call, mode and band). With beforeStart the entry is left first
    // (the operator may be asked to save it) and beforeStart runs before the QSO starts (the spot
    // window tunes the radio there); nothing runs when the entry stays.
    void PreviewSpot(const std::string& call, TDayNumber date);
    void StartQsoFromSpot(const std::string& call, int mode, int band,
                          const std::function<void()>& beforeStart = {});
    // ---- commands ----
    using TCommand = TQsoCommand;
    using enum TQsoCommand;
    QAction* Action(TQsoCommand c) const { return actions_[c]; }
    // Runs a command as its menu item does; a command without its handler or service raises.
    void RunCommand(TQsoCommand c);
    // Replaces what a command does (for commands whose window lives outside the logbook).
    void SetCommandHandler(TQsoCommand c, std::function<void()> handler);
    // Enables or disables a command of the menus.
    void EnableCommand(TQsoCommand c, bool on);
    // The menus follow what the services find (the terminals may already be open).
    void SetServices(TQsoWindowServices services)
    {
        services_ = std::move(services);
        UpdateMenus(0);
    }
    TQsoWindowServices& Services() { return services_; }
    // The Reports menu's items, in the order of ReportEntries().
    QAction* ReportAction(int entry) const { return reportActions_[static_cast<std::size_t>(entry)]; }

    // Opens the child window of a slot (TChildWindow) or brings it up; the callsign lookup
    // window (cwExternalData) needs a call first and beeps without one.
    void OpenChildWindow(int index);
    // The terminal, callbook and setup state changed (a TMainFormCode).
    void UpdateMenus(int code);
    // The rotator opened or closed: its three turning commands follow.
    void EnableRotatorMenu(bool enabled);
    // The heading the turning commands use, read back from the heading display.
    int RotatorHeading() const;
    void ShortPath1Click();
    void LongPath1Click();
    void StopRotator1Click();
    // Function keys F1..F8 go to the CW and RTTY macros; the window's own shortcuts move over.
    void SetSpecialKeys(bool on);
    bool SpecialKeys() const { return specialKeys_; }
    // Many QSOs changed behind the window (award flags, labels).
    void LogChanged(bool keepStatus);
    // The caption: the log's name, its order and any selection (after the log was saved under
    // another name, say).
    void RefreshCaption();
    // How often the window has beeped (a refused command or move).
    int BeepCount() const { return beeps_; }

    // The Sort menu's item of a sort order.
    QAction* SortAction(int order) const { return sortActions_[static_cast<std::size_t>(order)]; }
    QMenuBar* MenuBar() const { return menuBar_; }

    // ---- controls, by field slot (tests and the main window reach them here) ----
    QWidget* Control(int field) const { return controls_[static_cast<std::size_t>(field)]; }
    TOvcBaseEntryField* Field(int field) const;
    TWheelx* Wheel(int field) const;
    static void ShowOptionalChoice(TWheelx& box, int value, bool blankItems);
    TOvcBaseEntryField* CountryDisplay() const { return country_; }
    TOvcBaseEntryField* HeadingDisplay() const { return dirDist_; }

    void Nextwindowsize1Click();
    // The window's six heights, 0 the smallest (the call row alone), 5 every row.
    static constexpr int kWindowSizeCount = 6;
    static constexpr int kLargestWindowSize = kWindowSizeCount - 1;
    int WindowSize() const { return windowSize_; }

signals:
    void postToMainForm(int code);
    void logChanged(bool full);
    void serialNumberChanged(bool visible, unsigned number);
    void logScrollBarChanged(bool visible, int max, int position);
    // A fresh real-time entry wants the radio's band and mode at once.
    void pollRadioNow();
    // The window's close button: the main window finishes the entry and closes the log.
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // The window never closes by itself: closing it closes the log (closeRequested).
    void closeEvent(QCloseEvent* e) override;

private:
    // TQsoEntryHost
    bool IgnoreModeInRealTime() const override { return ignoreMode_; }
    void PollRadioNow() override { emit pollRadioNow(); }
    void AskDateRange(TDayNumber& start, TDayNumber& end) override;
    int ShowPicklist(const std::string& caption, const TTwoIndex& list, int first) override;
    void MarkChildDirty(int slot) override { MarkChildWindowDirty(slot); }
    void PostToMainForm(int code) override { emit postToMainForm(code); }
    void Beep() override;
    void ShowSerialNumber(bool visible, unsigned number) override { emit serialNumberChanged(visible, number); }
    void LogListChanged(bool full) override { emit logChanged(full); }
    void FocusField(int field) override;
    void EnableEditCommands(bool on) override;
    void ShowLogScrollBar(bool visible, int max, int position) override
    {
        scrollBar_ = {visible, max, position};
        emit logScrollBarChanged(visible, max, position);
    }
    void FieldChanged(int item) override { ShowItem(item); }
    void ReportUnreadable(int field) override;
    void ReportRefusedKeys(int field) override;
    void BringToFront() override;
    void EnsureChildWindow(int slot) override;

    void BuildControls();
    void BuildActions();
    void BuildMenus();
    void ConnectCommands();
    // The keys the window itself takes (function keys, help, Ctrl+Tab, Shift+F12); true when
    // the key was used.
    bool FormKeyDown(QKeyEvent* k);
    // The right-click menu of the prefix, state, county, IOTA, group and custom-award fields (their
    // pick lists and "Check other QSOs"); false for a control without one.
    bool FieldMenu(QObject* watched, const QPoint& globalPos);
    // Moves the focus to the next (previous) control that can take it, wrapping.
    void CycleFocus(bool forward);
    void ReopenChildWindows();
    void Selection1Click();
    void SizeDisplays();
    // The controls take the configured input font and stand in rows and columns that fit it,
    // each label level with its control.
    void LayOutControls();
    void FillChoiceItems();
    void ApplyTabStops();
    void ApplyWindowSize();
    int SizeHeight(int size) const;
    // The window size whose height lies nearest to height.
    int NearestSize(int height) const;
    // ---- the controls as views of the engine's slots ----
    // Shows one slot (a TQsoFieldId) or another shown item (a TQsoShownItem) as the engine
    // holds it. A control that already shows the value is left alone, so the caret and the
    // selection of the field being typed in stay where they are.
    void ShowItem(int item);
    void ShowChoice(int field);
    void ShowEverything();
    // Controls below the window's rows take no focus; the band and mode boxes follow the engine.
    void ApplyEnabled();
    // The operator typed into an entry field, or chose in a choice box: the slot takes it now.
    void FieldEdited(int field);
    void BoxChanged(int field);
    // A choice box did not take the keys typed into it (refused), or took a later one (empty).
    void KeysRefused(int field, const std::string& refused);
    // What a box holding refused keys says under itself.
    std::string RefusedKeysNotice(int field) const;
    // A question (a message box, a pick list) is open: an operation waits on its answer.
    static bool QuestionOpen();
    // Runs the work the fields left to the event loop (exits, entries, error reports, focus
    // requests) before the next key is taken; true when it moved the focus.
    bool FinishFieldWork();
    // Runs an engine operation for an event of the window's controls or feeds (an exit, a
    // change with its side effects, the clock): never while the window shows the engine's
    // changes or while a question is open, since an operation then waits on the answer and
    // must not find its fields changed under it.
    template <typename Fn>
    void OnControlEvent(Fn fn);
    // Runs an operation that may take the entry through other modes on its way (a command, a
    // QSO started from a spot): the special keys follow the mode it ends in, not those it
    // passes through.
    template <typename Fn>
    void RunEntryOperation(Fn&& fn);
    // Special keys go off outside real-time entry.
    void SpecialKeysFollowMode();
    void FieldExit(int field);
    void FieldEnter(int field);

    std::unique_ptr<TQsoEntry> entry_;
    TOvcController* controller_ = nullptr;
    std::array<QWidget*, kQsoFieldCount> controls_{};
    std::array<QLabel*, kQsoFieldCount> labels_{};
    TOvcBaseEntryField* country_ = nullptr;
    TOvcBaseEntryField* dirDist_ = nullptr;
    std::array<QAction*, kQsoCommandCount> actions_{};
    std::array<std::function<void()>, kQsoCommandCount> handlers_{};
    std::vector<QAction*> reportActions_;
    TQsoWindowServices services_;
    std::array<QAction*, kSortOrderCount> sortActions_{};
    QMenuBar* menuBar_ = nullptr;
    int top_ = 0;  // the controls start below the menu bar
    struct {
        bool visible = false;
        int max = 0, position = 0;
    } scrollBar_;
    bool specialKeys_ = false;
    int shownMode_ = -1;
    int operations_ = 0;  // operations of RunEntryOperation under way
    int beeps_ = 0;
    bool ignoreMode_ = false;
    int showing_ = 0;  // the window is showing the engine's changes: no control event is the operator's
    bool started_ = false;
    bool sizing_ = false;
    int windowSize_ = kLargestWindowSize;
    // The grid of the controls at the input font: row height, label, control and column widths.
    struct {
        int row = 0, label = 0, control = 0, column = 0, field = 0;
    } grid_;
    TConfigFont laidOutFont_;
};

template <typename Fn>
void TQSOForm::OnControlEvent(Fn fn)
{
    if (showing_ || QuestionOpen())
        return;
    fn();
}

template <typename Fn>
void TQSOForm::RunEntryOperation(Fn&& fn)
{
    ++operations_;
    struct TDone {
        TQSOForm* form;
        ~TDone()
        {
            if (--form->operations_ == 0)
                form->SpecialKeysFollowMode();
        }
    } done{this};
    fn();
}

} // namespace korval
