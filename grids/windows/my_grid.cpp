/*
 * A scrolling Qt grid that keeps no cell text. Row, column and scroll state live in TMyGridModel,
 * and the widget paints only the visible cells, asking OnGetCell for each cell's text and
 * OnGetColor for the colors of data rows. Every state change goes through Changed, which refits
 * the scroll bars and repaints unless an update is open. Scroll-bar moves come back through
 * scrollContentsBy, which syncing_ guards so that the bars' own setValue calls don't feed back.
 * Keys and clicks move the current row through SelectRow, and dragging a column edge in the header
 * row resizes that column.
 */
#include "grids/windows/my_grid.h"

#include <algorithm>

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include "platform/windows/win1252.h"

namespace korval {

TMyGrid::TMyGrid(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    DefaultRowHeight = QFontMetrics(font()).height();
    // The model gets the viewport size at once, so its visible-area computations have a size
    // before the first resize event arrives.
    SetClientSize(viewport()->width(), viewport()->height());
}

void TMyGrid::ApplyHeader()
{
    BeginUpdate();
    // Column widths are given in characters, and the advance of 'W' serves as the character width.
    ApplyColumns(QFontMetrics(font()).horizontalAdvance(QLatin1Char('W')));
    // With fewer than two rows there are no data rows, so no row is fixed and the current row goes
    // back to 0. Otherwise row 0 stays fixed as the header.
    if (RowCount < 2) {
        FixedRows = 0;
        Row = 0;
    } else {
        FixedRows = 1;
    }
    // The text height of "Xj": the font's full line height.
    DefaultRowHeight = QFontMetrics(font()).height();
    // When this closes the update, painting is switched back on and Changed runs once for
    // everything above.
    EndUpdate();
}

void TMyGrid::FontChanged()
{
    // With no columns declared there is nothing to lay out, so a font change before the header is
    // set leaves the grid alone.
    if (!Header.empty())
        ApplyHeader();
}

void TMyGrid::Clear()
{
    TMyGridModel::Clear();
    Changed();
}

void TMyGrid::SetRows(int count, int current, int top)
{
    // The client size is refreshed before the model takes the new rows, so the model works with
    // the current viewport when it places the current and top rows.
    SetClientSize(viewport()->width(), viewport()->height());
    TMyGridModel::SetRows(count, current, top);
    Changed();
}

void TMyGrid::BeginUpdate()
{
    // Painting is switched off only when the model's BeginUpdate returns true. EndUpdate turns it
    // back on under the same kind of answer, so the calls must be paired.
    if (TMyGridModel::BeginUpdate())
        viewport()->setUpdatesEnabled(false);
}

void TMyGrid::EndUpdate()
{
    if (TMyGridModel::EndUpdate()) {
        viewport()->setUpdatesEnabled(true);
        Changed();
    }
}

int TMyGrid::ColWidth(int col) const
{
    // Columns out of range read as width 0 instead of indexing past ColWidths.
    return col >= 0 && col < ColCount ? ColWidths[static_cast<size_t>(col)] : 0;
}

void TMyGrid::SetColWidth(int col, int width)
{
    // Negative widths and unknown columns are ignored, while a width of 0 is accepted.
    if (col < 0 || col >= ColCount || width < 0)
        return;
    ColWidths[static_cast<size_t>(col)] = width;
    Changed();
}

void TMyGrid::SetTopRow(int top)
{
    TMyGridModel::SetTopRow(top);
    Changed();
}

void TMyGrid::SelectRow(int row)
{
    // Selecting the current row again does nothing and fires no OnSelectCell.
    if (row == Row)
        return;
    MoveTo(row);
    Changed();
    // OnSelectCell is told of the move after the repaint is queued, with Col and Row as they stand
    // after MoveTo.
    if (OnSelectCell)
        OnSelectCell(this, Col, Row);
}

void TMyGrid::Changed()
{
    // The bars are synced even inside an update. Only the repaint waits for UpdateCount to reach
    // 0, and EndUpdate calls Changed again at that point.
    SyncScrollBars();
    if (UpdateCount == 0)
        viewport()->update();
}

void TMyGrid::SyncScrollBars()
{
    // While this is set, scrollContentsBy ignores the scrolls that the setRange and setValue calls
    // below cause.
    syncing_ = true;
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    // The bars are decided on the room the cells have with no bar at all, so that two bars
    // shown only because each takes room from the other go (a grid sized to fit its cells).
    const int width = viewport()->width() + (v->isVisible() ? v->width() : 0);
    const int height = viewport()->height() + (h->isVisible() ? h->height() : 0);
    auto rowsFit = [this](int room) { return RowCount - FixedRows <= DataRowsIn(room); };
    // The width the columns need is GridWith() plus one grid line per column.
    const int columns = GridWith() + ColCount * GridLineWidth;
    // Example: 30 data rows with room for 25 need a vertical bar, so the columns must then fit the
    // width minus that bar's hint. The row fit is checked again with the horizontal bar's height
    // taken off only when a horizontal bar is needed without a vertical one.
    bool needV = !rowsFit(height);
    bool needH = columns > width - (needV ? v->sizeHint().width() : 0);
    if (needH && !needV)
        needV = !rowsFit(height - h->sizeHint().height());
    const int clientWidth = width - (needV ? v->sizeHint().width() : 0);
    SetClientSize(clientWidth, height - (needH ? h->sizeHint().height() : 0));
    // The vertical bar covers top rows from the first data row to MaxTopRow, and one page is the
    // number of data rows that fit.
    v->setRange(FixedRows, MaxTopRow());
    v->setPageStep(VisibleDataRows());
    v->setValue(TopRow);
    int lastLeft = 0, room = 0;
    for (int c = ColCount - 1; c >= 0; --c) {
        room += ColWidths[static_cast<size_t>(c)] + GridLineWidth;
        if (room > clientWidth)
            break;
        lastLeft = c;
    }
    h->setRange(0, lastLeft);
    h->setPageStep(1);
    h->setValue(LeftCol);
    syncing_ = false;
}

void TMyGrid::scrollContentsBy(int, int)
{
    if (syncing_)
        return;
    // The model's setter is used here, so that no second SyncScrollBars runs from inside the bar's
    // own scroll.
    TMyGridModel::SetTopRow(verticalScrollBar()->value());
    // LeftCol is clamped to an existing column even if the bar's range is stale.
    LeftCol = std::clamp(horizontalScrollBar()->value(), 0, std::max(0, ColCount - 1));
    viewport()->update();
}

void TMyGrid::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    SetClientSize(viewport()->width(), viewport()->height());
    // ScrollToRow runs on the new client size before the bars are fitted to it.
    ScrollToRow();
    SyncScrollBars();
}

