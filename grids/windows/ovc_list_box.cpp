/*
 * A Qt list box of 8-bit strings held in a TPopupItems, drawn one line per itemHeight_ pixels
 * starting at topIndex_, with tab stops measured in average character widths. Each change to the
 * items comes back through ItemsChanged, which keeps the selection on the same line, clamps the
 * top index, updates the cached line widths and refits the scroll bars. While horizontal scrolling
 * is on, widths_ holds each line's measured width, so an insert or a delete measures only one
 * line. Derived lists hook in through DrawItem, ExtentAllowance, TextExtent and ItemsChanged.
 */
#include "grids/windows/ovc_list_box.h"

#include <QFontMetrics>
#include <algorithm>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include "grids/tab_stops.h"
#include "platform/windows/win1252.h"

namespace korval {

namespace {
// The horizontal dialog base unit of the system font.
int DialogBaseUnitX(const QFont& font)
{
    QFontMetrics fm(font);
    // The advance of kAverageWidthLetters is divided by 26 and then halved, rounding up: an
    // advance of 520 gives (20 + 1) / 2 = 10. The result is never below 1.
    return std::max(1, (fm.horizontalAdvance(QString::fromLatin1(kAverageWidthLetters)) / 26 + 1) / 2);
}
} // namespace

TOvcCustomListBox::TOvcCustomListBox(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The line height starts at the font height plus 2 pixels. SetItemHeight can change it, but a
    // later font change does not.
    itemHeight_ = QFontMetrics(font()).height() + 2;
    // Every change to the items runs ItemsChanged, which keeps selection, scrolling and widths in
    // step with the list.
    items_.OnChange = [this](TPopupItems::TChange change, int index) { ItemsChanged(change, index); };
    resize(120, 150);
}

void TOvcCustomListBox::ItemsChanged(TPopupItems::TChange change, int index)
{
    if (change == TPopupItems::TChange::Deleted) {
        if (itemIndex_ == index)
            itemIndex_ = -1;
        else if (itemIndex_ > index)
            --itemIndex_;
    } else if (change == TPopupItems::TChange::Inserted) {
        if (itemIndex_ >= index)
            ++itemIndex_;
    } else if (itemIndex_ >= items_.Count()) {
        itemIndex_ = -1;
    }
    // The top index is clamped so that the last page stays full: 30 lines with 10 visible allow
    // top indexes 0 to 20.
    topIndex_ = std::clamp(topIndex_, 0, std::max(0, items_.Count() - VisibleRows()));
    UpdateWidths(change, index);
    SyncScrollBars();
    viewport()->update();
}

int TOvcCustomListBox::VisibleRows() const
{
    // At least one row counts as visible, even in a viewport shorter than a line, so page steps
    // are never 0.
    return std::max(1, viewport()->height() / std::max(1, itemHeight_));
}

void TOvcCustomListBox::SetItemIndex(int index)
{
    // An index outside the list deselects, the same as -1.
    if (index < -1 || index >= items_.Count())
        index = -1;
    if (index == itemIndex_)
        return;
    itemIndex_ = index;
    // A selected line is scrolled just into view: one above the top becomes the top line, and one
    // below the page becomes the bottom line.
    if (index >= 0) {
        if (index < topIndex_)
            SetTopIndex(index);
        else if (index >= topIndex_ + VisibleRows())
            SetTopIndex(index - VisibleRows() + 1);
    }
    viewport()->update();
}

void TOvcCustomListBox::SetTopIndex(int index)
{
    // The clamp is the same as in ItemsChanged, so the last page stays full.
    index = std::clamp(index, 0, std::max(0, items_.Count() - VisibleRows()));
    if (index == topIndex_)
        return;
    topIndex_ = index;
    SyncScrollBars();
    viewport()->update();
}

void TOvcCustomListBox::SetItemHeight(int value)
{
    if (value > 0 && value != itemHeight_) {
        itemHeight_ = value;
        SyncScrollBars();
        viewport()->update();
    }
}

QRect TOvcCustomListBox::ItemRect(int index) const
{
    // Lines above the top, past the end or below the viewport get an empty rectangle, which ends
    // paintEvent's loop.
    if (index < topIndex_ || index >= items_.Count())
        return {};
    const int y = (index - topIndex_) * itemHeight_;
    if (y >= viewport()->height())
        return {};
    // With horizontal scrolling a line starts left of the viewport by the bar's value, and it
    // reaches the larger of the viewport width and the extent.
    const int x = horizontalScroll_ ? -horizontalScrollBar()->value() : 0;
    return QRect(x, y, std::max(viewport()->width(), horizontalExtent_) - x, itemHeight_);
}

int TOvcCustomListBox::ItemAt(const QPoint& pt) const
{
    if (pt.y() < 0)
        return -1;
    // Points below the last line give -1, and so do points above the viewport.
    const int index = topIndex_ + pt.y() / itemHeight_;
    return index < items_.Count() ? index : -1;
}

int TOvcCustomListBox::AverageCharWidth() const
{
    // The advance of kAverageWidthLetters is divided by 52, truncated: an advance of 520 gives 10.
    return QFontMetrics(font()).horizontalAdvance(QString::fromLatin1(kAverageWidthLetters)) / 52;
}

void TOvcCustomListBox::SetTabStops(const std::vector<std::string>& entries)
{
    std::vector<int> values = ParseTabStops(entries); // throws before anything changes
    // Both forms are kept: TabStops returns the entries as given, while the pixels come from the
    // parsed values.
    tabStopText_ = entries;
    tabStopValues_ = std::move(values);
    RecalcTabStops();
    viewport()->update();
    if (OnTabStopsChange)
        OnTabStopsChange(this);
}

void TOvcCustomListBox::RecalcTabStops()
{
    // The stops are recomputed from the stored values with the current font. Every line is then
    // measured again, since tabs move text.
    TTabStopSet set = ComputeTabStops(tabStopValues_, AverageCharWidth(), DialogBaseUnitX(font()));
    tabPixels_ = std::move(set.pixels);
    tabDialogUnits_ = std::move(set.dialogUnits);
    ResetHorizontalExtent();
}

int TOvcCustomListBox::TextExtent(const std::string& text) const
{
    QFontMetrics fm(font());
    // With no tab stops the whole text is measured in one piece.
    if (tabPixels_.empty())
        return fm.horizontalAdvance(FromWin1252(text));
    int x = 0;
    size_t start = 0;
    // Each tab moves x to the first stop beyond the text before it. Example with stops at 40 and
    // 80 and runs 30, 50 and 20 wide: the first run ends at 30 and its tab goes to 40; the second
    // run ends at 90, past every stop, so its tab goes to (90 / 80 + 1) * 80 = 160, and the text
    // ends at 180.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\t') {
            x += fm.horizontalAdvance(FromWin1252(std::string_view(text).substr(start, i - start)));
            if (i < text.size()) {
                int next = -1;
                for (int t : tabPixels_)
                    if (t > x) {
                        next = t;
                        break;
                    }
                // Past the last stop, tabs fall on multiples of the last one.
                if (next < 0) {
                    int step = std::max(1, tabPixels_.back());
                    next = (x / step + 1) * step;
                }
                x = next;
            }
            start = i + 1;
        }
    }
    return x;
}

