#include "exchange/windows/report_form.h"

#include "exchange/windows/report_setup.h"

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

#include "exchange/windows/get_cust_awd_form.h"
#include "exchange/windows/get_report_mode.h"
#include "grids/windows/my_grid.h"
#include "logbook/custom_award.h"
#include "logbook/qso_data.h"
#include "logbook/qso_entry.h"
#include "logbook/windows/form_fonts.h"
#include "logbook/windows/qso_form.h"
#include "platform/message_dlg.h"
#include "platform/windows/korval_application.h"
#include "platform/windows/win1252.h"
#include "platform/windows/save_file_dialog.h"

namespace korval {

namespace {
// Room beside a window's caption for its icon and the frame's buttons.
constexpr int CaptionAllowance = 120;
} // namespace

TReportForm::TReportForm(std::unique_ptr<TReport> report, TQSOForm* qsoForm)
    : QWidget(qsoForm, Qt::Window), report_(std::move(report)), qso_(qsoForm)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(QFont("Fixedsys"));
    DG = new TMyGrid(this);
    DG->setObjectName("DG");
    // The grid scrolls: the window's size, not the grid's hint, decides how much it shows.
    DG->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    DG->RowSelect = report_->RowSelect();
    DG->OnGetCell = [this](TMyGrid*, int col, int row, std::string& value) { value = report_->Cell(col, row); };
    DG->OnDblClick = [this](TMyGrid* g) { DGDblClick(g->Col, g->Row); };
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(DG);
    PopupMenu1 = new QMenu(this);
    // The print runs once the menu has done its work: while it runs, the window may be closed (by
    // itself, or with the QSO window), and the menu must not go while it is still at its work.
    Print1 = PopupMenu1->addAction("Print", this, [this] { QTimer::singleShot(0, this, [this] { Print(); }); });
    WritetoFile1 = PopupMenu1->addAction("Write to File", this, [this] { WritetoFile1Click(); });
    DG->setToolTip(FromWin1252(report_->Hint()));
    resize(640, 480);
}

TReportForm::~TReportForm() = default;

void TReportForm::ShowHeading()
{
    setWindowTitle(FromWin1252(report_->Heading.Title));
    DG->ClearHeader();
    for (const TFprintColumn& c : report_->Heading.Columns)
        DG->AddColumn(c.Title, c.Width, c.Align == faRight ? gaRight : c.Align == faCenter ? gaCenter : gaLeft);
    DG->ApplyHeader();
}

void TReportForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (made_)
        return;
    made_ = true;
    SetFormFont(this);
    report_->MakeReport();
    ShowHeading();
    DG->SetRows(report_->RowCount() + 1, 1);
    // A grid smaller than the window takes the window down to its size and a margin, but no
    // narrower than its caption and the frame's buttons need (the WPX submission's two columns
    // would leave a window too narrow to say what it is).
    const int caption = QFontMetrics(QGuiApplication::font()).horizontalAdvance(windowTitle()) + CaptionAllowance;
    const int w = std::max(DG->GridWith() + 30, caption), h = DG->GridHeight() + 30;
    if (w < width() || h < height())
        resize(std::min(w, width()), std::min(h, height()));
}

void TReportForm::contextMenuEvent(QContextMenuEvent* e) { PopupMenu1->popup(e->globalPos()); }

void TReportForm::FollowLog(std::function<std::unique_ptr<TReport>()> make)
{
    makeAgain_ = std::move(make);
    // Told while the logbook works: only noted here.
    watch_ = std::make_unique<TLogWatch>(report_->Log(), [this] {
        if (logChanged_ || !made_)
            return;
        logChanged_ = true;
        setWindowTitle(FromWin1252(report_->Heading.Title) + QStringLiteral("  (the log changed since)"));
    });
}

void TReportForm::MakeCurrent()
{
    if (!logChanged_ || !makeAgain_ || !watch_->Log())
        return;
    std::unique_ptr<TReport> fresh = makeAgain_();
    if (!fresh)
        return;
    report_ = std::move(fresh);
    logChanged_ = false;
    report_->MakeReport();
    ShowHeading();
    DG->SetRows(report_->RowCount() + 1, std::min(DG->Row, report_->RowCount()));
    DG->viewport()->update();
}

