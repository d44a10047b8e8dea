/*
 * Edits the loaded country database in a dialog. A header and a details page show one country
 * record, two tables list its prefix mappings and exception callsigns, and a messages page lists
 * error-check and merge findings. ShowCountry reads the current record into the fields and
 * rebuilds the work copies wrkMaps_ and wrkCalls_, which the tables draw through their cell-data
 * callbacks, with data row r taken from element r-1. Edits stay in those fields and work copies
 * until an Add, Update or Delete command writes them to CountryDb and marks the data modified,
 * after which the window is refreshed from the database.
 */
#include "reference/windows/country_editor_window.h"

#include "entry/windows/ovc_base_field.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "entry/windows/ovc_controller.h"
#include "entry/windows/ovc_numeric_field.h"
#include "entry/windows/ovc_picture_field.h"
#include "entry/windows/ovc_simple_field.h"
#include "grids/windows/ovc_list_box.h"
#include "grids/windows/ovc_notebook.h"
#include "grids/windows/ovc_table.h"
#include "grids/windows/ovc_tc_entry_fields.h"
#include "grids/windows/ovc_tc_headings.h"
#include "grids/windows/popup_box.h"
#include "base/colors.h"
#include "base/day_number.h"
#include "base/string_utils.h"
#include "logbook/configured_formats.h"
#include "logbook/windows/picklist.h"
#include "logbook/windows/progress_bar.h"
#include "platform/message_dlg.h"
#include "platform/windows/win1252.h"
#include "reference/country_editor.h"
#include "reference/windows/edit_table.h"

