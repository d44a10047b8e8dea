/*
 * Keeps a list of page widgets in step with a page collection and shows one page at a time inside
 * a drawn frame with tabs along one edge. Each page adds itself in its constructor and removes
 * itself in its destructor. Page state (caption, enabled, visible) is copied into pager_ before
 * any selectability check or page change, and pager_ gets callbacks that show, hide and report
 * pages. Property setters end in Relayout, which sizes the tabs from caption widths, runs
 * LayoutTabs and gives every page the page rectangle. Mouse clicks, key commands and Alt+letter
 * keys caught through the window's event filter all refuse to change page while some entry field
 * is keeping the focus.
 */
#include "grids/windows/ovc_notebook.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPolygon>
#include <algorithm>

#include "entry/ovc_command_processor.h"
#include "entry/ovc_exceptions.h"
#include "entry/windows/ovc_base_field.h"
#include "grids/windows/grid_keys.h"
#include "platform/windows/win1252.h"

namespace korval {


namespace {

QString TabText(const std::string& caption)
{
    // '&' marks the accelerator and is not drawn; "&&" draws one '&'.
    QString s = FromWin1252(caption);
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        // A '&' followed by another character is dropped and that character kept: "&File" gives
        // "File" and "A&&B" gives "A&B". A '&' in last position has nothing after it and is kept.
        if (s[i] == QLatin1Char('&') && i + 1 < s.size()) {
            out += s[++i];
            continue;
        }
        out += s[i];
    }
    return out;
}

QRect ToQRect(const TTabRect& r)
{
    // TTabRect holds edges, so the size is right minus left: {10, 5, 75, 25} becomes a 65 by 20
    // QRect at (10, 5).
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

bool IsScalable(const QFont& font)
{
    // QFontInfo reports the family and style actually matched, not the one requested, so the check
    // applies to the font that is really drawn.
    QFontInfo info(font);
    return QFontDatabase::isScalable(info.family(), info.styleName());
}

} // namespace

// ---- TOvcTabPage ----

TOvcTabPage::TOvcTabPage(TOvcNotebook* notebook) : TOvcCollectibleControl(notebook), notebook_(notebook)
{
    // The tab colour starts as the notebook's colour. Later notebook colour changes reach it only
    // while tabUseDefaultColor_ is set.
    tabColor_ = notebook->Color();
    textColor_ = palette().color(QPalette::ButtonText);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    // Registering here puts the page into pages_ in construction order before any caption is set.
    notebook->PageAdded(this);
}

TOvcTabPage::~TOvcTabPage()
{
    // Has no effect while the notebook itself is being destroyed, because PageGone returns early
    // when destroying_ is set.
    notebook_->PageGone(this);
}

void TOvcTabPage::SetCaption(const std::string& caption)
{
    caption_ = caption;
    // A new caption changes the tab's width, so the pager copy and the layout are rebuilt.
    notebook_->PagesChanged();
}

void TOvcTabPage::SetEnabled(bool value)
{
    enabled_ = value;
    QWidget::setEnabled(value);
    notebook_->PagesChanged();
}

void TOvcTabPage::SetPageVisible(bool value)
{
    // The page widget is not hidden here. The flag reaches the pager and the layout through
    // PagesChanged.
    pageVisible_ = value;
    notebook_->PagesChanged();
}

void TOvcTabPage::SetTabColor(const QColor& value)
{
    tabColor_ = value;
    // Only the tab is repainted. The area is grown by 2 pixels on the top and sides because the
    // active tab is painted 2 pixels larger.
    notebook_->update(ToQRect(tabRect_).adjusted(-2, -2, 2, 7));
}

void TOvcTabPage::SetTextColor(const QColor& value)
{
    textColor_ = value;
    notebook_->update(ToQRect(tabRect_).adjusted(-2, -2, 2, 7));
}

// ---- TOvcNotebook ----

TOvcNotebook::TOvcNotebook(QWidget* parent) : TOvcCustomControl(parent)
{
    // The factory parents each page to this notebook. The page's constructor then calls PageAdded.
    collection_ = std::make_unique<TOvcCollection>(this, "TOvcTabPage",
                                                   [this](QObject*) { return new TOvcTabPage(this); });
    collection_->OnChanged = [this](TOvcCollection*) {
        // Skipped during destruction, when the collection is reset while the notebook is half torn
        // down.
        if (!destroying_)
            PagesChanged();
    };
    const QPalette& pal = palette();
    color_ = pal.color(QPalette::Button);
    HighlightColor = pal.color(QPalette::Light);
    ShadowColor = pal.color(QPalette::Dark);
    TextShadowColor = ShadowColor;
    activeTabFont_ = font();
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole rectangle itself, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, mouseMoveEvent would only fire while a button is held, and OnMouseOverTab
    // would miss plain hovering.
    setMouseTracking(true);
    KeepMinimumThickness();
    resize(220, 185);
    pager_.ShowPage = [this](int i) {
        TOvcTabPage* p = pages_[static_cast<size_t>(i)];
        p->raise();
        p->show();
        p->QWidget::setEnabled(true);
    };
    pager_.HidePage = [this](int i) { pages_[static_cast<size_t>(i)]->hide(); };
    // The handler may clear allow to refuse the change.
    pager_.OnPageChange = [this](int i, bool& allow) {
        if (OnPageChange)
            OnPageChange(this, i, allow);
    };
    pager_.OnPageChanged = [this](int i) {
        if (OnPageChanged)
            OnPageChanged(this, i);
    };
}

TOvcNotebook::~TOvcNotebook()
{
    // Set before the collection is reset, so the pages' destructors find PageGone inert and
    // OnChanged does not relayout.
    destroying_ = true;
    collection_.reset();
}

TOvcTabPage* TOvcNotebook::AddPage(const std::string& caption)
{
    // Add constructs the page, which is already in pages_ when its caption is set. SetCaption then
    // triggers the relayout.
    auto* page = static_cast<TOvcTabPage*>(collection_->Add());
    page->SetCaption(caption);
    return page;
}

void TOvcNotebook::PageAdded(TOvcTabPage* page)
{
    pages_.push_back(page);
    // Synced first so pager_.Pages has the new entry before the index is checked.
    SyncPagerStates();
    // With no current page, the first page added becomes current without the page-change events,
    // and later pages start hidden.
    if (pager_.PageIndex() < 0) {
        pager_.ResetPageIndex(0);
        page->show();
    } else {
        page->hide();
    }
}

void TOvcNotebook::PageGone(TOvcTabPage* page)
{
    if (destroying_)
        return;
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end())
        return;
    const int index = static_cast<int>(it - pages_.begin());
    pages_.erase(it);
    SyncPagerStates();
    int cur = pager_.PageIndex();
    // A current index at or past the new count can arise as well as removing the current page
    // itself.
    if (cur == index || cur >= GetPageCount()) {
        // The fallback is the page after the one before the removed slot, which wraps when the
        // first page was removed.
        int next = NextPage(index - 1 < 0 ? GetPageCount() - 1 : index - 1);
        // The page that slid into the removed slot is preferred, or page 0 when the last page
        // went. Removing current B from A, B, C picks C (now index 1) if it is selectable.
        // Removing current C picks A if it is selectable.
        if (IsPageSelectable(index < GetPageCount() ? index : 0))
            next = index < GetPageCount() ? index : 0;
        pager_.ResetPageIndex(next);
        for (int i = 0; i < GetPageCount(); ++i)
            pages_[static_cast<size_t>(i)]->setVisible(i == next);
    } else if (cur > index) {
        pager_.ResetPageIndex(cur - 1);
    }
    PagesChanged();
}

