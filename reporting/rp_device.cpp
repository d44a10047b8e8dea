/*
 * Holds the one printer device that reports draw on. TRPDevice lists the printers the printer
 * system reports, keeps the selected one together with its device settings (a dev mode), and
 * creates an information or drawing context for it on demand. The setters for orientation, copies,
 * duplex, collation, bin and paper only edit the stored dev mode and mark it changed. That change
 * reaches an existing context through ApplyDevMode: on the next resolution query, at BeginDoc or
 * between pages. A job runs BeginDoc, then NewPage per page, then EndDoc or AbortDoc. ReportDevice
 * builds the shared device lazily from the system that SetReportPrinterSystem installed.
 */
#include "reporting/rp_device.h"

#include <algorithm>

#include "reporting/report_strings.h"
#include "base/string_utils.h"

namespace korval {

namespace {

// Splits at commas, dropping the blanks that lead each token.
std::vector<std::string> splitList(const std::string& text)
{
    // Every token is kept, empty ones included, so token positions stay fixed. For example, "a,
    // ,b" yields "a", "" and "b".
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        const std::string_view token =
            std::string_view(text).substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Only leading blanks are dropped. A trailing blank before a comma stays part of the
        // token.
        out.emplace_back(TrimLeft(token));
        if (comma == std::string::npos)
            return out;
        start = comma + 1;
    }
}

constexpr const char* kNotPrinting = "Invalid method call.  Device is not printing.";
constexpr const char* kAlreadyPrinting = "Invalid method call.  Device already printing.";

} // namespace

std::string FormatReportText(const std::string& text, const std::vector<std::string>& args)
{
    // Replaces each "%N:s" with args[N]. For example, "%0:s on %1:s" with {"A", "B"} gives "A on
    // B".
    std::string out = text;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string token(1, '%');
        token += std::to_string(i);
        token += ":s";
        // The search resumes after the inserted text, so an argument that itself contains the
        // token is not expanded again. That also keeps the loop from running forever.
        for (size_t at = out.find(token); at != std::string::npos; at = out.find(token, at + args[i].size()))
            out.replace(at, token.size(), args[i]);
    }
    return out;
}

TDrawingContext* TRPCanvas::Handle()
{
    // The canvas has no context of its own. Asking for it may create the device's information
    // context.
    return device_.GetDC();
}

TRPDevice::TRPDevice(std::unique_ptr<TPrinterSystem> system) : system_(std::move(system)), canvas_(*this) {}

TRPDevice::~TRPDevice()
{
    // The context is dropped explicitly so that no context outlives the printer system that made
    // it.
    context_.reset();
    state_ = dsNone;
}

const std::vector<std::string>& TRPDevice::GetPrinters()
{
    // The list is built once per device. Without a printer system it stays empty.
    if (listBuilt_ || !system_)
        return printers_;
    listBuilt_ = true;
    // A device whose value holds a first token and N ports becomes N entries. For example, "X"
    // with "drv, P1:, P2:" gives "X on P1:" and "X on P2:", both sharing the first token.
    for (const auto& [device, value] : system_->Devices()) {
        // This device name is never offered as a printer.
        if (device == "Rendering Subsystem")
            continue;
        const std::vector<std::string> tokens = splitList(value);
        for (size_t i = 1; i < tokens.size(); ++i) {
            items_.push_back({device, tokens[0], tokens[i]});
            printers_.push_back(device + " on " + tokens[i]);
        }
    }
    return printers_;
}

const TRPDeviceItem& TRPDevice::GetPrinterItem(int index)
{
    // at() throws on an index outside the list, including -1 and -2.
    return items_.at(size_t(index));
}

int TRPDevice::GetPrinterIndex()
{
    // -2 means no printer is loaded. The first query loads the default one.
    if (index_ == -2)
        SetPrinterIndex(-1);
    return index_;
}

