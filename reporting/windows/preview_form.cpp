/*
 * Shows a report stream in a Qt dialog and prints it from there. TQtPreviewHost lends a scroll
 * area to TFilePreview: NewImage gives the preview a fresh image with a paint context to draw one
 * page into, ShowImage ends painting and puts the image in a label, and the scroll area scrolls
 * it. TRPPreviewForm owns that preview and a TFilePrinter on the runner's device, or on
 * ReportDevice() without a runner. Showing the form begins the preview and closing it ends the
 * preview. Tool buttons and edits drive zoom and paging through guarded, so report errors appear
 * as messages. Print replays the preview's stream on the printer.
 */
#include "reporting/windows/preview_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "platform/windows/win1252.h"
#include "reporting/report_system.h"
#include "reporting/windows/qt_paint_context.h"
#include "reporting/windows/setup_form.h"

namespace korval {

// A page image's context whose painting can be ended before the image is shown.
class TPageImageContext : public TQtPaintContext {
public:
    using TQtPaintContext::TQtPaintContext;
    // Ending the painting on destruction too means that resetting context_ before image_ is
    // replaced leaves no painter on the image.
    ~TPageImageContext() override { EndPainting(); }
    // Finish ends the painting while keeping the context, so the image is complete when ShowImage
    // copies it.
    void Finish() { EndPainting(); }
};

// ---- the scroll box

TQtPreviewHost::TQtPreviewHost(QScrollArea* box) : box_(box), view_(new QLabel)
{
    view_->setObjectName("PageImage");
    view_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    box_->setWidget(view_);
    // With resizing off, the label keeps the page image's size, and the scroll area shows scroll
    // bars for larger pages.
    box_->setWidgetResizable(false);
}

TQtPreviewHost::~TQtPreviewHost() = default;

TPixelSize TQtPreviewHost::BoxSize()
{
    return {box_->width(), box_->height()};
}

TPixelSize TQtPreviewHost::BorderSize()
{
    // The frame is counted on both sides of the box.
    const int frame = 2 * box_->frameWidth();
    return {frame, frame};
}

TPixelSize TQtPreviewHost::ScrollBarSize()
{
    const int extent = box_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return {extent, extent};
}

TColor TQtPreviewHost::BoxColor()
{
    // This is the same palette role the form gives ScrollBox1 as its background, so the reported
    // colour matches what is shown around the page.
    const QColor c = box_->palette().color(QPalette::Dark);
    return RGB(c.red(), c.green(), c.blue());
}

TDrawingContext* TQtPreviewHost::NewImage(int width, int height, bool monochrome)
{
    // The old context goes before image_ is reassigned, so it never paints on a replaced image.
    context_.reset();
    // Both sides are at least 1, so a zero size still yields a valid image.
    image_ = QImage(std::max(1, width), std::max(1, height),
                    monochrome ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    image_.fill(Qt::white);
    // This falls back to 96 dpi when the box has no screen. 96 dpi gives round(96 / 0.0254) = 3780
    // dots per metre.
    double dpi = 96;
    if (const QScreen* screen = box_->screen())
        dpi = screen->logicalDotsPerInch();
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    image_.setDotsPerMeterX(dotsPerMeter);
    image_.setDotsPerMeterY(dotsPerMeter);
    context_ = std::make_unique<TPageImageContext>(&image_);
    return context_.get();
}

void TQtPreviewHost::ShowImage()
{
    if (context_)
        context_->Finish();
    view_->setPixmap(QPixmap::fromImage(image_));
    // The label takes the image's size, which sets the scrollable extent.
    view_->resize(image_.size());
}

void TQtPreviewHost::FreeImage()
{
    context_.reset();
    image_ = QImage();
    view_->clear();
}

void TQtPreviewHost::ScrollToOrigin()
{
    box_->horizontalScrollBar()->setValue(0);
    box_->verticalScrollBar()->setValue(0);
}

void TQtPreviewHost::SetBusy(bool busy)
{
    // Override cursors stack in Qt, so each SetBusy(true) needs its own SetBusy(false).
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// ---- the form

namespace {

QToolButton* toolButton(QWidget* parent, QLayout* row, const char* name, const char* text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QString::fromLatin1(text));
    b->setToolTip(QString::fromLatin1(text));
    // Buttons take no focus, so the keyboard stays with the form or an edit and scrollKey still
    // sees the keys.
    b->setFocusPolicy(Qt::NoFocus);
    row->addWidget(b);
    return b;
}

} // namespace

// The preview and the printer share the runner's device with the rest of the run.
TRPPreviewForm::TRPPreviewForm(TReportSystem* runner, QWidget* parent)
    : QDialog(parent), FilePreview1(runner ? runner->Device() : ReportDevice()),
      FilePrinter1(runner ? runner->Device() : ReportDevice()), runner_(runner)
{
    setObjectName("RPPreviewForm");
    setWindowTitle(FromWin1252(ReportText("Report Preview")));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* tools = new QHBoxLayout;
    layout->addLayout(tools);
    SBZoomIn = toolButton(this, tools, "SBZoomIn", "Zoom In");
    SBZoomOut = toolButton(this, tools, "SBZoomOut", "Zoom Out");
    SBZoomPageWidth = toolButton(this, tools, "SBZoomPageWidth", "Zoom Page Width");
    SBZoomPage = toolButton(this, tools, "SBZoomPage", "Zoom Whole Page");
    tools->addWidget(new QLabel("Zoom %", this));
    ZoomEdit = new QLineEdit(this);
    ZoomEdit->setObjectName("ZoomEdit");
    // Room for "200.0" plus 16 pixels; the width is fixed.
    ZoomEdit->setMinimumWidth(ZoomEdit->fontMetrics().horizontalAdvance("200.0") + 16);
    ZoomEdit->setMaximumWidth(ZoomEdit->minimumWidth());
    tools->addWidget(ZoomEdit);
    SBPrevPage = toolButton(this, tools, "SBPrevPage", "Prev Page");
    SBNextPage = toolButton(this, tools, "SBNextPage", "Next Page");
    tools->addWidget(new QLabel("Page #", this));
    PageEdit = new QLineEdit(this);
    PageEdit->setObjectName("PageEdit");
    PageEdit->setMaximumWidth(50);
    tools->addWidget(PageEdit);
    PageLabel = new QLabel("Page 1 of 1", this);
    PageLabel->setObjectName("PageLabel");
    tools->addWidget(PageLabel);
    tools->addStretch();
    SBPrint = toolButton(this, tools, "SBPrint", "Print");
    SBDone = toolButton(this, tools, "SBDone", "Done");
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    layout->addWidget(ScrollBox1, 1);
    host_ = std::make_unique<TQtPreviewHost>(ScrollBox1);
    // The host must exist before the preview draws. The destructor detaches it again.
    FilePreview1.ScrollBox = host_.get();
    FilePreview1.OnZoomChange = [this](TFilePreview&) { zoomChanged(); };
    FilePreview1.OnPageChange = [this](TFilePreview&) { pageChanged(); };
    // Without a runner, printing is always offered.
    SBPrint->setEnabled(!runner_ || runner_->Has(soAllowPrintFromPreview));
    resize(615, 450);

    // Each action runs through guarded, so an EReportError becomes a message instead of leaving
    // the Qt slot.
    connect(SBZoomIn, &QToolButton::clicked, this, [this] { guarded([this] { FilePreview1.ZoomIn(); }); });
    connect(SBZoomOut, &QToolButton::clicked, this, [this] { guarded([this] { FilePreview1.ZoomOut(); }); });
    connect(SBZoomPageWidth, &QToolButton::clicked, this, [this] {
        guarded([this] { FilePreview1.SetZoomFactor(FilePreview1.ZoomPageWidthFactor()); });
    });
    connect(SBZoomPage, &QToolButton::clicked, this, [this] {
        guarded([this] { FilePreview1.SetZoomFactor(FilePreview1.ZoomPageFactor()); });
    });
    connect(SBPrevPage, &QToolButton::clicked, this, [this] { guarded([this] { FilePreview1.PrevPage(); }); });
    connect(SBNextPage, &QToolButton::clicked, this, [this] { guarded([this] { FilePreview1.NextPage(); }); });
    connect(SBPrint, &QToolButton::clicked, this, &TRPPreviewForm::PrintFromPreview);
    connect(SBDone, &QToolButton::clicked, this, &QDialog::close);
    connect(ZoomEdit, &QLineEdit::editingFinished, this, &TRPPreviewForm::zoomEdited);
    connect(PageEdit, &QLineEdit::editingFinished, this, &TRPPreviewForm::pageEdited);
    // The filters let the scroll keys work while an edit has focus.
    ZoomEdit->installEventFilter(this);
    PageEdit->installEventFilter(this);
}

TRPPreviewForm::~TRPPreviewForm()
{
    // The callbacks are cleared first, so the EndDoc below cannot update the edits or redraw
    // during destruction.
    FilePreview1.OnZoomChange = nullptr;
    FilePreview1.OnPageChange = nullptr;
    if (FilePreview1.Previewing())
        FilePreview1.EndDoc();
    // The page image goes before the preview does.
    FilePreview1.ScrollBox = nullptr;
}

// Only EReportError is caught. Other exceptions still propagate.
void TRPPreviewForm::guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EReportError& e) {
        ShowReportError(e.what());
    }
}