namespace korval {

namespace {

// Column numbers of the mapping table; column 0 carries no cell, matching the blank first heading.
enum { tmPrefix = 1, tmMap, tmZone, tmSdate, tmEdate };
// Column numbers of the callsign table, counted the same way.
enum { tcCall = 1, tcZone, tcDate };

// Makes a text entry field; a mask of 0 leaves the field without a picture mask.
TOvcSimpleField* TextField(QWidget* parent, const char* name, int maxLen, char mask = 0)
{
    auto* f = new TOvcSimpleField(parent);
    f->setObjectName(name);
    f->SetMaxLength(maxLen);
    if (mask)
        f->SetPictureMask(mask);
    return f;
}

// Makes a date entry field whose picture mask is the configured date format.
TOvcPictureField* DateField(QWidget* parent, const char* name)
{
    auto* f = new TOvcPictureField(parent);
    f->setObjectName(name);
    f->SetDataType(pftDate);
    f->SetPictureMask(DateFormatString());
    return f;
}

// Makes a field for a double bounded by 0 and hi; the sign of signed values is kept in a separate
// side choice (see SetSigned).
TOvcNumericField* NumberField(QWidget* parent, const char* name, const char* mask, const char* hi)
{
    auto* f = new TOvcNumericField(parent);
    f->setObjectName(name);
    f->SetDataType(nftDouble);
    f->SetPictureMask(mask);
    f->SetRangeLo("0");
    f->SetRangeHi(hi);
    return f;
}

// Makes a choice wheel from the listed items, calling Loaded once all of them are added;
// selections in this file count from 1 in item order.
TWheelx* Choice(QWidget* parent, const char* name, std::initializer_list<const char*> items)
{
    auto* w = new TWheelx(parent);
    w->setObjectName(name);
    for (const char* i : items)
        w->GetItems().Add(i);
    w->Loaded();
    return w;
}

// A stored day as the cell shows it; `empty` is the stored value of an empty date.
std::int32_t CellDate(TDayNumber d, TDayNumber empty) { return d == empty ? -1 : DayNumberToStDate(d); }
// Reverse of CellDate: any negative cell value becomes the stored empty value, so -1 with empty 0
// gives 0.
TDayNumber StoredDate(std::int32_t cell, TDayNumber empty) { return cell < 0 ? empty : StDateToDayNumber(cell); }
std::int32_t FieldDate(TOvcPictureField* f) { return f->GetAsStDate(); }
// Blanks the field when the day equals the empty value instead of setting a date.
void SetFieldDate(TOvcPictureField* f, TDayNumber d, TDayNumber empty)
{
    const std::int32_t v = CellDate(d, empty);
    if (v < 0)
        f->SetAsString("");
    else
        f->SetAsStDate(v);
}

// Empty text gives 0 and digit values above 255 are held at 255, so "300" gives 255.
std::uint8_t ZoneValue(const std::string& s) { return static_cast<std::uint8_t>(s.empty() ? 0 : std::min<int>(DigitsValue(s), 255)); }
// Zero shows as blank text, the inverse of ZoneValue's empty case.
std::string ZoneText(std::uint8_t z) { return z ? std::to_string(z) : std::string(); }

// A signed quantity shown as its size and a side.
void SetSigned(TOvcNumericField* f, TWheelx* side, double v)
{
    // The field holds the size only; side selection 1 is the positive side (Ahead, East, North)
    // and 2 the negative one.
    f->SetAsFloat(std::fabs(v));
    side->SetSelection(v < 0 ? 2 : 1);
}
double GetSigned(TOvcNumericField* f, TWheelx* side)
{
    // fabs drops any sign typed into the field so only the wheel decides it: 5.5 with Behind
    // selected gives -5.5.
    const double v = std::fabs(f->GetAsFloat());
    return side->GetSelection() == 2 ? -v : v;
}

// The states choice: "Y" the US states, "N" none, then Hawaii and Alaska.
int StatesChoice(std::uint8_t kind)
{
    // Wheel positions follow the item order Y, N, HI, AK; every other kind, skNone and skNoState
    // included, shows as N.
    switch (kind) {
    case skUsStates: return 1;
    case skHawaii: return 3;
    case skAlaska: return 4;
    default: return 2;
    }
}

} // namespace

// BuildMenus runs first because it creates the dialog's vertical layout that is fetched with
// layout() further down; every field and table must exist before ShowCountry fills them.
TFctyed::TFctyed(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fctyed"));
    setWindowTitle(QStringLiteral("Country Editor"));
    Controller = new TOvcController(this);
    BuildMenus();
    QWidget* header = BuildHeader();
    NB = new TOvcNotebook(this);
    NB->setObjectName(QStringLiteral("NB"));
    BuildDetails(NB->AddPage("Details"));
    BuildMapTable(NB->AddPage("Mappings"));
    BuildCallTable(NB->AddPage("Callsigns"));
    TOvcTabPage* messages = NB->AddPage("Messages");
    LB = new TOvcCustomListBox(messages);
    LB->setObjectName(QStringLiteral("LB"));
    // A double-click on a message line jumps to the country named at the end of that line.
    LB->OnDblClick = [this](TOvcCustomListBox* box) { MessageChosen(box->ItemIndex()); };
    LB->setContextMenuPolicy(Qt::CustomContextMenu);
    MessagePopup = new QMenu(this);
    CopyToClipboard1 = MessagePopup->addAction(QStringLiteral("Copy to ClipBoard"), this, [this] { CopyMessages(); });
    connect(LB, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { MessagePopup->popup(LB->mapToGlobal(at)); });
    auto* msgLay = new QVBoxLayout(messages);
    msgLay->addWidget(LB);

    // This is the layout BuildMenus installed on the dialog, so the cast finds a QVBoxLayout.
    auto* lay = qobject_cast<QVBoxLayout*>(layout());
    lay->addWidget(header);
    lay->addWidget(NB, 1);
    // Opens on country 1 when the database holds any country past slot 0, otherwise on the blank
    // record.
    ShowCountry(CountryDb.Loaded() && CountryDb.Countries->Count() > 1 ? 1 : 0);
    resize(720, 460);
}

// Each menu action calls a member function through a pointer; Cancel and Save map to the dialog's
// reject and accept, so the two exits differ in the dialog result they set.
void TFctyed::BuildMenus()
{
    auto* bar = new QMenuBar(this);
    auto* lay = new QVBoxLayout(this);
    lay->setMenuBar(bar);
    auto add = [this](QMenu* m, const char* name, const char* text, void (TFctyed::*slot)(), QKeySequence keys = {}) {
        QAction* a = m->addAction(QString::fromLatin1(text), this, [this, slot] { (this->*slot)(); });
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        return a;
    };
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    add(file, "CheckforErrors1", "Check for Errors", &TFctyed::CheckForErrors);
    add(file, "MergeOtherCountryFile1", "Merge Other Country File", &TFctyed::MergeOtherCountryFile);
    add(file, "CancelChangesandExit1", "Cancel Changes and Exit", &TFctyed::reject);
    add(file, "SaveChangesandExit1", "Save Changes and Exit", &TFctyed::accept);
    QMenu* country = bar->addMenu(QStringLiteral("&Country"));
    add(country, "CountryAdd1", "Add", &TFctyed::AddCountryClick);
    add(country, "CountryUpdate1", "Update", &TFctyed::UpdateCountryClick);
    add(country, "First1", "First", &TFctyed::FirstClick, QKeySequence(Qt::CTRL | Qt::Key_F));
    add(country, "Next1", "Next", &TFctyed::NextClick, QKeySequence(Qt::CTRL | Qt::Key_N));
    add(country, "Previous1", "Previous", &TFctyed::PreviousClick, QKeySequence(Qt::CTRL | Qt::Key_P));
    add(country, "Last1", "Last", &TFctyed::LastClick, QKeySequence(Qt::CTRL | Qt::Key_L));
    add(country, "Find1", "Find", &TFctyed::FindClick);
    add(country, "CountryDelete1", "Delete", &TFctyed::DeleteCountryClick);
    QMenu* maps = bar->addMenu(QStringLiteral("&Mappings"));
    add(maps, "MapAdd1", "Add", &TFctyed::MapAdd);
    add(maps, "MapUpdate1", "Update", &TFctyed::MapUpdate);
    add(maps, "MapDelete1", "Delete", &TFctyed::MapDelete);
    QMenu* calls = bar->addMenu(QStringLiteral("C&alls"));
    add(calls, "CallAdd1", "Add", &TFctyed::CallAdd);
    add(calls, "CallUpdate1", "Update", &TFctyed::CallUpdate);
    add(calls, "CallDelete1", "Delete", &TFctyed::CallDelete);
}

// Builds the row of identity fields above the notebook, labels on grid row 0 and fields on row 1;
// column 1, the name, takes most of the spare width.
QWidget* TFctyed::BuildHeader()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("HeaderPanel"));
    F_prefix = TextField(panel, "F_prefix", static_cast<int>(CountryPrefixCap), '!');
    F_cname = TextField(panel, "F_cname", 23);
    F_zone = TextField(panel, "F_zone", 2, '9');
    F_sdate = DateField(panel, "F_sdate");
    F_edate = DateField(panel, "F_edate");
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Prefix"), panel), 0, 0);
    g->addWidget(F_prefix, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Country name"), panel), 0, 1);
    g->addWidget(F_cname, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("CQ zone"), panel), 0, 2);
    g->addWidget(F_zone, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Start date"), panel), 0, 3);
    g->addWidget(F_sdate, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("End date"), panel), 0, 4);
    g->addWidget(F_edate, 1, 4);
    g->setColumnStretch(1, 3);
    return panel;
}

