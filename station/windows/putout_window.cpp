/*
 * The DX spot window keeps a TSpotList in a seven-column grid and drives it from a pop-up menu.
 * Cluster lines wait in queue_, which is paused until the first show, and are parsed with parser_
 * at idle time; each parsed spot reaches AddSpot. Every change to the list runs through
 * KeepingSelection, so the grid row follows the current spot by its arrival number rather than by
 * its position. Commands act on CommandSpot: the spot pointed_ names while a menu or double-click
 * is under way, else the one current_ names.
 */
#include "station/windows/putout_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "entry/ovc_intl.h"
#include "grids/windows/my_grid.h"
#include "grids/windows/ovc_base_table_cell.h"
#include "base/day_number.h"
#include "base/string_utils.h"
#include "logbook/config_record.h"
#include "logbook/log_hooks.h"
#include "logbook/windows/form_placement.h"
#include "logbook/windows/qso_form.h"
#include "platform/atomic_file.h"
#include "platform/message_dlg.h"
#include "platform/windows/win1252.h"
#include "platform/windows/save_file_dialog.h"
#include "station/windows/notice_line.h"
#include "logbook/configured_formats.h"

namespace korval {

namespace {

// Indexed by sort order number: the caption, the Sort menu and showEvent all read
// kSortNames[order], so the entries must stay in the order of the sort enumeration.
const char* const kSortNames[6] = {"Time", "Arrival", "Callsign", "Frequency", "Priority", "Spotter"};

struct TSpotColumn {
    const char* caption;
    int width;
    TMyGridAlign align;
};
// The column index here is the one OnGetCell switches on (0 Freq … 6 Date), and it is also the
// index of the seven widths kept in the configuration.
const TSpotColumn kColumns[7] = {{"Freq", 10, gaRight},    {"Callsign", 12, gaLeft}, {"Time", 5, gaLeft},
                                 {"QSX", 10, gaRight},     {"Remarks", 30, gaLeft},  {"Spotter", 12, gaLeft},
                                 {"Date", 8, gaLeft}};

} // namespace

// Rounds the magnitude to tenths, then inserts separators from the right; each insert lies left of
// the ones already made, so those indexes stay valid. For 14025.04: tenths 140250, whole "14025",
// a comma at index 2 gives "14,025.0".
std::string FormatSpotFrequency(double kHz)
{
    const long long tenths = std::llround(std::fabs(kHz) * 10);
    std::string whole = std::to_string(tenths / 10);
    const char comma = OvcIntlSup().CommaChar();
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(static_cast<std::size_t>(i), 1, comma);
    return (kHz < 0 ? "-" : "") + whole + OvcIntlSup().DecimalChar() + std::to_string(tenths % 10);
}

// Members are built in declaration order: env_ before list_ reads env_.announcer, and classifier_
// and parser_ before the list and queue that take them. The queue's second callback forwards a
// line to env_.talk only when that is set.
TPutoutW::TPutoutW(TPutoutEnv env, QWidget* parent)
    : QWidget(parent), env_(std::move(env)), list_(classifier_, env_.announcer),
      queue_(parser_, [this](const TSpotRecord& s) { AddSpot(s); },
             [this](const std::string& line) {
                 if (env_.talk)
                     env_.talk(line);
             })
{
    // A top-level window even when it has a parent.
    setWindowFlag(Qt::Window, true);
    setObjectName(QStringLiteral("PutoutW"));
    // The radio may be null; the radio menu items are then disabled (see radioItems).
    tuner_.SetRadio(env_.radio);
    // Lines wait until the window is first shown.
    queue_.setPaused(true);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    DG = new TMyGrid(this);
    DG->setObjectName(QStringLiteral("DG"));
    for (const TSpotColumn& c : kColumns)
        DG->AddColumn(c.caption, c.width, c.align);
    DG->ApplyHeader();
    // Row 0 is the header: SpotAt gives null there and the value is left as the grid passed it.
    DG->OnGetCell = [this](TMyGrid*, int col, int row, std::string& value) {
        const TSpotRecord* s = SpotAt(row);
        if (!s)
            return;
        switch (col) {
        case 0: value = FormatSpotFrequency(s->frequency); break;
        case 1: value = s->call; break;
        // The time is kept in minutes and multiplied by 60 for SecondsToHHMM; NoSpotTime shows as
        // blank.
        case 2: value = s->time == NoSpotTime ? std::string() : SecondsToHHMM(std::int32_t(s->time) * 60); break;
        // A QSX frequency of 0 means none and shows blank.
        case 3: value = s->qsxFrequency != 0 ? FormatSpotFrequency(s->qsxFrequency) : std::string(); break;
        case 4: value = s->remarks; break;
        case 5: value = s->spotter; break;
        case 6: value = FormatDayNumber(s->date); break;
        }
    };
    // New countries and new modes stand out on their colour; the others are written in it.
    DG->OnGetColor = [this](TMyGrid*, int, int row, QColor& fg, QColor& bg) {
        const TSpotRecord* s = SpotAt(row);
        // Only reason characters '1'..'6' are coloured; any other reason keeps the grid's own
        // colours.
        if (!s || s->reason < '1' || s->reason > '6')
            return;
        // The character becomes the configured colour number: reason '4' uses SpotReasonColour(4)
        // as its text colour on the window's base colour.
        const QColor reason = ScreenQColor(Config.SpotReasonColour(s->reason - '0'));
        const QColor window = palette().color(QPalette::Base);
        if (s->reason <= '2') {
            bg = reason;
            fg = window;
        } else {
            fg = reason;
            bg = window;
        }
    };
    DG->OnClick = [this](TMyGrid*) { SpotToQso(); };
    // The row the operator moves to (a click, a right-click, a key) names its spot.
    DG->OnSelectCell = [this](TMyGrid*, int, int) { NoteCurrentSpot(); };
    // Remembers the pressed row's spot by arrival number, so that OnDblClick can use it even after
    // new spots have moved the rows.
    DG->OnPress = [this](TMyGrid*, int row) {
        const TSpotRecord* s = SpotAt(row);
        pressed_ = s ? s->arrival : -1;
    };
    // A double-click grabs the spot its first click was on, whatever came in between the clicks.
    DG->OnDblClick = [this](TMyGrid*) {
        // GrabSpot can run a modal dialog, and the window may be gone when it returns; the
        // QPointer checks this before pointed_ is written.
        QPointer<TPutoutW> self(this);
        pointed_ = pressed_;
        GrabSpot(true);
        if (self)
            pointed_ = -1;
    };
    lay->addWidget(DG);
    NoticeLine = NewNoticeLine(this, QStringLiteral("NoticeLine"));
    lay->addWidget(NoticeLine);

    BuildMenu();
    DG->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu's commands act on the spot it was opened on; while it is open the list stays
    // where it is.
    connect(DG, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // exec runs a nested event loop: spots keep arriving while the menu is open, and AddSpot
        // skips GoToNewestSpot while pointed_ is set. The QPointer guards the reset after exec
        // returns.
        QPointer<TPutoutW> self(this);
        pointed_ = current_;
        popup_->exec(DG->viewport()->mapToGlobal(at));
        if (self)
            pointed_ = -1;
    });
    // The starting size only; PlaceStationWindow sets the stored placement at the first show.
    resize(560, 200);
    UpdateCaption();
}

