/*
 * Shows a table model's cells in a scroll area's viewport and turns input into table actions. Keys
 * become commands through the command processor's grid table; clicks select, resize rows and
 * columns, or drag them to new places; typing or a second click starts a cell editor. The cell
 * being edited is held in editingCell_, and StartEditingState and StopEditingState are the only
 * ways in and out of that state. The resize fields (resizeCol_, resizeRow_, sizingPos_) and the
 * move fields (drag_, moveRow_, moveCol_, dropAt_) are set by a press, followed by moves and
 * applied on release. Scroll-bar syncing and client sizing wait until CreateWnd has set created_.
 */
#include "grids/windows/ovc_table.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QWheelEvent>

#include "entry/windows/ovc_base.h"
#include "entry/ovc_command_processor.h"
#include "entry/windows/ovc_controller.h"
#include "entry/windows/ovc_key_map.h"
#include "entry/ovc_strings.h"
#include "entry/ovc_vkeys.h"
#include "grids/windows/ovc_tc_headings.h"

namespace korval {

namespace {

// Commands that move the active cell without extending the selection. GetKeyNeeds reports these as
// 1, and TableKeyDown hands them straight to ProcessCommand.
bool IsTableMove(uint16_t cmd)
{
    switch (cmd) {
    case ccBotOfPage: case ccBotRightCell: case ccDown: case ccEnd: case ccFirstPage: case ccHome:
    case ccLastPage: case ccLeft: case ccNextPage: case ccPageLeft: case ccPageRight: case ccPrevPage:
    case ccRight: case ccTopLeftCell: case ccTopOfPage: case ccUp: case ccWordLeft: case ccWordRight:
        return true;
    default:
        return false;
    }
}

// Maps each extend command to the plain move it performs, for example ccExtendPgDn to ccNextPage.
// ccNone means the command is not an extend, and TableKeyDown then tries its other cases.
uint16_t ExtendedMove(uint16_t cmd)
{
    switch (cmd) {
    case ccExtendDown: return ccDown;
    case ccExtendEnd: return ccEnd;
    case ccExtendHome: return ccHome;
    case ccExtendLeft: return ccLeft;
    case ccExtendPgDn: return ccNextPage;
    case ccExtendPgUp: return ccPrevPage;
    case ccExtendRight: return ccRight;
    case ccExtendUp: return ccUp;
    case ccExtBotOfPage: return ccBotOfPage;
    case ccExtFirstPage: return ccFirstPage;
    case ccExtLastPage: return ccLastPage;
    case ccExtTopOfPage: return ccTopOfPage;
    case ccExtWordLeft: return ccWordLeft;
    case ccExtWordRight: return ccWordRight;
    default: return ccNone;
    }
}

// psSolid and any unlisted style fall to a solid line. The painters return before using psClear.
Qt::PenStyle QtPenStyle(TPenStyle s)
{
    switch (s) {
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    case psClear: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

// The command table the table's keys go through.
const std::vector<std::string>& GridTables()
{
    // Built once, on the first call, and shared by every table afterwards.
    static const std::vector<std::string> names{GetLibraryString(SCGridTableName)};
    return names;
}

} // namespace

TOvcTable::TOvcTable(QWidget* parent) : QAbstractScrollArea(parent)
{
    // Clicks take the focus by hand, so that a click never pulls it from an editor whose value
    // is refused before the table has asked the editor.
    setFocusPolicy(Qt::TabFocus);
    // With key compression off, every press, including each auto-repeat, reaches keyPressEvent as
    // its own event and steps once.
    setAttribute(Qt::WA_KeyCompression, false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a button reach viewportEvent, which switches to the split cursors over resize
    // spots.
    viewport()->setMouseTracking(true);
    setFrameShape(QFrame::StyledPanel);
    // Until ScrollBarsChanged applies otoThumbTrack, a dragged thumb reports only where it ends,
    // so scrollContentsBy runs once per drag.
    verticalScrollBar()->setTracking(false);
    horizontalScrollBar()->setTracking(false);
    resize(300, 100);
}

TOvcTable::~TOvcTable()
{
    // From here on, ResolveCellAttributes no longer calls OnGetCellAttributes for cells that
    // resolve while the table is being torn down.
    destroying_ = true;
}

TOvcController* TOvcTable::Controller() const
{
    // An assigned controller wins. Otherwise the controller is looked up from the immediate parent
    // form on each call, not cached.
    if (controller_)
        return controller_;
    return FindController(GetImmediateParentForm(this));
}

TOvcCommandProcessor& TOvcTable::Processor() const
{
    // The controller's entry commands are used whenever a controller can be found. The table's own
    // processor is made on first need and then kept, but it is not used while a controller is
    // available.
    if (TOvcController* c = Controller())
        return c->EntryCommands();
    if (!ownProcessor_)
        ownProcessor_ = std::make_unique<TOvcCommandProcessor>();
    return *ownProcessor_;
}

void TOvcTable::SetScrollBars(TOvcScrollBars value)
{
    // ScrollBarsChanged runs even when the value is unchanged, so this also resyncs the bars.
    scrollBars_ = value;
    ScrollBarsChanged();
}

TOvcBaseTableCell* TOvcTable::GetCell(int rowNum, int colNum) const
{
    // Null both when there is no cell object and when the object is not a TOvcBaseTableCell.
    return dynamic_cast<TOvcBaseTableCell*>(GetCellObject(rowNum, colNum));
}

QWidget* TOvcTable::Editor() const
{
    return editingCell_ ? editingCell_->CellEditor() : nullptr;
}

QRect TOvcTable::CellRectOf(int rowNum, int colNum) const
{
    int x = 0, y = 0, w = 0, h = 0;
    // An empty rectangle stands for a cell that CellRect cannot place, such as one scrolled away;
    // every caller here tests isEmpty for that.
    if (!CellRect(rowNum, colNum, x, y, w, h))
        return {};
    return QRect(x, y, w, h);
}

QRect TOvcTable::EditorRectOf(int rowNum, int colNum) const
{
    const QRect r = CellRectOf(rowNum, colNum);
    // Leaves the right and bottom grid lines uncovered. For example, a cell QRect(10, 20, 50, 18)
    // gives an editor QRect(10, 20, 49, 17).
    return r.isEmpty() ? r : r.adjusted(0, 0, -1, -1);
}

void TOvcTable::CreateWnd()
{
    // Runs only once, whether showEvent or focusInEvent comes first.
    if (created_)
        return;
    created_ = true;
    // The client size is set before WindowCreated, so the model sees the real viewport size.
    SyncClientSize();
    WindowCreated();
}

void TOvcTable::SyncClientSize()
{
    // The viewport's size, not the widget's, so the frame and scroll bars are left out.
    SetClientSize(viewport()->width(), viewport()->height());
}

// ---- attributes and keys for the cells

void TOvcTable::ResolveCellAttributes(int rowNum, int colNum, TOvcCellAttributes& a)
{
    // Resolution order: the model's attributes, then the cell font's fields, then the handler,
    // which has the last word. An empty font name or a size of 0 or less keeps the current family
    // or size; bold and italic are always taken.
    ResolveCellAttr(rowNum, colNum, a);
    if (a.CellFont) {
        if (!a.CellFont->Name.empty())
            a.Font.setFamily(QString::fromStdString(a.CellFont->Name));
        if (a.CellFont->Size > 0)
            a.Font.setPointSize(a.CellFont->Size);
        a.Font.setBold(a.CellFont->Bold);
        a.Font.setItalic(a.CellFont->Italic);
    }
    if (!destroying_ && OnGetCellAttributes)
        OnGetCellAttributes(rowNum, colNum, a);
}

int TOvcTable::GetKeyNeeds(uint8_t key, uint8_t shift) const
{
    // PeekUsing looks at the translation only. Moves give 1; the edit command, Escape, and Tab or
    // Enter when the options route them to the table give 2; every other key gives 0.
    const uint16_t cmd = Processor().PeekUsing(GridTables(), key, shift);
    if (IsTableMove(cmd))
        return 1;
    if (cmd == ccTableEdit || key == VK_ESCAPE || (key == VK_TAB && Options().Contains(otoTabToArrow)) ||
        (key == VK_RETURN && Options().Contains(otoEnterToArrow)))
        return 2;
    return 0;
}

void TOvcTable::PostKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // The key runs after the current event is finished. The QPointer drops it if the table is
    // deleted before then.
    QPointer<TOvcTable> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, qtKey, modifiers, text] {
            if (!self)
                return;
            QKeyEvent ev(QEvent::KeyPress, qtKey, modifiers, text);
            self->TableKeyDown(&ev);
        },
        Qt::QueuedConnection);
}

// ---- editing

void TOvcTable::DoSizeCellEditor(int rowNum, int colNum, QRect& cellRect, TOvcTblEditorStyle& cellStyle)
{
    // The handler may change both the rectangle and the style. Without a handler, both stay as
    // computed.
    if (OnSizeCellEditor)
        OnSizeCellEditor(rowNum, colNum, cellRect, cellStyle);
}

bool TOvcTable::StartEditingState()
{
    // Already editing counts as success. DoBeginEdit may then veto, in which case nothing is
    // touched.
    if (InEditingState())
        return true;
    bool allow = true;
    DoBeginEdit(ActiveRow(), ActiveCol(), allow);
    if (!allow)
        return false;
    bool started = false;
    SetAllowRedraw(false);
    try {
        // The cell is brought into view first; otherwise EditorRectOf could return an empty
        // rectangle for a cell that is scrolled away.
        MakeActiveCellVisible();
        TOvcBaseTableCell* cell = GetCell(ActiveRow(), ActiveCol());
        if (cell) {
            TOvcCellAttributes a;
            // The table's font is the default that the cell's attributes start from.
            a.Font = font();
            cell->ResolveAttributes(ActiveRow(), ActiveCol(), a);
            // Only cells with normal access get an editor. A read-only cell, or no cell, leaves
            // started false, and callers then repaint the cell.
            if (a.Access == otxNormal) {
                // The editing colours replace whatever the cell resolved.
                a.Color = Colors().Editing;
                a.TextColor = Colors().EditingText;
                QRect r = EditorRectOf(ActiveRow(), ActiveCol());
                TOvcTblEditorStyle style = tesNormal;
                DoSizeCellEditor(ActiveRow(), ActiveCol(), r, style);
                // The entering notices come before the data request here, in the same order
                // StopEditingState uses for saving.
                DoEnteringColumn(ActiveCol());
                DoEnteringRow(ActiveRow());
                TOvcCellData data;
                DoGetCellData(ActiveRow(), ActiveCol(), data, cdpForEdit);
                cell->StartEditing(ActiveRow(), ActiveCol(), r, a, style, data);
                // The table counts as editing only if the cell actually produced an editor widget.
                if (QWidget* ed = cell->CellEditor()) {
                    editingCell_ = cell;
                    SetEditing(true);
                    SetFocused(true);
                    ed->setFocus(Qt::OtherFocusReason);
                    started = true;
                }
            }
        }
    } catch (const std::exception& ex) {
        // Redraw is turned back on before the exception is reported, so a failed start does not
        // leave the table frozen.
        SetAllowRedraw(true);
        HandleControlException(ex);
        return false;
    }
    SetAllowRedraw(true);
    return started;
}

bool TOvcTable::StopEditingState(bool saveValue)
{
    // Not editing counts as success.
    if (!InEditingState() || !editingCell_)
        return true;
    TOvcBaseTableCell* cell = editingCell_;
    // The cell can refuse to give up its value, and DoEndEdit can veto. Either way the editor
    // stays open and false is returned, which callers use to cancel a click or a move.
    if (!cell->CanSaveEditedData(saveValue))
        return false;
    bool allow = true;
    DoEndEdit(cell, ActiveRow(), ActiveCol(), allow);
    if (!allow)
        return false;
    QWidget* ed = cell->CellEditor();
    // Read before StopEditing, because the editor is hidden after it.
    const bool hadFocus = ed && ed->hasFocus();
    DoEnteringColumn(ActiveCol());
    DoEnteringRow(ActiveRow());
    TOvcCellData data;
    DoGetCellData(ActiveRow(), ActiveCol(), data, cdpForSave);
    // The editor's area is queued for repaint so that the cell underneath shows once the editor is
    // gone.
    if (ed)
        viewport()->update(ed->geometry());
    // The editor is hidden before the focus moves, so that it does not validate again.
    cell->StopEditing(saveValue, data);
    editingCell_ = nullptr;
    SetEditing(false);
    DoDoneEdit(ActiveRow(), ActiveCol());
    // Under otoAlwaysEditing the cell is not repainted here.
    if (!Options().Contains(otoAlwaysEditing))
        InvalidateCell(ActiveRow(), ActiveCol());
    // Focus goes back to the table if the editor had it. Otherwise the table's focused flag is
    // cleared, unless the table itself has the focus.
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    else if (!hasFocus())
        SetFocused(false);
    return true;
}

void TOvcTable::PostStartEditing()
{
    QPointer<TOvcTable> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            // On failure the active cell is repainted so that it shows its normal, unedited state.
            if (self && !self->StartEditingState())
                self->InvalidateCell(self->ActiveRow(), self->ActiveCol());
        },
        Qt::QueuedConnection);
}

