/*
 * Builds the log status window: four read-only value panels beside their captions in a form, and
 * an OK button that accepts the dialog. The constructor fills the panels once from the
 * TLogStatusInfo it is given, and nothing updates them afterwards. showEvent applies the
 * configured fonts on the first show only.
 */
#include "logbook/windows/prog_status.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <QFile>

#include <utility>

#include "logbook/windows/form_fonts.h"

namespace korval {

TProgStatus::TProgStatus(const TLogStatusInfo& info, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ProgStatus"));
    setWindowTitle(QStringLiteral("Current Status"));
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Each value is a sunken panel whose text the mouse can select and copy but not edit.
    auto field = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    F_fpn = field("F_fpn");
    F_nrq = field("F_nrq");
    F_nrNotes = field("F_nrNotes");
    F_NrSWL = field("F_NrSWL");
    // The captions are named so that the configured fonts reach them as well.
    int caption = 0;
    // The captions get the names Label1 to Label4 in row order, and setBuddy ties each one to its
    // value panel.
    for (auto [text, value] : {std::pair{"LogFile", F_fpn}, std::pair{"Nr QSOs", F_nrq},
                               std::pair{"Nr Notes", F_nrNotes}, std::pair{"SWL Records", F_NrSWL}}) {
        auto* label = new QLabel(QString::fromLatin1(text), this);
        label->setObjectName(QStringLiteral("Label%1").arg(++caption));
        label->setBuddy(value);
        form->addRow(label, value);
    }
    lay->addLayout(form);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    lay->addWidget(Button1, 0, Qt::AlignHCenter);

    if (info.open) {
        F_fpn->setText(QFile::decodeName(QByteArray::fromStdString(info.fileName)));
        F_nrq->setNum(static_cast<double>(info.qsos));
        F_nrNotes->setNum(static_cast<double>(info.notes));
        F_NrSWL->setNum(static_cast<double>(info.swl));
    } else {
        F_fpn->setText(QStringLiteral("No logfile open"));
    }
    setMinimumWidth(360);
}

void TProgStatus::showEvent(QShowEvent* e)
{
    // shown_ limits the fonts to the first show, so showing the window again does not set them
    // anew.
    if (!shown_) {
        shown_ = true;
        SetFormFont(this);
    }
    QDialog::showEvent(e);
}

} // namespace korval
