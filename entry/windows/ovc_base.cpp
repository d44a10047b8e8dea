/*
 * Carries the machinery the controls share: control messages, sent at once or through a queued
 * call to any object that is a TOvcMessageTarget; entry and exit notices posted from focus
 * changes; key presses turned into TOvcKeyMessage and typed characters; attached caption labels;
 * and owned item collections. A control's focus-out posts om_AfterExit and its focus-in posts
 * om_AfterEnter. A return from another window, a menu or the menu bar posts no entry and takes
 * back an exit still queued. Keys meet ShortcutOverride first, where keys the controller's tables
 * bind are claimed, then keyPressEvent, OvcKeyDown and the character hooks. A collection registers
 * with its owner's streamer, and an item joins a collection in its own constructor, steered by
 * g_adding while Add runs.
 */
#include "entry/windows/ovc_base.h"

#include "entry/windows/ovc_controller.h"
#include "entry/ovc_exceptions.h"
#include "entry/windows/ovc_key_map.h"
#include "entry/ovc_strings.h"
#include "platform/char_sets.h"
#include "platform/message_dlg.h"
#include "platform/windows/win1252.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QWheelEvent>

#include <algorithm>
#include <cctype>
#include <string>

namespace korval {

namespace {

// Objects that are not a TOvcMessageTarget take no messages: the cast fails and the message is
// dropped without error.
void deliver(QObject* target, const TOvcMessage& msg)
{
    if (auto* t = dynamic_cast<TOvcMessageTarget*>(target))
        t->OvcMessage(msg);
}

// A C-style identifier is a letter or underscore first, then letters, digits and underscores:
// "Edit" passes, while "1Edit" and the empty string fail. The uint8_t casts keep bytes above 127
// valid for the <cctype> calls.
bool isIdentifier(const std::string& s)
{
    if (s.empty() || !(std::isalpha(uint8_t(s[0])) || s[0] == '_'))
        return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(uint8_t(c)) || c == '_'; });
}

// The collection a collectible control being made by TOvcCollection::Add belongs to.
TOvcCollection* g_adding = nullptr;

// With create false, an owner that never made a streamer yields nullptr, as does an owner of any
// other type.
TOvcCollectionStreamer* streamerOf(QObject* owner, bool create)
{
    if (auto* c = dynamic_cast<TOvcComponent*>(owner))
        return c->CollectionStreamer(create);
    if (auto* c = dynamic_cast<TOvcCustomControl*>(owner))
        return c->CollectionStreamer(create);
    return nullptr;
}

bool isCollectionOwner(QObject* owner)
{
    return dynamic_cast<TOvcComponent*>(owner) || dynamic_cast<TOvcCustomControl*>(owner);
}

} // namespace

bool IsFocusAwayFromWindow(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
           reason == Qt::MenuBarFocusReason;
}

// A null target drops the message; the lambda holds its own copy of msg, so the caller's copy may
// go before delivery.
void PostOvcMessage(QObject* target, const TOvcMessage& msg)
{
    if (!target)
        return;
    // The target is the context: a target destroyed before delivery drops the call.
    QMetaObject::invokeMethod(target, [target, msg] { deliver(target, msg); }, Qt::QueuedConnection);
}

void SendOvcMessage(QObject* target, const TOvcMessage& msg)
{
    if (target)
        deliver(target, msg);
}

// The walk starts at the parent, so a control that is itself a window is never returned; a frame
// carrying a controller among its direct children stops the walk before the window.
QWidget* GetImmediateParentForm(const QWidget* control)
{
    if (!control)
        return nullptr;
    for (QWidget* p = control->parentWidget(); p; p = p->parentWidget())
        if (p->isWindow() || FindController(p))
            return p;
    return nullptr;
}

// Looks at direct children only; with several controllers, the first in child order wins.
TOvcController* FindController(const QObject* form)
{
    if (!form)
        return nullptr;
    for (QObject* child : form->children())
        if (auto* c = qobject_cast<TOvcController*>(child))
            return c;
    return nullptr;
}