void TRPDevice::SetPrinterIndex(int index)
{
    refuseWhilePrinting();
    const int count = int(GetPrinters().size());
    // Reselecting the loaded printer keeps its dev mode, because nothing is reloaded.
    if (index == index_ && index >= 0)
        return;
    // An index past the end is ignored silently, with no error.
    if (index >= count)
        return;
    if (index < 0) {
        // Negative means the default printer. It falls back to the last printer when the default
        // cannot be matched. With no printers the index becomes -1 and nothing loads.
        index = count - 1;
        const std::vector<std::string> def = splitList(system_ ? system_->DefaultDevice() : std::string());
        // The default is matched only when its description splits into at least three tokens. The
        // first token must match the device and the third the port.
        if (def.size() >= 3 && !def[0].empty()) {
            for (int i = 0; i < count; ++i)
                if (items_[size_t(i)].Device == def[0] && items_[size_t(i)].Port == def[2]) {
                    index = i;
                    break;
                }
        }
        // When the resolved default is already loaded, nothing is reloaded.
        if (index == index_ && index >= 0)
            return;
    }
    if (index >= 0)
        loadPrinter(index);
}

void TRPDevice::releasePrinter()
{
    // Dropping the context first ensures no context survives with the settings of the printer
    // being replaced.
    SetDeviceState(dsNone);
    // A dev mode from the setup dialog survives the release, so loadPrinter can apply it to the
    // printer chosen with it.
    if (!keepDevMode_) {
        devMode_.reset();
        devModeChanged_ = false;
    }
    bins_.reset();
    papers_.reset();
    item_ = {};
    // Back to the not-loaded sentinel that GetPrinterIndex tests.
    index_ = -2;
}

void TRPDevice::loadPrinter(int index)
{
    releasePrinter();
    item_ = items_[size_t(index)];
    index_ = index;
    if (!keepDevMode_) {
        TDevMode devMode;
        if (system_->DocumentProperties(item_, devMode)) {
            devMode_ = devMode;
            devModeChanged_ = false;
        } else {
            // Without document properties the printer stays unloaded, with index -2 and no dev
            // mode. devModeSettable then reports false.
            releasePrinter();
        }
    }
    // Keeping the dev mode applies to one load only.
    keepDevMode_ = false;
}

bool TRPDevice::SelectPrinter(const std::string& name, bool exact)
{
    refuseWhilePrinting();
    // Exact matching compares the name as given. Otherwise the match is a case-insensitive
    // substring of "device on port", and the first entry that matches wins.
    const std::string wanted = exact ? name : UpperCase(name);
    const bool withPort = name.find(" on ") != std::string::npos;
    for (size_t i = 0; i < GetPrinters().size(); ++i) {
        const TRPDeviceItem& item = items_[i];
        const std::string joined = item.Device + " on " + item.Port;
        // An exact name with " on " must equal "device on port". Without it, only the device part
        // is compared, so the first port of that device is picked.
        const bool match = exact ? (withPort ? joined == name : item.Device == name)
                                 : UpperCase(joined).find(wanted) != std::string::npos;
        if (match) {
            SetPrinterIndex(int(i));
            return true;
        }
    }
    return false;
}

TDrawingContext* TRPDevice::GetDC()
{
    // The context is created lazily. A drawing context already open is returned as is.
    if (state_ == dsNone)
        SetDeviceState(dsIC);
    return context_.get();
}

void TRPDevice::raiseInvalidPrinter()
{
    RaiseReportError(FormatReportText(ReportText("Invalid Printer - %0:s on %1:s (%2:s)"),
                                      {item_.Device, item_.Port, item_.Driver}));
}

void TRPDevice::SetDeviceState(TDeviceState state)
{
    // An open drawing context already answers information queries, so it is not replaced by an
    // information context.
    if (state == dsIC && state_ == dsDC)
        return;
    if (state == state_)
        return;
    // Any change of state throws the old context away before making the new one.
    context_.reset();
    state_ = dsNone;
    if (state != dsNone && HasPrinters()) {
        GetPrinterIndex();
        // With no loadable printer, the state stays dsNone and no context exists.
        if (index_ < 0)
            return;
        // The last argument asks for a drawing context rather than an information one. The stored
        // dev mode is used, or a default one when there is none.
        context_ = system_->CreateContext(item_, devMode_ ? *devMode_ : TDevMode{}, state == dsDC);
        if (!context_)
            raiseInvalidPrinter();
    }
    // This is not reached when the context cannot be made, because raiseInvalidPrinter throws
    // first.
    state_ = state;
}