void TRPPreviewForm::StartPreview()
{
    // Showing again while a preview is running does not restart it.
    if (FilePreview1.Previewing())
        return;
    guarded([this] { FilePreview1.BeginDoc(); });
}

void TRPPreviewForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The preview begins only once the dialog is visible, and OnPreviewShow runs after that.
    StartPreview();
    if (runner_ && runner_->OnPreviewShow)
        runner_->OnPreviewShow(*runner_);
}

void TRPPreviewForm::finish()
{
    if (FilePreview1.Previewing())
        FilePreview1.EndDoc();
    // done_ is set whether or not a preview was running.
    done_ = true;
}

void TRPPreviewForm::closeEvent(QCloseEvent* event)
{
    finish();
    QDialog::closeEvent(event);
}

void TRPPreviewForm::zoomChanged()
{
    // The zoom is shown with one decimal. The page is then redrawn at the new zoom.
    ZoomEdit->setText(QString::number(FilePreview1.ZoomFactor(), 'f', 1));
    FilePreview1.RedrawPage();
}

void TRPPreviewForm::pageChanged()
{
    const QString page = QString::number(FilePreview1.CurrentPageNumber());
    PageEdit->setText(page);
    // For example, page 3 of 12 reads "Page 3 of 12".
    PageLabel->setText("Page " + page + " of " + QString::number(FilePreview1.PageCount()));
}

