/*
 * A single tool window that counts the log's QSOs by QSL class and route in a grid and runs bulk
 * routing changes. TQslRouting holds the counts and the reworks, and the grid reads its cells from
 * it. A double-click filters the QSO window to one cell's QSOs, and each button runs a rework and
 * then recounts. A log watcher marks the counts stale and recounts later while the window is
 * shown; closing clears any filter it set, and OpenChangeQsl reuses the window while it is open.
 */
#include "exchange/windows/change_qsl.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "grids/windows/my_grid.h"
#include "grids/windows/ovc_meter.h"
#include "base/string_utils.h"
#include "logbook/qso_data.h"
#include "logbook/qso_entry.h"
#include "logbook/windows/form_fonts.h"
#include "logbook/windows/qso_form.h"
#include "platform/windows/win1252.h"

namespace korval {

namespace {

const char* const kColumns[] = {"Buro", "QSLSvc", "Direct", "$$$$"};

// The QPointer becomes null when the window is deleted on close, so the next open builds a new
// one.
QPointer<TChangeQSL>& OpenWindow()
{
    static QPointer<TChangeQSL> window;
    return window;
}

} // namespace

TChangeQSL::TChangeQSL(TQSOForm* qso)
    : QWidget(qso, Qt::Window), qso_(qso), routing_(*qso->Entry().Log()), watch_(qso->Entry().Log(), [this] { LogChanged(); })
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Change QSL routing");
    DG = new TMyGrid(this);
    DG->setObjectName("DG");
    DG->RowSelect = false;
    DG->AddColumn("", 10, gaLeft);
    for (const char* c : kColumns)
        DG->AddColumn(c, 7, gaRight);
    DG->OnGetCell = [this](TMyGrid*, int col, int row, std::string& value) {
        // Row 0 is the header; rows 1..kClasses are classes, with their names in column 0 and
        // their counts in the other columns.
        if (row < 1 || row > TQslRouting::kClasses)
            return;
        value = col == 0 ? TQslRouting::ClassName(row - 1) : std::to_string(routing_.Cell(row - 1, col));
    };
    DG->OnDblClick = [this](TMyGrid* g) { DGDblClick(g->Col, g->Row); };
    OvcMeter1 = new TOvcMeter(this);
    OvcMeter1->setObjectName("OvcMeter1");
    OvcMeter1->setFixedHeight(16);
    OvcMeter1->hide();
    Panel1 = new QLabel(this);
    Panel1->setObjectName("Panel1");
    Panel1->setAlignment(Qt::AlignCenter);
    // Progress from a rework swaps the status text for the meter; RunRework swaps them back.
    routing_.OnProgress = [this](int percent) {
        if (Panel1->isVisible())
            Panel1->hide();
        OvcMeter1->show();
        OvcMeter1->SetPercent(percent);
    };
    Button1 = new QPushButton("Mark QSOs going to same station or manager", this);
    Button4 = new QPushButton("Remove duplicate QSLs", this);
    Button3 = new QPushButton("Change Direct to Service for non-USA managers", this);
    Button2 = new QPushButton("Change Buro to Direct if no buro", this);
    connect(Button1, &QPushButton::clicked, this, [this] { RunRework(&TQslRouting::MarkSameStationOrManager); });
    connect(Button4, &QPushButton::clicked, this, [this] { RunRework(&TQslRouting::RemoveDuplicates); });
    connect(Button3, &QPushButton::clicked, this, [this] { RunRework(&TQslRouting::DirectToService); });
    connect(Button2, &QPushButton::clicked, this, [this] { RunRework(&TQslRouting::BuroToDirect); });
    auto* l = new QVBoxLayout(this);
    l->addWidget(DG, 1);
    l->addWidget(OvcMeter1);
    l->addWidget(Panel1, 0, Qt::AlignHCenter);
    for (QPushButton* b : {Button1, Button4, Button3, Button2})
        l->addWidget(b, 0, Qt::AlignHCenter);
}

TChangeQSL::~TChangeQSL() = default;

void TChangeQSL::LogChanged()
{
    // A burst of log changes queues only one recount.
    if (stale_)
        return;
    stale_ = true;
    // Deferred to the event loop, and skipped while the window is hidden or once the watched log
    // is gone; showEvent recounts anyway.
    QTimer::singleShot(0, this, [this] {
        if (stale_ && watch_.Log() && isVisible())
            CountTable();
    });
}

void TChangeQSL::CountTable()
{
    stale_ = false;
    routing_.Count();
    OvcMeter1->hide();
    Panel1->show();
    // One header row plus one row per class; the current row is kept, but is at least 1.
    DG->SetRows(TQslRouting::kClasses + 1, std::max(1, DG->Row));
    DG->viewport()->update();
}

void TChangeQSL::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    SetFormFont(this);
    DG->ApplyHeader();
    // Recounts on every show, since counts were skipped while the window was hidden.
    CountTable();
    // As wide as the grid and high enough for it whole.
    DG->setMinimumSize(DG->GridWith() + 2 * DG->frameWidth() + 4, DG->GridHeight() + 2 * DG->frameWidth() + 4);
    resize(std::max(DG->minimumWidth() + 24, sizeHint().width()), sizeHint().height());
}

void TChangeQSL::DGDblClick(int col, int row)
{
    // Only count cells respond: columns 1 to 4 on class rows.
    if (!qso_ || col < 1 || col > 4 || row < 1 || row > TQslRouting::kClasses)
        return;
    // The cell browses the QSOs it counts.
    if (stale_)
        CountTable();
    const TQsoData* log = qso_->Entry().Log();
    const int cls = row - 1, route = col;
    TQsoEntry& e = qso_->Entry();
    // The filter captures the log and the cell by value; browsing_ records that it was set, so
    // closing can clear it.
    if (e.SetExternalFilter([log, cls, route](const TQsoRecord& q) { return TQslRouting::InCell(*log, q, cls, route); }))
        browsing_ = true;
}

void TChangeQSL::RunRework(long (TQslRouting::*rework)())
{
    // A refused log change stops the rework; without a form the rework still runs.
    if (qso_ && !qso_->Entry().BeginLogChange())
        return;
    const long n = (routing_.*rework)();
    OvcMeter1->hide();
    Panel1->show();
    // Only a rework that changed QSOs notifies the entry and recounts; the message shows the count
    // either way.
    if (n > 0 && qso_) {
        qso_->Entry().LogChanged(true);
        CountTable();
    }
    Panel1->setText(FromWin1252(CountText(n, "QSO") + " changed"));
}

void TChangeQSL::closeEvent(QCloseEvent* e)
{
    if (browsing_ && qso_)
        qso_->Entry().SetExternalFilter(nullptr);
    QWidget::closeEvent(e);
}

TChangeQSL* OpenChangeQsl(TQSOForm* qso)
{
    QPointer<TChangeQSL>& w = OpenWindow();
    // A new window needs a form; an existing one is simply brought to the front.
    if (!w) {
        if (!qso)
            return nullptr;
        w = new TChangeQSL(qso);
    }
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

} // namespace korval