void TOvcTable::HideEditorForLock()
{
    QWidget* ed = Editor();
    if (!ed)
        return;
    viewport()->update(ed->geometry());
    // Remembered for ShowEditorAfterLock, which gives the focus back to the editor.
    editorHadFocus_ = ed->hasFocus();
    editingCell_->EditHide();
    // The table stays in its editing state while the editor is out of sight.
    SetEditing(true, true);
    // The table takes the keyboard so that keys do not go to a hidden widget.
    if (editorHadFocus_)
        setFocus(Qt::OtherFocusReason);
}

void TOvcTable::ShowEditorAfterLock()
{
    if (!editingCell_)
        return;
    // Recomputed because the cell may have moved while the editor was hidden, and the handler is
    // asked to size the editor again.
    QRect r = EditorRectOf(ActiveRow(), ActiveCol());
    TOvcTblEditorStyle style = tesNormal;
    DoSizeCellEditor(ActiveRow(), ActiveCol(), r, style);
    SetEditing(true);
    if (r.isEmpty())
        return;  // scrolled away: the editor stays hidden until its cell is back
    editingCell_->EditMove(r);
    // The editor gets the focus back if it had it before hiding, or if the table holds the focus
    // now.
    if (editorHadFocus_ || hasFocus())
        if (QWidget* ed = Editor())
            ed->setFocus(Qt::OtherFocusReason);
}

