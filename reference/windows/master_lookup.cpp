/*
 * A tool window that lists the callsigns of a master file, which engine_ loads and searches, and
 * that can rebuild that file from a chosen source file with ConvertMasterFile. The file is loaded
 * on first show, after the window's placement is restored, and again after every conversion. Each
 * load empties the list and clears the engine's last searched text, whatever the result. The
 * callers pass typed text to Search, and ShowMatches fills the list from the engine's matches.
 * Column layout follows the longest call and the viewport width, and is redone on every resize.
 */
#include "reference/windows/master_lookup.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QListWidget>
#include <QMenuBar>
#include <QVBoxLayout>

#include "logbook/config_record.h"
#include "logbook/progress.h"
#include "logbook/windows/form_placement.h"
#include "platform/message_dlg.h"
#include "platform/windows/win1252.h"

namespace korval {

TMasterLookup::TMasterLookup(std::string fileName, QWidget* parent) : QWidget(parent), fileName_(std::move(fileName))
{
    // A parent is allowed, but the window flag keeps this a top-level window; with
    // WA_DeleteOnClose, closing it runs the destructor and so OnClosed.
    setWindowFlag(Qt::Window, true);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("MasterLookup"));
    setWindowTitle(QStringLiteral("Master Callsigns"));
    auto* bar = new QMenuBar(this);
    Convert1 = bar->addAction(QStringLiteral("Convert"), this, [this] { Convert1Click(); });
    Leftmatch1 = bar->addAction(QStringLiteral("Sub string"), this, [this] { Leftmatch1Click(); });
    // Its checked state is the sub-string mode handed to the engine in Leftmatch1Click.
    Leftmatch1->setCheckable(true);
    LB = new QListWidget(this);
    LB->setObjectName(QStringLiteral("LB"));
    // Calls run down each column, then on to the next one.
    LB->setFlow(QListView::TopToBottom);
    LB->setWrapping(true);
    // Adjust re-lays the items when the viewport changes size, and uniform sizes let the view
    // measure a single item for all of them.
    LB->setResizeMode(QListView::Adjust);
    LB->setUniformItemSizes(true);
    auto* lay = new QVBoxLayout(this);
    lay->setMenuBar(bar);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(LB);
    resize(360, 160);
}

TMasterLookup::~TMasterLookup()
{
    engine_.Free();
    if (OnClosed)
        OnClosed();
}

void TMasterLookup::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Placement and loading happen on the first show only; showing the window again keeps its
    // list.
    if (shown_)
        return;
    shown_ = true;
    RestoreFormPlacement(this, psMastr);
    LoadFile();
}

void TMasterLookup::LoadFile()
{
    // Each failure is reported, but the list is still cleared below, so a failed load shows no
    // calls.
    switch (engine_.LoadFile(fileName_)) {
    case TMasterLoadResult::NotFound:
        MessageDlg("Master file:\r" + fileName_ + "\rnot found, no calls loaded", TMsgDlgType::mtError, mbOK);
        break;
    case TMasterLoadResult::NotAFile:
        MessageDlg("Master file:\r" + fileName_ + "\ris not a file, no calls loaded", TMsgDlgType::mtError, mbOK);
        break;
    case TMasterLoadResult::NotMasterFile:
        MessageDlg("Not a KORVAL master file", TMsgDlgType::mtError, mbOK);
        break;
    case TMasterLoadResult::Damaged:
        MessageDlg("Master file:\r" + fileName_ + "\ris damaged, no calls loaded", TMsgDlgType::mtError, mbOK);
        break;
    case TMasterLoadResult::Loaded: break;
    }
    engine_.ClearLastSearched();
    LB->clear();
    LayoutColumns();
}

void TMasterLookup::LayoutColumns()
{
    // A column is as wide as the longest call and two letters more; fewer than two columns
    // make one column down the whole list.
    const QFontMetrics fm(LB->font());
    // Example: with a longest call of 6 and an 'X' 10 px wide, the column is 8 X's, 80 px; a 360
    // px viewport then gives 4 columns.
    const int width = fm.horizontalAdvance(QString(engine_.Longest() + 2, QLatin1Char('X')));
    // The width > 0 test keeps an empty font measure from dividing by zero.
    const int columns = width > 0 ? LB->viewport()->width() / width : 0;
    if (columns < 2) {
        LB->setWrapping(false);
        LB->setGridSize(QSize());
    } else {
        LB->setWrapping(true);
        LB->setGridSize(QSize(width, fm.height() + 2));
    }
}

void TMasterLookup::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    LayoutColumns();
}

void TMasterLookup::Search(const std::string& partial)
{
    if (!engine_.Search(partial))
        return;
    ShowMatches();
}

void TMasterLookup::ShowMatches()
{
    LB->clear();
    // The engine holds calls as Windows-1252 bytes; each is converted for display.
    for (const std::string& call : engine_.Matches())
        LB->addItem(FromWin1252(call));
}

void TMasterLookup::Leftmatch1Click()
{
    // The last searched text is read, cleared in the engine and searched again, so the list is
    // rebuilt under the new mode.
    engine_.SetSubString(Leftmatch1->isChecked());
    const std::string last = engine_.LastSearched();
    engine_.ClearLastSearched();
    Search(last);
}

void TMasterLookup::Convert1Click()
{
    const std::string source =
        AskSourceFile ? AskSourceFile()
                      : QFileDialog::getOpenFileName(this, QStringLiteral("Convert"), QStringLiteral("master.dta"),
                                                     QStringLiteral("Master Log (*.dta)"))
                            .toStdString();
    if (source.empty())
        return;
    // The loaded calls are released before fileName_, the file they came from, is written over.
    engine_.Free();
    std::size_t calls = 0;
    bool started = false;
    try {
        // Progress starts on the first callback, once total is known, with total /
        // MasterProgressStep + 1 steps; it steps only while done is below total.
        calls = ConvertMasterFile(source, fileName_, [&](std::size_t done, std::size_t total) {
            if (!started) {
                Progress().Start("Reading Calls", static_cast<int>(total / MasterProgressStep + 1));
                started = true;
            }
            if (done < total)
                Progress().Step();
        });
    } catch (const std::exception& e) {
        // A failed conversion closes any progress shown, reports the error and reloads whatever
        // fileName_ now holds.
        if (started)
            Progress().Finish();
        MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
        LoadFile();
        return;
    }
    if (started)
        Progress().Finish();
    MessageDlg("Conversion finished\r" + std::to_string(calls) + " Calls", TMsgDlgType::mtInformation, mbOK);
    // The new file is loaded so the window shows the converted calls.
    LoadFile();
}

} // namespace korval