bool TReportForm::Print()
{
    if (!made_)
        return false;
    MakeCurrent();
    // The print owns what it prints: the window may close, or be made anew, while it runs.
    TFprint listing = report_->Heading;
    const std::vector<std::string> lines = report_->Lines;
    listing.Rows = &lines;
    // A report that numbers every tenth line (the WPX submission's long Nr/Call list) is a list
    // of short rows: it prints in as many columns as fit the page.
    return PrintReport(listing, this, report_->NumberEveryTenth);
}

bool TReportForm::WriteToFile(const std::string& fileName)
{
    MakeCurrent();
    return RunShowingExceptions([&] { WriteReportFile(*report_, fileName); });
}

void TReportForm::WritetoFile1Click()
{
    QFileDialog dlg(this);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix("csv");
    dlg.setNameFilter("Comma separated values (*.csv)");
    if (!ExecSaveDialog(dlg))
        return;
    WriteToFile(dlg.selectedFiles().front().toStdString());
}

void TReportForm::DGDblClick(int col, int row)
{
    if (!qso_ || !report_->Browses() || !qso_->FinishEntry())
        return;
    if (logChanged_ && makeAgain_) {
        // The row double-clicked names an entity (its first cell): where it stands in the
        // report made again.
        const std::string key = report_->RowKey(row);
        MakeCurrent();
        row = 0;
        for (int r = 1; r <= report_->RowCount() && row == 0; ++r)
            if (report_->RowKey(r) == key)
                row = r;
        if (row == 0) {
            MessageDlg("QSO does not exist", TMsgDlgType::mtInformation, mbOK);
            return;
        }
        DG->SetRows(report_->RowCount() + 1, row);
    }
    if (!report_->Browse(col, row, qso_->Entry()))
        return;
    if (qso_->isMinimized())
        qso_->showNormal();
    qso_->raise();
    qso_->activateWindow();
}

// ---- opening a report ----

namespace {

class TDialogReportQuestions : public TReportQuestions {
public:
    bool AskModeBand(QWidget* parent, int& modeGroup, int& band) override
    {
        TGetReportMode d(parent);
        if (d.exec() != QDialog::Accepted)
            return false;
        modeGroup = d.ModeGroup();
        band = d.Band();
        return true;
    }
    bool AskCustomAward(QWidget* parent, int& index) override
    {
        TGetCustAwdForm d(CustAwardList(), parent);
        if (d.exec() != QDialog::Accepted)
            return false;
        index = d.AwardIndex();
        return index >= 0;
    }
};

TReportQuestions*& Installed()
{
    static TReportQuestions* q = nullptr;
    return q;
}

TReportQuestions& Questions()
{
    static TDialogReportQuestions dialogs;
    return Installed() ? *Installed() : dialogs;
}

} // namespace

TReportQuestions* SetReportQuestions(TReportQuestions* questions)
{
    TReportQuestions* old = Installed();
    Installed() = questions;
    return old;
}

TReportForm* OpenReport(TReportClass cls, int argument, TQSOForm* qsoForm)
{
    TQsoData* log = qsoForm ? qsoForm->Entry().Log() : CurrentLog();
    if (!log)
        return nullptr;
    TReportChoice choice;
    if (ReportAsksModeBand(cls) && !Questions().AskModeBand(qsoForm, choice.ModeGroup, choice.Band))
        return nullptr;
    if (cls == TReportClass::CustomReport) {
        if (CustAwardList().Count() == 0) {
            MessageDlg("No custom award is defined", TMsgDlgType::mtInformation, mbOK);
            return nullptr;
        }
        int index = -1;
        if (!Questions().AskCustomAward(qsoForm, index) || index < 0 || index >= CustAwardList().Count())
            return nullptr;
        choice.Award = &CustAwardList().At(index);
    }
    std::unique_ptr<TReport> report = CreateReport(cls, argument, log, choice);
    if (!report)
        return nullptr;
    auto* form = new TReportForm(std::move(report), qsoForm);
    if (!ReportSubmits(cls, argument))
        form->FollowLog([cls, argument, log, choice] { return CreateReport(cls, argument, log, choice); });
    form->show();
    return form;
}

} // namespace korval
