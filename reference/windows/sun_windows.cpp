/*
 * Builds the sunrise and sunset windows: a small country info window, a one-year table for one
 * country, and a by-date table of countries. The info window shows bearings and today's UTC rise
 * and set times at home and at a DX country. TCountryInfo reads the country number through a
 * callback and caches what it last showed, so repeated ShowCountry calls recompute only when the
 * UTC day, the home position or the country's place has changed. Its context menu opens the other
 * two windows on first use and reuses them afterwards, as top-level windows it owns. The two table
 * windows keep their rows in a vector that the grid's cell callback reads, with grid row 0 as
 * heading and row n showing entry n - 1. Their Update action, also on F10, rebuilds that vector.
 */
#include "reference/windows/sun_windows.h"

#include "entry/windows/ovc_controller.h"
#include "entry/ovc_intl.h"
#include "entry/windows/ovc_picture_field.h"
#include "entry/windows/ovc_simple_field.h"
#include "grids/windows/my_grid.h"
#include "grids/windows/ovc_list_box.h"
#include "logbook/call_lookup.h"
#include "logbook/config_record.h"
#include "logbook/country_db.h"
#include "base/day_number.h"
#include "logbook/windows/form_fonts.h"
#include "logbook/windows/form_placement.h"
#include "logbook/position.h"
#include "base/string_utils.h"
#include "platform/windows/win1252.h"
#include "reference/windows/date_step.h"
#include "logbook/configured_formats.h"

#include <QApplication>
#include <algorithm>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QVBoxLayout>