void TMyGrid::changeEvent(QEvent* e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        FontChanged();
}

std::string TMyGrid::CellText(int col, int row)
{
    // Row 0 is answered from the header captions, and columns past the header give empty text.
    if (row == 0)
        return col < static_cast<int>(Header.size()) ? Header[static_cast<size_t>(col)].caption : std::string();
    // With no handler, each cell shows its coordinates row first: column 1 of row 3 reads "(3,1)".
    if (!OnGetCell)
        {
        std::string text = "(";
        return text.append(std::to_string(row)).append(",").append(std::to_string(col)).append(")");
    }
    std::string value;
    // Only handler calls are counted, so CellRequests shows how many cells a paint asked the form
    // for.
    ++cellRequests_;
    OnGetCell(this, col, row, value);
    return value;
}

void TMyGrid::paintEvent(QPaintEvent*)
{
    // Nothing is painted while an update is open, and EndUpdate's Changed asks for the repaint
    // afterwards.
    if (UpdateCount > 0)
        return;
    QPainter p(viewport());
    const QPalette& pal = palette();
    const QColor windowText = pal.color(QPalette::WindowText);
    const QColor lineColor = pal.color(QPalette::Mid);
    p.fillRect(viewport()->rect(), pal.color(QPalette::Base));
    // The model's size is refreshed before LastVisibleRow and LastVisibleCol are read, so they
    // match the viewport being painted.
    SetClientSize(viewport()->width(), viewport()->height());
    const int pitch = DefaultRowHeight + GridLineWidth;
    const int lastRow = LastVisibleRow();
    const int lastCol = LastVisibleCol();
    auto paintRow = [&](int row) {
        const int y = RowTop(row);
        // A negative RowTop means the row is not on screen, and the row is skipped.
        if (y < 0)
            return;
        int x = 0;
        for (int col = LeftCol; col <= lastCol; ++col) {
            const int w = ColWidths[static_cast<size_t>(col)];
            const QRect cell(x, y, w, DefaultRowHeight);
            const int object = col < static_cast<int>(Header.size()) ? Header[static_cast<size_t>(col)].object : 0;
            const int align = AlignmentOf(object);
            const std::string text = CellText(col, row);
            QColor fg = windowText, bg = pal.color(QPalette::Base);
            // Fixed rows, and row 0 even when nothing is fixed, use button colors. Only data rows
            // go to OnGetColor.
            if (row < FixedRows || row == 0) {
                bg = pal.color(QPalette::Button);
                fg = pal.color(QPalette::ButtonText);
            } else if (OnGetColor) {
                OnGetColor(this, col, row, fg, bg);
            }
            p.fillRect(cell, bg);
            p.setPen(fg);
            p.save();
            p.setClipRect(cell);
            QRect tr = cell;
            int flags = Qt::AlignTop;
            // Right-aligned text keeps 6 pixels from the cell's right edge and left-aligned text
            // starts 2 pixels in, while centered text uses the full cell.
            if (align == gaRight) {
                tr.setRight(cell.right() - 6);
                flags |= Qt::AlignRight;
            } else if (align == gaCenter) {
                flags |= Qt::AlignHCenter;
            } else {
                tr.setLeft(cell.left() + 2);
                flags |= Qt::AlignLeft;
            }
            // Cell text is 8-bit program text and is converted from Windows-1252 for drawing.
            p.drawText(tr, flags, FromWin1252(text));
            p.restore();
            // The current row is marked only when it is a data row. With RowSelect it gets two
            // 2-pixel lines along its top and bottom in every column; otherwise, when CellFrame is
            // set, the current cell gets a frame.
            if (row == Row && row >= FixedRows) {
                QPen pen(windowText, 2);
                p.setPen(pen);
                if (RowSelect) {
                    p.drawLine(cell.left(), cell.top() + 1, cell.right() + 1, cell.top() + 1);
                    p.drawLine(cell.left(), cell.bottom(), cell.right() + 1, cell.bottom());
                } else if (CellFrame && col == Col) {
                    p.drawRect(cell.adjusted(1, 1, -1, -1));
                }
            }
            // Grid lines right and below.
            p.setPen(lineColor);
            // The vertical line spans the whole row pitch, grid line included, so the lines of
            // neighbouring rows join.
            p.drawLine(cell.right() + 1, y, cell.right() + 1, y + pitch - 1);
            p.drawLine(x, y + DefaultRowHeight, x + w, y + DefaultRowHeight);
            x += w + GridLineWidth;
        }
    };
    for (int r = 0; r < FixedRows; ++r)
        paintRow(r);
    // Row 0 is drawn as the header even when no row is fixed, which ApplyHeader sets up for grids
    // with fewer than two rows.
    if (FixedRows == 0 && RowCount >= 1)
        paintRow(0);
    // Scrolling rows start at TopRow but never above the first data row, so the header is not
    // drawn twice.
    for (int r = std::max(TopRow, FixedRows == 0 ? 1 : FixedRows); r <= lastRow; ++r)
        paintRow(r);
}