void ResolveController(const QObject* form, TOvcController*& controller)
{
    if (!controller)
        controller = FindController(form);
}

// Numbers count from 1 upward: with baseName "Edit" and an Edit1 already under owner, Edit2 is
// returned. findChild searches all descendants, so a name taken deep in the tree is skipped too,
// and a null owner always gives "Edit1". The name is checked before the loop, so an invalid one
// throws without searching.
std::string GenerateComponentName(const QObject* owner, const std::string& baseName)
{
    if (!isIdentifier(baseName))
        throw EOvcException("'" + baseName + "' is not a valid component name");
    for (int n = 1;; ++n) {
        std::string name = baseName + std::to_string(n);
        if (!owner || !owner->findChild<QObject*>(QString::fromStdString(name)))
            return name;
    }
}

void FocusNextControl(QWidget* from, bool previous)
{
    if (!from)
        return;
    QWidget* w = from;
    // The guard bounds the walk should the focus chain never lead back to from.
    for (int guard = 0; guard < 10000; ++guard) {
        w = previous ? w->previousInFocusChain() : w->nextInFocusChain();
        if (!w || w == from)
            return;
        // Skips widgets of other windows, hidden or disabled widgets, and widgets whose focus
        // policy lacks Tab; the reason given tells the target the move came from Tab or Shift+Tab.
        if (w->window() == from->window() && w->isVisible() && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(previous ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return;
        }
    }
}

void HandleControlException(const std::exception& e)
{
    MessageDlg(std::string("An exception occured!\r") + e.what(), TMsgDlgType::mtError, mbOK);
}

// ---- TOvcCollectionStreamer

void TOvcCollectionStreamer::Register(TOvcCollection* c)
{
    // A collection registered twice is held once, so one Unregister removes it.
    if (std::find(collections_.begin(), collections_.end(), c) == collections_.end())
        collections_.push_back(c);
}

void TOvcCollectionStreamer::Unregister(TOvcCollection* c)
{
    collections_.erase(std::remove(collections_.begin(), collections_.end(), c), collections_.end());
}

// The first registered collection with that item class wins; none raises rather than returning
// nullptr.
TOvcCollection* TOvcCollectionStreamer::CollectionFor(const std::string& itemClassName) const
{
    for (TOvcCollection* c : collections_)
        if (c->ItemClassName() == itemClassName)
            return c;
    throw EOvcException(GetLibraryString(SCCantFindCollection));
}

// ---- TOvcComponent, TOvcGraphicControl

TOvcComponent::TOvcComponent(QObject* owner) : QObject(owner) {}

TOvcComponent::~TOvcComponent()
{
    // Read through Destroying(); it is set before the base destructors run.
    destroying_ = true;
}

TOvcCollectionStreamer* TOvcComponent::CollectionStreamer(bool create)
{
    // The streamer is made on first demand with create true, as TOvcCollection's constructor asks;
    // later calls return the same one.
    if (!streamer_ && create)
        streamer_ = std::make_unique<TOvcCollectionStreamer>();
    return streamer_.get();
}

TOvcGraphicControl::TOvcGraphicControl(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

// ---- TOvcLabelInfo

void TOvcLabelInfo::SetOffsets(int x, int y)
{
    // Unchanged offsets do nothing; a change calls changed_, which for an attachment re-places the
    // label at once.
    if (x == x_ && y == y_)
        return;
    x_ = x;
    y_ = y;
    if (changed_)
        changed_();
}

void TOvcLabelInfo::SetVisible(bool v)
{
    // Unchanged visibility fires nothing, so setting Visible true twice does not remake the label.
    if (v == visible_)
        return;
    visible_ = v;
    if (OnVisibleChange)
        OnVisibleChange();
}

// ---- TOvcLabelAttachment

TOvcLabelAttachment::TOvcLabelAttachment(QWidget* control) : control_(control), info_([this] { Place(); })
{
    info_.OnVisibleChange = [this] { VisibilityChanged(); };
    PostPlace = [this] {
        // The default re-placement runs as a queued call with the control as context. It waits
        // until the current move or resize is done, and it is dropped if the control goes first.
        QMetaObject::invokeMethod(control_, [this] { Place(); }, Qt::QueuedConnection);
    };
}

TOvcLabelAttachment::~TOvcLabelAttachment()
{
    // The label goes with its control.
    delete label_.data();
}

TOvcAttachedLabel* TOvcLabelAttachment::Label() const
{
    if (!label_)
        throw EOvcException(GetLibraryString(SCLabelNotAttached));
    return label_.data();
}

void TOvcLabelAttachment::Place()
{
    if (label_)
        label_->Place();
}

// Only ShowToParent and HideToParent follow the control's own show and hide; the label shares the
// control's parent, so a whole window showing or hiding takes both along.
void TOvcLabelAttachment::ControlEvent(QEvent* e)
{
    if (!label_)
        return;
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        if (PostPlace)
            PostPlace();
        break;
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        label_->setVisible(e->type() == QEvent::ShowToParent);
        break;
    default:
        break;
    }
}

// Any old label goes first, so setting Visible false removes it and setting it true makes a fresh
// one.
void TOvcLabelAttachment::VisibilityChanged()
{
    delete label_.data();
    if (!info_.Visible())
        return;
    QWidget* parent = control_->parentWidget();
    QWidget* form = GetImmediateParentForm(control_);
    std::string base = control_->objectName().toStdString() + "Label";
    std::string name = base;
    // A name already used in the form gets a number: if "Edit1Label" exists, GenerateComponentName
    // gives "Edit1Label1".
    if (form && form->findChild<QObject*>(QString::fromStdString(name)))
        name = GenerateComponentName(form, base);
    label_ = new TOvcAttachedLabel(parent, this);
    label_->setObjectName(QString::fromStdString(name));
    label_->setText(FromWin1252(name));
    label_->adjustSize();
    // Offsets reset to 0, 0: the label's left edge meets the control's left edge, and its bottom
    // meets the control's top.
    info_.StoreOffsets(0, 0);
    label_->Place();
    // Shown when the control would be shown within its parent, or always when there is no parent;
    // raise then keeps it above its siblings.
    label_->setVisible(control_->isVisibleTo(parent ? parent : control_) || !parent);
    label_->raise();
}

// Inverse of Place: a control at (10, 50) and a 15-high label at (10, 30) give offsets (0, 30 + 15
// - 50) = (0, -5). Place then puts the label back at y = 50 - 5 - 15 = 30. StoreOffsets avoids
// re-placing the label during the move.
void TOvcLabelAttachment::MovedByHand()
{
    if (label_)
        info_.StoreOffsets(label_->x() - control_->x(), label_->y() + label_->height() - control_->y());
}

// ---- TOvcCustomControl

TOvcCustomControl::TOvcCustomControl(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Re-placement goes through om_PositionLabel in the control message queue, which OvcMessage
    // handles.
    label_.PostPlace = [this] { PostOvcMessage(this, {om_PositionLabel, 0, this, nullptr}); };
}

TOvcCustomControl::~TOvcCustomControl()
{
    destroying_ = true;
}

TOvcCollectionStreamer* TOvcCustomControl::CollectionStreamer(bool create)
{
    if (!streamer_ && create)
        streamer_ = std::make_unique<TOvcCollectionStreamer>();
    return streamer_.get();
}

void TOvcCustomControl::OvcMessage(const TOvcMessage& msg)
{
    switch (msg.Msg) {
    case om_AfterEnter: DoAfterEnter(); break;
    // A taken-back exit swallows one queued om_AfterExit; the flag then clears, so later exits
    // fire.
    case om_AfterExit:
        exitPending_ = false;
        if (exitTakenBack_)
            exitTakenBack_ = false;
        else
            DoAfterExit();
        break;
    case om_PositionLabel: PositionLabel(); break;
    default: break;
    }
}

void TOvcCustomControl::DoAfterEnter()
{
    // The handler is copied before the call, so it may reassign AfterEnter while it runs.
    if (auto ev = AfterEnter)
        ev(this);
}

void TOvcCustomControl::DoAfterExit()
{
    if (auto ev = AfterExit)
        ev(this);
}

void TOvcCustomControl::DoOnMouseWheel(uint8_t shift, int delta, int x, int y)
{
    if (auto ev = OnMouseWheel)
        ev(this, shift, delta, x, y);
}

bool TOvcCustomControl::event(QEvent* e)
{
    // The attachment sees every event before the widget does, including Move, Resize and the show
    // and hide events.
    label_.ControlEvent(e);
    return QWidget::event(e);
}

void TOvcCustomControl::focusInEvent(QFocusEvent* e)
{
    // The keys come back from another window, a menu or the menu bar to the control they left:
    // the operator never left it, and finds it as it was (its text, caret and selection), not
    // entered afresh. An exit still waiting in the queue (the window lost the activation and had
    // it back before anything ran: a window the program showed without meaning it to take the
    // keys) is taken back.
    const bool comingBack = away_ && IsFocusAwayFromWindow(e->reason());
    away_ = false;
    if (comingBack) {
        if (exitPending_) {
            exitPending_ = false;
            exitTakenBack_ = true;
        }
        QWidget::focusInEvent(e);
        return;
    }
    PostOvcMessage(this, {om_AfterEnter, 0, this, nullptr});
    QWidget::focusInEvent(e);
}

void TOvcCustomControl::focusOutEvent(QFocusEvent* e)
{
    // Trace: the focus goes to another window, so away_ and exitPending_ are set and om_AfterExit
    // is queued. If the focus comes back before the queue runs, focusInEvent sets exitTakenBack_
    // and posts no om_AfterEnter, and the queued exit then fires nothing. If the exit already ran,
    // AfterExit has fired, but the return still posts no entry.
    away_ = IsFocusAwayFromWindow(e->reason());
    // Only an exit away from the window can be taken back; leaving for another control of the
    // window always fires AfterExit.
    exitPending_ = away_;
    PostOvcMessage(this, {om_AfterExit, 0, this, nullptr});
    QWidget::focusOutEvent(e);
}

// The label follows moves and resizes through event(), not here.
void TOvcCustomControl::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
}

