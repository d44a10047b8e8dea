#include "logbook/windows/logbook.h"

#include "exchange/adif_kept_values.h"
#include "base/utf8_text.h"
#include "logbook/windows/report_designer.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "grids/windows/my_grid.h"
#include "logbook/child_window.h"
#include "logbook/config_record.h"
#include "logbook/entry_mode.h"
#include "logbook/progress.h"
#include "logbook/qso_data.h"
#include "logbook/report_cells.h"
#include "logbook/windows/qsl_commands.h"
#include "logbook/windows/qso_form.h"
#include "platform/atomic_file.h"
#include "platform/message_dlg.h"
#include "platform/windows/win1252.h"
#include "platform/windows/save_file_dialog.h"

namespace korval {

TLogbook::TLogbook(TQSOForm* owner) : TChildForm(owner, cwLogbook, psLogb), owner_(owner), view_(owner->Entry().Log())
{
    setObjectName(QStringLiteral("Logbook"));
    resize(760, 420);
    DG = new TMyGrid(this);
    DG->setObjectName(QStringLiteral("DG"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(DG);
    DG->OnGetCell = [this](TMyGrid*, int col, int row, std::string& value) {
        const TQsoRecord* q = QsoAt(row);
        if (q && col >= 0 && col < static_cast<int>(def_.Columns.size()) && view_.Log())
            value = ListedCellText(def_.Columns[static_cast<std::size_t>(col)], *q, row, def_.NoteWidth, *view_.Log());
    };
    DG->OnDblClick = [this](TMyGrid*) { GotoQSO1Click(); };

    PopupMenu1 = new QMenu(this);
    GotoQSO1 = PopupMenu1->addAction(QStringLiteral("Goto QSO"), this, &TLogbook::GotoQSO1Click);
    Confirmlabel1 = PopupMenu1->addAction(QStringLiteral("Confirm / Label"), this, [this] { ConfirmRow(false); });
    ConfirmSWL1 = PopupMenu1->addAction(QStringLiteral("Confirm SWL"), this, [this] { ConfirmRow(true); });
    PopupMenu1->addSeparator();
    // The print runs once the menu has done its work: while it runs, the list may be closed (by
    // itself, or with the QSO window), and the menu must not go while it is still at its work.
    Print1 = PopupMenu1->addAction(QStringLiteral("Print"), this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (PrintCommand)
                PrintCommand(*this);
        });
    });
    Reporteditor1 = PopupMenu1->addAction(QStringLiteral("Report editor"), this, &TLogbook::Reporteditor1Click);
    Selectreport1 = PopupMenu1->addAction(QStringLiteral("Select report"), this, &TLogbook::Selectreport1Click);
    WritetoFile1 = PopupMenu1->addAction(QStringLiteral("Write to File"), this, &TLogbook::WritetoFile1Click);
    Print1->setEnabled(static_cast<bool>(PrintCommand));
    DG->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu acts on the QSO of the row it was opened on.
    connect(DG, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        pointed_.emplace(view_.Log(), view_.Current());
        PopupMenu1->exec(DG->viewport()->mapToGlobal(at));
    });
    // The row the operator moves to (a click, a right-click, a key) names its QSO.
    DG->OnSelectCell = [this](TMyGrid*, int, int row) { view_.SetCurrent(QsoAt(row)); };
    DG->OnPress = [this](TMyGrid*, int row) { pointed_.emplace(view_.Log(), QsoAt(row)); };

    view_.SetFilter([this](const TQsoRecord& r) {
        const TQsoData* log = view_.Log();
        return log && log->InSelection(r) && (!FilterActive() || owner_->Entry().MatchesSearch(r));
    });
    // A QSO came or went: the current row is where the current QSO now stands.
    view_.OnRowChanged = [this](int, bool) { ShowCurrentRow(); };
    view_.OnReset = [this] { ShowRows(); };
    // A change of mode, selection or search reaches the list as a full refresh; it is done once
    // the QSO window's work is over.
    connect(owner, &TQSOForm::logChanged, this, [this](bool full) {
        if (!full) {
            DG->viewport()->update();
            return;
        }
        if (!rebuildPending_) {
            rebuildPending_ = true;
            QTimer::singleShot(0, this, [this] {
                if (rebuildPending_)
                    Rebuild();
            });
        }
    });

    const TReportDefinitions& defs = ReportDefinitions();
    report_ = std::max(0, defs.IndexOfName(Config.ReportHeading()));
    defs.GetItem(report_, def_);
    SetupColumns();
    view_.SetSortOrder(def_.SortOrder);
    Rebuild();
}

TLogbook::~TLogbook() = default;

bool TLogbook::FilterActive() const { return owner_->EntryMode() == emBrowse; }