// Builds the Details page: one label per grid row, the field in column 1 and, for signed values,
// its side choice in column 2.
void TFctyed::BuildDetails(QWidget* page)
{
    F_continent = Choice(page, "F_continent",
                         {"???", "Africa", "Antarct", "Asia", "Europe", "North Am", "Oceania", "South Am"});
    F_itu = TextField(page, "F_itu", 2, '9');
    F_utc = NumberField(page, "F_utc", "##.##", "24");
    F_utcSide = Choice(page, "F_utcSide", {"Ahead", "Behind"});
    F_long = NumberField(page, "F_long", "###.##", "180");
    F_longSide = Choice(page, "F_longSide", {"East", "West"});
    F_lat = NumberField(page, "F_lat", "##.##", "90");
    F_latSide = Choice(page, "F_latSide", {"North", "South"});
    F_map = TextField(page, "F_map", 5, '9');
    F_iota = new TOvcPictureField(page);
    F_iota->setObjectName(QStringLiteral("F_iota"));
    F_iota->SetPictureMask("!!999");
    F_bureau = Choice(page, "F_bureau", {"Y", "N"});
    F_fieldcheck = Choice(page, "F_fieldcheck", {"Y", "N"});
    F_states = Choice(page, "F_states", {"Y", "N", "HI", "AK"});
    auto* g = new QGridLayout(page);
    int row = 0;
    auto add = [&](const char* label, QWidget* w, QWidget* side = nullptr) {
        g->addWidget(new QLabel(QString::fromLatin1(label), page), row, 0);
        g->addWidget(w, row, 1);
        if (side)
            g->addWidget(side, row, 2);
        ++row;
    };
    add("Continent", F_continent);
    add("ITU zone", F_itu);
    add("UTC offset", F_utc, F_utcSide);
    add("Longitude", F_long, F_longSide);
    add("Latitude", F_lat, F_latSide);
    add("Map number", F_map);
    add("Default IOTA", F_iota);
    add("QSL bureau", F_bureau);
    add("Field check", F_fieldcheck);
    add("States", F_states);
    // The extra row and column absorb spare space so the fields stay packed at the top left.
    g->setRowStretch(row, 1);
    g->setColumnStretch(3, 1);
}


