/*
 * Runs a report from setup to output: Execute shows the setup form and picks preview, printer or
 * file. It generates the report into a stream when one is needed, previews or prints it, then
 * frees the status form and any temporary stream. Each form step passes through a handler in
 * create, show, wait, free order, taken from an override when one is set and otherwise from the
 * forms installed with SetReportForms. TSystemPrinter and TSystemPreview settings are copied onto
 * each surface; ApplySetup takes the operator's choices back, and PrintStream prints a played
 * stream from a preview.
 */
#include "reporting/report_system.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <stdexcept>

#include "reporting/report_strings.h"
#include "base/string_utils.h"

namespace korval {

namespace {

// Shared by every TReportSystem. While it is empty the handlers do nothing, except that a preview
// being shown leaves a trace.
std::shared_ptr<TReportForms>& installedForms()
{
    static std::shared_ptr<TReportForms> forms;
    return forms;
}

// A whole decimal number, or the conversion error of the number parser.
int parseNumber(const std::string& text)
{
    // Blanks and control characters are trimmed from both ends. Empty text, a non-digit, trailing
    // characters or a value outside int throw std::invalid_argument.
    const std::string t(Trim(text, kBlankAndControls));
    int value = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || ptr != t.data() + t.size())
        throw std::invalid_argument("'" + text + "' is not a valid integer value");
    return value;
}

} // namespace

std::shared_ptr<TReportForms> SetReportForms(std::shared_ptr<TReportForms> forms)
{
    // Returns the forms installed before, so the caller can restore them; passing nullptr removes
    // them.
    std::swap(installedForms(), forms);
    return forms;
}

// ---- settings

void TSystemPrinter::SetTabShade(int shade)
{
    tabShade_ = std::clamp(shade, 0, 100);
}

void TSystemPrinter::AssignTo(TBaseReport& report) const
{
    report.FirstPage = FirstPage;
    report.LastPage = LastPage;
    report.LineHeightMethod = LineHeightMethod;
    report.SetLinesPerInch(LinesPerInch);
    report.SetUnitsFactor(units_.Factor);
    report.SetUnits(units_.Units);
    report.SetMarginLeft(MarginLeft);
    report.SetMarginRight(MarginRight);
    report.SetMarginTop(MarginTop);
    report.SetMarginBottom(MarginBottom);
    report.SetOrientation(Orientation);
    report.SetScaleX(ScaleX);
    report.SetScaleY(ScaleY);
    report.StatusFormat = ReportText(StatusFormat);
    report.StatusText = StatusText;
    report.SetTabShade(tabShade_);
    report.SetTextBKMode(TextBKMode);
    report.Title = Title;
    // Copies stay as they are while the report is already printing. Collate and duplex are set
    // only when the device has printers, and a negative Duplex keeps the device's own setting.
    if (!report.Printing())
        report.SetCopies(Copies);
    if (report.Device().HasPrinters()) {
        report.SetCollate(Collate);
        if (Duplex >= 0)
            report.SetDuplex(Duplex);
    }
}

void TSystemPreview::SetZoomFactor(double zoom)
{
    zoomFactor_ = std::clamp(zoom, 10.0, 200.0);
}

void TSystemPreview::SetMonochrome(bool on)
{
    // Monochrome and shadows exclude each other; a refused change is shown to the operator and
    // leaves the value as it was.
    if (on && shadowDepth_ > 0) {
        ShowReportError(ReportText("Monochrome not allowed while shadows are in effect.\rChange ShadowDepth to 0 first"));
        return;
    }
    monochrome_ = on;
}

void TSystemPreview::SetShadowDepth(int depth)
{
    if (depth > 0 && monochrome_) {
        ShowReportError(ReportText("Shadows not allowed while monochrome in effect.\rChange Monochrome to false first"));
        return;
    }
    shadowDepth_ = std::max(0, depth);
}

