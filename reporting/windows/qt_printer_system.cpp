/*
 * Connects the report engine's printer interface to Qt printing. TQtPrinterSystem lists the print
 * queues plus one PDF printer and keeps queues_ to map each listed name back to its Qt queue. It
 * builds a QPrinter for each device item. ReadDevMode and ApplyDevMode translate between a
 * QPrinter's settings and the Windows-style TDevMode record through the paper-code table.
 * CreateContext hands the set-up printer to TQtPrinterContext, which is driven as StartDoc, then
 * StartPage for each page, then EndDoc or AbortDoc; only Devices fills queues_, so it must run
 * before DefaultDevice, info and the calls built on them.
 */
#include "reporting/windows/qt_printer_system.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "platform/desktop_paper.h"
#include "platform/message_dlg.h"
#include "platform/windows/win1252.h"
#include "platform/windows/save_file_dialog.h"
#include "reporting/windows/print_setup_dialog.h"
#include "reporting/windows/report_forms.h"

namespace korval {

namespace {

// Pairs a settings paper code with a Qt page size id; PaperCodeOf and PageSizeOfCode search
// kPapers in both directions.
struct TPaperCode {
    int code;
    QPageSize::PageSizeId id;
};
// The paper codes of the printer settings for the common sizes.
constexpr TPaperCode kPapers[] = {
    {1, QPageSize::Letter},      {3, QPageSize::Tabloid},    {4, QPageSize::Ledger},
    {5, QPageSize::Legal},       {7, QPageSize::Executive},  {8, QPageSize::A3},
    {9, QPageSize::A4},          {11, QPageSize::A5},        {12, QPageSize::B4},
    {13, QPageSize::B5},         {20, QPageSize::Comm10E},   {27, QPageSize::DLE},
    {28, QPageSize::C5E},        {37, QPageSize::EnvelopeMonarch},
    {70, QPageSize::A6},
};
// Sizes without a standard code get one above the user-defined code.
constexpr int kOtherPapers = DMPAPER_USER + 1;

// Converts millimetres to the tenths of a millimetre that TDevMode and TPixelSize hold, rounding
// to nearest: 210 mm gives 2100 and 215.9 mm gives 2159.
int tenthsOfMm(double mm)
{
    return int(std::lround(mm * 10));
}

} // namespace

// Table ids get their standard code. Custom gets DMPAPER_USER. Any other id of value n gets
// kOtherPapers + n, which PageSizeOfCode turns back into n.
int PaperCodeOf(QPageSize::PageSizeId id)
{
    for (const TPaperCode& p : kPapers)
        if (p.id == id)
            return p.code;
    // Offsetting by kOtherPapers keeps these codes clear of the user-defined code and of the
    // table's codes below it.
    return id == QPageSize::Custom ? DMPAPER_USER : kOtherPapers + int(id);
}

QPageSize::PageSizeId PageSizeOfCode(int code)
{
    for (const TPaperCode& p : kPapers)
        if (p.code == code)
            return p.id;
    // Only codes inside the offset range that land on a real page size id are undone. Anything
    // else, DMPAPER_USER included, falls to Custom, which ApplyDevMode then replaces by the stored
    // width and height.
    if (code > kOtherPapers && code - kOtherPapers <= int(QPageSize::LastPageSize))
        return QPageSize::PageSizeId(code - kOtherPapers);
    return QPageSize::Custom;
}

// Fills devMode from the printer's current layout and options. Duplex is flagged as valid only
// when the printer reports more than one duplex mode, so ApplyDevMode leaves duplex alone on
// printers that can't switch it.
void ReadDevMode(const QPrinter& printer, TDevMode& devMode)
{
    const QPageLayout layout = printer.pageLayout();
    devMode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES |
                       DM_DEFAULTSOURCE | DM_COLLATE;
    // Orientation code 2 stands for landscape and 1 for portrait, the same codes ApplyDevMode
    // reads back.
    devMode.dmOrientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
    devMode.dmPaperSize = std::int16_t(PaperCodeOf(layout.pageSize().id()));
    const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    // Width and length are always written, even for standard sizes, so a user-defined code can be
    // turned back into a size.
    devMode.dmPaperWidth = std::int16_t(tenthsOfMm(mm.width()));
    devMode.dmPaperLength = std::int16_t(tenthsOfMm(mm.height()));
    // A copy count below 1 is stored as 1.
    devMode.dmCopies = std::int16_t(std::max(1, printer.copyCount()));
    devMode.dmDefaultSource = 7;  // automatic
    devMode.dmCollate = printer.collateCopies() ? 1 : 0;
    switch (printer.duplex()) {
    case QPrinter::DuplexLongSide: devMode.dmDuplex = 2; break;
    case QPrinter::DuplexShortSide: devMode.dmDuplex = 3; break;
    default: devMode.dmDuplex = 1; break;
    }
    const QPrinterInfo info(printer);
    // A null info, which a printer with no queue gives, leaves DM_DUPLEX unset.
    if (!info.isNull() && info.supportedDuplexModes().size() > 1)
        devMode.dmFields |= DM_DUPLEX;
}

// Only fields whose DM_ bit is set are applied. Each value is read with the codes ReadDevMode
// writes.
void ApplyDevMode(QPrinter& printer, const TDevMode& devMode)
{
    if (devMode.dmFields & DM_PAPERSIZE) {
        QPageSize size(PageSizeOfCode(devMode.dmPaperSize));
        // A user-defined code with positive width and length becomes a millimetre size, e.g. 2159
        // × 2794 gives 215.9 × 279.4 mm. Without both dimensions the Custom id stays and is
        // dropped below as invalid.
        if (devMode.dmPaperSize == DMPAPER_USER && devMode.dmPaperWidth > 0 && devMode.dmPaperLength > 0)
            size = QPageSize(QSizeF(devMode.dmPaperWidth / 10.0, devMode.dmPaperLength / 10.0), QPageSize::Millimeter);
        if (size.isValid())
            printer.setPageSize(size);
    }
    if (devMode.dmFields & DM_ORIENTATION)
        printer.setPageOrientation(devMode.dmOrientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (devMode.dmFields & DM_COPIES)
        printer.setCopyCount(std::max<int>(1, devMode.dmCopies));
    if (devMode.dmFields & DM_COLLATE)
        printer.setCollateCopies(devMode.dmCollate == 1);
    if (devMode.dmFields & DM_DUPLEX)
        printer.setDuplex(devMode.dmDuplex == 2   ? QPrinter::DuplexLongSide
                          : devMode.dmDuplex == 3 ? QPrinter::DuplexShortSide
                                                  : QPrinter::DuplexNone);
}

// ---- the printer's context

TQtPrinterContext::TQtPrinterContext(std::unique_ptr<QPrinter> printer, bool pdf)
    : TQtPaintContext(printer.get()), printer_(std::move(printer)), pdf_(pdf)
{
}

// Painting ends here, while printer_ still exists, because the members are destroyed only after
// this body runs.
TQtPrinterContext::~TQtPrinterContext()
{
    EndPainting();
}

// Answers Windows-style device-capability queries from the printer's paper and printable page
// rectangles in device pixels. Capabilities not listed return 0.
int TQtPrinterContext::GetDeviceCaps(TDeviceCap cap) const
{
    const QRect paper = printer_->paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer_->pageRect(QPrinter::DevicePixel).toRect();
    switch (cap) {
    case LOGPIXELSX:
    case LOGPIXELSY: return printer_->resolution();
    case HORZRES: return page.width();
    case VERTRES: return page.height();
    case PHYSICALWIDTH: return paper.width();
    case PHYSICALHEIGHT: return paper.height();
    // The printable page lies inside the paper, so the offset is the gap between their left and
    // top edges.
    case PHYSICALOFFSETX: return page.left() - paper.left();
    case PHYSICALOFFSETY: return page.top() - paper.top();
    // Reports 2 colours for a grayscale printer and -1 otherwise.
    case NUMCOLORS: return printer_->colorMode() == QPrinter::GrayScale ? 2 : -1;
    }
    return 0;
}

// Sets the document name, settles the output file, stores the abort callback and resets the page
// state. It returns Failed when no widget application exists to ask for a PDF file name, and
// Cancelled when the user dismisses that dialog.
TStartDoc TQtPrinterContext::StartDoc(const std::string& title, const std::string& outputFile,
                                      std::function<bool()> abortProc)
{
    printer_->setDocName(FromWin1252(title));
    QString file = FromWin1252(outputFile);
    if (file.isEmpty() && pdf_) {
        // The file port asks where the pages go.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return TStartDoc::Failed;
        file = GetSaveFileName(QApplication::activeWindow(), QString(), FromWin1252(title) + ".pdf", "PDF (*.pdf)");
        if (file.isEmpty())
            return TStartDoc::Cancelled;
    }
    // What is written is a PDF file: a name typed without ".pdf" ("labels2") gets it, so that
    // the desktop opens the file as what it is.
    if (!file.isEmpty() && !file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    // An empty name for a queue printer leaves the output going to the queue.
    if (!file.isEmpty())
        printer_->setOutputFileName(file);
    abortProc_ = std::move(abortProc);
    pageStarted_ = false;
    return TStartDoc::Started;
}

// Asks abortProc_ first, and a false answer stops the page. The first page is opened by beginning
// to paint on the printer; each later one by newPage.
bool TQtPrinterContext::StartPage()
{
    if (abortProc_ && !abortProc_())
        return false;
    if (!pageStarted_) {
        pageStarted_ = true;
        return BeginPainting();
    }
    return printer_->newPage();
}

// Nothing is needed here: a page ends when the next StartPage calls newPage or when painting ends.
void TQtPrinterContext::EndPage() {}

void TQtPrinterContext::EndDoc()
{
    EndPainting();
}

// Aborts the print job only while painting is active, then ends painting as EndDoc does.
void TQtPrinterContext::AbortDoc()
{
    if (Painter().isActive())
        printer_->abort();
    EndPainting();
}

void TQtPrinterContext::ResetDC(const TDevMode& devMode)
{
    korval::ApplyDevMode(*printer_, devMode);
}

// ---- the printer system

std::vector<std::pair<std::string, std::string>> TQtPrinterSystem::Devices()
{
    std::vector<std::pair<std::string, std::string>> out;
    // Rebuilding the map each time drops queues that have gone since the last listing.
    queues_.clear();
    // Each entry is a converted queue name with a value of "driver,port". The port is always CUPS,
    // and the driver is the make and model or "CUPS" when that is empty.
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        std::string name = ToWin1252(info.printerName());
        std::replace(name.begin(), name.end(), ',', ' ');  // commas separate the entry's fields
        std::string driver = ToWin1252(info.makeAndModel());
        std::replace(driver.begin(), driver.end(), ',', ' ');
        // Two queues whose names convert to the same text keep only the later one in the map.
        queues_[name] = info.printerName();
        out.emplace_back(name, (driver.empty() ? std::string("CUPS") : driver) + ",CUPS");
    }
    // The PDF printer is always appended after the queues.
    out.emplace_back(kPdfPrinter, std::string(kPdfDriver) + "," + kPdfPort);
    return out;
}

// Returns "<name>,,CUPS" for the default queue, with an empty driver field. It returns an empty
// string when there is no default queue or Devices has not listed it.
std::string TQtPrinterSystem::DefaultDevice()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return {};
    for (const auto& [name, queue] : queues_)
        if (queue == info.printerName())
            return name + ",," + "CUPS";
    return {};
}

// A device absent from queues_, the PDF printer among them, yields a null QPrinterInfo.
QPrinterInfo TQtPrinterSystem::info(const TRPDeviceItem& item)
{
    const auto it = queues_.find(item.Device);
    return it == queues_.end() ? QPrinterInfo() : QPrinterInfo::printerInfo(it->second);
}

std::unique_ptr<QPrinter> TQtPrinterSystem::makePrinter(const TRPDeviceItem& item)
{
    // The PDF printer is recognised by both its device name and its port.
    if (item.Device == kPdfPrinter && item.Port == kPdfPort) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        // A PDF file has no printer whose paper it takes: it starts on the desktop's paper
        // (Letter on a US desktop), as a printer set up there would.
        int width = 0, height = 0;
        if (DesktopPaperSize(width, height)) {
            // FuzzyMatch lets a desktop size close to a standard one take that standard size.
            const QPageSize desktop(QSizeF(width, height), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
            if (desktop.isValid())
                printer->setPageSize(desktop);
        }
        return printer;
    }
    const QPrinterInfo printerInfo = info(item);
    if (printerInfo.isNull())
        return nullptr;
    // A listed queue that no longer exists gives no printer, so callers get false, 1 or nullptr.
    return std::make_unique<QPrinter>(printerInfo, QPrinter::HighResolution);
}

bool TQtPrinterSystem::DocumentProperties(const TRPDeviceItem& item, TDevMode& devMode)
{
    const std::unique_ptr<QPrinter> printer = makePrinter(item);
    if (!printer)
        return false;
    ReadDevMode(*printer, devMode);
    return true;
}

int TQtPrinterSystem::MaxCopies(const TRPDeviceItem& item)
{
    const std::unique_ptr<QPrinter> printer = makePrinter(item);
    // Any printer that supports multiple copies reports a flat 999; others, and failed lookups,
    // report 1.
    return printer && printer->supportsMultipleCopies() ? 999 : 1;
}

TNamedCodes TQtPrinterSystem::Bins(const TRPDeviceItem&)
{
    // Only the automatic source is offered, with the code ReadDevMode writes.
    return {{"Automatically Select", 7}};
}

TNamedCodes TQtPrinterSystem::Papers(const TRPDeviceItem& item)
{
    TNamedCodes papers;
    QList<QPageSize> sizes;
    bool custom = false;
    // The PDF printer offers every standard Qt page size, from id 0 through LastPageSize, plus a
    // user-defined size.
    if (item.Device == kPdfPrinter) {
        for (int id = 0; id <= int(QPageSize::LastPageSize); ++id)
            sizes << QPageSize(QPageSize::PageSizeId(id));
        custom = true;
    } else {
        const QPrinterInfo printerInfo = info(item);
        sizes = printerInfo.supportedPageSizes();
        custom = printerInfo.supportsCustomPageSizes();
    }
    // Custom entries are skipped so that "User defined" appears at most once, at the end.
    for (const QPageSize& size : sizes)
        if (size.id() != QPageSize::Custom)
            papers.emplace_back(ToWin1252(size.name()), PaperCodeOf(size.id()));
    if (custom)
        papers.emplace_back("User defined", DMPAPER_USER);
    return papers;
}

bool TQtPrinterSystem::PaperExtents(const TRPDeviceItem& item, TPixelSize& min, TPixelSize& max)
{
    // The PDF printer has no physical limits to report.
    if (item.Device == kPdfPrinter)
        return false;
    const QPrinterInfo printerInfo = info(item);
    if (printerInfo.isNull())
        return false;
    const QSizeF lo = printerInfo.minimumPhysicalPageSize().size(QPageSize::Millimeter);
    const QSizeF hi = printerInfo.maximumPhysicalPageSize().size(QPageSize::Millimeter);
    // An empty maximum means the printer reports no limits, so nothing is set.
    if (hi.isEmpty())
        return false;
    min = {tenthsOfMm(lo.width()), tenthsOfMm(lo.height())};
    max = {tenthsOfMm(hi.width()), tenthsOfMm(hi.height())};
    return true;
}

// Applies devMode to a fresh printer for the item. It returns nullptr when the item has no printer
// or Qt finds it invalid; the last parameter is not used.
std::unique_ptr<TDrawingContext> TQtPrinterSystem::CreateContext(const TRPDeviceItem& item, const TDevMode& devMode,
                                                                 bool)
{
    std::unique_ptr<QPrinter> printer = makePrinter(item);
    if (!printer || !printer->isValid())
        return nullptr;
    korval::ApplyDevMode(*printer, devMode);
    return std::make_unique<TQtPrinterContext>(std::move(printer), item.Device == kPdfPrinter);
}

bool TQtPrinterSystem::SetupDialog(const TRPDeviceItem& current, TDevMode& devMode, std::string& device,
                                   std::string& port)
{
    // The printers as the report engine lists them ("<printer> on <port>"), the PDF printer
    // among them: the dialog of the print system knows only its own queues.
    std::vector<TRPDeviceItem> items;
    TPrintSetupPrinters printers;
    for (const auto& [name, value] : Devices()) {
        // Each value is split at its first comma into driver and ports; a value with no comma gets
        // empty ports.
        const std::size_t comma = value.find(',');
        const std::string driver = value.substr(0, comma);
        const std::string ports = comma == std::string::npos ? std::string() : value.substr(comma + 1);
        items.push_back({name, driver, ports});
        printers.Names.push_back(name + " on " + ports);
    }
    // With no matching item the dialog starts on the first; when several match, the last wins.
    int currentIndex = 0;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].Device == current.Device && items[i].Port == current.Port)
            currentIndex = static_cast<int>(i);
    // These callbacks hold items by reference, so they stay usable only while the dialog runs
    // inside this function.
    printers.Papers = [this, &items](int i) { return Papers(items.at(static_cast<std::size_t>(i))); };
    printers.MaxCopies = [this, &items](int i) { return MaxCopies(items.at(static_cast<std::size_t>(i))); };
    printers.CanDuplex = [this, &items](int i) {
        const QPrinterInfo printerInfo = info(items.at(static_cast<std::size_t>(i)));
        return !printerInfo.isNull() && printerInfo.supportedDuplexModes().size() > 1;
    };
    printers.Settings = [this, &items](int i, TDevMode& mode) {
        return DocumentProperties(items.at(static_cast<std::size_t>(i)), mode);
    };
    TPrintSetupDialog dialog(std::move(printers), currentIndex, devMode, QApplication::activeWindow());
    // Centred across the screen, a third of the free height from the top.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // For example, a 1920 × 1040 area and a 400 × 300 dialog put it at x 760, y 246.
        const QSize size = dialog.sizeHint();
        dialog.move(area.left() + (area.width() - size.width()) / 2,
                    area.top() + (area.height() - size.height()) / 3);
    }
    // On acceptance the index from the dialog picks the device and port handed back with its
    // settings.
    if (dialog.exec() != QDialog::Accepted || items.empty())
        return false;
    const TRPDeviceItem& chosen = items.at(static_cast<std::size_t>(dialog.Printer()));
    devMode = dialog.Settings();
    device = chosen.Device;
    port = chosen.Port;
    return true;
}