void TRPDevice::ApplyDevMode(bool force)
{
    // Without force, pending settings are pushed only onto an information context. A drawing
    // context receives them at BeginDoc or between pages.
    if (!(force || (state_ == dsIC && devModeChanged_)))
        return;
    devModeChanged_ = false;
    if (context_ && devMode_)
        context_->ResetDC(*devMode_);
}

void TRPDevice::requirePrinting() const
{
    if (!printing_)
        RaiseReportText(kNotPrinting);
}

void TRPDevice::refuseWhilePrinting() const
{
    if (printing_)
        RaiseReportText(kAlreadyPrinting);
}

void TRPDevice::BeginDoc()
{
    refuseWhilePrinting();
    // Pending settings go onto the information context before it is swapped for a drawing context.
    ApplyDevMode(false);
    SetDeviceState(dsDC);
    if (!context_)
        raiseInvalidPrinter();
    // A drawing context that already existed keeps its old settings, so the pending ones are
    // forced onto it.
    if (devModeChanged_)
        ApplyDevMode(true);
    printing_ = true;
    aborted_ = false;
    pageOpen_ = false;
    // The callback lets the job be cancelled while the system spools. It keeps messages flowing
    // and stops once aborted_ is set.
    const TStartDoc started = context_->StartDoc(title_, outputFile_, [this] {
        ProcessReportMessages();
        return !aborted_;
    });
    if (started == TStartDoc::Started)
        return;
    // The job never started: nothing is open on the device, and the caller is told.
    printing_ = false;
    SetDeviceState(dsNone);
    // A failed start raises an error. Any other result that is not Started leaves the device idle
    // with Aborted set, so the caller can tell the job never ran.
    if (started == TStartDoc::Failed)
        raiseInvalidPrinter();
    aborted_ = true;
}

void TRPDevice::NewPage(bool startNext)
{
    requirePrinting();
    // Settings changed during the job take effect from the next page. They are applied between
    // EndPage and StartPage.
    if (pageOpen_)
        context_->EndPage();
    if (devModeChanged_)
        ApplyDevMode(true);
    pageOpen_ = false;
    if (startNext) {
        if (!context_->StartPage()) {
            // The job is aborted before the error is raised, so the device is not left printing.
            AbortDoc();
            raiseInvalidPrinter();
        }
        pageOpen_ = true;
    }
}

void TRPDevice::EndDoc()
{
    requirePrinting();
    if (pageOpen_)
        context_->EndPage();
    pageOpen_ = false;
    // An aborted job gets no EndDoc on the context. AbortDoc already ended it there.
    if (!aborted_)
        context_->EndDoc();
    printing_ = false;
    // The job always ends with the device back at dsNone, and the context is released.
    SetDeviceState(dsNone);
    aborted_ = false;
}

void TRPDevice::AbortDoc()
{
    requirePrinting();
    context_->AbortDoc();
    aborted_ = true;
    pageOpen_ = false;
    // EndDoc sees aborted_ and skips the context's EndDoc. It then resets the flag after releasing
    // the device.
    EndDoc();
}

bool TRPDevice::PrinterSetupDialog()
{
    if (!HasPrinters())
        return false;
    SetDeviceState(dsIC);
    GetPrinterIndex();
    // The dialog edits a copy, so a cancelled dialog leaves the stored dev mode untouched.
    TDevMode devMode = devMode_ ? *devMode_ : TDevMode{};
    std::string device, port;
    bool ok = false;
    if (system_->SetupDialog(item_, devMode, device, port)) {
        devMode_ = devMode;
        // keepDevMode_ makes the load triggered by SelectPrinter keep the dialog's settings
        // instead of reading the printer's own.
        keepDevMode_ = true;
        SelectPrinter(device + " on " + port, true);
        // The settings belong to the printer chosen with them, not to one selected later.
        keepDevMode_ = false;
        ok = true;
    }
    // Set even on cancel, so the next ApplyDevMode on an information context pushes the stored
    // settings.
    devModeChanged_ = true;
    return ok;
}