void TRPPreviewForm::zoomEdited()
{
    bool ok = false;
    const double zoom = ZoomEdit->text().trimmed().toDouble(&ok);
    // Text that is not a number is ignored, and so is the current zoom, so no redraw happens.
    if (ok && zoom != FilePreview1.ZoomFactor())
        guarded([this, zoom] { FilePreview1.SetZoomFactor(zoom); });
}

void TRPPreviewForm::pageEdited()
{
    bool ok = false;
    const int page = PageEdit->text().trimmed().toInt(&ok);
    // PrintPage moves the preview to that page. A non-number or the current page does nothing.
    if (ok && page != FilePreview1.CurrentPageNumber())
        guarded([this, page] { FilePreview1.PrintPage(page); });
}

void TRPPreviewForm::PrintFromPreview()
{
    if (runner_ && !runner_->Has(soAllowPrintFromPreview))
        return;
    // The printer replays the very stream the preview shows, with the same image decoding.
    FilePrinter1.FileName = FilePreview1.FileName;
    FilePrinter1.StreamMode = FilePreview1.StreamMode;
    FilePrinter1.Stream = FilePreview1.Stream;
    FilePrinter1.OnDecodeImage = FilePreview1.OnDecodeImage;
    if (runner_ && runner_->Has(ssAllowSetup)) {
        // The setup form receives FilePrinter1, so the chosen range goes to it. A cancelled setup
        // prints nothing.
        TRPSetupForm setup(*runner_, &FilePrinter1, this);
        if (setup.exec() != QDialog::Accepted)
            return;
        FilePrinter1.KeepDeviceSettings = true;
    }
    guarded([this] {
        if (runner_) {
            runner_->PrintFromPreview(FilePrinter1);
        } else {
            // Without a runner, the stream plays exactly once, as copy 1 of 1.
            FilePrinter1.CurrentCopy = FilePrinter1.TotalCopies = 1;
            FilePrinter1.Execute();
        }
    });
}

bool TRPPreviewForm::scrollKey(QKeyEvent* event)
{
    QScrollBar* v = ScrollBox1->verticalScrollBar();
    QScrollBar* h = ScrollBox1->horizontalScrollBar();
    // Only Shift, Ctrl and Alt count, so keypad and other modifiers do not block a key.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // Values are clamped to the bar's range. For example, at value 100 in a 400-pixel box, PageUp
    // gives -300, which becomes 0.
    auto setV = [v](int value) { v->setValue(std::clamp(value, 0, std::max(0, v->maximum()))); };
    switch (event->key()) {
    case Qt::Key_PageUp:
        // The vertical keys scroll only without modifiers, and modified ones return false for
        // normal handling.
        if (mods != Qt::NoModifier)
            return false;
        setV(v->value() - ScrollBox1->height());
        return true;
    case Qt::Key_PageDown:
        if (mods != Qt::NoModifier)
            return false;
        setV(v->value() + ScrollBox1->height());
        return true;
    case Qt::Key_Home:
        if (mods != Qt::NoModifier)
            return false;
        setV(0);
        return true;
    case Qt::Key_End:
        if (mods != Qt::NoModifier)
            return false;
        setV(v->maximum());
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (mods != Qt::NoModifier)
            return false;
        setV(v->value() + (event->key() == Qt::Key_Up ? -v->singleStep() : v->singleStep()));
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int sign = event->key() == Qt::Key_Left ? -1 : 1;
        // Left and Right scroll only with Ctrl (one step) or with Ctrl and Shift (one box width).
        if (mods == Qt::ControlModifier)
            h->setValue(h->value() + sign * h->singleStep());
        else if (mods == (Qt::ControlModifier | Qt::ShiftModifier))
            h->setValue(h->value() + sign * ScrollBox1->width());
        else
            return false;
        return true;
    }
    default: return false;
    }
}

void TRPPreviewForm::keyPressEvent(QKeyEvent* event)
{
    // Keys the scroll code does not take go to the dialog's default handling.
    if (scrollKey(event))
        event->accept();
    else
        QDialog::keyPressEvent(event);
}

bool TRPPreviewForm::eventFilter(QObject* watched, QEvent* event)
{
    // In the edits, the page and arrow keys scroll the page instead of moving the cursor, except
    // as noted below.
    if ((watched == ZoomEdit || watched == PageEdit) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Left and Right without Ctrl stay with the edit.
        if (scrollKey(key))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace korval
