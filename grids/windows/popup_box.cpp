/*
 * Paints and drives a single-line choice box made of an edit area, a drop button (TPrxSpeedButton)
 * and a list window (TPopupBoxLB), all three reading and changing one TChoiceModel that the box
 * owns. Keys and clicks on the box reach the model through keyPressEvent, EditKey or the button.
 * The model's OnChange and OnSelChange callbacks, set in Init, then bring the caret, the selection
 * and the list back in line and repaint. Popup places the list as a frameless window on the form
 * and watches the form; Shutup undoes both, and Escape, focus loss, hiding, form moves and list
 * actions all close through it. TWheelx presets the box as a list-only wheel and selects its first
 * item when it is first shown.
 */
#include "grids/windows/popup_box.h"

#include <algorithm>

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include "base/string_utils.h"
#include "entry/windows/field_notice.h"
#include "entry/windows/ovc_base_field.h"
#include "platform/char_sets.h"
#include "platform/windows/win1252.h"

namespace korval {

namespace {

// The typed text in the 8-bit set; empty when the set lacks one of its letters ("Ł"), which is
// refused rather than taken as a "?".
std::string TypedIn8Bit(const QString& typed)
{
    // The characters are checked before any conversion, so a single one that Win1252Byte rejects
    // with a negative value empties the whole result, and callers treat an empty result as a
    // refusal.
    for (QChar c : typed)
        if (Win1252Byte(c.unicode()) < 0)
            return {};
    return ToWin1252(typed);
}

} // namespace

// ---- TPrxSpeedButton ----

TPrxSpeedButton::TPrxSpeedButton(TCustomPopupBox* box) : QWidget(box), box_(box)
{
    // NoFocus keeps a click on the button from taking the focus; mousePressEvent hands the focus
    // to the box instead.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

void TPrxSpeedButton::SetDown(bool value)
{
    // Repaints only on a real change, because LayoutButton calls this on every layout.
    if (value != down_) {
        down_ = value;
        update();
    }
}

void TPrxSpeedButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    const QRect r = rect();
    p.fillRect(r, pal.color(QPalette::Button));
    // Raised when up, sunken when down.
    p.setPen(down_ ? pal.color(QPalette::Dark) : pal.color(QPalette::Light));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(down_ ? pal.color(QPalette::Light) : pal.color(QPalette::Shadow));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    // When pressed, the glyph shifts one pixel down and to the right, as on a sunken button.
    const QPoint c = r.center() + (down_ ? QPoint(1, 1) : QPoint(0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(isEnabled() ? pal.color(QPalette::ButtonText) : pal.color(QPalette::Dark));
    // The glyph half-size a is a fifth of the shorter side, never below 2. For example, a 17x27
    // button gives a = 3: a down triangle 7 pixels wide, from c.y-1 to c.y+2.
    const int a = std::max(2, std::min(r.width(), r.height()) / 5);
    QPolygon tri;
    switch (Style) {
    // ComboBox and Down share the downward triangle.
    case prxSpBComboBox:
    case prxSpBDown:
        tri << QPoint(c.x() - a, c.y() - a / 2) << QPoint(c.x() + a, c.y() - a / 2) << QPoint(c.x(), c.y() + a / 2 + 1);
        break;
    case prxSpBUp:
        tri << QPoint(c.x() - a, c.y() + a / 2) << QPoint(c.x() + a, c.y() + a / 2) << QPoint(c.x(), c.y() - a / 2 - 1);
        break;
    case prxSpBLeft:
        tri << QPoint(c.x() + a / 2, c.y() - a) << QPoint(c.x() + a / 2, c.y() + a) << QPoint(c.x() - a / 2 - 1, c.y());
        break;
    case prxSpBRight:
        tri << QPoint(c.x() - a / 2, c.y() - a) << QPoint(c.x() - a / 2, c.y() + a) << QPoint(c.x() + a / 2 + 1, c.y());
        break;
    case prxSpBEllipsis:
        // Ellipsis draws three 2x2 dots, 3 pixels apart, and returns before drawPolygon, since tri
        // stays empty for this style.
        for (int k = -1; k <= 1; ++k)
            p.drawRect(c.x() + k * 3 - 1, c.y() + 1, 2, 2);
        return;
    }
    p.drawPolygon(tri);
}

void TPrxSpeedButton::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // The state is read before the focus change, so the toggle below does not close a list that
    // focusInEvent has just opened through DropOnGetFocus.
    const bool wasDropped = box_->Dropped();
    if (!box_->hasFocus())
        box_->setFocus(Qt::MouseFocusReason);
    // Taking the focus may already have opened the list.
    if (box_->Dropped() == wasDropped)
        box_->TogglePopup();
}

// ---- TPopupBoxLB ----

TPopupBoxLB::TPopupBoxLB(TCustomPopupBox* box) : QWidget(nullptr), box_(box)
{
    // Created with no parent and hidden; PlaceList reparents it to the form as a tool window when
    // the list first opens.
    setFocusPolicy(Qt::NoFocus);
    // Mouse tracking lets TrackTo follow the pointer even when no button is held.
    setMouseTracking(true);
    // Opaque painting is allowed because paintEvent fills the whole rect first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    scrollBar_->setFocusPolicy(Qt::NoFocus);
    scrollBar_->hide();
    // The scroll bar drives SetTopIndex. The opposite direction is set with the bar's signals
    // blocked (in UpdateScrollBar and SetTopIndex), so the two never call each other in a loop.
    QObject::connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) { SetTopIndex(value); });
    // At 20 ms per tick, a drag held above or below the window moves the selection by up to 50
    // lines a second.
    autoScroll_.setInterval(20);
    QObject::connect(&autoScroll_, &QTimer::timeout, this, [this] {
        // Above or below the window the selection walks one line per tick.
        TChoiceModel& m = box_->Model();
        // lastY_ is the raw pointer y from TrackTo, in list coordinates. The walk stops at the
        // first and the last item.
        if (lastY_ < 0 && m.ItemIndex() > 0)
            m.SetListIndex(m.ItemIndex() - 1);
        else if (lastY_ >= height() && m.ItemIndex() < m.Items.Count() - 1)
            m.SetListIndex(m.ItemIndex() + 1);
        ShowSelection();
        update();
    });
}

