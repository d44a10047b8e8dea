/*
 * Hosts a TWorkedSummary in a borderless grid sized to its cells and keeps it in step with the QSO
 * window. SetupGrid rebuilds the columns from the summary's bands, plus a label column on the
 * left, and then resizes. UpdateForQso gathers the entry's typed fields into a TSummaryEntry and
 * lets the summary recompute them against the log. Each update path ends in ShowCells, which
 * copies the caption to the window title and marks the entry's band and mode cell. The grid pulls
 * each cell's text through OnGetCell, so a repaint is enough to show new contents.
 */
#include "exchange/windows/x_summary.h"

#include <QVBoxLayout>

#include "base/string_utils.h"
#include "entry/windows/ovc_base_field.h"
#include "grids/windows/my_grid.h"
#include "grids/windows/popup_box.h"
#include "logbook/bands_modes.h"
#include "logbook/config_record.h"
#include "logbook/qso_fields.h"
#include "logbook/windows/qso_form.h"
#include "platform/windows/win1252.h"

namespace korval {

// Unknown kinds fall back to the country slot, so every kind gets a placement.
int SummaryPlacementSlot(int kind)
{
    switch (kind) {
    case skwCountry: return psCty;
    case skwZone: return psZone;
    case skwState: return psState;
    case skwIota: return psIota;
    case skwGrid: return psGrid;
    case skwWpx: return psWpx;
    default: return psCty;
    }
}

TXSummary::TXSummary(TQSOForm* owner, int kind)
    : TChildForm(owner, kind, SummaryPlacementSlot(kind)), owner_(owner), summary_(kind)
{
    setObjectName(QStringLiteral("XSummary"));
    DG = new TMyGrid(this);
    DG->setObjectName(QStringLiteral("DG"));
    DG->setFrameShape(QFrame::NoFrame);
    DG->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DG->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DG->RowSelect = false;
    // The window is sized to the grid's cells.
    DG->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    DG->OnGetCell = [this](TMyGrid*, int col, int row, std::string& value) { value = summary_.CellText(col, row); };
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(DG);
    SetupGrid();
}

void TXSummary::SetupGrid()
{
    summary_.SetupGrid();
    DG->BeginUpdate();
    DG->ClearHeader();
    DG->AddColumn("", 4, gaLeft);
    for (int band : summary_.Bands())
        DG->AddColumn(BandName(band), 0, gaCenter);
    DG->SetRows(summary_.RowCount(), 1);
    DG->ApplyHeader();
    DG->EndUpdate();
    SizeToGrid();
    ShowCells();
}

void TXSummary::SizeToGrid()
{
    // The width is 4 plus each column's width plus one. The height is each row's height plus 2,
    // with 2 more when there are exactly two rows. Three 30-pixel columns give a width of 97, and
    // two 18-pixel rows give a height of 42.
    int width = 4;
    for (int c = 0; c < DG->ColCount; ++c)
        width += DG->ColWidth(c) + 1;
    const int rows = DG->RowCount;
    const int height = rows * (DG->DefaultRowHeight + 2) + (rows == 2 ? 2 : 0);
    setFixedSize(width, height);
}

void TXSummary::showEvent(QShowEvent* e)
{
    TChildForm::showEvent(e);
    FitToFont();
}

void TXSummary::FitToFont()
{
    // The user's font may have changed the widths and the row height.
    DG->FontChanged();
    SizeToGrid();
}

void TXSummary::UpdateForQso()
{
    // The entry as the QSO window shows it, typed letter by letter.
    auto text = [this](int field) { return owner_->Entry().Fields.Text[static_cast<std::size_t>(field)]; };
    TSummaryEntry e;
    e.Call = text(fCall);
    // A spot shown in the empty entry stands for the call until one is entered.
    if (TrimSpaces(e.Call).empty())
        e.Call = owner_->Entry().PreviewedCall();
    e.Prefix = text(fPrefix);
    e.Zone = text(fZone);
    e.State = text(fState);
    e.Iota = text(fIota);
    e.Grid = text(fGrid);
    summary_.UpdateForQso(e, *owner_->Entry().Log());
    ShowCells();
}

void TXSummary::UpdateWPX(const std::string& call)
{
    summary_.UpdateWPX(call);
    ShowCells();
}

void TXSummary::ShowCells()
{
    setWindowTitle(FromWin1252(summary_.Caption()));
    int col = 0, row = 0;
    const TQsoFields& f = owner_->Entry().Fields;
    // When no cell matches, the frame is turned off and the current column is left where it was.
    const bool marked = summary_.HighlightCell(f.Sel[fBand], f.Sel[fMode], col, row);
    DG->CellFrame = marked;
    if (marked) {
        DG->Col = col;
        DG->SetRows(summary_.RowCount(), row);
    }
    DG->viewport()->update();
}

} // namespace korval