void TOvcTable::EditorCellMoved()
{
    // Does nothing while HideEditorForLock keeps the editor hidden; ShowEditorAfterLock places it
    // afterwards.
    if (!editingCell_ || EditorHidden())
        return;
    const QRect r = EditorRectOf(ActiveRow(), ActiveCol());
    QWidget* ed = Editor();
    if (r.isEmpty()) {
        // The table keeps the keyboard while its editor is out of sight.
        const bool focused = ed && ed->hasFocus();
        editingCell_->EditHide();
        if (focused)
            setFocus(Qt::OtherFocusReason);
        return;
    }
    // Noted before EditMove, so that focus is handed back only to an editor that is reappearing.
    const bool hidden = ed && ed->isHidden();
    editingCell_->EditMove(r);
    if (hidden && hasFocus())
        if (QWidget* back = Editor())
            back->setFocus(Qt::OtherFocusReason);
}

void TOvcTable::CellGone(TOvcTableCellAncestor* cell)
{
    // The cell being edited went away: its editor went with it.
    if (cell && cell == editingCell_) {
        // Only the pointer is dropped. Nothing is saved, and DoEndEdit and DoDoneEdit are not
        // called.
        editingCell_ = nullptr;
        SetEditing(false);
        InvalidateCell(ActiveRow(), ActiveCol());
    }
}

void TOvcTable::PassKeyToEditor(const QKeyEvent* e)
{
    if (QWidget* ed = Editor()) {
        // A copy goes to the editor, synchronously through sendEvent, so the key that started
        // editing is also typed into the new editor.
        QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat(), e->count());
        QApplication::sendEvent(ed, &copy);
    }
}

void TOvcTable::PassClickToEditor(const QMouseEvent* e)
{
    QWidget* ed = Editor();
    if (!ed)
        return;
    // The editor gets the focus first, then a press at the same spot converted from viewport
    // coordinates to its own. For example, an editor at (40, 20) receives a click at (55, 27) as
    // (15, 7).
    ed->setFocus(Qt::MouseFocusReason);
    const QPointF local = ed->mapFrom(viewport(), e->position().toPoint());
    QMouseEvent copy(QEvent::MouseButtonPress, local, e->globalPosition(), e->button(), e->buttons(),
                     e->modifiers());
    QApplication::sendEvent(ed, &copy);
}