void TOvcNotebook::DeletePage(int index)
{
    // Deleting runs the page's destructor, which calls PageGone to update pages_ and the current
    // index.
    if (TOvcTabPage* page = GetPageAt(index))
        delete page;
}

TOvcTabPage* TOvcNotebook::GetPageAt(int index) const
{
    // Returns null for any index out of range, including -1 when no page is current.
    return index >= 0 && index < GetPageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

void TOvcNotebook::SyncPagerStates()
{
    // pager_ works on its own copies of the page states, so every path that asks about
    // selectability or changes page calls this first.
    pager_.Pages.resize(pages_.size());
    for (size_t i = 0; i < pages_.size(); ++i) {
        pager_.Pages[i].caption = pages_[i]->caption_;
        pager_.Pages[i].enabled = pages_[i]->enabled_;
        pager_.Pages[i].pageVisible = pages_[i]->pageVisible_;
    }
}

void TOvcNotebook::PagesChanged()
{
    SyncPagerStates();
    Relayout();
    update();
}

void TOvcNotebook::SetPageIndex(int value)
{
    SyncPagerStates();
    // Recorded so that a refused or same-index request can be told apart from a real change.
    const int before = pager_.PageIndex();
    // A focused control on the page that goes loses the focus to the notebook.
    QWidget* focus = QApplication::focusWidget();
    // Checked before the change, because afterwards the focused control sits on a hidden page.
    const bool focusInside = focus && focus != this && isAncestorOf(focus);
    pager_.SetPageIndex(value);
    // Nothing more happens when OnPageChange refused the change or the index was already current.
    if (pager_.PageIndex() != before) {
        if (focusInside)
            setFocus();
        TOvcTabPage* page = GetPageAt(pager_.PageIndex());
        setToolTip(page ? page->toolTip() : QString());
        Relayout();
        update();
    }
}

void TOvcNotebook::Loaded()
{
    SyncPagerStates();
    for (int i = 0; i < GetPageCount(); ++i)
        pages_[static_cast<size_t>(i)]->setVisible(i == DefaultPageIndex);
    if (GetPageCount() > 0) {
        // Resetting to -1 makes SetPageIndex see a change, so its tooltip and relayout steps run.
        pager_.ResetPageIndex(-1);
        SetPageIndex(DefaultPageIndex);
    }
    Relayout();
}

bool TOvcNotebook::IsPageSelectable(int index) const
{
    // Reads pager_.Pages, so callers sync it first.
    return korval::IsPageSelectable(pager_.Pages, index);
}

int TOvcNotebook::NextPage(int index) const
{
    return korval::NextPage(pager_.Pages, index);
}

int TOvcNotebook::PrevPage(int index) const
{
    return korval::PrevPage(pager_.Pages, index);
}

void TOvcNotebook::CheckTabFonts(TOvcTabOrientation orientation)
{
    // Horizontal tabs draw upright text, so any font will do.
    if (orientation == toTop || orientation == toBottom)
        return;
    // The active-tab font matters only while it is in use. Each page font is checked too.
    bool ok = IsScalable(font()) && (!UseActiveTabFont || IsScalable(activeTabFont_));
    for (auto* p : pages_)
        ok = ok && IsScalable(p->font());
    if (!ok)
        throw EInvalidTabFont();
}

void TOvcNotebook::SetTabOrientation(TOvcTabOrientation value)
{
    if (value == orientation_)
        return;
    // Checked before the orientation is stored, so a throw leaves the notebook unchanged.
    CheckTabFonts(value);
    orientation_ = value;
    KeepMinimumThickness();
    Relayout();
    update();
}

void TOvcNotebook::KeepMinimumThickness()
{
    // However it is sized, a notebook keeps 20 pixels across its tabs: its height with the tabs
    // on top or at the bottom, its width with them at a side.
    constexpr int MinimumThickness = 20;
    const bool across = orientation_ == toTop || orientation_ == toBottom;
    if (across) {
        setMinimumHeight(std::max(minimumHeight(), MinimumThickness));
        // Undoes the minimum set for the other orientation, but only when it is exactly 20, so a
        // larger minimum set elsewhere stays. Going from toLeft to toTop turns a minimum width of
        // 20 into 0.
        if (minimumWidth() == MinimumThickness)
            setMinimumWidth(0);
    } else {
        setMinimumWidth(std::max(minimumWidth(), MinimumThickness));
        if (minimumHeight() == MinimumThickness)
            setMinimumHeight(0);
    }
}

void TOvcNotebook::SetTabRowCount(int value)
{
    // Values below 0 or above the page count are silently ignored.
    if (value < 0 || value > GetPageCount())
        return;
    tabRowCount_ = value;
    Relayout();
    update();
}

void TOvcNotebook::SetTabHeight(int value)
{
    if (value < 0)
        return;
    tabHeight_ = value;
    // A height set explicitly turns automatic height off.
    tabAutoHeight_ = false;
    Relayout();
    update();
}

void TOvcNotebook::SetTabAutoHeight(bool value)
{
    tabAutoHeight_ = value;
    Relayout();
    update();
}

void TOvcNotebook::SetOldStyle(bool value)
{
    oldStyle_ = value;
    Relayout();
    update();
}

void TOvcNotebook::SetActiveTabFont(const QFont& value)
{
    activeTabFont_ = value;
    Relayout();
    update();
}

void TOvcNotebook::SetTabUseDefaultColor(bool value)
{
    tabUseDefaultColor_ = value;
    // Turning the option on resets every tab to the notebook colour. Turning it off leaves the tab
    // colours as they are.
    if (value)
        for (auto* p : pages_)
            p->tabColor_ = color_;
    update();
}

void TOvcNotebook::SetColor(const QColor& value)
{
    // A colour chosen for the notebook itself ends taking the active tab's colour.
    color_ = value;
    // From now on paintEvent fills the page area with color_ instead of the current tab's colour.
    PageUsesTabColor = false;
    if (tabUseDefaultColor_)
        for (auto* p : pages_)
            p->tabColor_ = value;
    update();
}

void TOvcNotebook::Relayout()
{
    if (tabAutoHeight_) {
        int h = 0;
        // Tab height is the tallest line height of the fonts in use plus 4. For fonts 16 and 19
        // pixels high it is 23.
        auto consider = [&](const QFont& f) { h = std::max(h, QFontMetrics(f).height() + 4); };
        if (UseActiveTabFont)
            consider(activeTabFont_);
        consider(font());
        for (auto* p : pages_)
            consider(p->font());
        tabHeight_ = h;
    }
    TTabLayoutInput in;
    in.width = width();
    in.height = height();
    in.tabHeight = tabHeight_;
    in.tabRowCount = tabRowCount_;
    in.orientation = orientation_;
    in.oldStyle = oldStyle_;
    in.current = pager_.PageIndex();
    for (auto* p : pages_) {
        const QString text = TabText(p->caption_);
        int w = QFontMetrics(p->font()).horizontalAdvance(text);
        // The wider of the two fonts is used so that a tab keeps its size when it becomes active.
        if (UseActiveTabFont)
            w = std::max(w, QFontMetrics(activeTabFont_).horizontalAdvance(text));
        in.captionWidths.push_back(w);
        in.pageVisible.push_back(p->pageVisible_);
    }
    layout_ = LayoutTabs(in);
    const QRect pageRect = ToQRect(layout_.pageRect);
    for (size_t i = 0; i < pages_.size(); ++i) {
        TOvcTabPage* p = pages_[i];
        // An empty layout vector leaves each page with an empty rectangle and zero width, so its
        // tab is neither hit nor painted.
        p->tabRect_ = layout_.tabRect.empty() ? TTabRect{} : layout_.tabRect[i];
        p->tabRow_ = layout_.tabRow.empty() ? 0 : layout_.tabRow[i];
        p->tabWidth_ = layout_.tabWidth.empty() ? 0 : layout_.tabWidth[i];
        // Geometry is set only when it differs, because Relayout runs on every paint and needless
        // moves would send resize events.
        if (p->geometry() != pageRect)
            p->setGeometry(pageRect);
    }
}

QRect TOvcNotebook::TabTextRect(int index) const
{
    if (!GetPageAt(index))
        return {};
    // Takes the text area inside the tab from the tab rectangle, the orientation and the tab
    // height.
    return ToQRect(korval::TabTextRect(pages_[static_cast<size_t>(index)]->tabRect_, orientation_, tabHeight_));
}

int TOvcNotebook::TabAt(const QPoint& pt) const
{
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i]->tabWidth_ > 0 && pages_[i]->tabRect_.Contains(pt.x(), pt.y()))
            return static_cast<int>(i);
    return -1;
}