// ---- the screen and the engine's hooks

namespace {

// Measures on an image at the screen's resolution.
class TQtScreenContext : public TQtPaintContext {
public:
    explicit TQtScreenContext(std::unique_ptr<QImage> image) : TQtPaintContext(image.get()), image_(std::move(image)) {}

private:
    std::unique_ptr<QImage> image_;
};

} // namespace

// Builds a measuring context on a 1 × 1 image that carries the screen's logical resolution, or 96
// dpi with no screen.
std::unique_ptr<TDrawingContext> MakeScreenContext()
{
    auto image = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
    double dpi = 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dpi = screen->logicalDotsPerInch();
    // Dots per inch become dots per metre: 96 / 0.0254 ≈ 3779.5, rounded to 3780.
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    image->setDotsPerMeterX(dotsPerMeter);
    image->setDotsPerMeterY(dotsPerMeter);
    return std::make_unique<TQtScreenContext>(std::move(image));
}

// Installs the Qt printer system, forms, error-message handler and event-pumping hook into the
// report engine.
void InstallReportPrinting()
{
    SetReportPrinterSystem(std::make_unique<TQtPrinterSystem>());
    // The device's printers go while the application still exists.
    qAddPostRoutine([] {
        SetReportPrinterSystem(nullptr);
        SetReportForms(nullptr);
    });
    SetReportForms(std::make_shared<TQtReportForms>());
    SetReportMessageHandler([](const std::string& text) { MessageDlg(text, TMsgDlgType::mtError, mbOK); });
    SetProcessMessagesHook([] { QCoreApplication::processEvents(); });
}

} // namespace korval
