/*
 * Provides the Qt dialogs through which the import asks its questions: one for the duplicate-QSO
 * policy and one for confirming a prefix/zone change. TDialogImportQuestions opens these dialogs
 * and turns their results into the values the import expects. ImportFileWithDialogs installs a
 * TDialogImportQuestions for the length of one ImportFile call, then reinstates the previous
 * handler. Export runs without questions. DefaultAdifFilter returns the ADIF record from the
 * filter file, or a default record when the file has none.
 */
#include "exchange/windows/import_dialogs.h"

#include "exchange/export_driver.h"
#include "entry/windows/ovc_controller.h"
#include "entry/windows/ovc_simple_field.h"
#include "grids/windows/popup_box.h"
#include "logbook/country_db.h"
#include "base/day_number.h"
#include "platform/windows/win1252.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace korval {

namespace {

// Builds a field limited to width characters and holding text. efoReadOnly is added to the field's
// existing options, so the other options stay as they were.
TOvcSimpleField* readOnlyField(QWidget* parent, const std::string& text, int width)
{
    auto* f = new TOvcSimpleField(parent);
    f->SetMaxLength(width);
    f->SetAsString(text);
    TOvcEntryFieldOptions o = f->Options();
    o.Include(efoReadOnly);
    f->SetOptions(o);
    return f;
}

std::string mmddyyyy(TDayNumber day)
{
    // A day number of 0 gives an empty string, so an unset date shows as a blank field.
    if (day == 0)
        return {};
    int y, m, d;
    DecodeDayNumber(day, y, m, d);
    char buf[16];
    // Month, day and four-digit year, each zero-padded: 10 characters plus the terminator fit in
    // the 16-byte buffer.
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", m, d, y);
    return buf;
}

} // namespace

TAskDupesImport::TAskDupesImport(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Options for duplicate QSOs");
    RG = new TWheelx(this);
    RG->GetItems().Add("Issue warning and stop");
    RG->GetItems().Add("Imported QSO replaces existing QSO (SLOW)");
    RG->GetItems().Add("Imported QSO is ignored");
    // AskDupesImportPolicy reads selections 1 to 3 as the three items, so 1 preselects the first
    // one, warn and stop.
    RG->SetSelection(1);
    Button1 = new QPushButton("OK", this);
    Button1->setDefault(true);
    Button2 = new QPushButton("Cancel", this);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* l = new QVBoxLayout(this);
    l->addWidget(RG);
    l->addLayout(buttons);
    // Keeps the longest choice text from being cut off.
    RG->setMinimumWidth(320);
}

TConfirmPZC::TConfirmPZC(const TQsoRecord& qso, std::uint16_t importedCountry, std::uint8_t importedZone,
                         QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle("Confirm Prefix/Zone change");
    // The six fields below are read-only and only show values. The Korval column holds the logged
    // QSO's prefix and zone, and the Import column holds the incoming ones.
    Controller = new TOvcController(this);
    F_Call = readOnlyField(this, qso.Call.str(), 12);
    F_Date = readOnlyField(this, mmddyyyy(qso.Date), 10);
    F_PDX = readOnlyField(this, CountryPrefix(qso.Country), 5);
    F_ZDX = readOnlyField(this, std::to_string(qso.Zone), 2);
    F_PImp = readOnlyField(this, CountryPrefix(importedCountry), 5);
    F_ZImp = readOnlyField(this, std::to_string(importedZone), 2);
    F_PDX->setToolTip("F1 for Country Listing");
    F_PImp->setToolTip("F1 for Country Listing");
    Button1 = new QPushButton("Korval", this);
    Button1->setDefault(true);
    Button2 = new QPushButton("Import", this);
    Button3 = new QPushButton("Cancel", this);
    // exec() returns these codes: 1 for the Korval button, 2 for Import, 0 for Cancel. Closing the
    // window also ends with 0, the Rejected code.
    connect(Button1, &QPushButton::clicked, this, [this] { done(1); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(2); });
    connect(Button3, &QPushButton::clicked, this, [this] { done(0); });
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel("Call", this), 0, 0);
    g->addWidget(F_Call, 0, 1);
    g->addWidget(new QLabel("Date", this), 0, 2);
    g->addWidget(F_Date, 0, 3);
    g->addWidget(new QLabel("Korval", this), 1, 1);
    g->addWidget(new QLabel("Import", this), 1, 2);
    g->addWidget(new QLabel("Prefix", this), 2, 0);
    g->addWidget(F_PDX, 2, 1);
    g->addWidget(F_PImp, 2, 2);
    g->addWidget(new QLabel("Zone", this), 3, 0);
    g->addWidget(F_ZDX, 3, 1);
    g->addWidget(F_ZImp, 3, 2);
    g->addWidget(Button1, 4, 0);
    g->addWidget(Button2, 4, 1);
    g->addWidget(Button3, 4, 2);
    // screen() can be null, so the centring is skipped when no screen is known.
    if (QScreen* s = screen())
        move(s->geometry().center() - rect().center());
}

bool TDialogImportQuestions::AskDupesImportPolicy(int& policy)
{
    TAskDupesImport d(parent_);
    // On Cancel or close this returns false and leaves policy untouched.
    if (d.exec() != QDialog::Accepted)
        return false;
    int sel = d.RG->GetSelection();
    // Selections 1..3 become policies 0..2, and anything else becomes 0. Example: the second item,
    // "replaces existing", gives policy 1.
    policy = sel >= 1 && sel <= 3 ? sel - 1 : 0;
    return true;
}

int TDialogImportQuestions::ConfirmPrefixZoneChange(const TQsoRecord& qso, std::uint16_t importedCountry,
                                                    std::uint8_t importedZone)
{
    TConfirmPZC d(qso, importedCountry, importedZone, parent_);
    int r = d.exec();
    // Any result other than 1 or 2 counts as cancel and is returned as 0.
    return r == 1 || r == 2 ? r : 0;
}

bool ImportFileWithDialogs(QWidget* parent, const std::string& fileName, const TFilterRecord& filter)
{
    TDialogImportQuestions questions(parent);
    // The previous handler comes back after ImportFile returns, so these dialogs answer only this
    // one import.
    TImportQuestions* old = SetImportQuestions(&questions);
    bool ok = ImportFile(fileName, filter, filter.IsAdif());
    SetImportQuestions(old);
    return ok;
}

bool ExportFileWithDialogs(QWidget*, const std::string& fileName, const TFilterRecord& filter)
{
    return ExportFile(fileName, filter, filter.IsAdif());
}

TFilterRecord DefaultAdifFilter()
{
    // The first record with Id "ADIF" wins, so any later duplicates in the file are never used.
    for (const TFilterRecord& r : LoadFilterFile(FilterFileName()))
        if (r.Id == "ADIF")
            return r;
    // Used when the filter file has no ADIF record: an import/export filter with the ADI
    // extension.
    TFilterRecord r;
    r.Id = "ADIF";
    r.Ext = "ADI";
    r.Usage = fuImpExp;
    r.Description = "ADIF";
    return r;
}

} // namespace korval
