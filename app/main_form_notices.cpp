// The notice panel of the status strip: what the station found on its own, said without taking
// a key, and the settings the operator confirmed, on disk within a second.
#include "app/main_form.h"

#include <QLabel>
#include <cstring>

#include "logbook/config_record.h"
#include "platform/message_dlg.h"
#include "platform/windows/win1252.h"

namespace korval {

void TMainForm::BuildNoticePanel()
{
    PanNotice->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    PanNotice->setTextFormat(Qt::PlainText);
    PanNotice->setStyleSheet(QStringLiteral("color: red;"));
    PanNotice->setFocusPolicy(Qt::NoFocus);
    // Its width is the strip's to give: a long text is cut at the end, and the tip holds it whole.
    PanNotice->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    PanNotice->hide();
    PanNotice->installEventFilter(this);
}

void TMainForm::ShowStationNotice(const std::string& text)
{
    QString shown = FromWin1252(text);
    PanNotice->setToolTip(QString(shown).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    PanNotice->setText(shown.replace(QLatin1Char('\r'), QStringLiteral(" - ")));
    PanNotice->setVisible(!text.empty());
}

void TMainForm::WithdrawStationNotice(const std::string& text)
{
    if (!PanNotice->isHidden() && PanNotice->toolTip() == FromWin1252(text).replace(QLatin1Char('\r'), QLatin1Char('\n')))
        ShowStationNotice(std::string());
}

void TMainForm::SaveChangedSettings()
{
    // What the operator confirmed (the function keys, contest mode, the QSO window's height, the
    // next serial number) is on disk within a second, so that a crash or a power cut keeps it.
    if (savedSettings_.size() == TConfigRecord::Size &&
        std::memcmp(savedSettings_.data(), Config.Bytes(), TConfigRecord::Size) == 0)
        return;
    try {
        SaveConfiguration();
    } catch (const std::exception& e) {
        // Said once; the next change tries again, and Exit saves as ever.
        Notice(std::string("The settings could not be saved: ") + e.what());
    }
    savedSettings_.assign(Config.Bytes(), Config.Bytes() + TConfigRecord::Size);
}

} // namespace korval