TPutoutW::~TPutoutW() = default;

void TPutoutW::BuildMenu()
{
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopupMenu1"));
    // Each action connects with this as its context, so the connection ends with the window.
    auto add = [this](QMenu* menu, const char* text, auto slot) {
        QAction* a = menu->addAction(QString::fromLatin1(text));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(popup_, "Delete", [this] { DeleteSpot(); });
    grabTune_ = add(popup_, "Grab spot and set radio", [this] { GrabSpot(true); });
    add(popup_, "Grab spot only", [this] { GrabSpot(false); });
    returnFreq_ = add(popup_, "Return to last Freq", [this] { ReturnToLastFreq(); });
    listen_ = add(popup_, "Listen", [this] { Listen(); });
    add(popup_, "Monitor", [this] { Monitor(); });
    QMenu* sort = popup_->addMenu(QStringLiteral("Sort"));
    // The menu lists the orders alphabetically; each item knows its order number.
    for (int order : {int(spArrival), int(spCallsign), int(spFrequency), int(spPriority), int(spSpotter), int(spTime)}) {
        QAction* a = add(sort, kSortNames[order], [this, order] { SetSortOrder(order); });
        a->setCheckable(true);
        sortActions_[static_cast<std::size_t>(order)] = a;
    }
    add(popup_, "Toggle holding", [this] { ToggleHolding(); });
    viewAnnouncements_ = add(popup_, "View announcements", [this] {
        if (env_.viewAnnouncements)
            env_.viewAnnouncements();
    });
    // Without a callback the item stays in the menu but is disabled.
    viewAnnouncements_->setEnabled(static_cast<bool>(env_.viewAnnouncements));
    popup_->addSeparator();
    // Group items are stored at group - 1 in the three-entry colourActions_, and the first group's
    // item starts checked.
    for (int group = cgDxcc; group <= cgWpx; ++group) {
        QAction* a = add(popup_, (std::string(SpotColourGroupName(group)) + " colors").c_str(),
                         [this, group] { SetColourGroup(group); });
        a->setCheckable(true);
        colourActions_[static_cast<std::size_t>(group - 1)] = a;
    }
    colourActions_[0]->setChecked(true);
    popup_->addSeparator();
    add(popup_, "Cancel spot announcements", [this] { CancelAnnouncements(); });
    add(popup_, "Clear All Spots", [this] { ClearAllSpots(); });
    add(popup_, "Delete old spots (2 Hrs)", [this] { DeleteOldSpots(); });
    add(popup_, "Write spots to File", [this] { WriteSpotsToFile(); });
    // The radio may start or stop while the window is open.
    auto radioItems = [this] {
        for (QAction* a : {grabTune_, returnFreq_, listen_})
            a->setEnabled(tuner_.hasRadio());
    };
    radioItems();
    connect(popup_, &QMenu::aboutToShow, this, radioItems);
}

void TPutoutW::ReadSettings()
{
    // All list settings are handed over in one struct.
    TSpotListSettings s;
    s.capacity = Config.SpotListCapacity();
    s.ignoreGray = Config.IgnoreGraySpots();
    s.callsignAlert = Config.CallAlertList();
    s.okPrefixes = Config.SpotterFilter();
    s.dxAlert = Config.AnnounceLevel();
    list_.SetSettings(s);
    std::array<std::string, 4> templates;
    for (int i = 0; i < 4; ++i) {
        templates[static_cast<std::size_t>(i)] = Config.SpotTemplate(i);
        // A template that is blank after trimming spaces falls back to the parser's default for
        // that slot.
        if (TrimSpaces(templates[static_cast<std::size_t>(i)]).empty())
            templates[static_cast<std::size_t>(i)] = TSpotParser::DefaultTemplates()[static_cast<std::size_t>(i)];
    }
    // The parser is replaced as a whole with the new templates.
    parser_ = TSpotParser(templates);
    queue_.setTalkAction(Config.TalkAction());
}

void TPutoutW::ApplyColumnWidths(const std::uint16_t (&widths)[7])
{
    // Widths of a configuration that never had the window open are all 0: the defaults stay.
    for (std::uint16_t w : widths)
        if (w == 0)
            return;
    // All seven widths are non-zero here; the viewport is repainted once after they are all set.
    for (int c = 0; c < 7; ++c)
        DG->SetColWidth(c, widths[c]);
    DG->viewport()->update();
}

void TPutoutW::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Everything below happens on the first show only.
    if (started_)
        return;
    started_ = true;
    PlaceStationWindow(this, psSpot);
    ReadSettings();
    // The log statistics are refreshed before the spot file is loaded.
    TLogSpotClassifier::UpdateLogStatistics();
    // NotAFile and Unreadable add the path after a line break; Incompatible warns without it; any
    // other result says nothing.
    switch (list_.Load(env_.spotFile)) {
    case TSpotFileResult::Incompatible: MessageDlg(IncompatibleSpotFileText, TMsgDlgType::mtWarning, mbOK); break;
    case TSpotFileResult::NotAFile:
    case TSpotFileResult::Unreadable:
        MessageDlg(std::string(UnreadableSpotFileText) + "\r" + env_.spotFile, TMsgDlgType::mtWarning, mbOK);
        break;
    default: break;
    }
    std::uint16_t widths[7];
    for (int c = 0; c < 7; ++c)
        widths[c] = Config.SpotColumnWidth(c);
    ApplyColumnWidths(widths);
    const int order = Config.SpotSortOrder();
    // A stored order above spSpotter falls back to spTime.
    list_.SetSortOrder(order <= spSpotter ? order : spTime);
    for (int o = 0; o < 6; ++o)
        sortActions_[static_cast<std::size_t>(o)]->setChecked(o == list_.sortOrder());
    // Frequency order holds the view and starts at the first spot; any other order starts at the
    // newest spot.
    holding_ = list_.sortOrder() == spFrequency;
    if (holding_)
        ShowRow(1);
    else
        GoToNewestSpot();
    UpdateCaption();
    // Unpaused last, so lines queued before the first show are parsed with the settings and
    // templates just read.
    queue_.setPaused(false);
}