void TOvcCustomControl::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
}

void TOvcCustomControl::wheelEvent(QWheelEvent* e)
{
    // The position is local to the control, and the delta is the vertical angle; the handler runs
    // before the base class sees the event.
    QPoint p = e->position().toPoint();
    DoOnMouseWheel(ShiftFlagsFromQt(e->modifiers()), e->angleDelta().y(), p.x(), p.y());
    QWidget::wheelEvent(e);
}

// ---- TOvcCustomControlEx

TOvcCustomControlEx::TOvcCustomControlEx(QWidget* parent) : TOvcCustomControl(parent)
{
    // Lets input methods deliver composed text to inputMethodEvent.
    setAttribute(Qt::WA_InputMethodEnabled);
}

void TOvcCustomControlEx::SetController(TOvcController* c)
{
    controller_ = c;
}

TOvcController* TOvcCustomControlEx::EnsureController()
{
    // A controller found here is kept. One destroyed later reads as null through the QPointer and
    // is looked up again.
    if (!controller_)
        controller_ = FindController(GetImmediateParentForm(this));
    if (!controller_)
        throw ENoControllerAssigned();
    return controller_;
}

void TOvcCustomControlEx::CreateWnd()
{
    // An ENoControllerAssigned thrown here is caught by event(), which shows it.
    EnsureController();
}