void TOvcCustomListBox::DrawTabbedText(QPainter& p, const QRect& r, const std::string& text) const
{
    QFontMetrics fm(p.font());
    int x = 0;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\t') {
            const QString run = FromWin1252(std::string_view(text).substr(start, i - start));
            // The width of 32767 keeps each run from being cut by its own rectangle, while the
            // line's clip set in paintEvent still bounds it.
            p.drawText(QRect(r.left() + x, r.top(), 32767, r.height()), Qt::AlignLeft | Qt::AlignVCenter, run);
            // Each run starts at the measured extent of the text up to and including its tab, so
            // drawing and TextExtent place runs alike.
            x = TextExtent(text.substr(0, i + (i < text.size() ? 1 : 0)));
            start = i + 1;
        }
    }
}

void TOvcCustomListBox::SetHorizontalScroll(bool value)
{
    if (value == horizontalScroll_)
        return;
    horizontalScroll_ = value;
    // Turning scrolling off drops the widths and sets the extent to 0, and turning it on measures
    // every line.
    setHorizontalScrollBarPolicy(value ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    ResetHorizontalExtent();
}

void TOvcCustomListBox::ResetHorizontalExtent()
{
    widths_.clear();
    widest_ = 0;
    if (!horizontalScroll_) {
        horizontalExtent_ = 0;
        return;
    }
    widths_.reserve(static_cast<std::size_t>(items_.Count()));
    for (int i = 0; i < items_.Count(); ++i) {
        widths_.push_back(TextExtent(items_[i]));
        widest_ = std::max(widest_, widths_.back());
    }
    SetExtentFromWidest();
}

void TOvcCustomListBox::UpdateWidths(TPopupItems::TChange change, int index)
{
    const bool inserted = change == TPopupItems::TChange::Inserted;
    const auto count = static_cast<std::size_t>(items_.Count());
    // The cache is patched only when it matches the list as it stood before this single change,
    // one entry short after an insert or one long after a delete. Any other state measures every
    // line again.
    const bool inStep = horizontalScroll_ && index >= 0 && widths_.size() == (inserted ? count - 1 : count + 1);
    if (change == TPopupItems::TChange::Reset || !inStep) {
        ResetHorizontalExtent();
        return;
    }
    if (inserted) {
        const int w = TextExtent(items_[index]);
        widths_.insert(widths_.begin() + index, w);
        widest_ = std::max(widest_, w);
    } else {
        const int w = widths_[static_cast<std::size_t>(index)];
        widths_.erase(widths_.begin() + index);
        if (w >= widest_)  // the widest line went: the widest of the rest, without measuring again
            widest_ = widths_.empty() ? 0 : *std::max_element(widths_.begin(), widths_.end());
    }
    SetExtentFromWidest();
}

void TOvcCustomListBox::SetExtentFromWidest()
{
    // The extent is 5 pixels beyond the widest line, plus whatever a derived list adds beside the
    // text.
    horizontalExtent_ = widest_ + 5 + ExtentAllowance();
    SyncScrollBars();
}

void TOvcCustomListBox::SyncScrollBars()
{
    // While this is set, scrollContentsBy ignores the scrolls that the setRange and setValue calls
    // below cause.
    syncing_ = true;
    QScrollBar* v = verticalScrollBar();
    // The vertical bar scrolls whole lines up to the same limit as SetTopIndex, while the
    // horizontal bar scrolls pixels until the extent's right end meets the viewport's.
    v->setRange(0, std::max(0, items_.Count() - VisibleRows()));
    v->setPageStep(VisibleRows());
    v->setValue(topIndex_);
    if (horizontalScroll_) {
        QScrollBar* h = horizontalScrollBar();
        h->setRange(0, std::max(0, horizontalExtent_ - viewport()->width()));
        h->setPageStep(viewport()->width());
    }
    syncing_ = false;
}

void TOvcCustomListBox::scrollContentsBy(int, int)
{
    if (syncing_)
        return;
    // Only the vertical bar is read here. ItemRect takes the horizontal offset from its bar at
    // paint time.
    topIndex_ = verticalScrollBar()->value();
    viewport()->update();
}

void TOvcCustomListBox::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    // A resize changes the number of visible rows and the width, so the ranges and page steps are
    // refitted.
    SyncScrollBars();
}