int TPopupBoxLB::ItemHeight() const
{
    // An ItemHeight of 0 (the default) means the font height plus two pixels of spacing.
    return box_->List.ItemHeight > 0 ? box_->List.ItemHeight : QFontMetrics(font()).height() + 2;
}

int TPopupBoxLB::VisibleLines() const
{
    const int border = box_->List.Border ? 2 : 0;
    // The border takes one pixel at the top and one at the bottom. At least one line is counted,
    // so paging and centring never work with zero. For example, height 100 with a border and
    // 16-pixel lines gives (100-2)/16 = 6 lines.
    return std::max(1, (height() - border) / ItemHeight());
}

void TPopupBoxLB::UpdateScrollBar()
{
    const int border = box_->List.Border ? 1 : 0;
    const int count = box_->Model().Items.Count();
    const int page = VisibleLines();
    const bool needed = count > page;
    const int w = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The bar sits inside the border at the right edge, as wide as the style's scroll-bar extent.
    scrollBar_->setGeometry(width() - border - w, border, w, std::max(0, height() - 2 * border));
    // Blocked so that setting the range and value here does not call SetTopIndex back.
    const QSignalBlocker quiet(scrollBar_);
    // The top can go no further than count - page, so the last page is always full. For example,
    // 20 items and 6 lines give values 0..14.
    scrollBar_->setRange(0, std::max(0, count - page));
    scrollBar_->setPageStep(page);
    scrollBar_->setSingleStep(1);
    scrollBar_->setValue(topIndex_);
    scrollBar_->setVisible(needed);
}

void TPopupBoxLB::resizeEvent(QResizeEvent*)
{
    // The page size depends on the height, so the range and the bar's visibility are recomputed.
    UpdateScrollBar();
}

int TPopupBoxLB::LineAt(int y) const
{
    const int border = box_->List.Border ? 1 : 0;
    // Returns -1 inside the top border and below the last item. Lines are counted from topIndex_,
    // so a y below the window maps past the page; TrackTo clamps y before calling.
    if (y < border)
        return -1;
    const int line = topIndex_ + (y - border) / ItemHeight();
    return line < box_->Model().Items.Count() ? line : -1;
}

void TPopupBoxLB::SetTopIndex(int index)
{
    // Clamped to the scroll bar's range. For example, with 20 items and 6 visible lines, 18
    // becomes 14; with fewer items than lines the result is always 0.
    index = std::clamp(index, 0, std::max(0, box_->Model().Items.Count() - VisibleLines()));
    if (index != topIndex_) {
        topIndex_ = index;
        update();
    }
    // The bar is synced even when topIndex_ is unchanged, because the clamped value may differ
    // from the one the bar asked for.
    if (scrollBar_->value() != topIndex_) {
        const QSignalBlocker quiet(scrollBar_);
        scrollBar_->setValue(topIndex_);
    }
}

void TPopupBoxLB::ShowSelection()
{
    const int i = box_->Model().ItemIndex();
    // With no selection the page stays as it is.
    if (i < 0)
        return;
    // A selected line above the page becomes the top line, and one below it becomes the bottom
    // line. For example, with 6 lines, top 0 and item 9, the top becomes 4.
    if (i < topIndex_)
        SetTopIndex(i);
    else if (i >= topIndex_ + VisibleLines())
        SetTopIndex(i - VisibleLines() + 1);
}

