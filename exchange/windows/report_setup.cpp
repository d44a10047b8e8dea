/*
 * Provides the report setup dialog and the print path that uses it. RunReportSetup gets a
 * destination and a page range, either from an installed answer or from TMyReportSetup.
 * ApplyReportSetup then writes that choice into the TReportSystem, so the run takes it without
 * asking again. PrintReport builds a listing printer over a TFprint, runs the setup, and executes
 * the report under a TPrintStop, which aborts the run if the owning window closes or the log it
 * reads changes. The pages chosen at OK are kept separately for labels and for listings, in static
 * state shared by every setup for as long as the program runs.
 */
#include "exchange/windows/report_setup.h"

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "exchange/listing_print.h"
#include "exchange/log_listing.h"
#include "logbook/config_record.h"
#include "logbook/qso_watch.h"
#include "logbook/windows/form_fonts.h"
#include "logbook/windows/logbook.h"
#include "platform/message_dlg.h"
#include "platform/windows/win1252.h"
#include "platform/windows/save_file_dialog.h"
#include "reporting/report_system.h"
#include "reporting/windows/report_forms.h"

namespace korval {

namespace {

// An empty answer means the dialog is shown. A set answer replaces the dialog for every setup
// until SetReportSetupAnswer swaps it out.
TReportSetupAnswer& setupAnswer()
{
    static TReportSetupAnswer answer;
    return answer;
}

// The pages the operator chose at the last OK, for labels and for listings: the setup opens on
// them again (a label run previewed on pages 1 to 5, then printed whole, is printed whole the
// next time too), until the program ends.
struct TPagesChoice {
    bool range;
    int from, to;
};
TPagesChoice& lastPages(bool labels)
{
    // Index 0 is for listings, which start with all pages from 1 to 9999. Index 1 is for labels,
    // which start with the range 1 to 5.
    static TPagesChoice pages[2] = {{false, 1, 9999}, {true, 1, 5}};
    return pages[labels ? 1 : 0];
}

// A print runs the event loop at every step while the operator works on: the window it prints
// from may close (by itself, or with the QSO window at File > Close, File > Open and Exit), and
// QSOs of the log it reads may change or go. Either stops the run at once, before anything it
// reads goes; why is told once the run has ended.
class TPrintStop : public QObject {
public:
    // The watch stops the run with the log reason on its first callback and with the window reason
    // on its second. A null window leaves only the watch in place.
    TPrintStop(TReportSystem& report, QWidget* window, TQsoData* log)
        : report_(report), window_(window), watch_(log, [this] { Stop(kLogChanged); }, [this] { Stop(kWindowClosed); })
    {
        if (!window)
            return;
        window->installEventFilter(this);
        // The filter catches an explicit hide; the destroyed signal covers a window deleted
        // without one.
        connect(window, &QObject::destroyed, this, [this] { Stop(kWindowClosed); });
    }
    ~TPrintStop() override
    {
        // The QPointer is null once the window is gone, so the filter is removed only from a
        // window that still exists.
        if (window_)
            window_->removeEventFilter(this);
    }
    // Why the run was stopped; null when it was not.
    const char* Why() const { return why_; }

    static constexpr const char* kWindowClosed = "Printing stopped: the window was closed";
    static constexpr const char* kLogChanged = "Printing stopped: the log changed";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Closed, not minimised (the window system hides a minimised window itself).
        if (watched == window_ && event->type() == QEvent::Hide && !event->spontaneous())
            Stop(kWindowClosed);
        // Events are only observed, never consumed, so the window still handles them.
        return false;
    }

private:
    void Stop(const char* why)
    {
        // Only the first reason is kept, so Why reports what happened first.
        if (why_)
            return;
        why_ = why;
        // Both the report's aborted flag and the running surface, when there is one, are told to
        // stop, so the run ends where it stands.
        report_.SetAborted(true);
        if (TBaseReport* surface = report_.ReportSurface())
            surface->Abort();
    }

    TReportSystem& report_;
    QPointer<QWidget> window_;
    TLogWatch watch_;
    const char* why_ = nullptr;
};

} // namespace

TReportSetupAnswer SetReportSetupAnswer(TReportSetupAnswer answer)
{
    // Swaps in the new answer and hands back the old one so a caller can restore it; an empty
    // answer brings the dialog back.
    TReportSetupAnswer previous = std::move(setupAnswer());
    setupAnswer() = std::move(answer);
    return previous;
}

TReportSetupAnswer AnswerToFile(const std::string& fileName, int* asked)
{
    // The counter, if given, counts the setups this answer handled; only its address is kept, so
    // it must outlive the answer.
    return [fileName, asked](bool, TSetupChoice& c) {
        if (asked)
            ++*asked;
        c.Destination = rdFile;
        c.FileName = fileName;
        return true;
    };
}