// The cells only describe the editors; the values come from wrkMaps_ through OnGetCellData.
void TFctyed::BuildMapTable(QWidget* page)
{
    auto* map = TextCell(page, "TM_map", static_cast<int>(CountryPrefixCap), '!');
    // The country column shows which country owns the row and is never edited here.
    map->SetAccess(otxReadOnly);
    MapTable = NewEditTable(page, "MapTable", Controller, {"", "Prefix", "Country", "Zone", "Start", "End"},
                        {{TextCell(page, "TM_prefix", static_cast<int>(MappedPrefixCap), '!'), 70},
                         {map, 70},
                         {TextCell(page, "TM_zone", 2, '9'), 50},
                         {DateCell(page, "TM_sdate"), 100},
                         {DateCell(page, "TM_edate"), 100}});
    (new QVBoxLayout(page))->addWidget(MapTable);
    MapTable->OnGetCellData = [this](int r, int c, TOvcCellData& data, TOvcCellDataPurpose) {
        // Row 0 is the heading row and rows past the work copy have no data, so both leave the
        // cell data untouched.
        if (r < 1 || r > static_cast<int>(wrkMaps_.size()))
            return;
        TWrkMap& m = wrkMaps_[static_cast<std::size_t>(r - 1)];
        switch (c) {
        case tmPrefix: data = TOvcCellData::String(m.Prefix); break;
        case tmMap: data = TOvcCellData::String(m.MapCountry); break;
        case tmZone: data = TOvcCellData::String(m.Zone); break;
        case tmSdate: data = TOvcCellData::Date(m.StartDate); break;
        case tmEdate: data = TOvcCellData::Date(m.EndDate); break;
        default: break;
        }
    };
    MapTable->OnGetCellAttributes = [this](int r, int, TOvcCellAttributes& a) {
        // Reference rows show other countries' mappings of the same prefix; they are greyed and
        // read-only.
        if (r >= 1 && r <= static_cast<int>(wrkMaps_.size()) && wrkMaps_[static_cast<std::size_t>(r - 1)].Reference) {
            a.Color = clSilver;
            a.Access = otxReadOnly;
        }
    };
    MapTable->OnBeginEdit = [this](int r, int, bool& allow) {
        // Only reference rows are refused an editor; rows outside the work copy are not checked
        // further.
        allow = !(r >= 1 && r <= static_cast<int>(wrkMaps_.size()) && wrkMaps_[static_cast<std::size_t>(r - 1)].Reference);
    };
}

// Builds the callsign table over wrkCalls_; unlike the mapping table it has no read-only rows.
void TFctyed::BuildCallTable(QWidget* page)
{
    CallTable = NewEditTable(page, "CallTable", Controller, {"", "Callsign", "Zone", "Start"},
                         {{TextCell(page, "TC_call", static_cast<int>(CallCap), '!'), 130},
                          {TextCell(page, "TC_zone", 2, '9'), 50},
                          {DateCell(page, "TC_date"), 100}});
    (new QVBoxLayout(page))->addWidget(CallTable);
    CallTable->OnGetCellData = [this](int r, int c, TOvcCellData& data, TOvcCellDataPurpose) {
        if (r < 1 || r > static_cast<int>(wrkCalls_.size()))
            return;
        TWrkCall& w = wrkCalls_[static_cast<std::size_t>(r - 1)];
        switch (c) {
        case tcCall: data = TOvcCellData::String(w.Call); break;
        case tcZone: data = TOvcCellData::String(w.Zone); break;
        case tcDate: data = TOvcCellData::Date(w.Date); break;
        default: break;
        }
    };
}