void TPopupBoxLB::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const TPopupListValues& v = box_->List;
    const TChoiceModel& m = box_->Model();
    p.fillRect(rect(), v.Color);
    const int border = v.Border ? 1 : 0;
    const int ih = ItemHeight();
    p.setFont(font());
    const int lineWidth = width() - 2 * border - (scrollBar_->isVisible() ? scrollBar_->width() : 0);
    // A line that starts above the bottom border is drawn whole, so the last one may be cut off by
    // the window edge.
    for (int i = topIndex_, y = border; i < m.Items.Count() && y < height() - border; ++i, y += ih) {
        const QRect r(border, y, lineWidth, ih);
        const bool selected = i == m.ItemIndex();
        // An OnDrawListItem handler paints each line entirely, selection included; the fill, frame
        // and text below are skipped for it.
        if (box_->OnDrawListItem) {
            box_->OnDrawListItem(box_, p, i, r, selected);
            continue;
        }
        if (selected) {
            p.fillRect(r, v.ColorSelBG);
            if (v.Sel3D) {
                // Raised: grey top-left, white bottom-right, inside a one-pixel inset.
                const QRect f = r.adjusted(1, 1, -2, -2);
                p.setPen(QColor(128, 128, 128));
                p.drawLine(f.topLeft(), f.topRight());
                p.drawLine(f.topLeft(), f.bottomLeft());
                p.setPen(Qt::white);
                p.drawLine(f.bottomLeft(), f.bottomRight());
                p.drawLine(f.topRight(), f.bottomRight());
            }
        }
        p.setPen(selected ? v.ColorSel : palette().color(QPalette::Text));
        // The text inset is 2 pixels with the 3D frame and 3 without, plus 2 pixels on the right.
        const int inset = v.Sel3D ? 1 : 2;
        QRect tr = r.adjusted(inset + 1, 0, -2, 0);
        // Items are held as Windows-1252 bytes and converted only for drawing. The list's
        // Alignment sets the horizontal place, and the text is always centred vertically.
        p.drawText(tr, static_cast<int>(v.Alignment | Qt::AlignVCenter), FromWin1252(m.Items[i]));
    }
    // The border is drawn last, over the lines.
    if (v.Border) {
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TPopupBoxLB::TrackTo(int y)
{
    lastY_ = y;
    // y is clamped inside the window, so dragging outside still selects the edge line; lastY_
    // keeps the raw value for the auto-scroll timer.
    const int line = LineAt(std::clamp(y, 1, height() - 2));
    // Only a change of line moves the selection and reports OnListMouseMove, so small moves within
    // one line are not reported again.
    if (line >= 0 && line != box_->Model().ItemIndex()) {
        box_->Model().SetListIndex(line);
        update();
        if (box_->OnListMouseMove)
            box_->OnListMouseMove(box_, line);
    }
    // Auto-scroll runs only while the button is held and the pointer is outside the window. It is
    // not restarted on each move, which would reset the timer.
    if (pressed_ && (y < 0 || y >= height())) {
        if (!autoScroll_.isActive())
            autoScroll_.start();
    } else {
        autoScroll_.stop();
    }
}

void TPopupBoxLB::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    // A press selects at once; the value is taken only at release.
    TrackTo(static_cast<int>(e->position().y()));
}

void TPopupBoxLB::mouseMoveEvent(QMouseEvent* e)
{
    TrackTo(static_cast<int>(e->position().y()));
}

void TPopupBoxLB::mouseReleaseEvent(QMouseEvent* e)
{
    // A release whose press did not start in this list is ignored.
    if (e->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    autoScroll_.stop();
    if (box_->OnListClick)
        box_->OnListClick(box_);
    // The release runs the click action: OnListClick first, then the configured DoOnClick.
    box_->ApplyListAction(box_->List.DoOnClick);
}

void TPopupBoxLB::wheelEvent(QWheelEvent* e)
{
    // Moves three lines per wheel event, whatever the size of the delta; the selection does not
    // move.
    SetTopIndex(topIndex_ + (e->angleDelta().y() < 0 ? 3 : -3));
}

// ---- TCustomPopupBox ----

TCustomPopupBox::TCustomPopupBox(QWidget* parent) : TCustomPopupBox(std::make_unique<TChoiceModel>(), parent) {}

// The box owns the model. Subclasses pass their own model type (TWheelx passes a TWheelxModel)
// before Init wires up its callbacks.
TCustomPopupBox::TCustomPopupBox(std::unique_ptr<TChoiceModel> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model))
{
    Init();
}

TCustomPopupBox::~TCustomPopupBox()
{
    // After PlaceList the list belongs to the form. list_ is a QPointer, so it is null here if the
    // form has already deleted it, and delete on null does nothing.
    delete list_;
}