void TPutoutW::closeEvent(QCloseEvent* e)
{
    // The operator cannot close the list: it lives as long as the terminal that feeds it.
    e->ignore();
}

void TPutoutW::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // After the first show, and while not holding, a resize shows the current spot in the QSO
    // window again.
    if (started_ && !holding_)
        SpotToQso();
}

void TPutoutW::AddPendingLine(const std::string& line) { queue_.AddPendingLine(line); }

void TPutoutW::AppIdle()
{
    // With nothing pending, the grid is left untouched.
    if (queue_.pending() == 0)
        return;
    // The grid's BeginUpdate/EndUpdate pair encloses every AddSpot of the burst.
    DG->BeginUpdate();
    queue_.ProcessPendingLines();
    DG->EndUpdate();
}

const TSpotRecord* TPutoutW::SpotAt(int row) const
{
    // Rows are 1-based because row 0 is the header: row n is spot n - 1, and anything outside
    // 1..size is null.
    if (row < 1 || static_cast<std::size_t>(row) > list_.spots().size())
        return nullptr;
    return &list_.spots()[static_cast<std::size_t>(row - 1)];
}

const TSpotRecord* TPutoutW::CurrentSpot() const
{
    const int row = RowOfSpot(current_);
    return row > 0 ? SpotAt(row) : nullptr;
}