void TSystemPreview::AssignTo(TFilePreview& preview) const
{
    preview.GridHoriz = GridHoriz;
    preview.GridVert = GridVert;
    preview.GridPen = GridPen;
    preview.MarginMethod = MarginMethod;
    preview.MarginPercent = MarginPercent;
    // The depth goes to 0 first so the preview accepts the monochrome setting whatever depth it
    // had before. The kept depth is set afterwards; this class's setters never let both be on.
    preview.SetShadowDepth(0);
    preview.SetMonochrome(monochrome_);
    preview.SetShadowDepth(shadowDepth_);
    preview.PageInc = PageInc;
    preview.RulerType = RulerType;
    preview.ZoomInc = ZoomInc;
    preview.SetZoomFactor(zoomFactor_);
}

// ---- the runner

TReportSystem::TReportSystem(TRPDevice& device) : device_(device) {}

TReportSystem::~TReportSystem() = default;

void TReportSystem::SetupHandler(TReportSystem& system, TOverrideMode mode, std::unique_ptr<TReportStepForm>& form)
{
    if (const auto forms = installedForms())
        forms->Setup(system, mode, form);
}

void TReportSystem::StatusHandler(TReportSystem& system, TOverrideMode mode, std::unique_ptr<TReportStepForm>& form)
{
    if (!Has(soShowStatus))
        return;
    if (const auto forms = installedForms())
        forms->Status(system, mode, form);
}

void TReportSystem::PreviewHandler(TReportSystem& system, TOverrideMode mode, std::unique_ptr<TReportStepForm>& form)
{
    if (const auto forms = installedForms())
        forms->Preview(system, mode, form);
    else if (mode == omShow)
        ReportTrace("a report preview was asked for, but no preview window is installed");
}

void TReportSystem::status(TOverrideMode mode)
{
    if (OverrideStatus)
        OverrideStatus(*this, mode, statusForm_);
    else
        StatusHandler(*this, mode, statusForm_);
    // The form is dropped after omFree whichever handler ran.
    if (mode == omFree)
        statusForm_.reset();
}

void TReportSystem::assignEvents(TBaseReport& report) const
{
    CopyPageEvents(*this, report);
    report.OnEndOfSection = OnEndOfSection;
    report.OnDecodeImage = OnDecodeImage;
}

void TReportSystem::AssignStream(TFilePrinter& player)
{
    player.FileName = SystemFiler.FileName;
    // A memory stream is handed to the player as smUser. Memory mode with no stream plays from the
    // file, and other modes pass through unchanged.
    if (SystemFiler.StreamMode == smMemory && SystemFiler.Stream) {
        player.StreamMode = smUser;
        player.Stream = SystemFiler.Stream;
    } else {
        player.StreamMode = SystemFiler.StreamMode == smMemory ? smFile : SystemFiler.StreamMode;
        player.Stream = SystemFiler.Stream;
    }
    player.OnDecodeImage = OnDecodeImage;
}