void TFctyed::ShowCountry(std::int32_t number)
{
    // While the database is not loaded every field and table is left as it was.
    if (!CountryDb.Loaded())
        return;
    const std::int32_t count = CountryDb.Countries->Count();
    // Slot 0 of the country index is never shown: with count 5, number 7 shows country 4 and 0
    // shows country 1. With no country past slot 0, current_ becomes 0 and a default record is
    // shown.
    current_ = count > 1 ? std::clamp(number, 1, count - 1) : 0;
    shown_ = current_ > 0 ? TCountryRecord::FromBytes(CountryDb.Countries->Record(current_)) : TCountryRecord{};
    F_prefix->SetAsString(shown_.Prefix);
    F_cname->SetAsString(shown_.Name);
    F_zone->SetAsString(ZoneText(shown_.CqZone));
    // Start dates use 0 as the empty value and end dates OpenEndDate, so an open end shows as a
    // blank field.
    SetFieldDate(F_sdate, shown_.StartDate, 0);
    SetFieldDate(F_edate, shown_.EndDate, OpenEndDate);
    // Stored continents 0..7 map to wheel items 1..8; anything larger shows as the first item.
    F_continent->SetSelection(shown_.Continent < 8 ? shown_.Continent + 1 : 1);
    F_itu->SetAsString(ZoneText(shown_.ItuZone));
    SetSigned(F_utc, F_utcSide, shown_.UtcOffset);
    SetSigned(F_long, F_longSide, shown_.Longitude);
    SetSigned(F_lat, F_latSide, shown_.Latitude);
    F_map->SetAsString(std::to_string(shown_.MapNumber));
    F_iota->SetAsString(shown_.DefaultIota);
    // Any bureau value other than NoQslBureau shows as Y; ReadFields keeps that value while Y
    // stays selected.
    F_bureau->SetSelection(shown_.Bureau == NoQslBureau ? 2 : 1);
    F_fieldcheck->SetSelection(shown_.FieldCheck ? 1 : 2);
    F_states->SetSelection(StatesChoice(shown_.StatesKind));
    // Rebuilding from the database drops any unsaved table edits of the country shown before.
    BuildWorkCopies();
    update();
}

// Fills wrkMaps_ with the current country's own mappings followed by reference rows, then
// wrkCalls_ with its exception calls; each index is scanned from record 1. Both stay empty when no
// country is shown.
void TFctyed::BuildWorkCopies()
{
    wrkMaps_.clear();
    wrkCalls_.clear();
    if (current_ > 0) {
        const TSuffixIndex& maps = *CountryDb.Prefixes;
        std::vector<std::string> own;
        for (std::int32_t i = 1; i < maps.Count(); ++i) {
            const TPrefixMapRecord m = TPrefixMapRecord::FromBytes(maps.Record(i));
            if (m.Country != current_)
                continue;
            wrkMaps_.push_back({m.Prefix, shown_.Prefix, ZoneText(m.CqZone), CellDate(m.StartDate, 0),
                                CellDate(m.EndDate, OpenEndDate), false});
            own.push_back(m.Prefix);
        }
        // The same prefixes held by other countries, for comparison.
        for (std::int32_t i = 1; i < maps.Count(); ++i) {
            const TPrefixMapRecord m = TPrefixMapRecord::FromBytes(maps.Record(i));
            // Only prefixes this country maps itself are taken from other countries: with own
            // prefix AB, another country's AB mapping becomes a reference row and its CD mapping
            // does not.
            if (m.Country == current_ || std::find(own.begin(), own.end(), m.Prefix) == own.end())
                continue;
            wrkMaps_.push_back({m.Prefix, CountryPrefix(m.Country), ZoneText(m.CqZone), CellDate(m.StartDate, 0),
                                CellDate(m.EndDate, OpenEndDate), true});
        }
        // The sort is stable, so for equal prefixes the country's own rows, pushed first, stay
        // ahead of the reference rows.
        std::stable_sort(wrkMaps_.begin(), wrkMaps_.end(),
                         [](const TWrkMap& a, const TWrkMap& b) { return a.Prefix < b.Prefix; });
        const TDefcallIndex& calls = *CountryDb.ExceptionCalls;
        for (std::int32_t i = 1; i < calls.Count(); ++i) {
            const TExceptionCallRecord c = TExceptionCallRecord::FromBytes(calls.Record(i));
            if (c.Country == current_)
                wrkCalls_.push_back({c.Call, ZoneText(c.CqZone), CellDate(c.StartDate, 0)});
        }
    }
    SizeTables();
}

// An open cell editor is closed first, so its value reaches the work copy before rows are counted
// or removed; the row limit adds one for the heading row.
void TFctyed::SizeTables()
{
    for (TOvcTable* t : {MapTable, CallTable})
        if (t->InEditingState())
            t->StopEditingState(true);
    MapTable->SetRowLimit(static_cast<int>(wrkMaps_.size()) + 1);
    CallTable->SetRowLimit(static_cast<int>(wrkCalls_.size()) + 1);
    MapTable->InvalidateTable();
    CallTable->InvalidateTable();
}