const TSpotRecord* TPutoutW::CommandSpot() const
{
    // pointed_ takes precedence while it is set; if that spot has gone the result is null rather
    // than the current spot.
    const int row = RowOfSpot(pointed_ >= 0 ? pointed_ : current_);
    return row > 0 ? SpotAt(row) : nullptr;
}

int TPutoutW::RowOfSpot(std::int32_t arrival) const
{
    // A negative arrival (-1, none) is never searched for.
    if (arrival < 0)
        return 0;
    const auto& spots = list_.spots();
    // A linear scan: arrival numbers name the spots, positions change with every sort or insert.
    for (std::size_t i = 0; i < spots.size(); ++i)
        if (spots[i].arrival == arrival)
            return static_cast<int>(i) + 1;
    return 0;
}

void TPutoutW::NoteCurrentSpot()
{
    // current_ is read back from the grid's row, wherever the grid settled.
    const TSpotRecord* s = SpotAt(DG->Row);
    current_ = s ? s->arrival : -1;
}

void TPutoutW::ShowRow(int row, int top)
{
    // One more row than there are spots, for the header.
    DG->SetRows(static_cast<int>(list_.spots().size()) + 1, row, top);
    NoteCurrentSpot();
    DG->viewport()->update();
}

void TPutoutW::GoToNewestSpot()
{
    // INT_MAX for both row and top leaves the grid to settle on its last row.
    ShowRow(INT_MAX, INT_MAX);
    SpotToQso();
}

