#pragma once
// The file dialogs that save. Whether a file of the chosen name is replaced is asked in the
// program's own box ("... already exists.\rDo you want to replace it?"), where Return and Escape
// say No and only Alt+Y or a click says Yes, never in the dialog's own box, which a letter typed
// on answers. No to the question shows the dialog again, as the dialog's own question did.
#include <QFileDialog>
#include <QString>

namespace korval {

// True when no file has that name, or the operator agreed to replace the file that has it.
bool AgreeToReplace(const QString& fileName);

// Runs the save dialog (its own question switched off) until the operator cancels it, chooses a
// name no file has, or agrees to replace the file he chose. True with the name in
// dialog.selectedFiles().
bool ExecSaveDialog(QFileDialog& dialog);

// QFileDialog::getSaveFileName, with the program's question; empty when cancelled.
QString GetSaveFileName(QWidget* parent, const QString& caption = QString(), const QString& dir = QString(),
                        const QString& filter = QString(), QString* selectedFilter = nullptr,
                        QFileDialog::Options options = QFileDialog::Options());

} // namespace korval