TReportSetupAnswer AnswerToPreview()
{
    return [](bool, TSetupChoice& c) {
        c.Destination = rdPreview;
        return true;
    };
}

TMyReportSetup::TMyReportSetup(TReportSystem& report, bool labelDefaults, QWidget* parent)
    : QDialog(parent), report_(report), labelDefaults_(labelDefaults)
{
    setWindowTitle("Report Setup");
    F_Destination = new QComboBox(this);
    F_Destination->setObjectName("F_Destination");
    F_Destination->addItems({"Printer", "Preview", "File"});
    F_Range = new QComboBox(this);
    F_Range->setObjectName("F_Range");
    F_Range->addItems({"All", "Range"});
    F_From = new QSpinBox(this);
    F_From->setObjectName("F_From");
    F_To = new QSpinBox(this);
    F_To->setObjectName("F_To");
    // Page numbers run from 1 to 9999, the same span ApplyReportSetup uses for all pages.
    for (QSpinBox* s : {F_From, F_To})
        s->setRange(1, 9999);
    F_FileName = new QLineEdit(this);
    F_FileName->setObjectName("F_FileName");
    F_FileName->setPlaceholderText("Double-Click for File Dialog");
    F_FileName->setToolTip("Double-Click for File Dialog");
    // The event filter turns a double-click on the file name into the save dialog.
    F_FileName->installEventFilter(this);
    FromLabel = new QLabel("From", this);
    ToLabel = new QLabel("to", this);
    FileLabel = new QLabel("File", this);
    PrinterLabel = new QLabel(this);
    PrinterLabel->setObjectName("PrinterLabel");
    BtnOk = new QPushButton("OK", this);
    BtnCancel = new QPushButton("Cancel", this);
    BtnSetup = new QPushButton("Setup", this);
    BtnOk->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow("Destination", F_Destination);
    form->addRow(FileLabel, F_FileName);
    form->addRow("Pages", F_Range);
    auto* range = new QHBoxLayout;
    range->addWidget(FromLabel);
    range->addWidget(F_From);
    range->addWidget(ToLabel);
    range->addWidget(F_To);
    range->addStretch();
    form->addRow(range);
    auto* printer = new QGroupBox("Selected Printer", this);
    auto* pl = new QHBoxLayout(printer);
    pl->addWidget(PrinterLabel, 1);
    pl->addWidget(BtnSetup);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addWidget(printer);
    top->addLayout(buttons);

    // Destination indices are 0 Printer, 1 Preview and 2 File, so labels open on Preview and
    // listings on Printer. Pages open on the last OK of the same kind.
    F_Destination->setCurrentIndex(labelDefaults ? 1 : 0);
    const TPagesChoice& pages = lastPages(labelDefaults);
    F_Range->setCurrentIndex(pages.range ? 1 : 0);
    F_From->setValue(pages.from);
    F_To->setValue(pages.to);
    connect(F_Destination, &QComboBox::currentIndexChanged, this, [this] { updateVisibility(); });
    connect(F_Range, &QComboBox::currentIndexChanged, this, [this] { updateVisibility(); });
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnSetup, &QPushButton::clicked, this, [this] {
        PrinterSetupCommand();
        updatePrinterLabel();
    });
    // Replaceable, so a file name can be supplied without a dialog; the name comes back converted
    // to Windows-1252.
    AskFileName = [this] {
        return ToWin1252(GetSaveFileName(this, "Report file", F_FileName->text(), "PDF (*.pdf)"));
    };
    SetFormFont(this);
    FitComboBoxes(this);
    updatePrinterLabel();
    updateVisibility();
}

void TMyReportSetup::updatePrinterLabel()
{
    TRPDevice& device = report_.Device();
    // With no printers the label says so, and the device is asked for no names.
    if (!device.HasPrinters()) {
        PrinterLabel->setText("No printers installed!");
        return;
    }
    device.GetPrinterIndex();
    PrinterLabel->setText(QString("%1 on %2").arg(FromWin1252(device.DeviceName()), FromWin1252(device.PortName())));
}

void TMyReportSetup::updateVisibility()
{
    const bool file = F_Destination->currentIndex() == 2;
    FileLabel->setVisible(file);
    F_FileName->setVisible(file);
    const bool range = F_Range->currentIndex() == 1;
    for (QWidget* w : {static_cast<QWidget*>(FromLabel), static_cast<QWidget*>(F_From),
                       static_cast<QWidget*>(ToLabel), static_cast<QWidget*>(F_To)})
        w->setVisible(range);
}

