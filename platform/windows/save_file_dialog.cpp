/*
 * Lets the operator pick a name to save to and asks before replacing an existing file. Both save
 * paths turn off the file dialog's own overwrite question and show the dialog in a loop: each
 * chosen name goes through AgreeToReplace, and a No shows the dialog again, starting from that
 * name.
 */
#include "platform/windows/save_file_dialog.h"

#include <QDir>
#include <QFileInfo>

#include "platform/message_dlg.h"
#include "platform/windows/win1252.h"

namespace korval {

bool AgreeToReplace(const QString& fileName)
{
    const QFileInfo file(fileName);
    // A symbolic link whose target is missing fails exists() but is still a file of that name, so
    // it is asked about too.
    if (!file.exists() && !file.isSymLink())
        return true;
    // Replacing a file is what loses something: No is the answer of Return and Escape.
    return MessageDlg(ToWin1252KeepingUtf8(QDir::toNativeSeparators(fileName)) +
                          " already exists.\rDo you want to replace it?",
                      TMsgDlgType::mtWarning, mbYes | mbNo, mbNo) == mrYes;
}

bool ExecSaveDialog(QFileDialog& dialog)
{
    // Without this the operator would be asked twice.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        const QString chosen = dialog.selectedFiles().front();
        if (AgreeToReplace(chosen))
            return true;
        // The dialog comes back with the refused name already in it.
        dialog.selectFile(chosen);
    }
}

QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                        QString* selectedFilter, QFileDialog::Options options)
{
    QString start = dir;
    for (;;) {
        const QString chosen = QFileDialog::getSaveFileName(parent, caption, start, filter, selectedFilter,
                                                            options | QFileDialog::DontConfirmOverwrite);
        if (chosen.isEmpty() || AgreeToReplace(chosen))
            return chosen;
        // The next dialog opens at the refused name.
        start = chosen;
    }
}

} // namespace korval