// Reverses ShowCountry's field mapping, normalising on the way: the prefix is trimmed and
// uppercased and zones pass through ZoneValue.
TCountryRecord TFctyed::ReadFields() const
{
    TCountryRecord r = shown_; // what the window does not show (the home mark) stays
    r.Prefix = UpperAscii(TrimSpaces(F_prefix->GetAsString()));
    r.Name = F_cname->GetAsString();
    r.CqZone = ZoneValue(F_zone->GetAsString());
    r.StartDate = StoredDate(FieldDate(F_sdate), 0);
    r.EndDate = StoredDate(FieldDate(F_edate), OpenEndDate);
    // Wheel item 1 is continent 0; max keeps a selection below 1 from wrapping to 255 after the
    // subtraction.
    r.Continent = static_cast<std::uint8_t>(std::max(F_continent->GetSelection(), 1) - 1);
    r.ItuZone = ZoneValue(F_itu->GetAsString());
    r.UtcOffset = GetSigned(F_utc, F_utcSide);
    r.Longitude = GetSigned(F_long, F_longSide);
    r.Latitude = GetSigned(F_lat, F_latSide);
    // The map number goes through ZoneValue, so a blank field stores 0 and it is held at most 255.
    r.MapNumber = ZoneValue(F_map->GetAsString());
    r.DefaultIota = TrimSpaces(F_iota->GetAsString());
    // N stores NoQslBureau; Y keeps the record's earlier bureau value, except that a former
    // NoQslBureau becomes 0.
    if (F_bureau->GetSelection() == 2)
        r.Bureau = NoQslBureau;
    else if (r.Bureau == NoQslBureau)
        r.Bureau = 0;
    r.FieldCheck = F_fieldcheck->GetSelection() == 1 ? 1 : 0;
    switch (F_states->GetSelection()) {
    case 1: r.StatesKind = skUsStates; break;
    case 3: r.StatesKind = skHawaii; break;
    case 4: r.StatesKind = skAlaska; break;
    default:
        // N keeps a stored skNoState and turns any other earlier kind into skNone, so the two
        // kinds that show as N are told apart only by what was stored.
        if (r.StatesKind != skNoState)
            r.StatesKind = skNone;
        break;
    }
    return r;
}

// Explains a failed add or update; other results show no message.
void TFctyed::ReportEdit(int result, const std::string& prefix)
{
    switch (static_cast<TCountryEditResult>(result)) {
    case TCountryEditResult::DuplicatePrefix:
        MessageDlg("The prefix " + prefix + " belongs to another country", TMsgDlgType::mtError, mbOK);
        break;
    case TCountryEditResult::EmptyPrefix:
        MessageDlg("Please enter a prefix", TMsgDlgType::mtError, mbOK);
        break;
    default: break;
    }
}

// Adds the fields as a new country. Values the window does not show are copied from the shown
// record, but the home mark is cleared so the new record never inherits it. On success the country
// under the number AddCountry returned is shown.
void TFctyed::AddCountryClick()
{
    if (!TypedValuesComplete(this))
        return;
    TCountryRecord rec = ReadFields();
    rec.HomeCountry = 0;
    const TCountryEdit edit = AddCountry(CountryDb, rec);
    if (edit.Result != TCountryEditResult::Done) {
        ReportEdit(static_cast<int>(edit.Result), rec.Prefix);
        return;
    }
    SetCountryDataModified();
    ShowCountry(edit.Number);
}

// Writes the fields over the current country, then shows the country under the number
// UpdateCountry returned.
void TFctyed::UpdateCountryClick()
{
    if (current_ < 1 || !TypedValuesComplete(this))
        return;
    const TCountryRecord rec = ReadFields();
    const TCountryEdit edit = UpdateCountry(CountryDb, current_, rec);
    if (edit.Result != TCountryEditResult::Done) {
        ReportEdit(static_cast<int>(edit.Result), rec.Prefix);
        return;
    }
    SetCountryDataModified();
    ShowCountry(edit.Number);
}

// Navigation relies on ShowCountry's clamping, so Next on the last country and Previous on the
// first stay where they are.
void TFctyed::FirstClick() { ShowCountry(1); }
void TFctyed::NextClick() { ShowCountry(current_ + 1); }
void TFctyed::PreviousClick() { ShowCountry(current_ - 1); }
void TFctyed::LastClick() { ShowCountry(CountryDb.Countries->Count() - 1); }

// Lists each country as its prefix padded to 6 characters followed by its name, in number order,
// so entry i-1 is country i.
void TFctyed::FindClick()
{
    std::vector<std::string> entries;
    for (std::int32_t i = 1; i < CountryDb.Countries->Count(); ++i)
        entries.push_back(PadRight(CountryPrefix(static_cast<std::uint16_t>(i)), 6) +
                          CountryName(static_cast<std::uint16_t>(i)));
    // The AskCountry hook, when set, replaces the pick list and gets the current country's entry
    // index to start from.
    const int first = current_ - 1;
    // The pick list answers with a country number; the entries start at country 1.
    const int chosen = AskCountry ? AskCountry(entries, first) : ShowPicklist(this, "Prefix", *CountryDb.Countries, 1) - 1;
    // A negative answer leaves the shown country unchanged.
    if (chosen >= 0)
        ShowCountry(chosen + 1);
}