void TOvcNotebook::resizeEvent(QResizeEvent* e)
{
    TOvcCustomControl::resizeEvent(e);
    // Layout depends on the widget size, so it is rebuilt after the base class handles the resize.
    Relayout();
}

void TOvcNotebook::showEvent(QShowEvent*)
{
    // Alt+letter reaches the notebook through its window.
    QWidget* w = window();
    // The filter moves only when the top-level window changed, for example after reparenting. The
    // old window's filter is removed.
    if (w != filteredWindow_) {
        if (filteredWindow_)
            filteredWindow_->removeEventFilter(this);
        if (w && w != this)
            w->installEventFilter(this);
        // A notebook that is its own window installs no filter.
        filteredWindow_ = w == this ? nullptr : w;
    }
    Relayout();
}

bool TOvcNotebook::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == filteredWindow_ && event->type() == QEvent::ShortcutOverride) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // Only Alt with text is considered. The text is converted to 8 bits because captions are
        // 8-bit, and only its first byte is used.
        if ((ke->modifiers() & Qt::AltModifier) && !ke->text().isEmpty()) {
            std::string bytes = ToWin1252(ke->text());
            if (!bytes.empty() && DialogChar(bytes[0])) {
                // When DialogChar took the key, the override event is accepted and filtered out so
                // nothing else acts on it.
                ke->accept();
                return true;
            }
        }
    }
    return TOvcCustomControl::eventFilter(watched, event);
}