void TOvcTable::DoColumnsChanged(int c1, int c2, TOvcTblActions action)
{
    // Column heading cells are told first, then the model's own handling runs.
    for (TOvcTableCellAncestor* c : AttachedCells())
        if (auto* head = dynamic_cast<TOvcTCColHead*>(c))
            head->ColumnsChanged(c1, c2, action);
    TOvcTableModel::DoColumnsChanged(c1, c2, action);
}

// ---- keys

bool TOvcTable::event(QEvent* e)
{
    // Tab moves between cells when the options say so, not between the form's controls.
    if (e->type() == QEvent::KeyPress && Options().Contains(otoTabToArrow)) {
        // Taken before QAbstractScrollArea::event, which would otherwise use Tab to move the focus
        // to the next control. Returning true stops that.
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
            keyPressEvent(ke);
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void TOvcTable::keyPressEvent(QKeyEvent* e)
{
    // Exceptions are reported through HandleControlException instead of escaping into the event
    // loop. The event is accepted in every case, so keys never reach the parent.
    try {
        TableKeyDown(e);
    } catch (const std::exception& ex) {
        HandleControlException(ex);
    }
    e->accept();
}

void TOvcTable::TableKeyDown(QKeyEvent* e)
{
    const TOvcKey k = OvcKeyFromEvent(e);
    // Modifier keys pressed alone produce no command.
    if (k.Key == 0 || k.Key == VK_SHIFT || k.Key == VK_CONTROL || k.Key == VK_MENU)
        return;
    uint16_t cmd = ccNotCommand;
    if (k.Key == VK_TAB && Options().Contains(otoTabToArrow)) {
        // Tab alone moves right and Shift+Tab moves left. Tab with any other modifier becomes
        // ccNone and does nothing. Enter moves right only when no modifier is held.
        cmd = k.Shift == 0 ? ccRight : k.Shift == ss_Shift ? ccLeft : ccNone;
    } else if (k.Key == VK_RETURN && Options().Contains(otoEnterToArrow)) {
        cmd = k.Shift == 0 ? ccRight : ccNone;
    } else {
        cmd = Processor().TranslateUsing(GridTables(), k.Key, k.Shift);
    }
    if (!InEditingState()) {
        if (cmd == ccTableEdit) {
            if (!StartEditingState())
                InvalidateCell(ActiveRow(), ActiveCol());
            return;
        }
        if (cmd == ccNotCommand) {
            // Keys in these code ranges, without Ctrl, count as typing. They open the editor and
            // are passed on so that the first character is kept.
            const bool typing = k.Key == VK_SPACE || (k.Key >= 48 && k.Key <= 111) || k.Key >= 186;
            if (typing && (k.Shift & ss_Ctrl) == 0 && StartEditingState())
                PassKeyToEditor(e);
            return;
        }
    } else if (!Options().Contains(otoAlwaysEditing)) {
        // Outside otoAlwaysEditing, the edit command saves and closes the editor, and Escape
        // closes it without saving. Under otoAlwaysEditing both fall through to the commands
        // below.
        if (cmd == ccTableEdit || k.Key == VK_ESCAPE) {
            StopEditingState(k.Key != VK_ESCAPE);
            return;
        }
    }
    // Cleared on every key, so only an extend command leaves the move marked as extending.
    ExtendingByKeys = false;
    if (IsTableMove(cmd)) {
        ProcessCommand(cmd);
    } else if (cmd == ccCopy) {
        if (OnClipboardCopy)
            OnClipboardCopy();
    } else if (cmd == ccCut) {
        if (OnClipboardCut)
            OnClipboardCut();
    } else if (cmd == ccPaste) {
        if (OnClipboardPaste)
            OnClipboardPaste();
    } else if (uint16_t move = ExtendedMove(cmd); move != ccNone) {
        ExtendingByKeys = true;
        ProcessCommand(move);
    } else if (cmd >= ccUserFirst) {
        DoUserCommand(cmd);
    }
}

// ---- focus

void TOvcTable::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    // The shared processor is reset on every focus-in.
    Processor().ResetCommandProcessor();
    if (!created_)
        CreateWnd();
    SetFocused(true);
    // While editing, the focus is passed to a visible editor and the cells are not repainted. A
    // hidden editor lets the table keep the focus.
    if (InEditingState()) {
        QWidget* ed = Editor();
        if (ed && ed->isVisible()) {
            // Shift+Tab out of the editor leaves the table for the control before it.
            if (e->reason() == Qt::BacktabFocusReason)
                focusNextPrevChild(false);
            else
                ed->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    // The active cell, or its whole row under otoBrowseRow, is redrawn with its focused look.
    InvalidateCell(ActiveRow(), ActiveCol());
    if (Options().Contains(otoBrowseRow))
        InvalidateRow(ActiveRow());
}

void TOvcTable::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    // Focus moving to the table's own editor does not count as losing it, so the active cell keeps
    // its focused look.
    if (InEditingState()) {
        QWidget* ed = Editor();
        if (ed && QApplication::focusWidget() == ed)
            return;
    }
    SetFocused(false);
    InvalidateCell(ActiveRow(), ActiveCol());
    if (Options().Contains(otoBrowseRow))
        InvalidateRow(ActiveRow());
}

// ---- mouse

bool TOvcTable::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::MouseMove) {
        // The split cursors over the resize spots.
        auto* me = static_cast<QMouseEvent*>(e);
        // Cursors change only while no left button is held and nothing is being edited. A column
        // spot takes precedence over a row spot.
        if (!(me->buttons() & Qt::LeftButton) && !InEditingState()) {
            const QPoint pt = me->position().toPoint();
            if (!Options().Contains(otoNoColResizing) && ColResizeSpot(pt.x(), pt.y()) >= 0)
                viewport()->setCursor(Qt::SplitHCursor);
            else if (!Options().Contains(otoNoRowResizing) && RowResizeSpot(pt.x(), pt.y()) >= 0)
                viewport()->setCursor(Qt::SplitVCursor);
            else
                viewport()->unsetCursor();
        }
    }
    return QAbstractScrollArea::viewportEvent(e);
}