// After a delete the same number is shown again, clamped by ShowCountry if it is now past the end.
void TFctyed::DeleteCountryClick()
{
    if (current_ < 1 || !DeleteCountry(CountryDb, current_))
        return;
    SetCountryDataModified();
    ShowCountry(current_);
}

// Table commands run only on their own page; from any other page the command is dropped with a
// warning and the notebook switches there, so it has to be given again.
bool TFctyed::OnPage(TPage page)
{
    if (NB->PageIndex() == page)
        return true;
    MessageDlg("Command not executed!\rSwitching to correct page", TMsgDlgType::mtWarning, mbOK);
    NB->SetPageIndex(page);
    return false;
}

// Appends a blank mapping row with the country's CQ zone and empty dates and puts the cursor on
// its prefix cell; the row number equals the new size because data rows start at 1. Nothing is
// stored until MapUpdate.
void TFctyed::MapAdd()
{
    if (!OnPage(pgMappings))
        return;
    wrkMaps_.push_back({"", shown_.Prefix, ZoneText(shown_.CqZone), -1, -1, false});
    SizeTables();
    MapTable->SetActiveCell(static_cast<int>(wrkMaps_.size()), tmPrefix);
}

// Reference rows cannot be deleted; the removal touches only the work copy until MapUpdate.
void TFctyed::MapDelete()
{
    if (!OnPage(pgMappings))
        return;
    const int r = MapTable->ActiveRow();
    if (r < 1 || r > static_cast<int>(wrkMaps_.size()) || wrkMaps_[static_cast<std::size_t>(r - 1)].Reference)
        return;
    wrkMaps_.erase(wrkMaps_.begin() + (r - 1));
    SizeTables();
}

// Replaces all of the current country's mappings in the index with the work copy. Deletion walks
// backwards so removing record i leaves lower indices unmoved. Reference rows and blank prefixes
// are skipped, and prefixes are trimmed, uppercased and cut to MappedPrefixCap. The work copy is
// then rebuilt from the index, so rows come back sorted and normalised.
void TFctyed::MapUpdate()
{
    if (!OnPage(pgMappings) || current_ < 1)
        return;
    SizeTables(); // ends an edit in progress, keeping its value
    TSuffixIndex& maps = *CountryDb.Prefixes;
    for (std::int32_t i = maps.Count() - 1; i >= 1; --i)
        if (TPrefixMapRecord::FromBytes(maps.Record(i)).Country == current_)
            maps.DeleteRecord(i);
    for (const TWrkMap& w : wrkMaps_) {
        const std::string prefix = UpperAscii(TrimSpaces(w.Prefix));
        if (w.Reference || prefix.empty())
            continue;
        TPrefixMapRecord m;
        m.Prefix = prefix.substr(0, MappedPrefixCap);
        m.Country = static_cast<std::uint16_t>(current_);
        m.CqZone = ZoneValue(w.Zone);
        m.StartDate = StoredDate(w.StartDate, 0);
        m.EndDate = StoredDate(w.EndDate, OpenEndDate);
        maps.InsertRecord(m.ToBytes().data());
    }
    SetCountryDataModified();
    BuildWorkCopies();
}

// Like MapAdd for the callsign table: a blank row with the country's CQ zone and no date.
void TFctyed::CallAdd()
{
    if (!OnPage(pgCallsigns))
        return;
    wrkCalls_.push_back({"", ZoneText(shown_.CqZone), -1});
    SizeTables();
    CallTable->SetActiveCell(static_cast<int>(wrkCalls_.size()), tcCall);
}

// Removes the active row from the work copy only; CallUpdate stores the change.
void TFctyed::CallDelete()
{
    if (!OnPage(pgCallsigns))
        return;
    const int r = CallTable->ActiveRow();
    if (r < 1 || r > static_cast<int>(wrkCalls_.size()))
        return;
    wrkCalls_.erase(wrkCalls_.begin() + (r - 1));
    SizeTables();
}