void TReportSystem::Execute()
{
    // State from an earlier run is cleared, so each Execute starts at DefaultDest.
    destination_ = DefaultDest;
    outputFile_.clear();
    aborted_ = false;
    copiesThroughStream_ = false;

    // 1. Setup.
    if (Has(ssAllowSetup)) {
        std::unique_ptr<TReportStepForm> form;
        for (TOverrideMode mode : {omCreate, omShow, omWait, omFree}) {
            if (OverrideSetup)
                OverrideSetup(*this, mode, form);
            else
                SetupHandler(*this, mode, form);
        }
    }
    if (aborted_)
        return;
    if (destination_ != rdPreview && !device_.HasPrinters()) {
        // Nothing is printed; the report is shown instead, so nothing of it is lost.
        ShowReportError(ReportText(kNoPrinters));
        destination_ = rdPreview;
    }

    // 2., 3. Copies the printer cannot make go through a stream; so does every preview.
    copiesThroughStream_ = device_.GetMaxCopies() < 2 && SystemPrinter.Copies > 1;
    // A stream is needed for preview, with soUseFiler, or when copies go through it: 3 copies on a
    // device that makes at most 1 play the stream 3 times.
    const bool streamNeeded = destination_ == rdPreview || Has(soUseFiler) || copiesThroughStream_;
    std::iostream* const callerStream = SystemFiler.Stream;
    if (streamNeeded && SystemFiler.StreamMode == smMemory) {
        // For the run, a fresh stringstream takes the caller's place; the caller's stream is put
        // back after success and in the catch alike.
        memory_ = std::make_unique<std::stringstream>(std::ios::in | std::ios::out | std::ios::binary);
        SystemFiler.Stream = memory_.get();
    }
    try {
        // 4. Generate.
        if (streamNeeded && !Has(soNoGenerate))
            generate();
        // 5. Print or preview.
        if (!aborted_) {
            if (destination_ == rdPreview)
                preview();
            else
                print();
        }
    } catch (...) {
        surface_ = nullptr;
        if (statusForm_)
            status(omFree);
        SystemFiler.Stream = callerStream;
        memory_.reset();
        throw;
    }
    // 6. Clean up.
    if (statusForm_)
        status(omFree);
    SystemFiler.Stream = callerStream;
    memory_.reset();
    // A temporary file is removed, and its name cleared, only when this run needed the stream.
    if (streamNeeded && SystemFiler.StreamMode == smTempFile && !SystemFiler.FileName.empty()) {
        std::remove(SystemFiler.FileName.c_str());
        SystemFiler.FileName.clear();
    }
}

void TReportSystem::generate()
{
    // Stays aborted unless the filer completes, so a failed or cancelled generation skips
    // printing.
    aborted_ = true;
    status(omCreate);
    TReportFiler filer(device_);
    filer.OwnerCanvas = OwnerCanvas;
    assignEvents(filer);
    SystemPrinter.AssignTo(filer);
    filer.AccuracyMethod = SystemFiler.AccuracyMethod;
    filer.FileName = SystemFiler.FileName;
    filer.StatusFormat = ReportText(SystemFiler.StatusFormat);
    filer.StatusText = SystemFiler.StatusText;
    filer.StreamMode = SystemFiler.StreamMode;
    if (SystemFiler.StreamMode == smMemory && SystemFiler.Stream) {
        filer.StreamMode = smUser;
        filer.Stream = SystemFiler.Stream;
    } else if (SystemFiler.StreamMode == smUser) {
        filer.Stream = SystemFiler.Stream;
    }
    if (destination_ == rdFile)
        filer.SetOutputFile(outputFile_);
    // Set before omShow, so the status form can reach the running filer.
    surface_ = &filer;
    status(omShow);
    try {
        filer.Execute();
    } catch (...) {
        surface_ = nullptr;
        throw;
    }
    surface_ = nullptr;
    aborted_ = filer.Aborted();
    if (!aborted_)
        SystemFiler.FileName = filer.FileName;
    // A preview frees the status form here; a print keeps it for its own wait and free steps.
    if (destination_ == rdPreview)
        status(omFree);
}

void TReportSystem::print()
{
    std::unique_ptr<TCanvasReport> surface;
    int passes = 1;
    // A run that must not generate plays its kept stream even when it would print directly.
    if (!Has(soUseFiler) && !copiesThroughStream_ && !Has(soNoGenerate)) {
        status(omCreate);
        auto printer = std::make_unique<TPrinterReport>(device_);
        assignEvents(*printer);
        SystemPrinter.AssignTo(*printer);
        printer->SetOutputFile(destination_ == rdFile ? outputFile_ : std::string());
        surface = std::move(printer);
        surface_ = surface.get();
        status(omShow);
    } else {
        const bool replayOnly = Has(soNoGenerate);
        if (replayOnly)
            status(omCreate);
        auto player = std::make_unique<TFilePrinter>(device_);
        AssignStream(*player);
        player->KeepDeviceSettings = replayOnly;
        player->SetUnits(unInch);
        player->StatusFormat = ReportText(SystemPrinter.StatusFormat);
        player->StatusText = SystemPrinter.StatusText;
        player->SelectionText.clear();
        if (destination_ == rdFile)
            player->SetOutputFile(outputFile_);
        surface = std::move(player);
        surface_ = surface.get();
        if (replayOnly)
            status(omShow);
        // The device is asked for 1 copy, and the stream is played Copies times instead.
        if (copiesThroughStream_) {
            passes = SystemPrinter.Copies;
            surface->SetCopies(1);
        }
    }
    try {
        for (int copy = 1; copy <= passes && !surface->Aborted(); ++copy) {
            surface->CurrentCopy = copy;
            surface->TotalCopies = passes;
            surface->Execute();
        }
    } catch (...) {
        surface_ = nullptr;
        throw;
    }
    aborted_ = surface->Aborted();
    // omWait runs only after a completed print; the form is always freed.
    if (!aborted_)
        status(omWait);
    status(omFree);
    surface_ = nullptr;
}