uint16_t TOvcCustomControlEx::PeekCommand(uint8_t key, uint8_t shift) const
{
    // Looks the controller up without storing it, since the method is const; with no controller,
    // no key is a command.
    TOvcController* c = controller_ ? controller_.data() : FindController(GetImmediateParentForm(this));
    return c ? c->EntryCommands().Peek(key, shift) : uint16_t(ccNotCommand);
}

uint16_t TOvcCustomControlEx::TranslateKey(const TOvcKeyMessage& msg)
{
    // Unlike PeekCommand, this resolves and keeps the controller, and it throws when there is
    // none.
    return EnsureController()->EntryCommands().Translate(msg.Key, msg.Shift);
}

void TOvcCustomControlEx::OvcKeyDown(TOvcKeyMessage&) {}

bool TOvcCustomControlEx::OvcKeyChar(char)
{
    return false;
}

bool TOvcCustomControlEx::OvcKeyWide(char32_t)
{
    return false;
}

namespace {

// The characters of a typed text, one code point each (a letter outside the first plane comes as
// two halves).
std::u32string TypedChars(const QString& text)
{
    std::u32string chars;
    for (char32_t c : text.toUcs4())
        chars += c;
    return chars;
}

} // namespace

bool TOvcCustomControlEx::TypeText(const QString& text)
{
    bool used = false;
    for (char32_t c : TypedChars(text)) {
        // OvcKeyChar is called before the OR, so every character reaches the control even after
        // one was used. A negative byte means the 8-bit set lacks the character, which then goes
        // to OvcKeyWide.
        if (const int b = Win1252Byte(c); b >= 0)
            used = OvcKeyChar(static_cast<char>(b)) || used;
        else
            used = OvcKeyWide(c) || used;
    }
    return used;
}