// Rewrites the current country's exception calls from wrkCalls_ as MapUpdate does for mappings,
// skipping blank calls and cutting calls to CallCap.
void TFctyed::CallUpdate()
{
    if (!OnPage(pgCallsigns) || current_ < 1)
        return;
    // Closes an open cell editor so its value is in wrkCalls_ before anything is written.
    SizeTables();
    TDefcallIndex& calls = *CountryDb.ExceptionCalls;
    for (std::int32_t i = calls.Count() - 1; i >= 1; --i)
        if (TExceptionCallRecord::FromBytes(calls.Record(i)).Country == current_)
            calls.DeleteRecord(i);
    for (const TWrkCall& w : wrkCalls_) {
        const std::string call = UpperAscii(TrimSpaces(w.Call));
        if (call.empty())
            continue;
        TExceptionCallRecord c;
        c.Call = call.substr(0, CallCap);
        c.Country = static_cast<std::uint16_t>(current_);
        c.CqZone = ZoneValue(w.Zone);
        c.StartDate = StoredDate(w.Date, 0);
        calls.InsertRecord(c.ToBytes().data());
    }
    SetCountryDataModified();
    BuildWorkCopies();
}

void TFctyed::AddMessage(std::string line) { messages_.Add(std::move(line)); }

// Refills the list from messages_ and switches to the Messages page.
void TFctyed::ShowMessages()
{
    LB->Items().Clear();
    for (const std::string& l : messages_.Lines())
        LB->Items().Add(l);
    NB->SetPageIndex(pgMessages);
    LB->viewport()->update();
}

// Clears earlier findings so only this check's results are listed.
void TFctyed::CheckForErrors()
{
    messages_.Clear();
    for (std::string& l : CheckCountryErrors(CountryDb))
        AddMessage(std::move(l));
    ShowMessages();
}

std::int32_t TFctyed::CountryNumberOfLine(const std::string& line) const
{
    // A finding ends with the country prefix in 8 characters and the mapping prefix in 7.
    if (line.size() < 15)
        return -1;
    // The prefix is the 8 characters starting 15 from the end: for a 40-character line, characters
    // 25 to 32.
    return CountryNumberOfPrefix(TrimSpaces(line.substr(line.size() - 15, 8)));
}

// Ignores indexes outside the list and lines whose prefix gives no country number of 1 or more.
void TFctyed::MessageChosen(int line)
{
    const auto& lines = messages_.Lines();
    if (line < 0 || line + 1 >= static_cast<int>(lines.size()))
        return;
    const std::int32_t n = CountryNumberOfLine(lines[static_cast<std::size_t>(line)]);
    if (n >= 1)
        ShowCountry(n);
}

// Joins every message line with CRLF and converts the text from Windows-1252 before placing it on
// the clipboard.
void TFctyed::CopyMessages()
{
    std::string text;
    for (const std::string& l : messages_.Lines())
        text += l + "\r\n";
    QApplication::clipboard()->setText(FromWin1252(text));
}

// Merges another country file into CountryDb; the AskMergeFile hook, when set, replaces the file
// dialog, and an empty path cancels.
void TFctyed::MergeOtherCountryFile()
{
    const std::string path =
        AskMergeFile ? AskMergeFile()
                     : QFileDialog::getOpenFileName(this, QStringLiteral("Merge Other Country File"),
                                                    QString(), QStringLiteral("KORVAL country file (*.CTY *.cty)"),
                                                    nullptr, QFileDialog::ReadOnly)
                           .toStdString();
    if (path.empty())
        return;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TCountryData other;
    std::string reason;
    // Reading to the end sets eof along with fail, so only a failure before the end, such as a
    // file that never opened, is reported.
    if (!in.good() && !in.eof()) {
        MessageDlg("Cannot read " + path, TMsgDlgType::mtError, mbOK);
        return;
    }
    if (!ReadCountryDatabase(bytes, other, false, &reason)) {
        MessageDlg(path + " is not a country file: " + reason, TMsgDlgType::mtError, mbOK);
        return;
    }
    // Confirm asks a yes/no question; the progress callbacks are set only when a progress window
    // exists.
    TMergeHooks hooks;
    hooks.Confirm = [](const std::string& title) {
        return MessageDlg(title, TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes;
    };
    if (TProgressbar* bar = ProgressWindow()) {
        hooks.Start = [bar](const std::string& caption, int total) { bar->SetUp(FromWin1252(caption), total); };
        hooks.Step = [bar] { bar->ShowProgress(); };
        hooks.Finish = [bar] { bar->Finished(); };
    }
    // Merge findings replace earlier messages and are shown after the merge whether or not
    // anything changed; the data is marked modified only when MergeCountryFile returns true.
    messages_.Clear();
    if (MergeCountryFile(CountryDb, other, hooks, messages_))
        SetCountryDataModified();
    // The shown country is reread since the merge may have changed the database.
    ShowCountry(current_);
    ShowMessages();
}

} // namespace korval
