/*
 * Shows and edits dated notes held in a calendar file. The Today page lists every note whose range
 * covers the date in a read-only field. The Edit page picks a note from a popup list and shows its
 * start and end dates for adding or deleting entries. All edits stay in events_ until Save writes
 * the file; Cancel or closing discards them. A date stepper and a focus-out filter keep the end
 * date from falling before the start date and refresh the Today list after each step.
 */
#include "reference/windows/calendar_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "entry/windows/ovc_controller.h"
#include "entry/windows/ovc_picture_field.h"
#include "grids/windows/ovc_list_box.h"
#include "grids/windows/ovc_notebook.h"
#include "grids/windows/popup_box.h"
#include "base/day_number.h"
#include "platform/message_dlg.h"
#include "platform/windows/win1252.h"
#include "reference/windows/date_step.h"
#include "logbook/configured_formats.h"

namespace korval {

namespace {

TOvcPictureField* DateField(QWidget* parent, const char* name)
{
    auto* f = new TOvcPictureField(parent);
    f->setObjectName(name);
    f->SetDataType(pftDate);
    f->SetPictureMask(DateFormatString());
    return f;
}

TDayNumber DayOf(TOvcPictureField* f)
{
    const TStDate d = f->GetAsStDate();
    // A negative date from the field maps to NoDate, so an empty or unparsable field covers no
    // event and fails the date check.
    return d < 0 ? NoDate : StDateToDayNumber(d);
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(name);
    return b;
}

} // namespace

// A file that fails to load is reported, and the window still opens.
TFCalendar::TFCalendar(std::string fileName, QWidget* parent) : QWidget(parent), fileName_(std::move(fileName))
{
    setWindowFlag(Qt::Window, true);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FCalendar"));
    setWindowTitle(QStringLiteral("Events calendar"));
    Controller = new TOvcController(this);
    try {
        events_ = LoadCalendar(fileName_);
    } catch (const std::exception& e) {
        MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
    }

    NB = new TOvcNotebook(this);
    NB->setObjectName(QStringLiteral("NB"));
    TOvcTabPage* today = NB->AddPage("Today");
    TOvcTabPage* edit = NB->AddPage("Edit events");

    F_today = DateField(today, "F_today");
    TOvcEntryFieldOptions o = F_today->Options();
    o.Include(efoReadOnly);
    F_today->SetOptions(o);
    F_today->setToolTip(QStringLiteral("Use Ctrl Up/Dn to change date"));
    LB = new TOvcCustomListBox(today);
    LB->setObjectName(QStringLiteral("LB"));
    auto* todayLay = new QVBoxLayout(today);
    todayLay->addWidget(F_today);
    todayLay->addWidget(LB, 1);

    F_Note = new TPopupBox(edit);
    F_Note->setObjectName(QStringLiteral("F_Note"));
    F_Note->MaxLength = static_cast<int>(CalNoteMax);
    F_Note->OnListClick = [this](TCustomPopupBox*) { NoteChosen(); };
    F_start = DateField(edit, "F_start");
    F_end = DateField(edit, "F_end");
    // Watching start's focus lets leaving the field pull the end date up to it, the same as
    // stepping the date does.
    F_start->installEventFilter(this);
    AddBtn = Button(edit, "AddBtn", "Add new");
    DeleteBtn = Button(edit, "DeleteBtn", "Delete");
    CleanupBtn = Button(edit, "CleanupBtn", "Cleanup");
    connect(AddBtn, &QPushButton::clicked, this, &TFCalendar::AddNewClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TFCalendar::DeleteClick);
    connect(CleanupBtn, &QPushButton::clicked, this, &TFCalendar::CleanupClick);
    auto* editLay = new QGridLayout(edit);
    editLay->addWidget(new QLabel(QStringLiteral("Note"), edit), 0, 0);
    editLay->addWidget(F_Note, 0, 1, 1, 3);
    editLay->addWidget(new QLabel(QStringLiteral("Start"), edit), 1, 0);
    editLay->addWidget(F_start, 1, 1);
    editLay->addWidget(new QLabel(QStringLiteral("End"), edit), 1, 2);
    editLay->addWidget(F_end, 1, 3);
    auto* editButtons = new QHBoxLayout;
    for (QPushButton* b : {AddBtn, DeleteBtn, CleanupBtn})
        editButtons->addWidget(b);
    editLay->addLayout(editButtons, 2, 0, 1, 4);
    editLay->setRowStretch(3, 1);

    SaveBtn = Button(this, "SaveBtn", "Save Changes and exit");
    CancelBtn = Button(this, "CancelBtn", "Cancel Changes and exit");
    connect(SaveBtn, &QPushButton::clicked, this, &TFCalendar::SaveClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TFCalendar::CancelClick);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(SaveBtn);
    bottom->addWidget(CancelBtn);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(NB, 1);
    lay->addLayout(bottom);

    stepper_ = new TDateStepper(this);
    for (TOvcPictureField* f : {F_today, F_start, F_end})
        stepper_->Watch(f);
    // Stepping the Today date re-lists its notes; stepping the start date keeps the end date on or
    // after it. Stepping the end date needs no follow-up.
    stepper_->Stepped = [this](TOvcBaseEntryField* f) {
        if (f == F_today)
            ShowToday();
        else if (f == F_start)
            KeepEndAfterStart();
    };
    // Returning to the Today page rebuilds its list, because edits on the other page may have
    // changed which notes cover the date.
    NB->OnPageChanged = [this](TOvcNotebook*, int index) {
        if (index == 0)
            ShowToday();
    };

    // All three date fields start at today's UTC date. FillNotes then replaces start and end with
    // the first event's dates, if there are events.
    const TStDate now = DayNumberToStDate(UtcToday());
    for (TOvcPictureField* f : {F_today, F_start, F_end})
        f->SetAsStDate(now);
    FillNotes(0);
    ShowToday();
    resize(460, 360);
}

void TFCalendar::ShowToday()
{
    const TDayNumber day = DayOf(F_today);
    LB->Items().Clear();
    for (const TCalEvent& e : events_.Items())
        if (e.Covers(day))
            LB->Items().Add(e.Note);
    LB->viewport()->update();
}

// The popup list mirrors events_ in order. The requested index is clamped to the last event: with
// 5 events, FillNotes(7) selects index 4. The chosen event's dates are then loaded.
void TFCalendar::FillNotes(int select)
{
    F_Note->GetItems().Clear();
    for (const TCalEvent& e : events_.Items())
        F_Note->GetItems().Add(e.Note);
    if (events_.Empty()) {
        F_Note->SetText("");
        return;
    }
    F_Note->SetItemIndex(std::clamp(select, 0, static_cast<int>(events_.Count()) - 1));
    NoteChosen();
}

// An index outside events_, such as -1 when nothing is chosen, leaves the date fields as they are.
void TFCalendar::NoteChosen()
{
    const int i = F_Note->GetItemIndex();
    if (i < 0 || static_cast<std::size_t>(i) >= events_.Count())
        return;
    const TCalEvent& e = events_.At(static_cast<std::size_t>(i));
    F_start->SetAsStDate(DayNumberToStDate(e.Start));
    F_end->SetAsStDate(DayNumberToStDate(e.End));
    F_start->update();
    F_end->update();
}

void TFCalendar::KeepEndAfterStart()
{
    const TStDate start = F_start->GetAsStDate(), end = F_end->GetAsStDate();
    // Runs only when start holds a date. An empty end, or an end before the start, is set to the
    // start date.
    if (start >= 0 && (end < 0 || end < start)) {
        F_end->SetAsStDate(start);
        F_end->update();
    }
}

bool TFCalendar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == F_start && event->type() == QEvent::FocusOut)
        KeepEndAfterStart();
    return QWidget::eventFilter(watched, event);
}