bool TOvcCustomControlEx::wantsShortcut(const QKeyEvent* e) const
{
    TOvcKey k = OvcKeyFromEvent(e);
    // A key with no virtual-key value is never claimed.
    if (k.Key == 0)
        return false;
    TOvcController* c = controller_ ? controller_.data() : FindController(GetImmediateParentForm(this));
    // Any pending command state takes the next key, whatever it is.
    if (c && c->EntryCommands().State() != 0)
        return true;  // the key completes a sequence or is taken literally
    uint16_t r = PeekCommand(k.Key, k.Shift);
    // Otherwise only keys the tables bind are claimed; ccNotCommand and ccNoPartial leave the
    // shortcut to its menu or action.
    return r != ccNotCommand && r != ccNoPartial;
}

bool TOvcCustomControlEx::event(QEvent* e)
{
    try {
        switch (e->type()) {
        case QEvent::Polish:
        case QEvent::Show:
            // Whichever of Polish and Show comes first runs CreateWnd, and only once.
            if (!created_) {
                created_ = true;
                CreateWnd();
            }
            break;
        case QEvent::ShortcutOverride:
            // Keys our tables bind are ours, even when a menu or action has the same shortcut.
            if (wantsShortcut(static_cast<QKeyEvent*>(e))) {
                e->accept();
                return true;
            }
            break;
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(e);
            // QWidget::event would use Tab and Shift+Tab to move the focus without calling
            // keyPressEvent, so a control that wants them is handed them directly.
            if ((ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) && WantsTabKey()) {
                keyPressEvent(ke);
                return true;
            }
            break;
        }
        default:
            break;
        }
        return TOvcCustomControl::event(e);
    } catch (const std::exception& ex) {
        HandleControlException(ex);
        return true;
    }
}

void TOvcCustomControlEx::focusInEvent(QFocusEvent* e)
{
    // A pending two-key sequence never crosses from one control to another.
    if (controller_)
        controller_->EntryCommands().ResetCommandProcessor();
    TOvcCustomControl::focusInEvent(e);
}