void TReportSystem::preview()
{
    std::unique_ptr<TReportStepForm> form;
    for (TOverrideMode mode : {omCreate, omShow, omWait, omFree}) {
        // A modal preview skips the omWait step.
        if (mode == omWait && Has(soPreviewModal))
            continue;
        if (OverridePreview)
            OverridePreview(*this, mode, form);
        else
            PreviewHandler(*this, mode, form);
    }
}

void TReportSystem::PrintStream(TFilePrinter& player)
{
    const int copies = player.GetCopies();
    // Same rule as in Execute. The copies are set back afterwards so the player keeps its setting
    // for the next print.
    if (device_.GetMaxCopies() < 2 && copies > 1) {
        player.SetCopies(1);
        for (int copy = 1; copy <= copies && !player.Aborted(); ++copy) {
            player.CurrentCopy = copy;
            player.TotalCopies = copies;
            player.Execute();
        }
        player.SetCopies(copies);
    } else {
        player.CurrentCopy = player.TotalCopies = 1;
        player.Execute();
    }
}

void TReportSystem::PrintFromPreview(TFilePrinter& player)
{
    PrintStream(player);
    // Called only when pages were printed; a cancelled or aborted print reports none.
    if (OnPreviewPrinted && !player.PagesPrinted().empty())
        OnPreviewPrinted(*this, player.PagesPrinted());
}

void TReportSystem::ApplySetup(const TSetupChoice& choice, TFilePrinter* player)
{
    if (player) {
        // From a preview, the range is reset to 1..9999 on each call. A page number that does not
        // parse throws std::invalid_argument out of this method.
        player->FirstPage = 1;
        player->LastPage = 9999;
        player->SelectionText.clear();
        if (choice.Range == TSetupChoice::rgSelection) {
            player->SelectionText = choice.Selection;
        } else if (choice.Range == TSetupChoice::rgPages) {
            player->FirstPage = parseNumber(choice.From);
            player->LastPage = parseNumber(choice.To);
        }
    }
    if (Has(ssAllowCopies)) {
        try {
            const int copies = parseNumber(choice.Copies);
            // Zero or negative copies are ignored like unreadable ones.
            if (copies > 0) {
                SystemPrinter.Copies = copies;
                if (player)
                    player->SetCopies(copies);
            }
        } catch (const std::invalid_argument&) {
            // An invalid number of copies leaves the copies as they were.
        }
    }
    if (Has(ssAllowCollate)) {
        SystemPrinter.Collate = choice.Collate;
        if (player && device_.HasPrinters())
            device_.SetCollate(choice.Collate);
    }
    if (Has(ssAllowDuplex)) {
        const int current = device_.GetDuplex();
        // Off gives 0; on keeps the device's current mode when it is above 0, else 1. A device at
        // 2 stays at 2.
        SystemPrinter.Duplex = !choice.Duplex ? 0 : current > 0 ? current : 1;
        if (player && device_.HasPrinters())
            device_.SetDuplex(SystemPrinter.Duplex);
    }
    // Only a setup before the run (no player) takes the destination; the output file name is kept
    // only for rdFile.
    if (!player) {
        destination_ = choice.Destination;
        outputFile_ = choice.Destination == rdFile ? choice.FileName : std::string();
    }
}

} // namespace korval
