#include "logbook/windows/same_call.h"

#include "exchange/adif_kept_values.h"
#include <QAction>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>

#include "entry/windows/ovc_base_field.h"
#include "grids/windows/my_grid.h"
#include "logbook/bands_modes.h"
#include "base/day_number.h"
#include "logbook/child_window.h"
#include "logbook/config_record.h"
#include "logbook/configured_formats.h"
#include "logbook/entry_mode.h"
#include "logbook/qso_data.h"
#include "logbook/windows/qsl_commands.h"
#include "logbook/windows/qso_form.h"
#include "platform/message_dlg.h"
#include "platform/windows/win1252.h"

namespace korval {

TSameCall::TSameCall(TQSOForm* owner) : TChildForm(owner, cwSameCall, psCall), owner_(owner), index_(owner->Entry().Log())
{
    setObjectName(QStringLiteral("SameCall"));
    setWindowTitle(QStringLiteral("Double-click to go to QSO"));
    resize(460, 220);
    DG = new TMyGrid(this);
    DG->setObjectName(QStringLiteral("DG"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(DG);
    DG->AddColumn("Date", 8, gaLeft);
    DG->AddColumn("Time", 5, gaLeft);
    DG->AddColumn("Band", BandNameWidth(), gaLeft);
    DG->AddColumn("Mode", 4, gaLeft);
    DG->AddColumn("Cnf", 3, gaLeft);
    DG->AddColumn("QSLDate", 8, gaLeft);
    DG->AddColumn("Groupname", 25, gaLeft);
    DG->ApplyHeader();
    DG->OnGetCell = [this](TMyGrid*, int col, int row, std::string& value) {
        const TQsoRecord* q = QsoAt(row);
        if (!q)
            return;
        switch (col) {
        case 0: value = FormatDayNumber(q->Date); break;
        case 1: value = SecondsToHHMM(q->Time); break;
        case 2: value = QsoBandText(*q, owner_->Entry().Log()); break;
        case 3: value = QsoModeText(*q, owner_->Entry().Log()); break;
        case 4: value = q->HasFlag(qfQslReceived) ? "Y" : "N"; break;
        case 5: value = q->QslSentDate ? FormatDayNumber(q->QslSentDate) : std::string(); break;
        case 6: value = owner_->Entry().Log()->GroupName(*q); break;
        default: break;
        }
    };
    DG->OnGetColor = [this](TMyGrid*, int, int row, QColor& fg, QColor&) {
        if (DupeRow(row))
            fg = QColor(255, 0, 0);
    };
    DG->OnDblClick = [this](TMyGrid*) { GotoQSO1Click(); };

    PopupMenu1 = new QMenu(this);
    GotoQSO1 = PopupMenu1->addAction(QStringLiteral("Goto QSO"), this, &TSameCall::GotoQSO1Click);
    Confirmlabel1 = PopupMenu1->addAction(QStringLiteral("Confirm / Label"), this, [this] { ConfirmRow(false); });
    ConfirmSWL1 = PopupMenu1->addAction(QStringLiteral("Confirm SWL"), this, [this] { ConfirmRow(true); });
    DG->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu acts on the QSO of the row it was opened on.
    connect(DG, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        pointed_.emplace(owner_->Entry().Log(), current_);
        PopupMenu1->exec(DG->viewport()->mapToGlobal(at));
    });
    // The row the operator moves to (a click, a right-click, a key) names its QSO.
    DG->OnSelectCell = [this](TMyGrid*, int, int row) { current_ = QsoAt(row); };
    DG->OnPress = [this](TMyGrid*, int row) { pointed_.emplace(owner_->Entry().Log(), QsoAt(row)); };

    // A QSO of the station shown came or went (or the log changed whole): the rows again.
    index_.OnChanged = [this](const std::string& base, const TQsoRecord* rec) {
        if (base.empty() || base == base_ || std::find(rows_.begin(), rows_.end(), rec) != rows_.end())
            FollowLog();
    };
    // A saved edit of the current QSO: its new record, while it stays the station's.
    index_.OnReplaced = [this](TQsoRecord* old, TQsoRecord* rec) {
        if (old == current_ && TSameCallIndex::KeyOf(rec->Call.view()) == base_)
            current_ = rec;
    };
    index_.OnRemoving = [this](const std::vector<TQsoRecord*>& gone) {
        if (current_ && std::binary_search(gone.begin(), gone.end(), current_, std::less<TQsoRecord*>())) {
            goneCurrent_ = *current_;
            goneCurrent_->Note = nullptr;
            current_ = nullptr;
        }
    };
}

void TSameCall::FollowLog()
{
    rows_ = base_.empty() ? std::vector<TQsoRecord*>() : index_.QsosOf(base_);
    // Not among the rows now (deleted, still whole, or taken by a bulk removal): the row where it
    // would stand in the by-call order.
    const TQsoRecord* place = current_ ? current_ : goneCurrent_ ? &*goneCurrent_ : nullptr;
    if (rows_.empty()) {
        current_ = nullptr;
    } else if (!place) {
        current_ = rows_.front();
    } else if (std::find(rows_.begin(), rows_.end(), current_) == rows_.end()) {
        auto at = std::lower_bound(rows_.begin(), rows_.end(), place,
                                   [](const TQsoRecord* a, const TQsoRecord* b) { return CompareQsoByCall(a, b) < 0; });
        current_ = at == rows_.end() ? rows_.back() : *at;
    }
    goneCurrent_.reset();
    ShowRows();
}

TQsoRecord* TSameCall::QsoAt(int row) const
{
    return row >= 1 && row <= QsoCount() ? rows_[static_cast<std::size_t>(row - 1)] : nullptr;
}

void TSameCall::Refresh()
{
    base_ = TSameCallIndex::KeyOf(owner_->Entry().Fields.Text[fCall]);
    setWindowTitle(base_.empty() ? QStringLiteral("Other QSOs") : FromWin1252(base_));
    rows_ = base_.empty() ? std::vector<TQsoRecord*>() : index_.QsosOf(base_);
    const TQsoEntry& e = owner_->Entry();
    const bool adding = e.EntryMode() == emRealTime || e.EntryMode() == emOffline;
    TQsoRecord* shown = adding ? nullptr : e.CurrentQso();
    auto listed = [this](const TQsoRecord* q) { return q && std::find(rows_.begin(), rows_.end(), q) != rows_.end(); };
    if (followed_.MovedTo(shown) && listed(shown))
        current_ = shown;
    else if (!listed(current_))
        current_ = rows_.empty() ? nullptr : rows_.front();
    ShowRows();
}

void TSameCall::ShowRows()
{
    const TQsoEntry& e = owner_->Entry();
    const bool adding = e.EntryMode() == emRealTime || e.EntryMode() == emOffline;
    const auto at = std::find(rows_.begin(), rows_.end(), current_);
    // While the QSO window adds QSOs no row is its QSO, and none is marked.
    DG->RowSelect = !adding;
    DG->CellFrame = !adding;
    DG->SetRows(QsoCount() + 1, at == rows_.end() ? 1 : static_cast<int>(at - rows_.begin()) + 1);
    DG->viewport()->update();
}

bool TSameCall::DupeRow(int row) const
{
    const TQsoRecord* q = QsoAt(row);
    const TQsoEntry& e = owner_->Entry();
    if (!q || !Config.ContestMode() || e.EntryMode() != emRealTime)
        return false;
    const bool afterStart = q->Date > Config.ContestStartDate() ||
                            (q->Date == Config.ContestStartDate() && q->Time >= Config.ContestStartTime());
    return afterStart && q->Band == e.GetBand() && q->Mode == e.GetMode();
}

TQsoRecord* TSameCall::RowQsoToShow()
{
    // The QSO window finishes its entry when it shows the QSO (once: saving the entry may
    // replace the very QSO of the row, which it then shows).
    TQsoRecord* q = PointedQso();
    if (!q)
        return nullptr;
    const TQsoEntry& e = owner_->Entry();
    if (!e.Log()->InSelection(*q)) {
        MessageDlg("QSO is not in current Selection", TMsgDlgType::mtWarning, mbOK);
        return nullptr;
    }
    if (e.EntryMode() == emBrowse && !e.MatchesSearch(*q)) {
        MessageDlg("QSO does not match current filter", TMsgDlgType::mtWarning, mbOK);
        return nullptr;
    }
    return q;
}

void TSameCall::GotoQSO1Click()
{
    if (TQsoRecord* q = RowQsoToShow())
        owner_->ShowQso(q);
}

void TSameCall::ConfirmRow(bool swl)
{
    // The card is for the QSO of the row: it is shown, confirmed there, and the list has done
    // its work.
    if (TQsoRecord* q = RowQsoToShow(); q && ConfirmFromList(*owner_, q, swl))
        close();
}

} // namespace korval
