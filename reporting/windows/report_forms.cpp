/*
 * Implements the report engine's form hooks with Qt dialogs for the setup, status and preview
 * steps. The engine calls each hook with a mode: omCreate builds the form into the caller's
 * holder, omShow displays it, omWait blocks until it is finished, and omFree destroys it. hold and
 * held store and fetch the dialog through a TFormHolder, so the three hooks share one ownership
 * scheme. PrinterSetupCommand opens the printer setup on its own, outside a report run.
 */
#include "reporting/windows/report_forms.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>

#include "platform/windows/win1252.h"
#include "reporting/windows/preview_form.h"
#include "reporting/windows/setup_form.h"
#include "reporting/windows/status_form.h"

namespace korval {

namespace {

// A Qt form handed between the modes of a step. Its parent is the window that was active when the
// step began, which may close while the run goes on (the run then stops): the form goes with it,
// and is not freed a second time.
template <class Form>
struct TFormHolder : TReportStepForm {
    // The QPointer turns null once Qt deletes the dialog with its parent, so the destructor's
    // delete then does nothing.
    QPointer<Form> Dialog;
    ~TFormHolder() override { delete Dialog.data(); }
};

// Returns null when the holder is empty, holds another form type, or its dialog is already gone.
template <class Form>
Form* held(std::unique_ptr<TReportStepForm>& form)
{
    auto* holder = dynamic_cast<TFormHolder<Form>*>(form.get());
    return holder ? holder->Dialog.data() : nullptr;
}

template <class Form, class... Args>
Form* hold(std::unique_ptr<TReportStepForm>& form, Args&&... args)
{
    auto holder = std::make_unique<TFormHolder<Form>>();
    holder->Dialog = new Form(std::forward<Args>(args)...);
    Form* dialog = holder->Dialog.data();
    // Any holder already in form is destroyed here, and its dialog with it.
    form = std::move(holder);
    return dialog;
}

} // namespace

void TQtReportForms::Setup(TReportSystem& system, TOverrideMode mode, std::unique_ptr<TReportStepForm>& form)
{
    switch (mode) {
    case omCreate: hold<TRPSetupForm>(form, system, nullptr, QApplication::activeWindow()); break;
    case omShow:
        // Runs the setup dialog modally; anything but acceptance marks the run aborted.
        if (TRPSetupForm* setup = held<TRPSetupForm>(form); setup && setup->exec() != QDialog::Accepted)
            system.SetAborted(true);
        break;
    case omWait: break;
    case omFree: form.reset(); break;
    }
}

void TQtReportForms::Status(TReportSystem& system, TOverrideMode mode, std::unique_ptr<TReportStepForm>& form)
{
    switch (mode) {
    case omCreate: hold<TRPStatusForm>(form, system, QApplication::activeWindow()); break;
    case omShow:
        // The status form is shown without a modal loop, and events are processed so it appears
        // before the report work starts.
        if (TRPStatusForm* status = held<TRPStatusForm>(form)) {
            // The report surface writes its progress into the form's label.
            if (TBaseReport* surface = system.ReportSurface())
                surface->StatusLabel = status->Label();
            status->CancelButton->setText("Cancel");
            status->show();
            QCoreApplication::processEvents();
        }
        break;
    case omWait:
        // Waits for the user's OK only when the run asks for it with soWaitForOK.
        if (TRPStatusForm* status = held<TRPStatusForm>(form); status && system.Has(soWaitForOK))
            status->WaitForOK();
        break;
    case omFree: form.reset(); break;
    }
}

void TQtReportForms::Preview(TReportSystem& system, TOverrideMode mode, std::unique_ptr<TReportStepForm>& form)
{
    switch (mode) {
    case omCreate: {
        TRPPreviewForm* preview = hold<TRPPreviewForm>(form, &system, QApplication::activeWindow());
        // Title, size and window state come from the report system's preview settings.
        preview->setWindowTitle(FromWin1252(ReportText(system.TitlePreview)));
        preview->resize(system.SystemPreview.FormWidth, system.SystemPreview.FormHeight);
        if (system.SystemPreview.FormState == fsMaximized)
            preview->setWindowState(Qt::WindowMaximized);
        else if (system.SystemPreview.FormState == fsMinimized)
            preview->setWindowState(Qt::WindowMinimized);
        break;
    }
    case omShow:
        if (TRPPreviewForm* preview = held<TRPPreviewForm>(form)) {
            // Both file views on the form are bound to the report's stream before the preview
            // settings are applied.
            system.AssignStream(preview->FilePreview1);
            system.AssignStream(preview->FilePrinter1);
            system.SystemPreview.AssignTo(preview->FilePreview1);
            if (system.OnPreviewSetup)
                system.OnPreviewSetup(system, preview->FilePreview1);
            if (system.Has(soPreviewModal))
                preview->exec();
            else
                preview->show();
        }
        break;
    case omWait:
        // Blocks in Qt's event loop, sleeping between events, until the preview reports it is done
        // or is hidden.
        if (TRPPreviewForm* preview = held<TRPPreviewForm>(form))
            while (!preview->Done() && preview->isVisible())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        break;
    case omFree: form.reset(); break;
    }
}

// Opens the printer setup dialog, or reports that no printers exist. Report errors from the dialog
// are shown, not propagated.
void PrinterSetupCommand()
{
    TRPDevice& device = ReportDevice();
    if (!device.HasPrinters()) {
        ShowReportError(ReportText(kNoPrinters));
        return;
    }
    try {
        device.PrinterSetupDialog();
    } catch (const EReportError& e) {
        ShowReportError(e.what());
    }
}

} // namespace korval