void TPutoutW::AddSpot(const TSpotRecord& spot)
{
    bool kept = false;
    KeepingSelection([&] {
        // current_ is moved inside the change, so KeepingSelection finds the replacing spot
        // instead of treating the current one as deleted.
        kept = list_.AddSpot(spot);
        // A newer report of the station takes the place of the spot it replaced.
        if (kept && current_ >= 0 && list_.lastReplaced() == current_)
            current_ = list_.lastArrival();
        // pointed_ and pressed_ follow the replacing spot too, so an open menu or double-click
        // still acts on the same station.
        if (kept && list_.lastReplaced() >= 0) {
            if (pointed_ == list_.lastReplaced())
                pointed_ = list_.lastArrival();
            if (pressed_ == list_.lastReplaced())
                pressed_ = list_.lastArrival();
        }
    });
    if (!kept)
        return;
    // Each kept spot restarts the auto-save.
    LogHooks().RestartAutoSave();
    // Not holding, the list goes to the newest spot and shows it in the QSO window; not while the
    // operator's menu is open over the spot he pointed at.
    if (!holding_ && pointed_ < 0)
        GoToNewestSpot();
}

void TPutoutW::KeepingSelection(const std::function<void()>& change)
{
    // The current spot and the spots after it, in order: should the change take the current
    // one, the first of them still listed stands where it stood.
    const auto& spots = list_.spots();
    // With no current spot, `from` stays empty, because the loop starts at the end.
    const int oldRow = RowOfSpot(current_);
    const int oldTop = DG->TopRow;
    std::vector<std::int32_t> from;
    for (std::size_t i = oldRow > 0 ? static_cast<std::size_t>(oldRow - 1) : spots.size(); i < spots.size(); ++i)
        from.push_back(spots[i].arrival);
    change();
    // If the current spot survived, its new row is used as it is.
    int row = RowOfSpot(current_);
    if (row == 0 && oldRow > 0) {
        std::unordered_map<std::int32_t, int> rowOf;
        for (std::size_t i = 0; i < spots.size(); ++i)
            rowOf.emplace(spots[i].arrival, static_cast<int>(i) + 1);
        // from[0] is the old current spot itself, so the search starts at index 1 and takes the
        // first follower still listed. Example: current A followed by B and C, A and B removed:
        // the row of C is used.
        for (std::size_t i = 1; row == 0 && i < from.size(); ++i)
            if (auto it = rowOf.find(from[i]); it != rowOf.end())
                row = it->second;
        if (row == 0)
            row = static_cast<int>(spots.size());  // every spot from it on went: the last
    } else if (row == 0) {
        // With no current spot, the grid keeps its row.
        row = DG->Row;  // none was current (the list was empty)
    }
    // While holding, the view moves with the current spot, so that it stays on the same spots.
    ShowRow(row, holding_ && oldRow > 0 ? std::max(1, oldTop + row - oldRow) : -1);
}

void TPutoutW::SpotToQso()
{
    const TSpotRecord* s = CurrentSpot();
    if (!s)
        return;
    // Only a preview; without a QSO window only the taskbar option below applies.
    if (TQSOForm* qso = env_.qsoWindow ? env_.qsoWindow() : nullptr)
        qso->PreviewSpot(s->call, s->date);
    if (Config.SpotOnTaskbar())
        QGuiApplication::setApplicationDisplayName(FromWin1252(s->call));
}

QString TPutoutW::CaptionText() const
{
    // Holds the colour group name and the sort order's name from kSortNames, with " (HOLDING)"
    // added while holding.
    std::string text = "DX spots [" + std::string(SpotColourGroupName(classifier_.colourGroup())) + "] sorted by " +
                       kSortNames[list_.sortOrder()];
    if (holding_)
        text += " (HOLDING)";
    return FromWin1252(text);
}

void TPutoutW::UpdateCaption() { setWindowTitle(CaptionText()); }

