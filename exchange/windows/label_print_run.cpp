/*
 * Runs a QSL label print job and, for its duration, switches the printer to the paper and
 * orientation that the label layout needs. TLabelPaper works as a scope guard: its constructor
 * saves the device's paper code, size and orientation and applies the layout's, and its destructor
 * puts the saved values back. PrintQslLabels validates the layout and lets the operator choose the
 * destination in the report setup. It then runs the report while a TLabelPaper is alive.
 * Afterwards it either commits the queue's planned run or rebuilds the queue.
 */
#include "exchange/windows/label_print_run.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "exchange/windows/report_setup.h"
#include "platform/message_dlg.h"
#include "reporting/report_system.h"
#include "reporting/rp_device.h"

namespace korval {

namespace {

std::string upper(std::string s)
{
    // The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values,
    // which it does not accept.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

TLabelPaper::TLabelPaper(TRPDevice& device, const TLabelLayout& layout) : device_(device)
{
    TDevMode* dm = device_.HasPrinters() ? device_.GetDevMode() : nullptr;
    // Without printers or device settings nothing is saved, so saved_ stays false and the
    // destructor does nothing.
    if (!dm)
        return;
    saved_ = true;
    paper_ = dm->dmPaperSize;
    width_ = dm->dmPaperWidth;
    length_ = dm->dmPaperLength;
    orientation_ = dm->dmOrientation;
    device_.SetOrientation(layout.Portrait ? poPortrait : poLandScape);
    if (layout.CustomPaper()) {
        // Page sizes are multiplied by 254 and rounded. Example: 8.5 gives lround(2159.0) = 2159.
        const int w = int(std::lround(layout.PageWidth * 254)), l = int(std::lround(layout.PageHeight * 254));
        // The paper size is only set when it differs, so a printer already set to the same custom
        // size is left untouched.
        const bool already = dm->dmPaperSize == DMPAPER_USER && dm->dmPaperWidth == w && dm->dmPaperLength == l;
        if (!already && !device_.SetPaperSize(DMPAPER_USER, w, l))
            MessageDlg("Not able to set custom Paper Size", TMsgDlgType::mtWarning, mbOK);
        // A custom paper size never goes through the name lookup below.
        return;
    }
    // The match is a case-insensitive substring test, and the first paper whose name contains the
    // layout's name is taken. Example: "a4" matches the first listed paper with "A4" in its name.
    const std::string want = upper(layout.PaperName);
    for (const auto& [name, code] : device_.GetPapers()) {
        if (upper(name).find(want) == std::string::npos)
            continue;
        // Named papers are set by code alone, with a width and length of 0.
        if (dm->dmPaperSize != code && !device_.SetPaperSize(code, 0, 0))
            MessageDlg("Not able to select paper: " + name, TMsgDlgType::mtWarning, mbOK);
        return;
    }
    // Reached only when no paper name contained the layout's name.
    MessageDlg("Unknown Paper", TMsgDlgType::mtWarning, mbOK);
}

TLabelPaper::~TLabelPaper()
{
    if (!saved_)
        return;
    try {
        // A saved orientation of 2 is restored as landscape, and any other value as portrait.
        device_.SetOrientation(orientation_ == 2 ? poLandScape : poPortrait);
        // A custom size is restored with its saved width and length; other papers are restored by
        // code alone.
        if (paper_ == DMPAPER_USER)
            device_.SetPaperSize(DMPAPER_USER, width_, length_);
        else
            device_.SetPaperSize(paper_, 0, 0);
    } catch (...) {
        // The printer went away meanwhile: nothing to give back.
    }
}

TLabelRunResult PrintQslLabels(TLabelQueue& queue, const TLabelLayout& layout, const TLabelSettings& settings,
                               int skip, QWidget* owner)
{
    TLabelRunResult result;
    double w = 0, h = 0;
    // w and h receive the page size that ValidateLabelLayout checks the layout against.
    LabelPageSize(layout, w, h);
    const std::string problem = ValidateLabelLayout(layout, w, h);
    if (!problem.empty()) {
        MessageDlg(problem, TMsgDlgType::mtError, mbOK);
        return result;
    }
    TReportSystem report;
    report.SystemPrinter.Title = "QSL labels";
    TMyLabPr printer(layout, settings, queue.Kind());
    printer.Attach(report, TMyLabPr::FillFrom(queue));
    // If the setup is cancelled, the result still has Printed false and the queue has not been
    // planned yet.
    if (!RunReportSetup(true, report, owner))
        return result;
    // A negative skip count is clamped to 0.
    printer.Skip = std::max(0, skip);
    // PlanRun comes before the run. It is followed either by CommitRun or by a rebuild, depending
    // on whether the run went through.
    queue.PlanRun();
    // A run sent to the preview marks nothing up front. Pages printed from the preview are
    // reported through OnPreviewPrinted instead.
    printer.MarkPrinted = report.DefaultDest != rdPreview;
    // Labels printed with the preview's Print went to the printer as well.
    report.OnPreviewPrinted = [&printer](TReportSystem&, const std::vector<int>& pages) { printer.PagesPrinted(pages); };
    {
        // The inner block makes TLabelPaper restore the printer right after Execute, before the
        // results are read.
        TLabelPaper paper(report.Device(), layout);
        report.Execute();
    }
    // ToPaper is true when the run was destined for output, or when the preview's Print produced
    // any QSO or SWL labels.
    result.ToPaper = printer.MarkPrinted || !printer.Printed().empty() || !printer.PrintedSwl().empty();
    result.Placed = printer.Placed();
    // The run counts as printed only when neither the report nor the label printer aborted.
    result.Printed = !report.Aborted() && !printer.Aborted();
    if (result.Printed) {
        queue.CommitRun();
        result.PrintedQsos = printer.Printed();
        result.PrintedSwl = printer.PrintedSwl();
    } else {
        // The planned routes are dropped with the list they were made for.
        queue.Build(queue.Choice());
    }
    return result;
}

} // namespace korval