void TOvcCustomControlEx::keyPressEvent(QKeyEvent* e)
{
    TOvcKey k = OvcKeyFromEvent(e);
    TOvcKeyMessage msg;
    msg.Key = k.Key;
    msg.Shift = k.Shift;
    msg.Text = ToWin1252(e->text());
    // A key held with Ctrl types no letter: it is the control character of that letter (typed
    // only after ccCtrlChar), as a desktop's keyboard gives it, and no other character at all.
    // Ctrl with Alt is left alone: some keyboards type their third-level characters with it.
    const Qt::KeyboardModifiers mods = e->modifiers();
    // Ctrl+A with text "a": 'a' rises to 'A' (65), and 65 - '@' (64) = 1. Ctrl+[ gives 27. A
    // character already below 32 is kept, and any other, such as '1', is dropped.
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
        std::string typed;
        for (char ch : msg.Text) {
            const char up = (ch >= 'a' && ch <= 'z') ? char(ch - 'a' + 'A') : ch;
            if (up >= '@' && up <= '_')
                typed += char(up - '@');
            else if (static_cast<unsigned char>(ch) < 32)
                typed += ch;
        }
        msg.Text = typed;
    }
    msg.AutoRepeat = e->isAutoRepeat();
    // OvcKeyDown sees the key first; the characters are typed only when it leaves Handled false.
    OvcKeyDown(msg);
    bool used = msg.Handled;
    // The characters typed, each as itself: a letter the 8-bit set lacks is no "?".
    if (!used && (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier))
        for (char ch : msg.Text)
            used = OvcKeyChar(ch) || used;
    else if (!used)
        used = TypeText(e->text());
    // An ignored key press goes on to the parent widget, as Qt passes unused key presses up.
    if (used)
        e->accept();
    else
        e->ignore();
}

// Only the committed string is typed, and the event is accepted whether or not any character was
// used.
void TOvcCustomControlEx::inputMethodEvent(QInputMethodEvent* e)
{
    // Text from an input method is typed text.
    TypeText(e->commitString());
    e->accept();
}

QVariant TOvcCustomControlEx::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImEnabled)
        return true;
    return TOvcCustomControl::inputMethodQuery(query);
}

// ---- TOvcCollectibleControl

TOvcCollectibleControl::TOvcCollectibleControl(QObject* owner)
    : TOvcCustomControl(qobject_cast<QWidget*>(owner))
{
    // A component owner gives no parent widget, because qobject_cast yields null; a control owner
    // becomes the parent.
    if (!isCollectionOwner(owner))
        throw EOvcException(GetLibraryString(SCNotOvcDescendant));
    TOvcCollectionStreamer* s = streamerOf(owner, false);
    // While Add runs for one of this owner's collections, the item joins that collection;
    // otherwise it joins the owner's first registered collection.
    if (g_adding && g_adding->Owner() == owner)
        collection_ = g_adding;
    else if (s && !s->Collections().empty())
        collection_ = s->Collections().front();
    if (!collection_)
        throw EOvcException(GetLibraryString(SCNoCollection));
    collection_->items_.push_back(this);
    // Add calls changed itself after the factory returns, so an item made there is announced once.
    if (collection_ != g_adding)
        collection_->changed();
}

TOvcCollectibleControl::~TOvcCollectibleControl()
{
    // The collection drops the pointer. When the collection itself deletes the item, it clears
    // collection_ first, so this call is skipped.
    if (collection_)
        collection_->itemRemoved(this);
}

std::string TOvcCollectibleControl::GetBaseName() const
{
    // Strips the namespace from the meta-object's class name: "korval::TFoo" gives "TFoo".
    std::string name = metaObject()->className();
    auto p = name.rfind("::");
    return p == std::string::npos ? name : name.substr(p + 2);
}

void TOvcCollectibleControl::SetName(const std::string& name)
{
    if (objectName().toStdString() == name)
        return;
    setObjectName(QString::fromStdString(name));
    // A rename fires OnChanged only, with no om_ItemAdded to the owner.
    if (collection_ && collection_->OnChanged)
        collection_->OnChanged(collection_);
}

// ---- TOvcCollection

TOvcCollection::TOvcCollection(QObject* owner, std::string itemClassName, TItemFactory itemClass)
    : owner_(owner), itemClassName_(std::move(itemClassName)), itemClass_(std::move(itemClass))
{
    if (!isCollectionOwner(owner))
        throw EOvcException(GetLibraryString(SCNotOvcDescendant));
    // Makes the owner's streamer when it has none.
    streamerOf(owner, true)->Register(this);
}

TOvcCollection::~TOvcCollection()
{
    if (owner_)
        if (TOvcCollectionStreamer* s = streamerOf(owner_, false))
            s->Unregister(this);
    // The items are swapped out and their collection_ cleared before each is deleted. An item's
    // destructor then neither edits the vector being walked nor calls back into this collection.
    std::vector<TOvcCollectibleControl*> items;
    items.swap(items_);
    for (auto* item : items) {
        item->collection_ = nullptr;
        delete item;
    }
}