bool TRPDevice::devModeSettable()
{
    GetPrinterIndex();
    return devMode_.has_value();
}

void TRPDevice::changed(std::uint32_t field)
{
    // This requires a dev mode; every caller checks devModeSettable first.
    devMode_->dmFields |= field;
    devModeChanged_ = true;
}

int TRPDevice::GetOrientation()
{
    // The dev mode counts orientations from 1 and TOrientation from 0. A stored value of 2 reads
    // as 1.
    return devModeSettable() ? devMode_->dmOrientation - 1 : 0;
}

void TRPDevice::SetOrientation(TOrientation orientation)
{
    // poDefault means leave the orientation as the printer has it.
    if (!devModeSettable() || orientation == poDefault || devMode_->dmOrientation == orientation + 1)
        return;
    devMode_->dmOrientation = std::int16_t(orientation + 1);
    changed(DM_ORIENTATION);
}

int TRPDevice::GetMaxCopies()
{
    // A single copy is reported when no printer is loaded.
    if (!HasPrinters() || GetPrinterIndex() < 0)
        return 1;
    return system_->MaxCopies(item_);
}

void TRPDevice::SetCopies(int copies)
{
    refuseWhilePrinting();
    // Only counts from 1 up to one below GetMaxCopies() are stored; anything else is ignored
    // without error.
    if (!devModeSettable() || copies <= 0 || copies >= GetMaxCopies() || devMode_->dmCopies == copies)
        return;
    devMode_->dmCopies = std::int16_t(copies);
    changed(DM_COPIES);
}

int TRPDevice::GetDuplex()
{
    if (!devModeSettable())
        return 0;
    const int d = devMode_->dmDuplex;
    // Stored values 1 to 3 map to 0 to 2. Any other value reads as 0.
    return d >= 1 && d <= 3 ? d - 1 : 0;
}

bool TRPDevice::CanDuplex()
{
    // Duplex and collation can be changed only when the dev mode lists their field.
    return devModeSettable() && (devMode_->dmFields & DM_DUPLEX);
}

void TRPDevice::SetDuplex(int duplex)
{
    refuseWhilePrinting();
    if (!CanDuplex() || GetDuplex() == duplex)
        return;
    devMode_->dmDuplex = std::int16_t(duplex + 1);
    changed(DM_DUPLEX);
}

bool TRPDevice::GetCollate()
{
    return devModeSettable() && devMode_->dmCollate == 1;
}

bool TRPDevice::CanCollate()
{
    return devModeSettable() && (devMode_->dmFields & DM_COLLATE);
}

void TRPDevice::SetCollate(bool collate)
{
    refuseWhilePrinting();
    if (!CanCollate() || GetCollate() == collate)
        return;
    devMode_->dmCollate = collate ? 1 : 0;
    changed(DM_COLLATE);
}

const TNamedCodes& TRPDevice::GetBins()
{
    // This is cached until releasePrinter. It is an empty list when no printer is loaded.
    if (!bins_) {
        bins_.emplace();
        if (HasPrinters() && GetPrinterIndex() >= 0)
            *bins_ = system_->Bins(item_);
    }
    return *bins_;
}

bool TRPDevice::SelectBin(const std::string& name, bool exact)
{
    if (!devModeSettable())
        return false;
    const std::string wanted = UpperCase(name);
    for (const auto& [binName, code] : GetBins()) {
        // An exact name is compared case-sensitively. Otherwise a case-insensitive substring match
        // is used. The first match wins, and true is returned even when that bin was already
        // selected.
        if (exact ? binName == name : UpperCase(binName).find(wanted) != std::string::npos) {
            if (devMode_->dmDefaultSource != code) {
                devMode_->dmDefaultSource = std::int16_t(code);
                changed(DM_DEFAULTSOURCE);
            }
            return true;
        }
    }
    return false;
}