void TOvcTable::mousePressEvent(QMouseEvent* e)
{
    // Only the left button is handled; the others go to the base class.
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(e);
        return;
    }
    QWidget* ed = Editor();
    // The editor having the focus counts as the table having it. The table grabs the focus only
    // when nothing is being edited, so a click cannot pull the focus from an open editor.
    const bool hadFocus = hasFocus() || (ed && ed->hasFocus());
    if (!hadFocus && !InEditingState())
        setFocus(Qt::MouseFocusReason);
    const int x = int(e->position().x()), y = int(e->position().y());
    if (!InEditingState()) {
        const int col = Options().Contains(otoNoColResizing) ? -1 : ColResizeSpot(x, y);
        // A column spot wins, so a point on both starts only a column resize.
        const int row = col >= 0 || Options().Contains(otoNoRowResizing) ? -1 : RowResizeSpot(x, y);
        if (col >= 0 || row >= 0) {
            resizeCol_ = col;
            resizeRow_ = row;
            // The press ends here. Moves update sizingPos_ and draw the dotted line; the release
            // applies the new size.
            sizingPos_ = col >= 0 ? x : y;
            viewport()->update();
            return;
        }
    }
    int r = 0, c = 0;
    const TOvcTblRegion region = HitTest(x, y, r, c);
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    // A click on a locked cell first closes the editor with saving; a refusal cancels the whole
    // click.
    if (region == otrInLocked) {
        if (InEditingState() && !StopEditingState(true))
            return;
        // A row head lies in the locked columns below the locked rows, and a column head lies in
        // the locked rows right of the locked columns. A cell in both locked areas is neither.
        const bool rowHead = c < LockedCols() && r >= LockedRows();
        const bool colHead = r < LockedRows() && c >= LockedCols();
        // A permitted move starts a drag and replaces selection. StartMove returns false when the
        // head cannot be placed, and selection then proceeds.
        if (((colHead && Options().Contains(otoAllowColMoves)) || (rowHead && Options().Contains(otoAllowRowMoves))) &&
            StartMove(colHead ? -1 : r, colHead ? c : -1, QPoint(x, y)))
            return;
        // The locked corner selects everything, but only when both row and column selection are
        // on.
        if (Options().Contains(otoRowSelection) && Options().Contains(otoColSelection) && !rowHead && !colHead)
            SelectAll();
        else if (Options().Contains(otoRowSelection) && rowHead)
            SelectRow(r);
        else if (Options().Contains(otoColSelection) && colHead)
            SelectCol(c);
        DoLockedCellClick(r, c);
        return;
    }
    if (region != otrInMain)
        return;
    bool editNow = false;
    SetAllowRedraw(false);
    int tr = r, tc = c;
    // The handler may redirect the target. Redirecting it back to the current cell while editing
    // means the move was refused. For example, clicking (5, 3) while editing (2, 2), with the
    // handler setting (2, 2), changes nothing.
    DoActiveCellMoving(ccMouseClick, tr, tc);
    const bool refused = (tr != r || tc != c) && tr == ActiveRow() && tc == ActiveCol() && InEditingState();
    if (!refused) {
        if (!Options().Contains(otoNoSelection)) {
            if (shift) {
                // Shift extends the selection, and drag-selecting follows only when Ctrl is not
                // also held.
                DragSelecting = !ctrl;
                ExtendSelection(tr, tc, ctrl);
            } else {
                CollapseSelection(tr, tc, ctrl);
            }
        }
        // Worked out before MoveToCell: only a plain click on the cell that is already active, in
        // a table that already had the focus, starts editing.
        editNow = !ctrl && !shift && tr == ActiveRow() && tc == ActiveCol() && hadFocus && !InEditingState();
        MoveToCell(tr, tc);
    }
    // Redraw resumes before any editor is opened.
    SetAllowRedraw(true);
    if (refused)
        return;
    if (editNow && StartEditingState()) {
        PassClickToEditor(e);
    } else if (Options().Contains(otoAlwaysEditing)) {
        // Under otoAlwaysEditing every click on a cell opens its editor and passes the click on.
        if (StartEditingState())
            PassClickToEditor(e);
    } else if (Options().Contains(otoMouseDragSelect) && !InEditingState()) {
        DragSelecting = true;
    } else if (shift) {
        DragSelecting = false;
    }
}