void TPutoutW::SayNotice(const std::string& text)
{
    // "\r" in the notice becomes a real line break.
    SetNoticeLine(NoticeLine, FromWin1252(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
}

void TPutoutW::SetHolding(bool on)
{
    holding_ = on;
    UpdateCaption();
}

void TPutoutW::GrabSpot(bool tune)
{
    const TSpotRecord* current = CommandSpot();
    if (!current)
        return;
    // A copy, so later changes to the list cannot alter the spot while the QSO window and tuning
    // use it.
    const TSpotRecord spot = *current;
    // The spot grabbed is the current one, shown as such.
    if (spot.arrival != current_)
        ShowRow(RowOfSpot(spot.arrival));
    auto doTune = [&] {
        // Only BadFrequency is reported; other tuning results say nothing.
        if (tune && tuner_.Tune(spot) == TSpotTuner::TResult::BadFrequency)
            MessageDlg(BadFrequencyText, TMsgDlgType::mtError, mbOK);
    };
    TQSOForm* qso = env_.qsoWindow ? env_.qsoWindow() : nullptr;
    // Without a QSO window the radio is tuned directly; with one, the tuning is handed to
    // StartQsoFromSpot.
    if (!qso) {
        doTune();
        return;
    }
    qso->StartQsoFromSpot(spot.call, spot.mode, spot.band, doTune);
}

void TPutoutW::ReturnToLastFreq() { tuner_.ReturnToLastFreq(); }

void TPutoutW::Listen()
{
    const TSpotRecord* s = CommandSpot();
    if (!s)
        return;
    // Listening holds the view, so new spots do not move away from the listened spot.
    SetHolding(true);
    tuner_.Listen(*s);
}

void TPutoutW::Monitor()
{
    const TSpotRecord* s = CommandSpot();
    if (!s)
        return;
    // The scanner's channels are kept in the configuration, where the scanner reads them.
    for (int n = 1; n <= ScannerChannelCount; ++n) {
        TScannerChannel ch = Config.ScannerChannel(n);
        // The first channel that is neither active nor described is taken.
        if (ch.Active || !ch.Description.empty())
            continue;
        ch.Active = true;
        // The description is the call and remarks, cut to 30 characters.
        ch.Description = (s->call + " " + s->remarks).substr(0, 30);
        ch.FrequencyKHz = s->frequency;
        ch.QsxKHz = s->qsxFrequency;
        Config.SetScannerChannel(n, ch);
        SetHolding(true);
        return;
    }
    // Reached only when all ScannerChannelCount channels are taken.
    MessageDlg(NoFreeScannerChannelText, TMsgDlgType::mtWarning, mbOK);
}

void TPutoutW::DeleteSpot()
{
    const TSpotRecord* s = CommandSpot();
    const int row = s ? RowOfSpot(s->arrival) : 0;
    if (row == 0)
        return;
    // Deleting through KeepingSelection moves the current row to the spot that followed the
    // deleted one.
    KeepingSelection([&] { list_.Delete(static_cast<std::size_t>(row - 1)); });
    LogHooks().RestartAutoSave();
}

void TPutoutW::ClearAllSpots()
{
    list_.Clear();
    LogHooks().RestartAutoSave();
    // After clearing, holding is released and the grid shows only its header.
    SetHolding(false);
    ShowRow(0);
}

void TPutoutW::DeleteOldSpots()
{
    KeepingSelection([&] { list_.DeleteOldSpots(); });
    // Old spots are those of the menu's "2 Hrs"; not holding, the view then goes to the newest
    // spot.
    if (!holding_)
        GoToNewestSpot();
}

void TPutoutW::ToggleHolding()
{
    SetHolding(!holding_);
    if (!holding_)
        GoToNewestSpot();
}

void TPutoutW::SetSortOrder(int order)
{
    // Out-of-range orders are ignored and leave the menu checks as they were.
    if (order < spTime || order > spSpotter)
        return;
    KeepingSelection([&] { list_.SetSortOrder(order); });
    for (int o = 0; o < 6; ++o)
        sortActions_[static_cast<std::size_t>(o)]->setChecked(o == order);
    // Frequency order holds the view; any other order releases it without moving to the newest
    // spot.
    SetHolding(order == spFrequency);
}

void TPutoutW::SetColourGroup(int group)
{
    for (int g = cgDxcc; g <= cgWpx; ++g)
        colourActions_[static_cast<std::size_t>(g - 1)]->setChecked(g == group);
    classifier_.SetColourGroup(group);
    UpdateCaption();
    // Every spot is classified again under the new group.
    RecheckAllSpots();
}

void TPutoutW::RecheckAllSpots()
{
    // The log statistics are refreshed before the spots are classified again.
    TLogSpotClassifier::UpdateLogStatistics();
    KeepingSelection([&] { list_.RecheckAllSpots(); });
}

void TPutoutW::SettingsChanged()
{
    // A smaller capacity takes spots at once: the current one stays, or the one in its place.
    KeepingSelection([&] { ReadSettings(); });
    // Before the window is first shown the list is still to be read, with these settings.
    if (started_)
        RecheckAllSpots();
}

void TPutoutW::DeleteNoInterestSpots()
{
    // Nothing is removed while "Ignore 'Gray' Spots" is off.
    if (!Config.IgnoreGraySpots())
        return;
    bool deleted = false;
    KeepingSelection([&] { deleted = list_.DeleteNoInterestSpots(); });
    // The auto-save restarts only when something was removed.
    if (deleted)
        LogHooks().RestartAutoSave();
}

void TPutoutW::RecheckSpotsForQso(std::uint16_t country)
{
    // Only spots of that country are classified again.
    KeepingSelection([&] { list_.RecheckSpotsForCountry(country); });
}

void TPutoutW::GoToNearestSpot(double kHz)
{
    const auto& spots = list_.spots();
    if (spots.empty())
        return;
    std::size_t best = 0;
    double bestGap = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < spots.size(); ++i)
        if (double gap = std::fabs(spots[i].frequency - kHz); gap < bestGap) {
            bestGap = gap;
            best = i;
        }
    // Holding is set first, so the selection is not moved to the newest spot afterwards.
    SetHolding(true);
    DG->SelectRow(static_cast<int>(best) + 1);
}

void TPutoutW::WriteSpotsToFile()
{
    // An empty list asks for no file.
    if (list_.spots().empty())
        return;
    // env_.askTextFile replaces the save dialog when set; an empty name cancels.
    const std::string name = env_.askTextFile
                                 ? env_.askTextFile()
                                 : GetSaveFileName(this, QStringLiteral("Write spots to File")).toStdString();
    if (name.empty())
        return;
    try {
        // Written through AtomicFile and committed only after the whole text is in.
        AtomicFile file(name, false);
        file.write(list_.SpotsAsText());
        file.commit();
    } catch (const std::exception& e) {
        MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
        // On failure the error is shown and the count message is skipped.
        return;
    }
    // Counts the spots in the list as it stands after writing.
    MessageDlg(CountText(static_cast<long>(list_.spots().size()), "Spot") + " Written", TMsgDlgType::mtInformation, mbOK);
}

void TPutoutW::CancelAnnouncements()
{
    if (env_.announcer)
        env_.announcer->CancelAll();
}

bool TPutoutW::SaveSpots(std::string& error)
{
    error.clear();
    // False both when nothing changed and on failure; only a failure fills `error`.
    if (!list_.modified())
        return false;
    try {
        list_.Save(env_.spotFile);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

void TPutoutW::SaveState()
{
    try {
        // Saved whether or not the list changed; a failure is shown but does not stop the rest of
        // the state being kept.
        list_.Save(env_.spotFile);
    } catch (const std::exception& e) {
        MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
    }
    SaveFormPlacement(this, psSpot);
    for (int c = 0; c < 7; ++c)
        Config.SetSpotColumnWidth(c, static_cast<std::uint16_t>(std::clamp(DG->ColWidth(c), 0, 65535)));
    Config.SetSpotSortOrder(static_cast<std::uint8_t>(list_.sortOrder()));
}

} // namespace korval