void TFCalendar::AddNewClick()
{
    const TDayNumber start = DayOf(F_start), end = DayOf(F_end);
    if (!CalendarDatesValid(start, end)) {
        MessageDlg("Please check your dates", TMsgDlgType::mtWarning, mbOK);
        return;
    }
    // The new event takes the note box's current text, even when that text names an existing note.
    // The position InsertRecord returns selects the new event in the list.
    const std::size_t at = events_.InsertRecord({start, end, F_Note->GetText()});
    FillNotes(static_cast<int>(at));
    ShowToday();
}

void TFCalendar::DeleteClick()
{
    const int i = F_Note->GetItemIndex();
    if (i < 0 || static_cast<std::size_t>(i) >= events_.Count())
        return;
    events_.DeleteRecord(static_cast<std::size_t>(i));
    // Reselecting the same index picks the event that followed. After deleting the last of 5
    // events at index 4, the clamp selects index 3.
    FillNotes(i);
    ShowToday();
}

void TFCalendar::CleanupClick()
{
    // Today's UTC date is passed to Cleanup. The lists are rebuilt with the first event selected.
    events_.Cleanup(UtcToday());
    FillNotes(0);
    ShowToday();
}

void TFCalendar::SaveClick()
{
    try {
        SaveCalendar(fileName_, events_);
    } catch (const std::exception& e) {
        MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
        return; // nothing is lost: the window stays open with the events
    }
    close();
}

void TFCalendar::CancelClick() { close(); }

} // namespace korval