void TOvcTable::mouseMoveEvent(QMouseEvent* e)
{
    const int x = int(e->position().x()), y = int(e->position().y());
    if (resizeCol_ >= 0 || resizeRow_ >= 0) {
        // Only the marker follows the mouse; the column or row keeps its size until release.
        sizingPos_ = resizeCol_ >= 0 ? x : y;
        viewport()->update();
        return;
    }
    if (drag_) {
        drag_->DragMove(QPoint(x, y));
        int r = 0, c = 0;
        // The point is clamped into the viewport. A drop on a locked row or column gives -1, which
        // means no drop.
        HitTest(std::clamp(x, 0, viewport()->width() - 1), std::clamp(y, 0, viewport()->height() - 1), r, c);
        dropAt_ = moveCol_ >= 0 ? (c >= LockedCols() ? c : -1) : (r >= LockedRows() ? r : -1);
        viewport()->update();
        return;
    }
    if (!DragSelecting || !(e->buttons() & Qt::LeftButton))
        return;
    // Dragging above or below the viewport scrolls one row for each move event.
    if (y < 0)
        ScrollRows(-1);
    else if (y >= viewport()->height())
        ScrollRows(1);
    int r = 0, c = 0;
    HitTest(std::clamp(x, 0, viewport()->width() - 1), std::clamp(y, 0, viewport()->height() - 1), r, c);
    // Only main-area cells extend the selection, and only when the mouse reaches a cell other than
    // the active one.
    if (r >= LockedRows() && c >= LockedCols() && (r != ActiveRow() || c != ActiveCol())) {
        SetAllowRedraw(false);
        ExtendSelection(r, c, false);
        MoveToCell(r, c);
        SetAllowRedraw(true);
    }
}

void TOvcTable::mouseReleaseEvent(QMouseEvent* e)
{
    if (drag_) {
        // The button that ends a row or column drag is not passed on to the base class.
        FinishMove();
        return;
    }
    if (resizeCol_ >= 0) {
        // The size runs from the start of the column or row to the release point. For example, a
        // column starting at 100 released at x = 160 becomes 60 wide; a release at or before 100
        // leaves the size unchanged.
        const int w = sizingPos_ - GetColOffset(resizeCol_);
        if (w > 0)
            Columns()[resizeCol_]->SetWidth(w);
    } else if (resizeRow_ >= 0) {
        const int h = sizingPos_ - GetRowOffset(resizeRow_);
        if (h > 0)
            Rows().SetHeight(resizeRow_, h);
    }
    if (resizeCol_ >= 0 || resizeRow_ >= 0)
        viewport()->update();
    // The resize and drag-select state is cleared on every release, including a release that
    // neither resized nor selected.
    resizeCol_ = resizeRow_ = -1;
    DragSelecting = false;
    QAbstractScrollArea::mouseReleaseEvent(e);
}

void TOvcTable::mouseDoubleClickEvent(QMouseEvent* e)
{
    int r = 0, c = 0;
    // Design mode does not open editors.
    if (e->button() == Qt::LeftButton &&
        HitTest(int(e->position().x()), int(e->position().y()), r, c) == otrInMain && !Designing()) {
        if (StartEditingState())
            PassClickToEditor(e);
    }
}

void TOvcTable::wheelEvent(QWheelEvent* e)
{
    const int delta = e->angleDelta().y();
    // With Ctrl the wheel pages, rolling away from the user goes to the previous page. Without
    // Ctrl it moves one row.
    if (e->modifiers() & Qt::ControlModifier)
        ProcessCommand(delta <= 0 ? ccNextPage : ccPrevPage);
    else
        ProcessCommand(delta >= 0 ? ccUp : ccDown);
    e->accept();
}

// ---- scroll bars

void TOvcTable::ScrollBarsChanged()
{
    // Setting the range and value below can call scrollContentsBy, which returns early while this
    // flag is set instead of moving the model again.
    syncingBars_ = true;
    const bool v = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
    const bool h = scrollBars_ == ssHorizontal || scrollBars_ == ssBoth;
    setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    QScrollBar* vb = verticalScrollBar();
    vb->setRange(VScrollMin(), VScrollMax());
    // A page is the scrollable visible rows less one, and at least 1. For example, 12 visible rows
    // with 2 locked give a page step of 9.
    vb->setPageStep(std::max(1, static_cast<int>(VisibleRows().size()) - LockedRows() - 1));
    vb->setValue(VScrollPos());
    // The bars report while they are dragged only under otoThumbTrack.
    vb->setTracking(Options().Contains(otoThumbTrack));
    QScrollBar* hb = horizontalScrollBar();
    hb->setRange(0, HScrollMax());
    hb->setPageStep(std::max(1, static_cast<int>(VisibleCols().size()) - LockedCols() - 1));
    hb->setValue(HScrollPos());
    hb->setTracking(Options().Contains(otoThumbTrack));
    syncingBars_ = false;
    // The bars may take or give room.
    if (viewport()->width() != ClientWidth() || viewport()->height() != ClientHeight())
        QMetaObject::invokeMethod(this, [this] { SyncClientSize(); }, Qt::QueuedConnection);
}

void TOvcTable::scrollContentsBy(int, int)
{
    // The offsets are ignored. The model is moved to the bar values and the viewport repaints from
    // the model instead of shifting pixels.
    if (syncingBars_ || !created_)
        return;
    // An editor holding a value it cannot give up keeps the table where it is; otherwise the
    // edit goes on, the editor moving with its cell (out of sight while the cell is).
    if (InEditingState() && editingCell_ && !editingCell_->CanSaveEditedData(true)) {
        // Resetting the bars puts the thumbs back where the model still is.
        ScrollBarsChanged();
        return;
    }
    if (verticalScrollBar()->value() != TopRow())
        ThumbToRow(verticalScrollBar()->value());
    if (horizontalScrollBar()->value() != HScrollPos())
        ThumbToCol(horizontalScrollBar()->value());
    // The model may not land exactly on the thumb's value, so the bars are resynced to where it
    // did land.
    ScrollBarsChanged();
}

// ---- window

void TOvcTable::showEvent(QShowEvent* e)
{
    QAbstractScrollArea::showEvent(e);
    CreateWnd();
}