void TCustomPopupBox::Init()
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setCursor(Qt::IBeamCursor);
    // The list and the button are made before the model callbacks, which use list_.
    list_ = new TPopupBoxLB(this);
    button_ = new TPrxSpeedButton(this);
    // With focus and AutoSelect, the whole text is selected and the caret goes to its end.
    // Otherwise nothing is selected, and the caret goes to the end only with CaretAtEnd, else to
    // 0. For example, "Red" while focused with AutoSelect gives selection 0..3 and caret 3.
    model_->OnChange = [this] {
        caret_ = static_cast<int>(model_->Text().size());
        selStart_ = 0;
        selLength_ = hasFocus() && AutoSelect ? caret_ : 0;
        if (!hasFocus() || !AutoSelect)
            caret_ = CaretAtEnd ? caret_ : 0;
        update();
        if (OnChange)
            OnChange(this);
    };
    // Only an open list follows the selection; a closed one is brought in line by DoPopup when it
    // opens.
    model_->OnSelChange = [this] {
        if (list_->isVisible()) {
            list_->ShowSelection();
            list_->update();
        }
    };
    model_->OnSetFieldValue = [this](int index, std::string& value, bool& allowed) {
        if (OnSetFieldValue)
            OnSetFieldValue(this, index, value, allowed);
    };
    resize(121, 31);
    LayoutButton();
}