void TOvcNotebook::changeEvent(QEvent* e)
{
    TOvcCustomControl::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        // Only vertical tabs need a scalable font. Another font falls back to the Arial family.
        if (orientation_ == toLeft || orientation_ == toRight) {
            if (!IsScalable(font())) {
                QFont f = font();
                f.setFamily(QStringLiteral("Arial"));
                setFont(f);
                // Raised inside an event: shown the way the program shows a control's exception.
                HandleControlException(EInvalidTabFont());
            }
        }
        Relayout();
        update();
    }
}

bool TOvcNotebook::DialogChar(char ch)
{
    // A disabled or hidden notebook, or one with no pages, leaves the key unconsumed.
    if (!isEnabled() || !isVisible() || pages_.empty())
        return false;
    SyncPagerStates();
    // Searches pager_.Pages starting from the current page, so the search needs the sync just
    // before it.
    const int page = FindAcceleratorPage(pager_.Pages, pager_.PageIndex(), ch);
    if (page < 0 || !IsPageSelectable(page))
        return false;
    // The accelerator of the page already shown only moves the focus to the notebook.
    if (page == PageIndex()) {
        setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    setFocus(Qt::ShortcutFocusReason);
    // The key is consumed even when a field keeps the page from changing.
    if (FieldKeepsFocus())
        return true;
    SetPageIndex(page);
    // Checked again because OnPageChange may have refused the change.
    if (PageIndex() == page) {
        FocusFirstControl(page);
        if (OnTabClick)
            OnTabClick(this, page);
    }
    return true;
}

void TOvcNotebook::FocusFirstControl(int index)
{
    TOvcTabPage* page = GetPageAt(index);
    QWidget* first = nullptr;
    if (page) {
        // The page's controls in the window's tab order: they need not follow the page itself
        // (a window that makes all its pages first and fills them after).
        for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
            // Takes the first descendant of the page that is visible, enabled and reachable by
            // Tab.
            if (page->isAncestorOf(w) && w->isVisibleTo(page) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                first = w;
                break;
            }
        }
    }
    // With no such control, the notebook itself takes the focus.
    if (first)
        first->setFocus(Qt::TabFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

bool TOvcNotebook::FieldKeepsFocus() const
{
    // A field left with a value it refuses asks for the focus back; until it has it and its
    // value validates, no page may hide it.
    for (const TOvcBaseEntryField* f : window()->findChildren<TOvcBaseEntryField*>())
        if (f->Engine().State() & sefRetainPos)
            return true;
    return false;
}

void TOvcNotebook::ClickTab(int index)
{
    // Clicking the current tab only focuses the notebook and reports the click.
    if (index == PageIndex()) {
        setFocus(Qt::MouseFocusReason);
        if (OnTabClick)
            OnTabClick(this, index);
        return;
    }
    // A tab that cannot be selected still reports its click but changes nothing.
    if (!IsPageSelectable(index)) {
        if (OnTabClick)
            OnTabClick(this, index);
        return;
    }
    // While a field keeps the focus, the click is dropped without any event.
    if (FieldKeepsFocus())
        return;
    SetPageIndex(index);
    if (PageIndex() != index)
        return; // refused
    FocusFirstControl(index);
    if (OnTabClick)
        OnTabClick(this, index);
}

void TOvcNotebook::mousePressEvent(QMouseEvent* e)
{
    // Only the left button selects tabs. Other buttons go to the base class.
    if (e->button() != Qt::LeftButton) {
        TOvcCustomControl::mousePressEvent(e);
        return;
    }
    const QPoint pt = e->position().toPoint();
    // Tabs of non-selectable pages report their click and the walk goes on.
    for (int i = 0; i < GetPageCount(); ++i) {
        const TOvcTabPage* p = pages_[static_cast<size_t>(i)];
        if (p->tabWidth_ == 0 || !p->tabRect_.Contains(pt.x(), pt.y()))
            continue;
        if (i != PageIndex() && !IsPageSelectable(i)) {
            if (OnTabClick)
                OnTabClick(this, i);
            continue;
        }
        // The first selectable tab under the point takes the click.
        ClickTab(i);
        return;
    }
    TOvcCustomControl::mousePressEvent(e);
}

void TOvcNotebook::mouseMoveEvent(QMouseEvent* e)
{
    // Fires on every move over a tab, not only when the tab under the mouse changes.
    const int tab = TabAt(e->position().toPoint());
    if (tab >= 0 && OnMouseOverTab)
        OnMouseOverTab(this, tab);
    TOvcCustomControl::mouseMoveEvent(e);
}

void TOvcNotebook::DoCommand(int command)
{
    // Commands from ccUser0 upwards are handed to OnUserCommand and never navigate.
    if (command >= ccUser0) {
        if (OnUserCommand)
            OnUserCommand(this, command);
        return;
    }
    SyncPagerStates();
    // TabCommand turns the command into a move, given the orientation and the number of tab rows.
    const TTabNav nav = TabCommand(orientation_, command, layout_.rows);
    int target = -1;
    switch (nav) {
    case TTabNav::None:
        return;
    case TTabNav::Previous:
        target = PrevPage(PageIndex());
        break;
    case TTabNav::Next:
        target = NextPage(PageIndex());
        break;
    case TTabNav::First:
        // Asks for the page following the last index, the counterpart of Last asking for the page
        // before index 0.
        target = NextPage(GetPageCount() - 1);
        break;
    case TTabNav::Last:
        target = PrevPage(0);
        break;
    case TTabNav::OtherRow: {
        // A press half a tab outwards from the middle of the active tab.
        const TOvcTabPage* cur = GetPageAt(PageIndex());
        if (!cur)
            return;
        const TTabRect t = cur->tabRect_;
        QPoint pt;
        switch (orientation_) {
        case toTop:
            // With tabs on top, a tab from left 10 to right 80 with top 20 and a tab height of 20
            // gives the point (45, 10), in the row beyond the current tab.
            pt = QPoint(t.left + t.Width() / 2, t.top - tabHeight_ / 2);
            break;
        case toBottom:
            pt = QPoint(t.left + t.Width() / 2, t.bottom + tabHeight_ / 2);
            break;
        case toRight:
            pt = QPoint(t.right + tabHeight_ / 2, t.top + t.Height() / 2);
            break;
        case toLeft:
            pt = QPoint(t.left - tabHeight_ / 2, t.top + t.Height() / 2);
            break;
        }
        const int hit = TabAt(pt);
        // A miss, or a page that cannot be selected, leaves target at -1 so the page stays.
        if (hit >= 0 && IsPageSelectable(hit))
            target = hit;
        break;
    }
    }
    if (target >= 0 && target != PageIndex())
        SetPageIndex(target);
    // The notebook takes the focus after every navigation command, even when the page did not
    // change.
    setFocus(Qt::OtherFocusReason);
}

void TOvcNotebook::keyPressEvent(QKeyEvent* e)
{
    const uint16_t command = keys_.Translate(e);
    // The key is swallowed: it is neither a command nor passed to the base class.
    if (command == ccPartial)
        return;
    if (command == ccNotCommand || command == ccNoPartial || command == ccNone) {
        TOvcCustomControl::keyPressEvent(e);
        return;
    }
    DoCommand(command);
}

void TOvcNotebook::focusInEvent(QFocusEvent* e)
{
    TOvcCustomControl::focusInEvent(e);
    // Reset so a partly typed key sequence does not carry over from an earlier focus.
    keys_.Reset();
    // A window that opens focuses its first control, which is the notebook when the pages'
    // controls come after it; the typing belongs in the first field of the page shown.
    const bool opening = !heldFocus_ && e->reason() == Qt::ActiveWindowFocusReason;
    // Cleared in hideEvent, so reopening the window triggers the first-control focus again.
    heldFocus_ = true;
    if (opening)
        FocusFirstControl(PageIndex());
    update();
}

void TOvcNotebook::hideEvent(QHideEvent* e)
{
    TOvcCustomControl::hideEvent(e);
    heldFocus_ = false;
}

void TOvcNotebook::focusOutEvent(QFocusEvent* e)
{
    TOvcCustomControl::focusOutEvent(e);
    // Repainted so the dotted focus rectangle, drawn only while the notebook has focus,
    // disappears.
    update();
}

void TOvcNotebook::PaintTab(QPainter& p, int index, bool active)
{
    TOvcTabPage* page = pages_[static_cast<size_t>(index)];
    TTabRect tr = page->tabRect_;
    // The active tab is drawn 2 pixels larger on every side so it overlaps its neighbours.
    if (active)
        tr = {tr.left - 2, tr.top - 2, tr.right + 2, tr.bottom + 2};
    const int L = tr.left, T = tr.top, R = tr.right, B = tr.bottom;
    const QColor tabColor = page->tabColor_;
    QPolygon fill;
    // The fill polygon cuts the two outer corners of the tab.
    switch (orientation_) {
    case toTop:
        fill << QPoint(L, B) << QPoint(L, T + 2) << QPoint(L + 2, T) << QPoint(R - 4, T) << QPoint(R - 2, T + 2)
             << QPoint(R - 2, B);
        break;
    case toBottom:
        fill << QPoint(L + 1, T) << QPoint(L + 1, B - 2) << QPoint(L + 3, B - 1) << QPoint(R - 3, B - 1)
             << QPoint(R - 1, B - 3) << QPoint(R - 1, T);
        break;
    case toRight:
        fill << QPoint(L + 1, T) << QPoint(R - 2, T) << QPoint(R - 1, T + 2) << QPoint(R - 1, B - 3)
             << QPoint(R - 2, B - 1) << QPoint(L + 1, B - 1);
        break;
    case toLeft:
        fill << QPoint(L + 2, T + 1) << QPoint(R, T + 1) << QPoint(R, B - 1) << QPoint(L + 2, B - 1)
             << QPoint(L, B - 2) << QPoint(L, T + 2);
        break;
    }
    p.setPen(tabColor);
    p.setBrush(tabColor);
    p.drawPolygon(fill);
    p.setBrush(Qt::NoBrush);
    // Edges facing up or left are lit; edges facing down or right are black with a shadow inside.
    switch (orientation_) {
    case toTop:
        p.setPen(HighlightColor);
        p.drawPolyline(QPolygon() << QPoint(L, B - 1) << QPoint(L, T + 2) << QPoint(L + 2, T) << QPoint(R - 2, T));
        p.setPen(Qt::black);
        p.drawPolyline(QPolygon() << QPoint(R - 2, T + 1) << QPoint(R - 1, T + 2) << QPoint(R - 1, B));
        p.setPen(ShadowColor);
        p.drawLine(R - 2, T + 2, R - 2, B);
        break;
    case toBottom:
        p.setPen(HighlightColor);
        p.drawLine(L, T, L, B - 2);
        p.setPen(Qt::black);
        p.drawPolyline(QPolygon() << QPoint(R - 1, T) << QPoint(R - 1, B - 2) << QPoint(R - 3, B) << QPoint(L + 2, B)
                                  << QPoint(L, B - 2));
        p.setPen(ShadowColor);
        p.drawLine(R - 2, T, R - 2, B - 2);
        p.drawLine(L + 2, B - 1, R - 3, B - 1);
        break;
    case toRight:
        p.setPen(HighlightColor);
        p.drawLine(L, T, R - 2, T);
        p.setPen(Qt::black);
        p.drawPolyline(QPolygon() << QPoint(R - 1, T + 2) << QPoint(R - 1, B - 3) << QPoint(R - 2, B - 1)
                                  << QPoint(L, B - 1));
        p.setPen(ShadowColor);
        p.drawLine(R - 2, T + 2, R - 2, B - 3);
        p.drawLine(L, B - 2, R - 3, B - 2);
        break;
    case toLeft:
        p.setPen(HighlightColor);
        p.drawPolyline(QPolygon() << QPoint(L, B - 3) << QPoint(L, T + 2) << QPoint(L + 2, T) << QPoint(R, T));
        p.setPen(Qt::black);
        p.drawPolyline(QPolygon() << QPoint(L, B - 2) << QPoint(L + 2, B) << QPoint(R, B));
        p.setPen(ShadowColor);
        p.drawLine(L + 2, B - 1, R, B - 1);
        break;
    }
    // Text.
    QRect text = TabTextRect(index);
    if (active)
        text.adjust(-2, -2, 2, 2);
    // Text running past the right edge is cut: with a width of 200, a right edge of 210 becomes
    // 186.
    if (text.right() > width() - 2)
        text.setRight(width() - 14);
    const bool enabled = page->enabled_;
    if (OnDrawTab) {
        // The custom drawer replaces only the text and focus rectangle. The tab shape is already
        // painted.
        OnDrawTab(this, index, page->caption_, text, enabled, active, p);
        return;
    }
    const QFont f = active && UseActiveTabFont ? activeTabFont_ : page->font();
    p.setFont(f);
    // The caption is cut to 255 bytes before the accelerator marks are stripped.
    const QString caption = TabText(page->caption_.substr(0, 255));
    auto draw = [&](const QRect& r, const QColor& c) {
        p.setPen(c);
        if (orientation_ == toTop || orientation_ == toBottom) {
            p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, caption);
            return;
        }
        p.save();
        p.translate(r.center());
        // Vertical text is turned about the centre of the text rectangle, and width and height
        // swap for the turned rectangle. toRight turns -90 degrees and toLeft +90.
        p.rotate(orientation_ == toRight ? -90 : 90);
        const QRect rr(-r.height() / 2, -r.width() / 2, r.height(), r.width());
        p.drawText(rr, Qt::AlignCenter | Qt::TextSingleLine, caption);
        p.restore();
    };
    // Disabled text is embossed: a highlight copy, then a shadow copy 2 pixels left and 1 pixel
    // up.
    if (!enabled) {
        draw(text, HighlightColor);
        draw(text.translated(-2, -1), ShadowColor);
    } else if (ShadowedText) {
        draw(text, TextShadowColor);
        draw(text.translated(-2, -1), page->textColor_);
    } else {
        draw(text, page->textColor_);
    }
    // The dotted focus rectangle marks only the active tab, and only while the notebook has focus.
    if (active && hasFocus() && IsPageSelectable(index)) {
        QRect fr = text;
        switch (orientation_) {
        case toTop:
            fr.adjust(-4, -2, 4, -2);
            break;
        case toRight:
            fr.adjust(1, -4, 2, 4);
            break;
        case toBottom:
            fr.adjust(-4, 2, 4, -3);
            break;
        case toLeft:
            fr.adjust(4, -4, -1, 4);
            break;
        }
        p.setPen(QPen(page->textColor_, 1, Qt::DotLine));
        p.drawRect(fr.adjusted(0, 0, -1, -1));
    }
}

void TOvcNotebook::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (pages_.empty()) {
        p.fillRect(rect(), color_);
        return;
    }
    // Layout is rebuilt on every paint, so it always matches the current fonts, size and page
    // states.
    Relayout();
    TOvcTabPage* current = GetPageAt(PageIndex());
    QColor pageColor = color_;
    // The page area takes the current tab's colour unless SetColor has turned PageUsesTabColor
    // off.
    if (PageUsesTabColor && current)
        pageColor = current->tabColor_;
    p.fillRect(rect(), pageColor);
    // With a tab height of 0 only the page fill is drawn.
    if (tabHeight_ <= 0)
        return;
    // The strip behind the tabs takes the parent's colour.
    const QColor parentColor = parentWidget() ? parentWidget()->palette().color(QPalette::Window) : color_;
    // The strip is the tab rows plus 2 pixels: two rows of 20 give 42.
    const int strip = layout_.rows * tabHeight_ + 2;
    const int W = width(), H = height();
    QRect stripRect, frame;
    switch (orientation_) {
    case toTop:
        stripRect = QRect(0, 0, W, strip);
        frame = QRect(0, strip, W, H - strip);
        break;
    case toBottom:
        stripRect = QRect(0, H - strip, W, strip);
        frame = QRect(0, 0, W, H - strip);
        break;
    case toLeft:
        stripRect = QRect(0, 0, strip, H);
        frame = QRect(strip, 0, W - strip, H);
        break;
    case toRight:
        stripRect = QRect(W - strip, 0, strip, H);
        frame = QRect(0, 0, W - strip, H);
        break;
    }
    p.fillRect(stripRect, parentColor);
    // Page frame, lit from the top left.
    p.setPen(HighlightColor);
    p.drawLine(frame.left(), frame.top(), frame.right() - 1, frame.top());
    p.drawLine(frame.left(), frame.top(), frame.left(), frame.bottom() - 1);
    p.setPen(Qt::black);
    p.drawLine(frame.left(), frame.bottom(), frame.right(), frame.bottom());
    p.drawLine(frame.right(), frame.top(), frame.right(), frame.bottom());
    p.setPen(ShadowColor);
    p.drawLine(frame.left() + 1, frame.bottom() - 1, frame.right() - 1, frame.bottom() - 1);
    p.drawLine(frame.right() - 1, frame.top() + 1, frame.right() - 1, frame.bottom() - 1);
    // Rows from the far side in; the current row last, and the active tab over everything.
    for (int row : layout_.paintOrder)
        for (int i = 0; i < GetPageCount(); ++i)
            if (i != PageIndex() && pages_[static_cast<size_t>(i)]->tabWidth_ > 0 && layout_.tabRow[static_cast<size_t>(i)] == row)
                PaintTab(p, i, false);
    // The active tab is painted after all others so its enlarged shape lies on top.
    if (current && current->tabWidth_ > 0) {
        PaintTab(p, PageIndex(), true);
        // The active tab opens into the page.
        const TTabRect t = current->tabRect_;
        // A line in the tab's colour covers the frame edge under the active tab. Tabs at the
        // bottom or right need two lines because the frame is two pixels thick there.
        p.setPen(current->tabColor_);
        switch (orientation_) {
        case toTop:
            p.drawLine(t.left - 1, frame.top(), t.right - 1, frame.top());
            break;
        case toBottom:
            p.drawLine(t.left - 1, frame.bottom(), t.right - 1, frame.bottom());
            p.drawLine(t.left - 1, frame.bottom() - 1, t.right - 1, frame.bottom() - 1);
            break;
        case toLeft:
            p.drawLine(frame.left(), t.top - 1, frame.left(), t.bottom - 1);
            break;
        case toRight:
            p.drawLine(frame.right(), t.top - 1, frame.right(), t.bottom - 1);
            p.drawLine(frame.right() - 1, t.top - 1, frame.right() - 1, t.bottom - 1);
            break;
        }
    }
}

} // namespace korval