const TNamedCodes& TRPDevice::GetPapers()
{
    if (!papers_) {
        papers_.emplace();
        if (HasPrinters() && GetPrinterIndex() >= 0)
            *papers_ = system_->Papers(item_);
    }
    return *papers_;
}

bool TRPDevice::HasPaper(int code)
{
    // Only a dev mode that lists the paper size field accepts paper changes.
    if (!devModeSettable() || !(devMode_->dmFields & DM_PAPERSIZE))
        return false;
    const TNamedCodes& papers = GetPapers();
    return std::any_of(papers.begin(), papers.end(), [code](const auto& p) { return p.second == code; });
}

void TRPDevice::GetPaperExtents(TPixelSize& min, TPixelSize& max)
{
    // Without the printer's limits, any size from 1 to 32767 is accepted in both directions.
    if (!HasPrinters() || GetPrinterIndex() < 0 || !system_->PaperExtents(item_, min, max)) {
        min = {1, 1};
        max = {32767, 32767};
    }
    // A zero length limit takes the width limit.
    if (min.cy == 0)
        min.cy = min.cx;
    if (max.cy == 0)
        max.cy = max.cx;
}

bool TRPDevice::SetPaperSize(int paper, int width, int length)
{
    refuseWhilePrinting();
    if (!devModeSettable())
        return false;
    TDevMode& dm = *devMode_;
    // A zero width or length selects a standard paper by code and clears any custom size. It
    // returns false when that paper is missing or already selected with no custom size.
    if (width == 0 || length == 0) {
        if (!HasPaper(paper) || (dm.dmPaperSize == paper && dm.dmPaperWidth == 0 && dm.dmPaperLength == 0))
            return false;
        dm.dmPaperSize = std::int16_t(paper);
        dm.dmPaperWidth = 0;
        dm.dmPaperLength = 0;
    } else {
        // A custom size needs the user paper code and must lie within the extents. For example,
        // with limits 1 to 32767, a width of 2000 and a length of 3000 pass.
        if (!HasPaper(DMPAPER_USER))
            return false;
        if (dm.dmPaperSize == DMPAPER_USER && dm.dmPaperWidth == width && dm.dmPaperLength == length)
            return false;
        TPixelSize min, max;
        GetPaperExtents(min, max);
        if (width < min.cx || width > max.cx || length < min.cy || length > max.cy)
            return false;
        dm.dmPaperSize = DMPAPER_USER;
        dm.dmPaperWidth = std::int16_t(width);
        dm.dmPaperLength = std::int16_t(length);
    }
    changed(DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH);
    return true;
}

int TRPDevice::GetHorzRes()
{
    TDrawingContext* dc = GetDC();
    // Pending settings are pushed before the query, so the resolution reflects changes such as
    // orientation. It is 0 when no context exists.
    ApplyDevMode(false);
    return dc ? dc->GetDeviceCaps(HORZRES) : 0;
}

int TRPDevice::GetVertRes()
{
    TDrawingContext* dc = GetDC();
    ApplyDevMode(false);
    return dc ? dc->GetDeviceCaps(VERTRES) : 0;
}

namespace {

std::unique_ptr<TPrinterSystem>& pendingSystem()
{
    // Function-local statics are created on first use, whatever the order of static
    // initialisation.
    static std::unique_ptr<TPrinterSystem> system;
    return system;
}

std::unique_ptr<TRPDevice>& theDevice()
{
    static std::unique_ptr<TRPDevice> device;
    return device;
}

} // namespace

TRPDevice& ReportDevice()
{
    if (!theDevice())
        theDevice() = std::make_unique<TRPDevice>(std::move(pendingSystem()));
    return *theDevice();
}

void SetReportPrinterSystem(std::unique_ptr<TPrinterSystem> system)
{
    // The current device is destroyed, and the next ReportDevice call builds one on the new
    // system.
    theDevice().reset();
    pendingSystem() = std::move(system);
}

} // namespace korval