QSize TCustomPopupBox::sizeHint() const
{
    const QFontMetrics fm(font());
    int widest = 0;
    for (int i = 0; i < model_->Items.Count(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(FromWin1252(model_->Items[i])));
    // At least 60 pixels wide, where 12 pixels cover the borders and text insets; the height is
    // one font line plus 8.
    return QSize(std::max(60, widest + ButtonWidth() + 12), fm.height() + 8);
}

int TCustomPopupBox::ButtonWidth() const
{
    return ShowButtonWidth > 0 ? ShowButtonWidth : style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

void TCustomPopupBox::LayoutButton()
{
    // ShowBtnFocus shows the button only while the box has focus, which is why both focus handlers
    // call this.
    const bool show = showButton_ == ShowBtnYes || (showButton_ == ShowBtnFocus && hasFocus());
    button_->Style = prxSpBComboBox;
    // The button sits 2 pixels inside the right edge, with the box's height minus 2 pixels above
    // and below.
    button_->setGeometry(width() - 2 - ButtonWidth(), 2, ButtonWidth(), height() - 4);
    button_->setVisible(show);
    // The button is drawn pressed while the list is open.
    button_->SetDown(Dropped());
}

void TCustomPopupBox::SetShowButton(TPrxEditAlignShowBtn value)
{
    showButton_ = value;
    LayoutButton();
}

void TCustomPopupBox::SetStyle(TPopupBoxStyle value)
{
    model_->Style = value;
    update();
}

void TCustomPopupBox::SetItemIndex(int index)
{
    model_->SetItemIndex(index);
}

void TCustomPopupBox::SetText(const std::string& value)
{
    model_->SetText(value);
}

void TCustomPopupBox::DoPopup()
{
    // MatchText runs after the list has its final size, and ShowSelection after MatchText, so the
    // page scrolls to whatever selection the model leaves, using the final VisibleLines.
    PlaceList();
    model_->MatchText();
    list_->ShowSelection();
}

void TCustomPopupBox::PlaceList()
{
    // A pop-up window of its own over the form (which owns it), so that it is not cut off at the
    // form's edges; it never takes the focus from the box.
    QWidget* form = window();
    // Reparented only once. setParent hides the widget, and Popup shows it again afterwards.
    if (list_->parentWidget() != form) {
        list_->setParent(form, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        list_->setAttribute(Qt::WA_ShowWithoutActivating);
        list_->setFocusPolicy(Qt::NoFocus);
    }
    list_->setFont(font());
    // A Width of 0 means the box's own width.
    int w = List.Width > 0 ? List.Width : width();
    int h = List.Height;
    const int ih = list_->ItemHeight();
    const int border = List.Border ? 2 : 0;
    const int count = model_->Items.Count();
    if (List.AutoPos) {
        // Short lists shrink to their items; an empty list keeps one line.
        const int needed = std::max(1, count) * ih + border;
        h = std::min(h, needed);
        // The room is the screen's, above and below the box.
        const QPoint topLeft = mapToGlobal(QPoint(0, 0));
        const QScreen* scr = screen();
        // Without a screen, the available area is a band 10000 pixels above and below the box, so
        // the room never limits the height.
        const QRect avail = scr ? scr->availableGeometry() : QRect(topLeft - QPoint(0, 10000), QSize(w, 20000 + height()));
        // roomBelow keeps 2 pixels spare at the bottom of the screen.
        const int roomBelow = avail.bottom() + 1 - (topLeft.y() + height()) - 2;
        const int roomAbove = topLeft.y() - avail.top();
        // The height is cut to the larger room, so the list fits on at least one side.
        h = std::min(h, std::max(roomBelow, roomAbove));
        TPopupBoxAt at = List.PopupAt;
        // The preferred side is kept when the list fits there; otherwise the other side is used,
        // which the cut above guarantees is big enough.
        if (at == pbaBelow && roomBelow < h)
            at = pbaAbove;
        else if (at == pbaAbove && roomAbove < h)
            at = pbaBelow;
        // IntegralHeight drops a partial last line. For example, h 100, border 2 and ih 18 give
        // (98/18)*18+2 = 92. A height of one line or less is left as it is.
        if (List.IntegralHeight && h > border + ih)
            h = (h - border) / ih * ih + border;
        // The list is kept on the screen horizontally, or at the screen's left edge when it is
        // wider than the screen.
        const int x = std::clamp(topLeft.x(), avail.left(), std::max(avail.left(), avail.right() + 1 - w));
        const int y = at == pbaBelow ? topLeft.y() + height() : topLeft.y() - h;
        list_->setGeometry(x, y, w, std::max(h, 1));
    } else {
        // Without AutoPos, Left and Top are form coordinates and Height is used exactly as set.
        list_->setGeometry(QRect(form->mapToGlobal(QPoint(List.Left, List.Top)), QSize(w, h)));
    }
    // Called directly because resizeEvent does not come when the size is unchanged, but the item
    // count may have changed.
    list_->UpdateScrollBar();
}

void TCustomPopupBox::Popup()
{
    if (Dropped())
        return;
    // Dropped is set first, so LayoutButton below draws the button pressed.
    model_->Dropped = true;
    DoPopup();
    // The form is watched so that a move or resize closes the list (see eventFilter).
    window()->installEventFilter(this);
    list_->show();
    list_->raise();
    LayoutButton();
    if (OnPopup)
        OnPopup(this);
}

void TCustomPopupBox::Shutup()
{
    if (!Dropped())
        return;
    model_->Dropped = false;
    // Dropped is cleared first, so LayoutButton draws the button up again.
    window()->removeEventFilter(this);
    list_->hide();
    LayoutButton();
    if (OnShutup)
        OnShutup(this);
}

void TCustomPopupBox::TogglePopup()
{
    if (Dropped())
        Shutup();
    else
        Popup();
}

void TCustomPopupBox::ApplyListAction(TPopupBoxDoOn action)
{
    // In a list-only box the text comes from the selection. If that fails while a line is
    // selected, the action is skipped and the list stays open; with no selection the action still
    // runs. In the editable styles a selected line replaces the text, and with none the typed text
    // stays.
    if (model_->Style == pbsDropDownList) {
        if (!model_->TakeTextFromSelection() && model_->ItemIndex() >= 0)
            return;
    } else if (model_->ItemIndex() >= 0) {
        model_->TakeTextFromSelection();
    }
    // doShutup closes the list and doGoAway closes it and moves the focus on; any other value
    // leaves the list open.
    if (action == doShutup) {
        Shutup();
    } else if (action == doGoAway) {
        Shutup();
        GoToNextControl(false);
    }
}

void TCustomPopupBox::GoToNextControl(bool backwards)
{
    // focusNextPrevChild(true) moves forward, hence the inverted flag.
    focusNextPrevChild(!backwards);
}

void TCustomPopupBox::resizeEvent(QResizeEvent*)
{
    LayoutButton();
}

void TCustomPopupBox::hideEvent(QHideEvent*)
{
    // A hidden box closes its list, which lives on the form and would otherwise stay on screen.
    Shutup();
}

bool TCustomPopupBox::eventFilter(QObject* watched, QEvent* e)
{
    // Events are never swallowed; they pass on after the check.
    if (watched == window() && (e->type() == QEvent::Move || e->type() == QEvent::Resize))
        Shutup();
    return QWidget::eventFilter(watched, e);
}

void TCustomPopupBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    const QRect r = rect();
    p.fillRect(r, isEnabled() ? pal.color(QPalette::Base) : pal.color(QPalette::Window));
    // Single sunken border.
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    // The text stops one pixel left of a visible button, or otherwise 2 pixels inside the right
    // border.
    const int right = button_->isVisible() ? button_->x() - 1 : r.right() - 2;
    const QRect textRect(4, 2, right - 4, r.height() - 4);
    const QString text = FromWin1252(model_->Text());
    QFontMetrics fm(font());
    int x = textRect.left();
    const int textWidth = fm.horizontalAdvance(text);
    if (Alignment & Qt::AlignRight)
        x = textRect.right() - textWidth;
    else if (Alignment & Qt::AlignHCenter)
        x = textRect.left() + (textRect.width() - textWidth) / 2;
    // The baseline centres one font line vertically in textRect.
    const int baseline = textRect.top() + (textRect.height() - fm.height()) / 2 + fm.ascent();
    p.save();
    p.setClipRect(textRect);
    // With a selection, the text is drawn in three runs, the middle one on the highlight, each
    // placed by the width of its prefix. Windows-1252 uses one byte per character, so the byte
    // offsets EditKey uses equal the character offsets here.
    if (hasFocus() && selLength_ > 0) {
        const int a = fm.horizontalAdvance(text.left(selStart_));
        const int b = fm.horizontalAdvance(text.left(selStart_ + selLength_));
        p.fillRect(QRect(x + a, baseline - fm.ascent(), b - a, fm.height()), pal.color(QPalette::Highlight));
        p.setPen(pal.color(QPalette::Text));
        p.drawText(x, baseline, text.left(selStart_));
        p.setPen(pal.color(QPalette::HighlightedText));
        p.drawText(x + a, baseline, text.mid(selStart_, selLength_));
        p.setPen(pal.color(QPalette::Text));
        p.drawText(x + b, baseline, text.mid(selStart_ + selLength_));
    } else {
        p.setPen(isEnabled() ? pal.color(QPalette::Text) : pal.color(QPalette::Dark));
        p.drawText(x, baseline, text);
    }
    // The caret is drawn only in the editable style, and only when nothing is selected.
    if (hasFocus() && model_->Style == pbsDropDown && selLength_ == 0) {
        const int cx = x + fm.horizontalAdvance(text.left(caret_));
        p.setPen(pal.color(QPalette::Text));
        p.drawLine(cx, baseline - fm.ascent(), cx, baseline + fm.descent());
    }
    p.restore();
    if (model_->Style == pbsDropDownList) {
        // The focus frame: ColorFocus when focused, the background colour otherwise.
        p.setPen(hasFocus() ? ColorFocus : pal.color(QPalette::Base));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(2, 2, right - 2, r.height() - 5));
    }
}

void TCustomPopupBox::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    model_->EndTyping();
    LayoutButton();
    const int len = static_cast<int>(model_->Text().size());
    // AutoSelect selects all the text; otherwise CaretAtEnd moves the caret to the end, and with
    // neither the caret stays where it was.
    if (AutoSelect) {
        selStart_ = 0;
        selLength_ = len;
        caret_ = len;
    } else if (CaretAtEnd) {
        caret_ = len;
    }
    if (OnEnter)
        OnEnter(this);
    // The list opens after OnEnter, so a handler can fill the items before they are shown.
    if (DropDownOn & DropOnGetFocus)
        Popup();
    update();
}