bool TMyReportSetup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == F_FileName && event->type() == QEvent::MouseButtonDblClick) {
        // The double-click is consumed even when no name comes back; an empty name leaves the text
        // as it was.
        const std::string name = AskFileName ? AskFileName() : std::string();
        if (!name.empty())
            F_FileName->setText(FromWin1252(name));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

TSetupChoice TMyReportSetup::Choice() const
{
    TSetupChoice c;
    const int d = F_Destination->currentIndex();
    // Maps the combo indices in the same order as the items added in the constructor.
    c.Destination = d == 0 ? rdPrinter : d == 1 ? rdPreview : rdFile;
    c.FileName = ToWin1252(F_FileName->text().trimmed());
    if (F_Range->currentIndex() == 1) {
        c.Range = TSetupChoice::rgPages;
        // Pages travel as text, and ApplyReportSetup reads them back with atoi.
        c.From = std::to_string(F_From->value());
        c.To = std::to_string(F_To->value());
    } else {
        c.Range = TSetupChoice::rgAll;
    }
    return c;
}

void TMyReportSetup::accept()
{
    // A file destination needs a file: the dialog is offered instead of a run that asks later.
    if (F_Destination->currentIndex() == 2 && F_FileName->text().trimmed().isEmpty()) {
        const std::string name = AskFileName ? AskFileName() : std::string();
        if (name.empty())
            return;
        F_FileName->setText(FromWin1252(name));
    }
    // Pages are remembered only here, at an accepted OK. Cancel, or a file dialog closed without a
    // name, keeps the previous choice.
    lastPages(labelDefaults_) = {F_Range->currentIndex() == 1, F_From->value(), F_To->value()};
    QDialog::accept();
}

void ApplyReportSetup(TReportSystem& report, const TSetupChoice& choice)
{
    int first = 1, last = 9999;
    if (choice.Range == TSetupChoice::rgPages) {
        // Clamped so that first is at least 1 and last is at least first. For example, From 7 and
        // To 3 give pages 7 to 7, and a From that atoi reads as 0 gives 1.
        first = std::max(1, std::atoi(choice.From.c_str()));
        last = std::max(first, std::atoi(choice.To.c_str()));
    }
    report.SystemPrinter.FirstPage = first;
    report.SystemPrinter.LastPage = last;
    report.DefaultDest = choice.Destination;
    // The run asks nothing more: the choice is made when its setup step comes.
    report.SystemSetups |= 1u << ssAllowSetup;
    // The choice is copied into the callback, so it outlives the caller's copy; only the show mode
    // applies it.
    report.OverrideSetup = [choice](TReportSystem& s, TOverrideMode mode, std::unique_ptr<TReportStepForm>&) {
        if (mode == omShow)
            s.ApplySetup(choice, nullptr);
    };
}

bool RunReportSetup(bool labelDefaults, TReportSystem& report, QWidget* owner)
{
    TSetupChoice choice;
    // An installed answer replaces the dialog. If either one refuses, the report is left untouched
    // and false is returned.
    if (setupAnswer()) {
        if (!setupAnswer()(labelDefaults, choice))
            return false;
    } else {
        TMyReportSetup dialog(report, labelDefaults, owner);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        choice = dialog.Choice();
    }
    ApplyReportSetup(report, choice);
    return true;
}

bool PrintReport(const TFprint& fprint, QWidget* owner, bool multiColumn)
{
    TReportSystem report;
    // An empty title prints as "Report". The font name and size come from the configuration only
    // when they are set; otherwise the listing options keep their own values.
    report.SystemPrinter.Title = fprint.Title.empty() ? "Report" : fprint.Title;
    TListingOptions options;
    if (!Config.ReportFontName().empty())
        options.FontName = Config.ReportFontName();
    if (Config.ReportFontSize() > 0)
        options.FontSize = Config.ReportFontSize();
    options.MultiColumn = multiColumn;
    TFPrintDialog printer(fprint, options);
    printer.Attach(report);
    if (!RunReportSetup(false, report, owner))
        return false;
    {
        // The owner's top-level window is watched, so closing it stops the run even when owner is
        // a child widget. The stop lives only for this block, so its filter and log watch end
        // before the result is read.
        TPrintStop stop(report, owner ? owner->window() : nullptr, fprint.ReadsLog());
        report.Execute();
        // A stopped run is reported once Execute has returned, and it counts as not printed.
        if (stop.Why()) {
            MessageDlg(stop.Why(), TMsgDlgType::mtInformation, mbOK);
            return false;
        }
    }
    // Otherwise, false is returned only when the run itself was aborted.
    return !report.Aborted();
}

void InstallLogListPrinting()
{
    // The logbook's print command prints its current view under its definition, always in a single
    // column; the result is not used.
    TLogbook::PrintCommand = [](TLogbook& w) {
        TFPrintLog listing(w.View(), w.Definition());
        PrintReport(listing, &w, false);
    };
}

} // namespace korval