void TMyGrid::keyPressEvent(QKeyEvent* e)
{
    int target = Row;
    switch (e->key()) {
    case Qt::Key_Up:
        target = Row - 1;
        break;
    case Qt::Key_Down:
        target = Row + 1;
        break;
    case Qt::Key_PageUp:
        target = Row - VisibleDataRows();
        break;
    case Qt::Key_PageDown:
        target = Row + VisibleDataRows();
        break;
    case Qt::Key_Home:
        // Home and End move rows only with Ctrl held, going to the first data row or the last row.
        if (e->modifiers() & Qt::ControlModifier)
            target = FixedRows;
        break;
    case Qt::Key_End:
        if (e->modifiers() & Qt::ControlModifier)
            target = RowCount - 1;
        break;
    case Qt::Key_Left:
        if (Col > 0) {
            --Col;
            // Moving left past the first visible column scrolls it into view. Moving right leaves
            // LeftCol unchanged here.
            LeftCol = std::min(LeftCol, Col);
            Changed();
        }
        return;
    case Qt::Key_Right:
        if (Col < ColCount - 1) {
            ++Col;
            Changed();
        }
        return;
    default:
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    // Row moves need a fixed header and at least one data row. The target is clamped: with Row 18,
    // RowCount 20 and 10 visible rows, Page Down targets 28 and lands on 19.
    if (RowCount > FixedRows && FixedRows > 0)
        SelectRow(std::clamp(target, FixedRows, RowCount - 1));
}

int TMyGrid::SizingColumnAt(const QPoint& pt) const
{
    // Only a point within the header row, its grid line included, can start sizing.
    if (pt.y() < 0 || pt.y() >= DefaultRowHeight + GridLineWidth)
        return -1;
    for (int c = LeftCol; c < ColCount; ++c) {
        const int left = ColLeft(c);
        if (left < 0)
            break;
        const int edge = left + ColWidths[static_cast<size_t>(c)];
        // An edge is hit within 2 pixels on either side, and the first matching edge from LeftCol
        // wins.
        if (std::abs(pt.x() - edge) <= 2)
            return c;
    }
    return -1;
}

void TMyGrid::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    if (sizingCol_ >= 0 && (e->buttons() & Qt::LeftButton)) {
        // Column sizing by dragging the edge in the header row.
        SetColWidth(sizingCol_, std::max(1, pt.x() - ColLeft(sizingCol_)));
        return;
    }
    // When no drag is under way the cursor shows where an edge can be grabbed. The mouse tracking
    // set in the constructor delivers these moves with no button down.
    if (SizingColumnAt(pt) >= 0)
        viewport()->setCursor(Qt::SplitHCursor);
    else
        viewport()->unsetCursor();
}