namespace korval {

namespace {

// Serves both as the format of every time shown here and as the picture mask of the by-date
// window's window field, so the two read alike.
const char* const TimePicture = "hh:mm";

// A read-only display that asks for the room its widest text needs at the window's font, so
// a larger configured font never cuts a time or a name.
class TSunDisplay : public TOvcSimpleField {
public:
    TSunDisplay(QWidget* parent, QString widest) : TOvcSimpleField(parent), widest_(std::move(widest)) {}
    QSize sizeHint() const override
    {
        // The width is the pixel advance of the widest text in the current font, plus the field's
        // text margin on both sides and 8 more pixels; the height stays the field's own. For
        // example, an advance of 40 with a margin of 2 asks for 40 + 4 + 8 = 52.
        return {fontMetrics().horizontalAdvance(widest_) + 2 * TextMargin() + 8, TOvcSimpleField::sizeHint().height()};
    }

private:
    QString widest_;
};

// Makes a read-only display that takes no focus and keeps the fixed size its sample text asks for,
// so the layouts never stretch it.
TOvcSimpleField* display(QWidget* parent, const char* name, const QString& widest)
{
    auto* f = new TSunDisplay(parent, widest);
    f->setObjectName(QString::fromLatin1(name));
    TOvcEntryFieldOptions o = f->Options();
    o.Include(efoReadOnly);
    f->SetOptions(o);
    f->setFocusPolicy(Qt::NoFocus);
    f->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return f;
}

// Sample texts whose width the displays reserve: three digits for a heading in degrees, and a full
// hh:mm time.
const QString WidestHeading = QStringLiteral("888");
const QString WidestTime = QStringLiteral("88:88");

// Picks the longest country name by byte count, never shorter than the starting name, and adds one
// W of room. Byte count, not pixel width, decides which name wins.
QString WidestCountryName()
{
    std::string widest = "Fed. Rep. of Germany";
    for (std::int32_t n = 0; n < CountryCount(); ++n) {
        std::string name = CountryName(static_cast<std::uint16_t>(n));
        if (name.size() > widest.size())
            widest = std::move(name);
    }
    return FromWin1252(widest) + QStringLiteral("W");
}

// Child windows of the sunrise windows: their own top-level windows, owned by the opener.
void makeToolWindow(QWidget* w) { w->setWindowFlag(Qt::Window, true); }

QString Q(const std::string& s) { return FromWin1252(s); }

// One grid column: heading text, a width passed as-is to AddColumn, and an alignment.
struct TColumn {
    const char* caption;
    int width;
    TMyGridAlign align;
};

// Adds the columns left to right in the order given, so a column's place in the list is the col
// index the grid's cell callback receives.
TMyGrid* makeGrid(QWidget* parent, std::initializer_list<TColumn> columns)
{
    auto* g = new TMyGrid(parent);
    g->setObjectName("DG");
    for (const TColumn& c : columns)
        g->AddColumn(c.caption, c.width, c.align);
    return g;
}

// "Update" on the window's menu bar, F10 while the window is active.
QAction* addUpdateAction(QMenuBar* bar, QWidget* window, std::function<void()> run)
{
    // The action is added to the window as well, so that with the window shortcut context F10
    // fires whenever this window is active.
    QAction* a = bar->addAction("Update", window, std::move(run));
    a->setShortcut(QKeySequence(Qt::Key_F10));
    a->setShortcutContext(Qt::WindowShortcut);
    window->addAction(a);
    return a;
}

// Wide enough for every column of the grid, so that none starts out of view; runs when the
// window is shown, after the configured fonts have set the column widths.
void fitToGrid(QWidget* window, TMyGrid* g)
{
    // This is the room needed beyond the columns themselves: the frame on both sides, a vertical
    // scroll bar, one grid line per column and the layout's side margins. For example, frame 1,
    // scroll bar 16, five columns with 1-pixel lines and margins of 9 give 2 + 16 + 5 + 18 = 41
    // pixels.
    int extra = g->frameWidth() * 2 + g->verticalScrollBar()->sizeHint().width() + g->ColCount * g->GridLineWidth;
    if (QLayout* l = window->layout())
        extra += l->contentsMargins().left() + l->contentsMargins().right();
    // The window only ever widens: one that a restored placement made wider keeps its width, and
    // the height is left untouched.
    window->resize(std::max(window->width(), g->GridWith() + extra), window->height());
}

// A caption and its control side by side in a grid layout.
void addLabelled(QGridLayout* g, int row, int col, const char* caption, QWidget* w)
{
    // The caption goes in the given column and the control just right of it, so callers step their
    // columns by two.
    g->addWidget(new QLabel(caption, w->parentWidget()), row, col);
    g->addWidget(w, row, col + 1);
}

// Country number 0 stands for none and is refused before any lookup; any other number yields
// whatever GetCountry finds.
bool countryPosition(std::uint16_t number, TCountryRecord& rec) { return number != 0 && GetCountry(number, rec); }

// The modal pick list of the program's own list box.
int runPicklist(QWidget* parent, const std::string& caption, const std::vector<std::string>& entries, int first)
{
    // The dialog lives on the stack and owns the list and the buttons, so all of them are gone
    // once this returns. The chosen index is read inside the return expression, before that
    // happens.
    QDialog dlg(parent);
    dlg.setWindowTitle(Q(caption));
    auto* list = new TOvcCustomListBox(&dlg);
    for (const std::string& e : entries)
        list->Items().Add(e);
    // An out-of-range starting index falls back to the first entry instead of leaving nothing
    // selected.
    list->SetItemIndex(first >= 0 && first < static_cast<int>(entries.size()) ? first : 0);
    list->OnDblClick = [&dlg](TOvcCustomListBox*) { dlg.accept(); };
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto* lay = new QVBoxLayout(&dlg);
    lay->addWidget(list);
    lay->addWidget(buttons);
    dlg.resize(240, 360);
    SetFormFont(&dlg);
    // Returns the selected index on OK or a double-click, and -1 on Cancel or when the dialog is
    // closed.
    return dlg.exec() == QDialog::Accepted ? list->ItemIndex() : -1;
}

} // namespace

std::string SunTimeText(TStTime t)
{
    // A negative time prints as --:--; any other time goes through the hh:mm picture.
    return t < 0 ? std::string("--:--") : OvcIntlSup().FormatTime(TimePicture, t, false);
}

// Today's date in UTC, not the local date, so the day changes at UTC midnight.
TStDate SunToday() { return DayNumberToStDate(UtcToday()); }

std::vector<TSunCountry> SunCountryList()
{
    std::vector<TSunCountry> list;
    const std::int32_t count = CountryCount();
    // Numbering starts at 1, since 0 is no country. Numbers that GetCountry does not find are
    // skipped, so list positions need not match country numbers.
    for (std::int32_t i = 1; i < count; ++i) {
        TCountryRecord c;
        if (!GetCountry(static_cast<std::uint16_t>(i), c))
            continue;
        // The last field is true only for an entry whose end date is the open one.
        list.push_back({c.Prefix, c.Name, c.Longitude, c.Latitude, c.EndDate == OpenEndDate});
    }
    return list;
}

// ---- TCountryInfo ----

TCountryInfo::TCountryInfo(std::function<std::uint16_t()> country, QWidget* owner)
    : QWidget(owner), country_(std::move(country))
{
    makeToolWindow(this);
    setObjectName("CountryInfo");
    setWindowTitle("Country SunRise/Set");
    setToolTip("SunRise/Set (PopUp)");
    // The controller is created as a child of this window, which owns it; its pointer is not kept.
    new TOvcController(this);
    F_Heading = display(this, "F_Heading", WidestHeading);
    F_LongPath = display(this, "F_LongPath", WidestHeading);
    F_Reciprocal = display(this, "F_Reciprocal", WidestHeading);
    F_Sunrise = display(this, "F_Sunrise", WidestTime);
    F_SunSet = display(this, "F_SunSet", WidestTime);
    F_DXSunRise = display(this, "F_DXSunRise", WidestTime);
    F_DXSunSet = display(this, "F_DXSunSet", WidestTime);

    auto* g = new QGridLayout(this);
    addLabelled(g, 0, 0, "Heading", F_Heading);
    addLabelled(g, 1, 0, "Long Path", F_LongPath);
    addLabelled(g, 2, 0, "Reciprocal", F_Reciprocal);
    // Every time here is UTC; "Home" is the own station's place.
    g->addWidget(new QLabel("Rise UTC", this), 0, 3);
    g->addWidget(new QLabel("Set UTC", this), 0, 4);
    // Row 0 carries the Rise and Set headings over columns 3 and 4. Rows 1 and 2 put their caption
    // in column 2 and the rise and set times in columns 3 and 4.
    addLabelled(g, 1, 2, "Home", F_Sunrise);
    g->addWidget(F_SunSet, 1, 4);
    addLabelled(g, 2, 2, "DX", F_DXSunRise);
    g->addWidget(F_DXSunSet, 2, 4);

    PopupMenu = new QMenu(this);
    OneyearSunRiseSet1 = PopupMenu->addAction("One year Sun Rise/Set", this, [this] { OneYearClick(); });
    SunRiseSetbyDate1 = PopupMenu->addAction("Sun Rise/Set by Date", this, [this] { ByDateClick(); });
    // Placement is restored before the first fill. ShowCountry runs at once so the window never
    // opens empty; its caches start out invalid, so this first call computes everything.
    RestoreFormPlacement(this, psSun);
    ShowCountry();
}

TCountryInfo::~TCountryInfo() = default;

void TCountryInfo::showEvent(QShowEvent* e)
{
    // The configured font is applied first, then the window only grows to the size hint, which the
    // displays now measure at that font.
    SetFormFont(this);
    resize(size().expandedTo(sizeHint()));
    QWidget::showEvent(e);
}

void TCountryInfo::closeEvent(QCloseEvent* e)
{
    // Placement is saved on every close and restored by the constructor under the same key.
    SaveFormPlacement(this, psSun);
    QWidget::closeEvent(e);
}

void TCountryInfo::contextMenuEvent(QContextMenuEvent* e) { PopupMenu->popup(e->globalPos()); }

// Refreshes the home and DX fields, recomputing each part only when what it depends on has
// changed, so it can be called as often as wanted.
void TCountryInfo::ShowCountry()
{
    const TStDate today = SunToday();
    // Without a home position nothing is computed from 0 N 0 E as if it were one.
    double lat = 0, lon = 0;
    // Without a home position, lat and lon stay 0 and every home-based field is shown blank.
    const bool home = HomePosition(lat, lon);
    // A changed home position counts at once, not only from the next UTC day on.
    const bool homeChanged = !localValid_ || today != localDay_ || lon != homeLon_ || lat != homeLat_;
    if (homeChanged) {
        const TStRiseSetRec r = SunRiseSet(today, lon, lat);
        F_Sunrise->SetAsString(home ? SunTimeText(r.ORise) : std::string());
        F_SunSet->SetAsString(home ? SunTimeText(r.OSet) : std::string());
        localValid_ = true;
        localDay_ = today;
        homeLon_ = lon;
        homeLat_ = lat;
    }

    // A missing callback counts as no country.
    const std::uint16_t number = country_ ? country_() : 0;
    TCountryRecord c;
    if (!countryPosition(number, c)) {
        // The DX fields are cleared and the title set only when something else is showing, so
        // repeated calls without a country leave the window alone.
        if (dxValid_ || dxCountry_ != 0 || windowTitle() != "Info: unknown location") {
            setWindowTitle("Info: unknown location");
            for (TOvcSimpleField* f : {F_Heading, F_LongPath, F_Reciprocal, F_DXSunRise, F_DXSunSet})
                f->SetAsString("");
        }
        dxValid_ = false;
        dxCountry_ = 0;
        return;
    }
    // Nothing is done when the same country at the same coordinates was already shown for the same
    // UTC day and the home part was not recomputed. A recomputed home changes the bearings, so it
    // forces this part too.
    if (dxValid_ && number == dxCountry_ && today == dxDay_ && c.Longitude == dxLon_ && c.Latitude == dxLat_ &&
        !homeChanged)
        return;
    setWindowTitle(Q("Info: " + c.Name));
    int heading = 0, reciprocal = 0, km = 0;
    // The call with true gives the value shown as the heading; the call with false gives the value
    // shown as the reciprocal.
    CalcBearingDistanceFrom(lat, lon, true, heading, km, c.Latitude, c.Longitude);
    CalcBearingDistanceFrom(lat, lon, false, reciprocal, km, c.Latitude, c.Longitude);
    F_Heading->SetAsString(home ? std::to_string(heading) : std::string());
    // The long path is the heading turned half a circle: 270 gives 90, and 45 gives 225.
    F_LongPath->SetAsString(home ? std::to_string((heading + 180) % 360) : std::string());
    F_Reciprocal->SetAsString(home ? std::to_string(reciprocal) : std::string());
    // The DX rise and set depend only on the country's place, so they are shown even without a
    // home position.
    const TStRiseSetRec dx = SunRiseSet(today, c.Longitude, c.Latitude);
    F_DXSunRise->SetAsString(SunTimeText(dx.ORise));
    F_DXSunSet->SetAsString(SunTimeText(dx.OSet));
    dxValid_ = true;
    dxCountry_ = number;
    dxDay_ = today;
    dxLon_ = c.Longitude;
    dxLat_ = c.Latitude;
}

void TCountryInfo::OneYearClick()
{
    // The window is made once, with the country the callback gives at that moment; later clicks
    // only bring the existing window to the front.
    if (!oneYear_)
        oneYear_ = new TOneYearSRS(country_ ? country_() : 0, this);
    oneYear_->show();
    oneYear_->raise();
    oneYear_->activateWindow();
}

void TCountryInfo::ByDateClick()
{
    // Made on first use and then reused, so its date and window fields keep what was typed between
    // openings.
    if (!byDate_)
        byDate_ = new TCountrySRS(this);
    byDate_->show();
    byDate_->raise();
    byDate_->activateWindow();
}

// ---- TOneYearSRS ----

TOneYearSRS::TOneYearSRS(std::uint16_t country, QWidget* owner) : QWidget(owner)
{
    makeToolWindow(this);
    setObjectName("OneYearSRS");
    setWindowTitle("One Year Sun Rise/Set");
    new TOvcController(this);
    auto* menuBar = new QMenuBar(this);
    SelectCountry1 = menuBar->addAction("Select Country", this, [this] { SelectCountryClick(); });
    Update1 = addUpdateAction(menuBar, this, [this] { UpdateClick(); });
    F_Country = display(this, "F_Country", WidestCountryName());
    DG = makeGrid(this, {{"Date", 10, gaLeft}, {"Rise", 5, gaCenter}, {"Set", 5, gaCenter}, {"DX Rise", 7, gaCenter},
                         {"DX Set", 7, gaCenter}});
    // Grid row 0 is the heading, so row n shows entry n - 1; rows outside the entries leave value
    // as the grid passed it.
    DG->OnGetCell = [this](TMyGrid*, int col, int row, std::string& value) {
        const int i = row - 1;
        if (i < 0 || i >= static_cast<int>(rows_.size()))
            return;
        // The cell is the col-th tab-separated field of RowText, so the field order there must
        // match the grid's columns.
        value = GetTabField(col, RowText(i));
    };
    DG->ApplyHeader();
    auto* l = new QVBoxLayout(this);
    l->setMenuBar(menuBar);
    l->addWidget(F_Country);
    l->addWidget(DG, 1);
    resize(380, 420);

    // The picker is held in a replaceable function; by default it runs the modal list dialog with
    // this window as parent.
    RunPicklist = [this](const std::string& caption, const std::vector<std::string>& entries, int first) {
        return runPicklist(this, caption, entries, first);
    };
    // This comes last because UpdateClick fills F_Country and the grid, which must already exist.
    SetCountry(country);
}

void TOneYearSRS::showEvent(QShowEvent* e)
{
    SetFormFont(this);
    // The font comes before fitting, because the configured font sets the column widths that
    // fitToGrid measures.
    fitToGrid(this, DG);
    QWidget::showEvent(e);
}

std::string TOneYearSRS::RowText(int index) const
{
    const TSunYearRow& r = rows_[static_cast<std::size_t>(index)];
    // A date that the day-number conversion rejects is printed as day 0 instead of aborting the
    // row.
    TDayNumber day = 0;
    try {
        day = StDateToDayNumber(r.Date);
    } catch (const EDateRangeError&) {
    }
    // Five tab-separated fields in grid column order: date, home rise, home set, DX rise, DX set.
    return FormatDayNumber(day) + "\t" + SunTimeText(r.Home.ORise) + "\t" + SunTimeText(r.Home.OSet) + "\t" +
           SunTimeText(r.Dx.ORise) + "\t" + SunTimeText(r.Dx.OSet);
}

void TOneYearSRS::SetCountry(std::uint16_t country)
{
    country_ = country;
    UpdateClick();
}

void TOneYearSRS::UpdateClick()
{
    TCountryRecord c;
    const bool known = countryPosition(country_, c);
    F_Country->SetAsString(known ? c.Name : std::string());
    // Without a country the DX columns repeat nothing useful, so the table shows home alone.
    const TStDate today = SunToday();
    double lat = 0, lon = 0;
    const bool home = HomePosition(lat, lon);
    // Builds Days rows starting from today in UTC. An unknown country is passed as 0, 0, and its
    // DX values are then overwritten below.
    rows_ = SunYearTable(today, Days, lon, lat, known ? c.Longitude : 0, known ? c.Latitude : 0);
    for (TSunYearRow& r : rows_) {
        if (!known)
            r.Dx = {RiseSetBadDate, RiseSetBadDate};
        if (!home)
            r.Home = {RiseSetBadDate, RiseSetBadDate};
    }
    // One grid row more than there are entries, for the heading; the repaint fetches every cell
    // from rows_ through OnGetCell.
    DG->SetRows(static_cast<int>(rows_.size()) + 1, 1, 1);
    DG->viewport()->update();
}

void TOneYearSRS::SelectCountryClick()
{
    std::vector<std::string> prefixes;
    const std::int32_t count = CountryCount();
    // Every number from 1 up gets an entry, found or not, so list index k always stands for
    // country k + 1. Country 5 opens the list at index 4, and picking index 0 selects country 1.
    for (std::int32_t i = 1; i < count; ++i)
        prefixes.push_back(CountryPrefix(static_cast<std::uint16_t>(i)));
    if (prefixes.empty())
        return;
    const int chosen = RunPicklist("Prefix", prefixes, country_ > 0 ? country_ - 1 : 0);
    if (chosen >= 0 && chosen < static_cast<int>(prefixes.size()))
        SetCountry(static_cast<std::uint16_t>(chosen + 1));
}

// ---- TCountrySRS ----

TCountrySRS::TCountrySRS(QWidget* owner) : QWidget(owner)
{
    makeToolWindow(this);
    setObjectName("CountrySRS");
    setWindowTitle("SunRise and SunSet by Date");
    Controller = new TOvcController(this);
    auto* menuBar = new QMenuBar(this);
    Update1 = addUpdateAction(menuBar, this, [this] { UpdateClick(); });

    F_Date = new TOvcPictureField(this);
    F_Date->setObjectName("F_Date");
    F_Date->SetDataType(pftDate);
    F_Date->SetPictureMask(DateFormatString());
    (new TDateStepper(this))->Watch(F_Date);
    F_Max = new TOvcPictureField(this);
    F_Max->setObjectName("F_Max");
    F_Max->SetDataType(pftTime);
    F_Max->SetPictureMask(TimePicture);
    F_SunRise = display(this, "F_SunRise", WidestTime);
    F_SunSet = display(this, "F_SunSet", WidestTime);

    DG = makeGrid(this, {{"Prfx", 5, gaLeft}, {"Country", 24, gaLeft}, {"DX Rise", 7, gaCenter}, {" DX Set", 7, gaCenter},
                         {"Diff", 5, gaCenter}});
    // Uses the same row offset as the one-year window; column 4 and any higher column show the
    // Diff time.
    DG->OnGetCell = [this](TMyGrid*, int col, int row, std::string& value) {
        const int i = row - 1;
        if (i < 0 || i >= static_cast<int>(rows_.size()))
            return;
        const TGreyLineRow& r = rows_[static_cast<std::size_t>(i)];
        switch (col) {
        case 0: value = r.Prefix; break;
        case 1: value = r.Name; break;
        case 2: value = SunTimeText(r.DxRise); break;
        case 3: value = SunTimeText(r.DxSet); break;
        default: value = SunTimeText(r.Diff); break;
        }
    };
    DG->ApplyHeader();

    auto* top = new QGridLayout;
    addLabelled(top, 0, 0, "Date", F_Date);
    addLabelled(top, 0, 2, "Window", F_Max);
    addLabelled(top, 1, 0, "Home Rise UTC", F_SunRise);
    addLabelled(top, 1, 2, "Home Set UTC", F_SunSet);
    auto* l = new QVBoxLayout(this);
    l->setMenuBar(menuBar);
    l->addLayout(top);
    l->addWidget(DG, 1);
    resize(480, 420);

    // The date starts at today in UTC and the window at 30 * 60 seconds, shown as 00:30.
    // UpdateClick then fills the table, so the window opens with results.
    F_Date->SetAsStDate(SunToday());
    F_Max->SetAsStTime(30 * 60);
    UpdateClick();
}

void TCountrySRS::showEvent(QShowEvent* e)
{
    SetFormFont(this);
    fitToGrid(this, DG);
    QWidget::showEvent(e);
}

void TCountrySRS::UpdateClick()
{
    // A negative date from the field is replaced by today and written back, so the field shows the
    // date that was used.
    TStDate date = F_Date->GetAsStDate();
    if (date < 0) {
        date = SunToday();
        F_Date->SetAsStDate(date);
    }
    TStTime window = F_Max->GetAsStTime();
    // A negative window is taken as 0.
    if (window < 0)
        window = 0;
    double lat = 0, lon = 0;
    const bool known = HomePosition(lat, lon);
    const TStRiseSetRec home = SunRiseSet(date, lon, lat);
    F_SunRise->SetAsString(known ? SunTimeText(home.ORise) : std::string());
    F_SunSet->SetAsString(known ? SunTimeText(home.OSet) : std::string());
    // Without a home position the table stays empty, leaving only its heading row.
    rows_.clear();
    if (known) {
        // The wait cursor covers the search over every entry of SunCountryList.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        rows_ = GreyLineCountries(date, lon, lat, SunCountryList(), window);
        QApplication::restoreOverrideCursor();
    }
    DG->SetRows(static_cast<int>(rows_.size()) + 1, 1, 1);
    DG->viewport()->update();
}

} // namespace korval
