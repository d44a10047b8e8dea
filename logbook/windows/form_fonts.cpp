/*
 * Applies the configured fonts to a form's controls. Each control is sorted into a font class by
 * its type, and each class takes one of three configured fonts. Some classes also get a fixed row
 * or field height derived from that font. SetFormFont also scales the form by the configured form
 * scale. ScaleAllForms re-runs this on the open windows after the scale or the screen changes,
 * first undoing the old scale.
 */
#include "logbook/windows/form_fonts.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTableView>

#include <algorithm>
#include <QTextEdit>

#include "logbook/config_record.h"
#include "logbook/windows/form_placement.h"
#include "platform/windows/win1252.h"

namespace korval {

namespace {
bool Is(const QWidget* w, const char* className)
{
    // This matches on the Qt meta-object class name, so the program's controls are recognised
    // without including their headers.
    return w->inherits(className);
}

int EvenUp(int h)
{
    // An odd height is raised by one: 17 gives 18, while 16 stays 16.
    return (h % 2) ? h + 1 : h;
}
} // namespace

int FontClassOf(const QWidget* w)
{
    // The program's own controls first (they may derive from Qt's), then Qt's stand-ins.
    if (Is(w, "korval::TMyGrid"))
        return 5;
    if (Is(w, "korval::TOvcCheckList") || Is(w, "korval::TOvcVirtualListBox"))
        return 4;
    if (Is(w, "korval::TCustomPopupBox") || Is(w, "korval::TOvcBaseEntryField"))
        return 1;
    if (Is(w, "korval::TOvcTable"))
        return 2;
    if (qobject_cast<const QComboBox*>(w))
        return 0;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return 1;
    if (qobject_cast<const QTableView*>(w))
        return 2;
    if (qobject_cast<const QListView*>(w))
        return 3;
    if (qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w))
        return 4;
    return 6;
}

int FontIndexOfClass(int fontClass)
{
    // Classes 0 to 2 take font 1, classes 3 to 5 take font 2, and class 6 or any other value takes
    // font 0.
    if (fontClass >= 0 && fontClass <= 2)
        return 1;
    if (fontClass >= 3 && fontClass <= 5)
        return 2;
    return 0;
}

void SetFormFont(QWidget* form)
{
    if (!form)
        return;
    // Every descendant is listed once, and the same list is walked again at the end for the grids.
    const QList<QWidget*> controls = form->findChildren<QWidget*>();
    for (QWidget* w : controls) {
        // Unnamed controls and the globe keep the font they have.
        if (w->objectName().isEmpty() || Is(w, "korval::TGlobe"))
            continue;
        // Parts of composite Qt widgets (viewports, scroll bars) follow their owner.
        if (!w->parentWidget() || (w->parentWidget() != form && !w->parentWidget()->objectName().size()))
            continue;
        int cls = FontClassOf(w);
        TConfigFont cf = Config.Font(FontIndexOfClass(cls));
        QFont f = w->font();
        // An empty name or a zero size keeps the control's own family or size, but bold is always
        // set from the configuration.
        if (!cf.Name.empty())
            f.setFamily(FromWin1252(cf.Name));
        if (cf.Size > 0)
            f.setPointSize(cf.Size);
        f.setBold(cf.Bold);
        w->setFont(f);
        int textHeight = QFontMetrics(f).height();
        // A combo box is as tall as its text, rounded up to even: 15 gives 16. For an entry field,
        // text height 16 gives max(20, 20) = 20, while 13 gives max(16, 17) = 17, rounded up to
        // 18.
        if (cls == 0)
            w->setFixedHeight(EvenUp(textHeight));
        else if (cls == 1)
            // A quarter more than the text, but never less than a line inside a two-pixel border:
            // some font sizes' rounding leave a quarter short of it.
            w->setFixedHeight(EvenUp(std::max(textHeight * 126 / 100, textHeight + 4)));
        else if (cls == 2)
            if (auto* table = qobject_cast<QTableView*>(w))
                table->verticalHeader()->setDefaultSectionSize(textHeight * 150 / 100);
    }
    // A scale of 0 or 100 leaves the size alone; at 125, an 800-pixel-wide form becomes 1000 wide.
    int scale = Config.FormScale();
    if (scale > 0 && scale != 100)
        form->resize(form->width() * scale / 100, form->height() * scale / 100);
    // Labels are sized after their fonts have changed, so they fit the new captions.
    for (QLabel* l : form->findChildren<QLabel*>())
        l->adjustSize();
    // Grids lay out their columns only once their font is set.
    for (QWidget* w : controls)
        if (Is(w, "korval::TMyGrid"))
            QMetaObject::invokeMethod(w, "LayoutColumns");
}

bool ScaleAllForms(int oldScale, QWidget* mainWindow)
{
    // The old metrics are read before the new ones are noted, so the comparison below has both.
    const TScreenMetrics before = ScreenMetrics();
    NoteScreenMetrics();
    if (oldScale <= 0) {
        const TScreenMetrics now = ScreenMetrics();
        // Only the pixels per inch and the width are compared; a change in height alone rescales
        // nothing.
        if (now.PixelsPerInch == before.PixelsPerInch && now.Width == before.Width)
            return false;
        // The former scale is read before ResetWindowDefaults replaces the configuration, with 100
        // when none is set.
        oldScale = Config.FormScale() > 0 ? Config.FormScale() : 100;
        ResetWindowDefaults(Config);
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        // Only plain windows and dialogs are rescaled; tool windows such as the QSO window's
        // children are skipped.
        if (w == mainWindow || !w->isVisible() || (type != Qt::Window && type != Qt::Dialog))
            continue;
        // This undoes the old scale, so 1000 wide at 125 goes back to 800; SetFormFont then
        // applies the new scale.
        w->resize(w->width() * 100 / oldScale, w->height() * 100 / oldScale);
        SetFormFont(w);
        KeepFormOnScreen(w);
    }
    // This returns true even when no window was visible to be rescaled.
    return true;
}

void FitComboBoxes(QWidget* form)
{
    // A combo box's height only grows, never shrinks below what SetFormFont gave it.
    for (QComboBox* c : form->findChildren<QComboBox*>())
        c->setFixedHeight(std::max(c->height(), c->sizeHint().height()));
}

} // namespace korval