void TCustomPopupBox::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    HideFieldNotice(notice_);
    model_->EndTyping();
    // The text is reset only when trimming changes it, so an unchanged text causes no model
    // change.
    if (TrimText) {
        const std::string t = TrimSpaces(model_->Text());
        if (t != model_->Text())
            model_->SetText(t);
    }
    // The list is closed before LayoutButton, so the button is drawn up, and it is hidden under
    // ShowBtnFocus.
    Shutup();
    LayoutButton();
    // With CaretAtEnd, the caret is at 0 while the box is unfocused, as in the unfocused case of
    // the model's OnChange callback.
    if (CaretAtEnd)
        caret_ = 0;
    selLength_ = 0;
    if (OnExit)
        OnExit(this);
    update();
}

void TCustomPopupBox::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // In a list-only box, the first click only focuses it (which may open the list through
    // DropOnGetFocus); a later click toggles the list.
    if (model_->Style == pbsDropDownList) {
        if (hasFocus())
            TogglePopup();
        else
            setFocus(Qt::MouseFocusReason);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // Free text: the caret goes where the click was.
    const QString text = FromWin1252(model_->Text());
    QFontMetrics fm(font());
    // x is measured from the text's 4-pixel left inset used in paintEvent.
    const int x = static_cast<int>(e->position().x()) - 4;
    int pos = 0;
    // The caret goes before the first character whose middle lies at or to the right of the click.
    // For example, "ab" with 8-pixel letters and a click at x 11: the middle of 'a' is 4 < 11, so
    // pos becomes 1; the middle of 'b' is 12, so the loop stops with the caret at 1.
    while (pos < text.size() && fm.horizontalAdvance(text.left(pos + 1)) - fm.horizontalAdvance(text.at(pos)) / 2 < x)
        ++pos;
    caret_ = pos;
    selLength_ = 0;
    update();
}