void TLogbook::SetupColumns()
{
    DG->BeginUpdate();
    DG->ClearHeader();
    for (std::uint8_t f : def_.Columns)
        DG->AddColumn(f < kReportFieldCount ? ReportFields[f].Name : "???", ReportColumnWidth(f), GridAlignOfReportField(f));
    DG->ApplyHeader();
    DG->EndUpdate();
}

void TLogbook::ShowCurrentRow()
{
    DG->SetRows(view_.Count() + 1, view_.CurrentIndex() + 1);
    DG->viewport()->update();
}

void TLogbook::ShowRows()
{
    ShowCurrentRow();
    UpdateCaption();
}

void TLogbook::Rebuild()
{
    rebuildPending_ = false;
    view_.Rebuild();
    // The QSO window's QSO, when it moved to another one, is the current one when the list shows
    // it; else the list's own stays.
    TQsoRecord* shown = owner_->Entry().CurrentQso();
    if (followed_.MovedTo(shown) && view_.IndexOf(shown) >= 0)
        view_.SetCurrent(shown);
    ShowRows();
}

void TLogbook::SetSortOrder(int order)
{
    if (view_.SetSortOrder(order))
        ShowRows();
}

void TLogbook::SetReport(int index)
{
    TReportDefinition d;
    if (!ReportDefinitions().GetItem(index, d))
        return;
    report_ = index;
    def_ = d;
    SetupColumns();
    SetSortOrder(def_.SortOrder);
    UpdateCaption();
    DG->viewport()->update();
}

QString TLogbook::CaptionText() const
{
    std::string text = "Report: " + def_.Name + " sorted by " + SortOrderNames[view_.SortOrder()];
    if (FilterActive())
        text += " (Filter Active)";
    return FromWin1252(text);
}

void TLogbook::UpdateCaption() { setWindowTitle(CaptionText()); }

void TLogbook::Reporteditor1Click()
{
    TReportDesignerDialog dialog(ReportDefinitions(), report_, this);
    const bool ok = dialog.exec() == QDialog::Accepted;
    // Cancel keeps what was made meanwhile (a new definition), so the list is shown again either way.
    SetReport(ok ? dialog.Report() : std::min(report_, ReportDefinitions().Count() - 1));
}

void TLogbook::Selectreport1Click()
{
    TSelectReport dialog(ReportDefinitions(), report_, SortOrder(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    SetReport(dialog.Report());
    SetSortOrder(dialog.SortOrder());
    UpdateCaption();
}

void TLogbook::GotoQSO1Click()
{
    // The QSO window finishes its entry first, once (saving it may replace the very QSO of the
    // row, which it then shows).
    if (TQsoRecord* q = PointedQso())
        owner_->ShowQso(q);
}

void TLogbook::ConfirmRow(bool swl)
{
    // An operator working through incoming cards finds the QSO in the list, confirms it and
    // is back in the QSO window.
    if (TQsoRecord* q = PointedQso(); q && ConfirmFromList(*owner_, q, swl))
        close();
}

void TLogbook::WritetoFile1Click()
{
    if (MessageDlg("Write the " + std::to_string(view_.Count()) + " QSOs of this list to a text file?",
                   TMsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    std::string name;
    if (AskFileName) {
        name = AskFileName();
    } else {
        const QString chosen = GetSaveFileName(this, QStringLiteral("Write to File"), QString(),
                                               QStringLiteral("Text files (*.txt);;All files (*)"));
        name = QFile::encodeName(chosen).toStdString();
    }
    if (name.empty())
        return;
    try {
        WriteToFile(name);
    } catch (const std::exception& e) {
        MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
    }
}

void TLogbook::WriteToFile(const std::string& fileName)
{
    struct TProgressRun {
        explicit TProgressRun(int count) { Progress().Start("Writing QSOs", count); }
        ~TProgressRun() { Progress().Finish(); }
    } progress(view_.Count());
    AtomicFile file(fileName);
    std::string chunk;
    std::vector<std::string> values(def_.Columns.size());
    for (int i = 0; i < view_.Count() && view_.Log(); ++i) {
        const TQsoRecord& q = *view_.At(i);
        for (std::size_t c = 0; c < def_.Columns.size(); ++c)
            values[c] = Win1252ToUtf8(ListedCellText(def_.Columns[c], q, i + 1, def_.NoteWidth, *view_.Log()));
        chunk += CsvLine(values);
        chunk += "\r\n";
        if (chunk.size() >= (1u << 20)) {
            file.write(chunk);
            chunk.clear();
        }
        Progress().Step();
    }
    file.write(chunk);
    file.commit();
}

} // namespace korval