TOvcCollectibleControl* TOvcCollection::Add()
{
    if (!itemClass_)
        throw EOvcException(GetLibraryString(SCItemClassNotSet));
    // The previous value is saved and restored, on success and on throw, so an Add nested inside a
    // factory leaves the outer Add's target in place.
    TOvcCollection* previous = g_adding;
    g_adding = this;
    TOvcCollectibleControl* item = nullptr;
    try {
        item = itemClass_(owner_);
    } catch (...) {
        g_adding = previous;
        throw;
    }
    g_adding = previous;
    // A null item skips the hand-over, but itemAdded still runs and announces a change.
    if (item && item->collection_ != this) {
        // A factory that made its item elsewhere: take it here.
        if (item->collection_)
            item->collection_->itemRemoved(item);
        item->collection_ = this;
        items_.push_back(item);
    }
    itemAdded(item);
    return item;
}

void TOvcCollection::itemAdded(TOvcCollectibleControl*)
{
    changed();
}

void TOvcCollection::changed()
{
    if (!ownerDestroying())
        SendOvcMessage(owner_, {om_ItemAdded, 0, owner_, nullptr});
    if (OnChanged)
        OnChanged(this);
}

void TOvcCollection::itemRemoved(TOvcCollectibleControl* item)
{
    items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
    item->collection_ = nullptr;
    // Clear and an owner in teardown stay silent; Clear announces once at its end.
    if (!clearing_ && !ownerDestroying() && OnChanged)
        OnChanged(this);
}

bool TOvcCollection::ownerDestroying() const
{
    // An owner already gone counts as destroying; an owner of another type never does.
    if (!owner_)
        return true;
    if (auto* c = dynamic_cast<TOvcComponent*>(owner_.data()))
        return c->Destroying();
    if (auto* c = dynamic_cast<TOvcCustomControl*>(owner_.data()))
        return c->Destroying();
    return false;
}

void TOvcCollection::Clear()
{
    clearing_ = true;
    std::vector<TOvcCollectibleControl*> items;
    items.swap(items_);
    for (auto* item : items) {
        item->collection_ = nullptr;
        delete item;
    }
    clearing_ = false;
    changed();
}

TOvcCollectibleControl* TOvcCollection::GetItem(int index) const
{
    // Out-of-range indices, negative ones included, give nullptr.
    return index >= 0 && index < GetCount() ? items_[size_t(index)] : nullptr;
}

TOvcCollectibleControl* TOvcCollection::ItemByName(const std::string& name) const
{
    for (auto* item : items_)
        if (item->objectName().toStdString() == name)
            return item;
    return nullptr;
}

int TOvcCollection::IndexOf(const TOvcCollectibleControl* item) const
{
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : int(it - items_.begin());
}

// ---- TOvcAttachedLabel

TOvcAttachedLabel::TOvcAttachedLabel(QWidget* parent, TOvcLabelAttachment* attachment)
    : QLabel(parent), attachment_(attachment), control_(attachment->control_)
{
    setAutoFillBackground(true);  // not transparent
    // A mnemonic in the label's text moves the focus to the control.
    setBuddy(control_);
}

void TOvcAttachedLabel::Place()
{
    if (!control_)
        return;
    // placing_ marks this move as Place's own, so moveEvent does not store it as offsets.
    // adjustSize runs first to give the height the bottom edge is placed from.
    placing_ = true;
    adjustSize();
    move(control_->x() + attachment_->info_.OffsetX(), control_->y() + attachment_->info_.OffsetY() - height());
    placing_ = false;
}

void TOvcAttachedLabel::moveEvent(QMoveEvent* e)
{
    // Any other move, whether by code or by hand, stores the new offsets.
    if (!placing_ && control_)
        attachment_->MovedByHand();
    QLabel::moveEvent(e);
}

} // namespace korval