void TMyGrid::mousePressEvent(QMouseEvent* e)
{
    setFocus(Qt::MouseFocusReason);
    // A right-click makes its row the current one as a left click does, before the pop-up menu
    // it opens acts on the current row.
    if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton)
        return;
    const QPoint pt = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
        // A left press on a column edge starts sizing and does nothing else, and the matching
        // release then ends it without OnClick.
        sizingCol_ = SizingColumnAt(pt);
        if (sizingCol_ >= 0)
            return;
    }
    const int row = RowAt(pt.y());
    const int col = ColAt(pt.x());
    // The clicked column becomes current even on the header row, and even when no row changes.
    if (col >= 0 && col != Col) {
        Col = col;
        viewport()->update();
    }
    // Only data rows are selected. OnPress fires after SelectRow even when the row was already
    // current.
    if (row >= FixedRows && row > 0) {
        SelectRow(row);
        if (OnPress && Row >= FixedRows)
            OnPress(this, Row);
    }
}

void TMyGrid::mouseReleaseEvent(QMouseEvent* e)
{
    if (sizingCol_ >= 0) {
        sizingCol_ = -1;
        return;
    }
    // OnClick fires for every left release that ends no sizing drag, wherever it lands.
    if (e->button() == Qt::LeftButton && OnClick)
        OnClick(this);
}

void TMyGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && OnDblClick)
        OnDblClick(this);
}

} // namespace korval