void TOvcCustomListBox::changeEvent(QEvent* e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        // A font change measures the tab stops and widths again, but the item height stays as it
        // was.
        RecalcTabStops();
        viewport()->update();
    }
}

void TOvcCustomListBox::DrawItem(QPainter& p, int index, const QRect& rect, bool selected, bool focused)
{
    const QPalette& pal = palette();
    p.fillRect(rect, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
    p.setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
    DrawTabbedText(p, rect.adjusted(2, 0, 0, 0), items_[index]);
    if (focused) {
        p.setPen(QPen(pal.color(QPalette::Text), 1, Qt::DotLine));
        p.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

bool TOvcCustomListBox::event(QEvent* e)
{
    // Every event passes through the label attachment first and is then handled as usual.
    label_.ControlEvent(e);
    return QAbstractScrollArea::event(e);
}

void TOvcCustomListBox::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.setFont(font());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    for (int i = topIndex_; i < items_.Count(); ++i) {
        QRect r = ItemRect(i);
        // An empty rectangle means this line is below the viewport, so every later line is too.
        if (r.isEmpty())
            break;
        p.save();
        p.setClipRect(r);
        // The focus frame goes only on the selected line, and only while the list has focus.
        DrawItem(p, i, r, i == itemIndex_, i == itemIndex_ && hasFocus());
        p.restore();
    }
}

void TOvcCustomListBox::PressItem(int index)
{
    setFocus(Qt::MouseFocusReason);
    // A press below the last line gives -1. It still takes focus but keeps the current selection.
    if (index >= 0)
        SetItemIndex(index);
}

void TOvcCustomListBox::keyPressEvent(QKeyEvent* e)
{
    int target = itemIndex_;
    switch (e->key()) {
    case Qt::Key_Up:
        target = std::max(0, itemIndex_ - 1);
        break;
    case Qt::Key_Down:
        target = std::min(items_.Count() - 1, itemIndex_ + 1);
        break;
    case Qt::Key_PageUp:
        // Page keys move one line less than a page, so the line at the edge stays in view.
        target = std::max(0, itemIndex_ - (VisibleRows() - 1));
        break;
    case Qt::Key_PageDown:
        target = std::min(items_.Count() - 1, itemIndex_ + VisibleRows() - 1);
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = items_.Count() - 1;
        break;
    default:
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    if (items_.Count() > 0 && target != itemIndex_) {
        SetItemIndex(target);
        if (OnClick)
            OnClick(this);
    }
}

void TOvcCustomListBox::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        PressItem(ItemAt(e->position().toPoint()));
}

void TOvcCustomListBox::mouseReleaseEvent(QMouseEvent* e)
{
    // OnClick fires on every left release, even off the lines or when the selection did not
    // change.
    if (e->button() == Qt::LeftButton && OnClick)
        OnClick(this);
}

void TOvcCustomListBox::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && OnDblClick)
        OnDblClick(this);
}

} // namespace korval