void TOvcTable::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    // Before CreateWnd, sizes are not passed on; CreateWnd takes them itself.
    if (created_)
        SyncClientSize();
}

void TOvcTable::PaintInvalidCells(const TOvcCellArray& cells)
{
    // When the whole table is invalid, the viewport is repainted in one go instead of cell by
    // cell.
    if (cells.Everything()) {
        viewport()->update();
        return;
    }
    for (const TOvcCellPos& p : cells.Cells()) {
        const QRect r = CellRectOf(p.Row, p.Col);
        // Cells that are out of sight have empty rectangles and need no repaint.
        if (!r.isEmpty())
            viewport()->update(r);
    }
}

void TOvcTable::paintEvent(QPaintEvent* e)
{
    QPainter p(viewport());
    const QRect clip = e->rect();
    const auto& rows = VisibleRows();
    const auto& cols = VisibleCols();
    for (size_t ri = 0; ri < rows.size(); ++ri) {
        const int top = rows[ri].Offset;
        // Each row ends where the next one starts, and the last row ends at RowMapEnd. For
        // example, offsets 0, 18, 36 with RowMapEnd 54 give a last row 18 high.
        const int bottom = ri + 1 < rows.size() ? rows[ri + 1].Offset : RowMapEnd();
        // Rows and columns wholly outside the repainted area are skipped.
        if (bottom <= clip.top() || top > clip.bottom())
            continue;
        for (size_t ci = 0; ci < cols.size(); ++ci) {
            const int left = cols[ci].Offset;
            const int right = ci + 1 < cols.size() ? cols[ci + 1].Offset : ColMapEnd();
            if (right <= clip.left() || left > clip.right())
                continue;
            PaintCell(p, rows[ri].Num, cols[ci].Num, QRect(left, top, right - left, bottom - top));
        }
    }
    // The unused area right of the last column and below the last row.
    if (OnPaintUnusedArea) {
        OnPaintUnusedArea();
    } else {
        const QColor unused = ScreenQColor(ColorUnused());
        // The right strip is full height. The bottom strip stops at ColMapEnd, so the corner is
        // filled only once.
        if (ColMapEnd() < viewport()->width())
            p.fillRect(QRect(ColMapEnd(), 0, viewport()->width() - ColMapEnd(), viewport()->height()), unused);
        if (RowMapEnd() < viewport()->height())
            p.fillRect(QRect(0, RowMapEnd(), ColMapEnd(), viewport()->height() - RowMapEnd()), unused);
    }
    // The frame, drop line, dragged image and resize marker are painted after the cells so they
    // lie on top.
    PaintActiveFrame(p);
    if (drag_) {
        PaintDropLine(p);
        drag_->Paint(p);
    }
    if (resizeCol_ >= 0 || resizeRow_ >= 0) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        if (resizeCol_ >= 0)
            p.drawLine(sizingPos_, 0, sizingPos_, viewport()->height());
        else
            p.drawLine(0, sizingPos_, viewport()->width(), sizingPos_);
    }
}