void TCustomPopupBox::EditKey(QKeyEvent* e)
{
    // Edits a copy of the text; the model receives it only at the end, through EditText, and never
    // when ReadOnly is set.
    std::string t = model_->Text();
    const int len = static_cast<int>(t.size());
    // The caret is clamped because the model's text may have changed since the caret was last set.
    caret_ = std::clamp(caret_, 0, len);
    // Removes the selected bytes and puts the caret at their start. It returns whether anything
    // was removed, so Backspace and Delete remove a character of their own only when nothing was
    // selected.
    auto eraseSelection = [&] {
        if (selLength_ > 0) {
            t.erase(static_cast<size_t>(selStart_), static_cast<size_t>(selLength_));
            caret_ = selStart_;
            selLength_ = 0;
            return true;
        }
        return false;
    };
    switch (e->key()) {
    // Caret moves change no text and return before the ReadOnly check.
    case Qt::Key_Left:
        caret_ = std::max(0, caret_ - 1);
        selLength_ = 0;
        update();
        return;
    case Qt::Key_Right:
        caret_ = std::min(len, caret_ + 1);
        selLength_ = 0;
        update();
        return;
    case Qt::Key_Home:
        caret_ = 0;
        selLength_ = 0;
        update();
        return;
    case Qt::Key_End:
        caret_ = len;
        selLength_ = 0;
        update();
        return;
    case Qt::Key_Backspace:
        if (!eraseSelection() && caret_ > 0)
            t.erase(static_cast<size_t>(--caret_), 1);
        break;
    case Qt::Key_Delete:
        if (!eraseSelection() && caret_ < len)
            t.erase(static_cast<size_t>(caret_), 1);
        break;
    default: {
        const QString typed = e->text();
        // Control characters are ignored so the parent can handle them.
        if (typed.isEmpty() || typed[0].unicode() < 32) {
            e->ignore();
            return;
        }
        const std::string bytes = TypedIn8Bit(typed);
        if (bytes.empty()) {
            QApplication::beep();
            const std::string caption = FieldCaption(this);
            ShowFieldNotice(this, notice_,
                            FromWin1252((caption.empty() ? std::string() : caption + ": ") + "\"" +
                                        ToWin1252KeepingUtf8(typed) +
                                        "\" is not taken: this field keeps only the letters of the Western European set"));
            return;
        }
        eraseSelection();
        // MaxLength 0 means no limit. Over the limit the key is dropped and the copy is discarded,
        // so the model's text stays as it was.
        if (MaxLength > 0 && static_cast<int>(t.size() + bytes.size()) > MaxLength)
            return;
        t.insert(static_cast<size_t>(caret_), bytes);
        caret_ += static_cast<int>(bytes.size());
        break;
    }
    }
    if (model_->ReadOnly)
        return;
    // The caret is saved around EditText, because the model's OnChange callback, when it runs,
    // moves the caret to 0 or to the end.
    const int keep = caret_;
    model_->EditText(t);
    caret_ = keep;
    selLength_ = 0;
    update();
}

