/*
 * Edits the log's group names through a TGroupNamesEditor built from the log. Each button passes
 * the list row and the name field to one editor call, and the list is redrawn only when that call
 * reports a change. OK applies the edits to the log and keeps the returned table of old to new
 * group numbers. EditGroupNames opens the dialog only after the entry agrees to a log change, then
 * hands that table to the entry so a QSO being typed keeps its group. Cancel applies nothing, so
 * the log is left as it was.
 */
#include "exchange/windows/elements_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "entry/windows/ovc_controller.h"
#include "entry/windows/ovc_simple_field.h"
#include "grids/windows/ovc_virtual_list_box.h"
#include "logbook/qso_data.h"
#include "logbook/qso_entry.h"
#include "logbook/windows/form_fonts.h"
#include "logbook/windows/qso_form.h"

namespace korval {

TElementsDialog::TElementsDialog(TQsoData* log, QWidget* parent) : QDialog(parent), log_(log), editor_(*log)
{
    setWindowTitle("Editing group names");
    new TOvcController(this);
    F_VLBElements = new TOvcVirtualListBox(this);
    F_VLBElements->setObjectName("F_VLBElements");
    F_VLBElements->setToolTip("Listing of known group names");
    // The list box is virtual: it asks here for each visible row's text. Indexes outside the
    // editor's count leave the text as it is instead of reading past the names.
    F_VLBElements->OnGetItem = [this](int index, std::string& text) {
        if (index >= 0 && index < editor_.Count())
            text = editor_.Row(index);
    };
    F_VLBElements->OnClick = [this] { F_VLBElementsClick(); };
    F_VLBElements->setMinimumSize(260, 200);
    F_ElementName = new TOvcSimpleField(this);
    F_ElementName->setObjectName("F_ElementName");
    // Names are capped at the editor's own name length, so the field cannot hold a name longer
    // than the editor stores.
    F_ElementName->SetMaxLength(TGroupNamesEditor::kNameLength);
    AddSetButton = new QPushButton("Add name", this);
    ChangeSetButton = new QPushButton("Accept changed name", this);
    DeleteSetButton = new QPushButton("Delete name", this);
    InsertSetButton = new QPushButton("Insert new name", this);
    BtnOk = new QPushButton("OK", this);
    BtnCancel = new QPushButton("Cancel", this);
    AddSetButton->setObjectName("AddSetButton");
    ChangeSetButton->setObjectName("ChangeSetButton");
    DeleteSetButton->setObjectName("DeleteSetButton");
    InsertSetButton->setObjectName("InsertSetButton");
    BtnOk->setObjectName("BtnOk");
    BtnCancel->setObjectName("BtnCancel");
    connect(AddSetButton, &QPushButton::clicked, this, [this] { AddSetButtonClick(); });
    connect(ChangeSetButton, &QPushButton::clicked, this, [this] { ChangeSetButtonClick(); });
    connect(DeleteSetButton, &QPushButton::clicked, this, [this] { DeleteSetButtonClick(); });
    connect(InsertSetButton, &QPushButton::clicked, this, [this] { InsertSetButtonClick(); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(F_VLBElements, 0, 0, 1, 2);
    grid->addWidget(new QLabel("Current Groupname", this), 1, 0);
    grid->addWidget(F_ElementName, 1, 1);
    auto* edits = new QHBoxLayout;
    for (QPushButton* b : {AddSetButton, ChangeSetButton, DeleteSetButton, InsertSetButton})
        edits->addWidget(b);
    grid->addLayout(edits, 2, 0, 1, 2);
    auto* closing = new QHBoxLayout;
    closing->addWidget(BtnOk);
    closing->addWidget(BtnCancel);
    grid->addLayout(closing, 3, 0, 1, 2);
    // The list is filled before the first show, so the current selection and its name are visible
    // as soon as the dialog opens.
    ShowList();
}

void TElementsDialog::showEvent(QShowEvent* e)
{
    SetFormFont(this);
    QDialog::showEvent(e);
}

void TElementsDialog::ShowList()
{
    // Row count, selection, repaint and name field all come from the editor, which stays the one
    // source of truth after every change.
    F_VLBElements->SetNumItems(editor_.Count());
    F_VLBElements->SetItemIndex(editor_.Selected());
    // A virtual list repaints only on request; without this, the old rows stay on screen after an
    // add or delete.
    F_VLBElements->viewport()->update();
    F_ElementName->SetAsString(editor_.SelectedName());
}

void TElementsDialog::TakeListRow()
{
    // The list box's row is pushed into the editor before a change, delete or insert. That way the
    // edit acts on the row the operator sees, not on an earlier selection.
    editor_.Select(F_VLBElements->ItemIndex());
}

void TElementsDialog::F_VLBElementsClick()
{
    TakeListRow();
    F_ElementName->SetAsString(editor_.SelectedName());
}

void TElementsDialog::AddSetButtonClick()
{
    // ShowList runs only when the editor reports that the add succeeded. A refused name leaves the
    // list and the field as they were.
    if (editor_.Add(F_ElementName->GetAsString()))
        ShowList();
}

void TElementsDialog::ChangeSetButtonClick()
{
    TakeListRow();
    if (editor_.Change(F_ElementName->GetAsString()))
        ShowList();
}

void TElementsDialog::DeleteSetButtonClick()
{
    TakeListRow();
    if (editor_.Delete())
        ShowList();
}

void TElementsDialog::InsertSetButtonClick()
{
    TakeListRow();
    if (editor_.Insert(F_ElementName->GetAsString()))
        ShowList();
}

void TElementsDialog::BtnOkClick()
{
    // Apply writes the names into the log and returns, for each old group number, its new one. The
    // table is kept for Moves(), which EditGroupNames reads after the dialog closes.
    moves_ = editor_.Apply(*log_);
    accept();
}

void EditGroupNames(TQSOForm* qso)
{
    // A null QSO window, or an entry that refuses the log change, ends here without opening the
    // dialog.
    if (!qso || !qso->Entry().BeginLogChange())
        return;
    TElementsDialog dlg(qso->Entry().Log(), qso);
    // The log's views followed the names as they were taken; the group of an entry being typed
    // follows its name as well.
    if (dlg.exec() == QDialog::Accepted)
        qso->Entry().GroupsRenumbered(dlg.Moves());
}

} // namespace korval