bool TOvcTable::StartMove(int rowNum, int colNum, const QPoint& at)
{
    QRect from;
    if (colNum >= 0) {
        // A column's head is taken from row 0 when that row can be placed, otherwise from the
        // first visible row. Its image spans from the top down to RowMapEnd.
        const QRect head = CellRectOf(0, colNum).isEmpty() ? CellRectOf(VisibleRows().front().Num, colNum)
                                                           : CellRectOf(0, colNum);
        from = QRect(head.left(), 0, head.width(), RowMapEnd());
    } else {
        const QRect head = CellRectOf(rowNum, VisibleCols().front().Num);
        from = QRect(0, head.top(), ColMapEnd(), head.height());
    }
    // An unplaceable head gives no drag, and the caller goes on to selection.
    if (from.isEmpty())
        return false;
    // The image of the moved row or column over the button face.
    QPixmap image(from.size());
    image.fill(ScreenQColor(clBtnFace));
    // Only the row or column is rendered over the button face, at the pixmap's origin.
    viewport()->render(&image, QPoint(), QRegion(from));
    drag_ = std::make_unique<TOvcDragShow>(image, from, at);
    moveRow_ = rowNum;
    moveCol_ = colNum;
    // The drop starts at the source itself, so a release without moving changes nothing.
    dropAt_ = colNum >= 0 ? colNum : rowNum;
    viewport()->setCursor(colNum >= 0 ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    return true;
}

void TOvcTable::FinishMove()
{
    const int from = moveCol_ >= 0 ? moveCol_ : moveRow_;
    const int to = dropAt_;
    const bool col = moveCol_ >= 0;
    // The drag state is cleared before the exchanges, so the repaints they cause show no drop
    // line.
    drag_.reset();
    moveRow_ = moveCol_ = dropAt_ = -1;
    viewport()->unsetCursor();
    // Successive exchanges of neighbours carry the row or column to its new place.
    if (to >= 0 && to != from) {
        SetAllowRedraw(false);
        const int step = to > from ? 1 : -1;
        // Each exchange carries the item one step. For example, from 2 to 5 exchanges (2, 3), (3,
        // 4), (4, 5), so columns 3 to 5 each move one place left.
        for (int i = from; i != to; i += step) {
            if (col)
                Columns().Exchange(i, i + step);
            else
                Rows().Exchange(i, i + step);
        }
        SetAllowRedraw(true);
    }
    viewport()->update();
}

void TOvcTable::PaintDropLine(QPainter& p)
{
    if (dropAt_ < 0)
        return;
    p.save();
    // XOR keeps the line visible on any background.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(Qt::white, 3));
    if (moveCol_ >= 0) {
        const int left = GetColOffset(dropAt_);
        if (left >= 0) {
            // Moving forward marks the far edge of the target, and moving back marks its near
            // edge, which is the side the item will land on. A negative offset means the target is
            // out of sight.
            const int x = dropAt_ > moveCol_ ? left + ColWidth(dropAt_) - 1 : left;
            p.drawLine(x, 0, x, RowMapEnd());
        }
    } else {
        const int top = GetRowOffset(dropAt_);
        if (top >= 0) {
            const int y = dropAt_ > moveRow_ ? top + RowHeight(dropAt_) - 1 : top;
            p.drawLine(0, y, ColMapEnd(), y);
        }
    }
    p.restore();
}

void TOvcTable::PaintCell(QPainter& p, int rowNum, int colNum, const QRect& r)
{
    const bool locked = rowNum < LockedRows() || colNum < LockedCols();
    const bool edited = InEditingState() && rowNum == ActiveRow() && colNum == ActiveCol() && !EditorHidden();
    // The edited cell is covered by its editor, which keeps the cell painting away from it; a
    // hidden editor lets the cell paint normally.
    if (edited) {
        // The editor covers the cell; only its grid lines are the table's.
        PaintGridLines(p, r, locked);
        return;
    }
    TOvcBaseTableCell* cell = GetCell(rowNum, colNum);
    if (cell) {
        TOvcCellAttributes a;
        a.Font = font();
        cell->ResolveAttributes(rowNum, colNum, a);
        TOvcCellData data;
        DoGetCellData(rowNum, colNum, data, cdpForPaint);
        // Each cell paints inside its own rectangle.
        p.setClipRect(r);
        cell->Paint(p, r, rowNum, colNum, a, data);
        p.setClipping(false);
    } else {
        // A position without a cell object is filled with the table's colour.
        p.fillRect(r, ScreenQColor(Color()));
    }
    PaintGridLines(p, r, locked);
}

void TOvcTable::PaintGridLines(QPainter& p, const QRect& r, bool locked)
{
    const TOvcGridPen& pen = locked ? GridPenSet().LockedGrid() : GridPenSet().NormalGrid();
    if (pen.Effect == geNone || pen.Style == psClear)
        return;
    const QBrush back(ScreenQColor(Color()));
    // The background, and each pen, is changed only when it differs, because this runs for every
    // cell. The opaque background fills the gaps of dashed and dotted lines with the table colour.
    if (p.background() != back) {
        p.setBackground(back);
        p.setBackgroundMode(Qt::OpaqueMode);
    }
    const int l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
    auto line = [&](TColor colour, int x1, int y1, int x2, int y2) {
        const QPen qpen(ScreenQColor(colour), 1, QtPenStyle(pen.Style));
        if (p.pen() != qpen)
            p.setPen(qpen);
        p.drawLine(x1, y1, x2, y2);
    };
    // Each cell draws only its right and bottom lines, so its left and top lines come from the
    // cells before it. ge3D adds its own top and left lines in the second colour.
    switch (pen.Effect) {
    case geVertical: line(pen.NormalColor, rt, t, rt, b); break;
    case geHorizontal: line(pen.NormalColor, l, b, rt, b); break;
    case geBoth:
        line(pen.NormalColor, rt, t, rt, b);
        line(pen.NormalColor, l, b, rt, b);
        break;
    case ge3D:
        line(pen.SecondColor, l, t, rt, t);
        line(pen.SecondColor, l, t, l, b);
        line(pen.NormalColor, rt, t, rt, b);
        line(pen.NormalColor, l, b, rt, b);
        break;
    default: break;
    }
}

void TOvcTable::PaintActiveFrame(QPainter& p)
{
    // No frame while editing, because the editor marks the cell instead.
    if (InEditingState())
        return;
    const QRect cell = CellRectOf(ActiveRow(), ActiveCol());
    if (cell.isEmpty())
        return;
    const bool focused = hasFocus();
    // Separate pens are used for the focused and the unfocused table.
    const TOvcGridPen& pen = focused ? GridPenSet().CellWhenFocused() : GridPenSet().CellWhenUnfocused();
    if (pen.Effect == geNone || pen.Style == psClear)
        return;
    // One pixel inside the grid lines.
    const QRect r = cell.adjusted(1, 1, -2, -2);
    // Saved and restored so that the frame's pen and background do not carry over into the drag
    // painting after it.
    p.save();
    p.setBackground(ScreenQColor(focused ? Colors().ActiveFocused : Colors().ActiveUnfocused));
    p.setBackgroundMode(Qt::OpaqueMode);
    auto line = [&](TColor colour, int x1, int y1, int x2, int y2) {
        p.setPen(QPen(ScreenQColor(colour), 1, QtPenStyle(pen.Style)));
        p.drawLine(x1, y1, x2, y2);
    };
    const int l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
    const bool vertical = pen.Effect == geVertical || pen.Effect == geBoth || pen.Effect == ge3D;
    const bool horizontal = pen.Effect == geHorizontal || pen.Effect == geBoth || pen.Effect == ge3D;
    // Under ge3D the top and left edges use the second colour; the bottom and right edges always
    // use the normal colour.
    const TColor first = pen.Effect == ge3D ? pen.SecondColor : pen.NormalColor;
    if (horizontal) {
        line(first, l, t, rt, t);
        line(pen.NormalColor, l, b, rt, b);
    }
    if (vertical) {
        line(first, l, t, l, b);
        line(pen.NormalColor, rt, t, rt, b);
    }
    p.restore();
}

} // namespace korval