void TCustomPopupBox::keyPressEvent(QKeyEvent* e)
{
    const auto mods = e->modifiers();
    const int key = e->key();
    // The edit part: Alt+arrows, Enter, Escape.
    if ((DropDownOn & DropOnAltArrowKey) && (mods & Qt::AltModifier) && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        TogglePopup();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Ctrl+Enter bypasses the open list, so the box's own DoOnReturnKey applies.
        if (Dropped() && !(mods & Qt::ControlModifier)) {
            ApplyListAction(List.DoOnReturnKey);
            return;
        }
        switch (DoOnReturnKey) {
        case TPrxEditAlignDoOnReturnKey::doDefault:
            e->ignore(); // the form's default button acts
            return;
        case TPrxEditAlignDoOnReturnKey::doGoAway:
            GoToNextControl(mods & Qt::ShiftModifier);
            return;
        case TPrxEditAlignDoOnReturnKey::doNewLine:
            // A single-line box has no new line to make, so the key is swallowed.
            return;
        }
    }
    if (key == Qt::Key_Escape) {
        if (Dropped()) {
            Shutup();
            return;
        }
        // With the list closed, Escape is left to the form.
        e->ignore();
        return;
    }
    // The box: list keys.
    TChoiceKey ck;
    bool nav = true;
    switch (key) {
    case Qt::Key_PageUp: ck = TChoiceKey::PgUp; break;
    case Qt::Key_PageDown: ck = TChoiceKey::PgDn; break;
    case Qt::Key_End: ck = TChoiceKey::End; break;
    case Qt::Key_Home: ck = TChoiceKey::Home; break;
    case Qt::Key_Left: ck = TChoiceKey::Left; break;
    case Qt::Key_Up: ck = TChoiceKey::Up; break;
    case Qt::Key_Right: ck = TChoiceKey::Right; break;
    case Qt::Key_Down: ck = TChoiceKey::Down; break;
    // ck is given a value only so that it is initialised; nav stays false.
    default: nav = false; ck = TChoiceKey::Up; break;
    }
    // List keys held with Alt or Ctrl skip the model and go on to the style handling below.
    if (nav && !(mods & (Qt::AltModifier | Qt::ControlModifier))) {
        // The model pages by the list's visible lines, set again before each key because the list
        // may have been resized.
        model_->PageLines = list_->VisibleLines();
        // When the model does not take the key, an editable box uses it to move the caret, and a
        // list-only box passes it on.
        if (model_->KeyDown(ck)) {
            // The choice moved: what the notice said it stays is past.
            HideFieldNotice(notice_);
            if (OnKeysRefused)
                OnKeysRefused(this, {});
            list_->ShowSelection();
            list_->update();
            return;
        }
        if (model_->Style == pbsDropDown) {
            EditKey(e);
            return;
        }
        e->ignore();
        return;
    }
    if (model_->Style == pbsDropDownList) {
        const QString typed = e->text();
        if (typed.size() == 1 && typed[0].unicode() >= 32 && !(mods & (Qt::AltModifier | Qt::ControlModifier))) {
            const std::string bytes = TypedIn8Bit(typed);
            // The pause between keys is measured on the events' own clock where they carry one, so a
            // busy program does not split what the operator typed in one go.
            static QElapsedTimer clock;
            if (!clock.isValid())
                clock.start();
            // A zero timestamp means the event carries none.
            const std::int64_t nowMs = e->timestamp() != 0 ? std::int64_t(e->timestamp()) : clock.elapsed();
            // Only the byte of the single typed character goes to KeyChar; a character outside the
            // set counts as refused without asking the model.
            if (bytes.empty() || !model_->KeyChar(bytes[0], nowMs)) {
                // No line begins with what was typed: the choice is what it was before the
                // typing, and the box says so, naming the whole text, where the operator looks
                // until he types into it again or leaves it, so that nothing typed is dropped
                // unseen.
                QApplication::beep();
                const std::string caption = FieldCaption(this);
                // When the model refuses, the notice names the model's Typed() text; a character
                // outside the set is named as it was typed.
                const std::string refused = bytes.empty() ? ToWin1252KeepingUtf8(typed) : model_->Typed();
                ShowFieldNotice(this, notice_,
                                FromWin1252((caption.empty() ? std::string("No choice") : caption + ": no choice") +
                                            " begins with \"" + refused + "\": it stays " +
                                            (model_->Text().empty() ? "empty" : model_->Text())));
                list_->ShowSelection();
                list_->update();
                update();
                if (OnKeysRefused)
                    OnKeysRefused(this, refused);
                return;
            }
            // An accepted key clears the notice and tells OnKeysRefused with an empty text.
            HideFieldNotice(notice_);
            if (OnKeysRefused)
                OnKeysRefused(this, {});
            list_->ShowSelection();
            list_->update();
            return;
        }
        // Texts of several characters, and keys held with Alt or Ctrl, are left to the parent.
        e->ignore();
        return;
    }
    // In the editable styles, every key not handled above reaches EditKey.
    EditKey(e);
}

void TCustomPopupBox::ShowNotice(const std::string& text)
{
    // An empty text hides the notice instead of showing it.
    if (text.empty())
        HideFieldNotice(notice_);
    else
        ShowFieldNotice(this, notice_, FromWin1252(text));
}

// ---- TWheelx ----

TWheelx::TWheelx(QWidget* parent) : TPopupBox(std::make_unique<TWheelxModel>(), parent)
{
    // Only the height is preset; the width stays as the base class set it.
    resize(width(), 27);
    DropDownOn = DropOnAltArrowKey;
    List.DoOnClick = doShutup;
    List.PopupAt = pbaBelow;
    // What the box is after its form has been read.
    SetShowButton(ShowBtnFocus);
    SetStyle(pbsDropDownList);
}

void TWheelx::SetSelection(int value)
{
    Wheel().SetSelection(value);
}

void TWheelx::SetAllowDefault(bool value)
{
    Wheel().SetAllowDefault(value);
    // Repaints, since the blank first item may appear or go away.
    update();
}

void TWheelx::Loaded()
{
    loaded_ = true;
    // Only when nothing is selected and there are items. Changed is cleared so this automatic
    // choice does not count as the operator's.
    if (GetItemIndex() < 0 && GetItems().Count() > 0) {
        SetItemIndex(0);
        Wheel().Changed = 0;
    }
}

void TWheelx::showEvent(QShowEvent* e)
{
    TPopupBox::showEvent(e);
    // Loaded runs once, on the first show, unless the form has already called it.
    if (!loaded_)
        Loaded();
}

void TWheelx::DoPopup()
{
    // The list takes the box's width and font and opens with the current line among its
    // neighbours, in the middle of the page where the list allows.
    List.Width = width();
    ListWindow()->setFont(font());
    TCustomPopupBox::DoPopup();
    if (GetItemIndex() >= 0)
        ListWindow()->SetTopIndex(GetItemIndex() - (ListWindow()->VisibleLines() - 1) / 2);
}

void SetWheelxAllowDefault(QObject* owner, bool value)
{
    // A null owner does nothing.
    if (!owner)
        return;
    // findChildren searches recursively by default, so wheels on nested panels are included.
    for (TWheelx* w : owner->findChildren<TWheelx*>())
        w->SetAllowDefault(value);
}

} // namespace korval
