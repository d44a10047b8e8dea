/*
 * Gathers the QSOs (or SWL reports) that are due for QSL labels, orders them for mailing, and
 * prints them onto a sheet of labels through a report surface. TLabelQueue::Build collects and
 * sorts the records. PlanRun reroutes or drops bureau QSOs whose addressee's country has no
 * bureau, and CommitRun writes those changes back to the log. TMyLabPr::Attach hooks beforePrint
 * and print into the report system; print measures the fonts and then runs the fill function,
 * which feeds each record to AddQso and calls Finish at the end. AddQso opens labels with
 * nextLabel, startLabel and headings, and closes them with closeLabel or Finish, which may add an
 * address label. It also records the page of each QSO line, so PagesPrinted can later mark only
 * what was really put out.
 */
#include "exchange/label_print.h"

#include "exchange/adif_kept_values.h"
#include <algorithm>
#include <set>
#include <cctype>
#include <cmath>

#include "base/day_number.h"
#include "logbook/bands_modes.h"
#include "logbook/call_lookup.h"
#include "logbook/config_record.h"
#include "logbook/country_db.h"
#include "logbook/note_editing.h"
#include "logbook/qso_data.h"
#include "logbook/qso_fields.h"
#include "logbook/qso_record.h"
#include "platform/message_dlg.h"
#include "reporting/base_report.h"
#include "reporting/report_system.h"

namespace korval {

namespace {

// Also the padding added on each side of every tab column in setBodyTabs.
constexpr double kInnerMargin = 0.06;  // inches inside each label edge
// Corner ellipse width and height, in inches, of the label outlines drawn by outlinePage.
constexpr double kCornerEllipse = 0.2;

// Route order of QSL labels: "$$$$", "Direct", "QSLSvc", "Buro", "Other", none, "Ignore".
int routeRank(int route)
{
    // Any route not listed, qrIgnore among them, falls to rank 6 and sorts last.
    switch (route) {
    case qrMoney: return 0;
    case qrDirect: return 1;
    case qrQslSvc: return 2;
    case qrBuro: return 3;
    case qrOther: return 4;
    case qrNone: return 5;
    default: return 6;
    }
}

// Rounds to a ten-thousandth of an inch, e.g. 0.166666 becomes 0.1667.
double round4(double v) { return std::round(v * 10000) / 10000; }

std::string routeName(int route)
{
    // Routes are numbered from 1 into QslRouteNames; 0 or a value past kQslRouteCount gives an
    // empty name.
    return route >= 1 && route <= kQslRouteCount ? QslRouteNames[route - 1] : "";
}

std::string replaceAll(std::string s, const std::string& what, const std::string& with)
{
    // The search resumes after the inserted text, so text that the replacement itself contains is
    // not replaced again.
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
    return s;
}

// Within the United States calls sort by their call area: "0" without a digit, else the digit;
// after a 4 its position in the call.
std::string usSortPrefix(const std::string& call)
{
    // Examples: "K1XYZ" gives "1", "W4ABC" gives "41" (the 4 sits at index 1), and "WAB" gives
    // "0".
    const auto digit = std::find_if(call.begin(), call.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    if (digit == call.end())
        return "0";
    std::string p(1, *digit);
    if (*digit == '4')
        p += static_cast<char>('0' + (digit - call.begin()));
    return p;
}

} // namespace

TLabelLookups TLabelLookups::Program()
{
    TLabelLookups l;
    // Manager calls are cut to 12 characters.
    l.ManagerOf = [](const TQsoRecord& q) { return GetQslManager(q.Call.str(), q.Date).substr(0, 12); };
    l.CountryOf = [](const std::string& call, const TQsoRecord& q) { return int(CountryOfCall(call, q.Date)); };
    // A negative country, or one whose record cannot be read, counts as having a bureau; only a
    // record marked NoQslBureau says otherwise.
    l.HasBureau = [](int country) {
        TCountryRecord c;
        return !(country >= 0 && GetCountry(static_cast<std::uint16_t>(country), c) && c.Bureau == NoQslBureau);
    };
    l.AddressOf = [](const std::string& call) { return ManagerAddressLines(call); };
    // The United States country number is taken as the country of W1AW at day 0.
    l.UsCountry = int(CountryOfCall("W1AW", 0));
    return l;
}

TLabelQueue::TLabelQueue(TQsoData& log, int kind, TLabelLookups lookups)
    : log_(log), kind_(kind), lookups_(std::move(lookups))
{
}

std::string TLabelQueue::ManagerOf(const TQsoRecord& q) const
{
    // With PrintQslManagers off, no manager is used anywhere: not for sorting, not for the country
    // check and not for the address label.
    return choice_.PrintQslManagers && lookups_.ManagerOf ? lookups_.ManagerOf(q) : std::string();
}

std::vector<std::string> TLabelQueue::ManagerAddress(const TQsoRecord& q) const
{
    // Uses the planned route, so a bureau QSO planned to go Direct also gets its manager's
    // address.
    const int route = RouteOf(q);
    if ((route != qrDirect && route != qrMoney) || !lookups_.AddressOf)
        return {};
    const std::string manager = ManagerOf(q);
    return manager.empty() ? std::vector<std::string>() : lookups_.AddressOf(manager);
}

bool TLabelQueue::toMissingCountry(const TQsoRecord& q) const
{
    if (!lookups_.HasBureau)
        return false;
    // A manager's country replaces the QSO's own country, since the card goes to the manager.
    int country = q.Country;
    const std::string manager = ManagerOf(q);
    if (!manager.empty() && lookups_.CountryOf)
        country = lookups_.CountryOf(manager, q);
    return !lookups_.HasBureau(country);
}

void TLabelQueue::Build(const TLabelChoice& choice)
{
    // Resets everything from a previous run, including planned routes and dropped QSOs that were
    // never committed.
    choice_ = choice;
    list_.clear();
    swl_.clear();
    planned_.clear();
    dropped_.clear();
    missing_ = 0;
    // SWL labels take every SWL record of the log, with no route filter and no sorting.
    if (kind_ == lkSwl) {
        for (int i = 0; i < static_cast<int>(log_.Swl().size()); ++i)
            swl_.push_back(&log_.SwlAt(i));
        return;
    }
    for (TQsoRecord* q : LabelQueue(log_, kind_)) {
        // Method 0 takes every route.
        if (choice_.Method != 0 && q->QslRoute != choice_.Method)
            continue;
        list_.push_back(q);
        // Counts bureau QSOs whose addressee has no bureau; CountShown and PlanRun depend on this
        // count.
        if (q->QslRoute == qrBuro && toMissingCountry(*q))
            ++missing_;
    }
    sort();
}

int TLabelQueue::CountShown() const
{
    if (kind_ == lkSwl)
        return static_cast<int>(swl_.size());
    // With AltMethod qrIgnore, PlanRun will drop the missing-bureau QSOs, so they are left out of
    // the count in advance: 10 listed with 3 missing shows "Printing 7 QSOs".
    return static_cast<int>(list_.size()) - (choice_.AltMethod == qrIgnore ? missing_ : 0);
}

std::string TLabelQueue::CountText() const { return "Printing " + std::to_string(CountShown()) + " QSOs"; }

int TLabelQueue::RouteOf(const TQsoRecord& q) const
{
    // A planned route overrides the stored one until CommitRun writes it into the record.
    const auto it = planned_.find(&q);
    return it != planned_.end() ? it->second : q.QslRoute;
}

void TLabelQueue::sort()
{
    // Sequence labels follow SeqPrtNr alone; the stable sort keeps equal numbers in LabelQueue's
    // order.
    if (kind_ == lkSequence) {
        std::stable_sort(list_.begin(), list_.end(),
                         [](const TQsoRecord* a, const TQsoRecord* b) { return a->SeqPrtNr < b->SeqPrtNr; });
        return;
    }
    struct TKey {
        int rank, country;
        std::string text;
        bool received;
        std::uint16_t date;
        std::int32_t time;
    };
    // Keys are built once per record before sorting, so the manager and country lookups are not
    // repeated inside the comparator.
    std::map<const TQsoRecord*, TKey> keys;
    for (const TQsoRecord* q : list_) {
        const std::string manager = ManagerOf(*q);
        const std::string addressee = manager.empty() ? q->Call.str() : manager;
        int country = q->Country;
        if (!manager.empty() && lookups_.CountryOf)
            country = lookups_.CountryOf(manager, *q);
        // The manager comes first, so all QSOs sent via one manager sort together; the text is cut
        // to 24 characters.
        std::string text = (manager + q->Call.str()).substr(0, 24);
        if (country == lookups_.UsCountry && lookups_.UsCountry >= 0)
            text = usSortPrefix(addressee) + text;
        if (choice_.PrintGroupNames)
            text += log_.GroupName(*q);
        // Sort order: route rank, country number, addressee text, QSOs with a QSL already received
        // first, then date and time.
        keys[q] = {routeRank(RouteOf(*q)), country, text, q->HasFlag(qfQslReceived), q->Date, q->Time};
    }
    std::stable_sort(list_.begin(), list_.end(), [&](const TQsoRecord* a, const TQsoRecord* b) {
        const TKey& x = keys[a];
        const TKey& y = keys[b];
        if (x.rank != y.rank)
            return x.rank < y.rank;
        if (x.country != y.country)
            return x.country < y.country;
        if (x.text != y.text)
            return x.text < y.text;
        if (x.received != y.received)
            return x.received;
        if (x.date != y.date)
            return x.date < y.date;
        return x.time < y.time;
    });
}

void TLabelQueue::PlanRun()
{
    planned_.clear();
    dropped_.clear();
    if (kind_ == lkSwl)
        return;
    // AltMethod qrBuro leaves these QSOs on the bureau, so nothing is planned and nothing is
    // dropped.
    if (missing_ >= 1 && choice_.AltMethod != qrBuro) {
        std::vector<TQsoRecord*> kept;
        for (TQsoRecord* q : list_) {
            if (q->QslRoute == qrBuro && toMissingCountry(*q)) {
                if (choice_.AltMethod == qrIgnore) {
                    // An ignored QSO leaves the print list but is kept, so CommitRun can clear its
                    // label flag.
                    dropped_.push_back(q);
                    continue;
                }
                // Other methods only plan the new route; the record itself stays unchanged until
                // CommitRun.
                planned_[q] = choice_.AltMethod;
            }
            kept.push_back(q);
        }
        list_ = std::move(kept);
    }
    // Sorted again because planned routes change the route ranks.
    sort();
}

void TLabelQueue::CommitRun()
{
    bool changed = false;
    for (const auto& [q, route] : planned_) {
        // planned_ holds its records through const pointers; each one is edited in the log through
        // EditInPlace, whose function returns false when there is nothing to change.
        auto* rec = const_cast<TQsoRecord*>(q);
        changed |= EditInPlace(log_.Fields, *rec, [to = route](TQsoRecord& r) {
            if (r.QslRoute == to)
                return false;
            r.QslRoute = static_cast<std::uint8_t>(to);
            return true;
        });
    }
    for (TQsoRecord* q : dropped_) {
        changed |= EditInPlace(log_.Fields, *q, [](TQsoRecord& r) {
            if (!r.HasFlag(qfLabelToPrint))
                return false;
            r.Flags = static_cast<std::uint8_t>(r.Flags & ~qfLabelToPrint);
            return true;
        });
    }
    // Cleared so that a second CommitRun changes nothing.
    planned_.clear();
    dropped_.clear();
    // The log is flagged modified and told of the edits only when at least one record actually
    // changed.
    if (!changed)
        return;
    log_.SetModified();
    // Whatever shows these QSOs (the QSO window's fields among them) shows them as they are now.
    log_.QsosEdited();
}

// ---- the label printer

TMyLabPr::TMyLabPr(const TLabelLayout& layout, const TLabelSettings& settings, int kind)
    : layout_(layout), settings_(settings), kind_(kind), positions_(layout)
{
}

// Both lambdas capture this, so the printer must stay alive for as long as the system can call
// them.
void TMyLabPr::Attach(TReportSystem& system, std::function<void(TMyLabPr&)> fill)
{
    fill_ = std::move(fill);
    system.OnBeforePrint = [this](TBaseReport& r) { beforePrint(r); };
    system.OnPrint = [this](TBaseReport& r) { print(r); };
}

std::function<void(TMyLabPr&)> TMyLabPr::FillFrom(const TLabelQueue& queue)
{
    // The queue is captured by reference and must outlive the print run. Build fills only one of
    // SwlList and List, so in practice only one of the two loops runs.
    return [&queue](TMyLabPr& p) {
        const bool groups = queue.Choice().PrintGroupNames;
        for (TSwlRecord* s : queue.SwlList()) {
            if (p.Aborted())
                break;
            TLabelQso l;
            l.Call = s->Call.str();
            l.Group = groups ? queue.Log().GroupNameOf(s->Group) : std::string();
            l.Date = s->Date;
            l.Time = s->Time;
            l.Band = s->Band;
            l.Mode = s->Mode;
            l.Swl = s;
            p.AddQso(l);
        }
        for (TQsoRecord* q : queue.List()) {
            if (p.Aborted())
                break;
            TLabelQso l;
            l.Call = q->Call.str();
            l.Manager = queue.ManagerOf(*q);
            l.Group = groups ? queue.Log().GroupName(*q) : std::string();
            l.Route = queue.RouteOf(*q);
            l.QslReceived = q->HasFlag(qfQslReceived);
            l.Date = q->Date;
            l.Time = q->Time;
            l.Band = q->Band;
            l.Mode = q->Mode;
            l.RstSent = q->RstSent;
            // TAdifKept supplies the texts the file gave where the record's fields could not hold
            // them.
            const TAdifKept kept(&queue.Log(), *q);
            l.RstText = QsoReportText(*q, kept, true);
            l.ModeText = QsoModeText(*q, kept);
            l.Address = queue.ManagerAddress(*q);
            l.Record = q;
            p.AddQso(l);
        }
        p.Finish();
    };
}

// Without a surface, the state saved at the end of the last print run decides.
bool TMyLabPr::Aborted() const { return !error_.empty() || (r_ ? r_->Aborted() : surfaceAborted_); }

void TMyLabPr::abort(const std::string& message)
{
    // error_ stays set, so every later AddQso and nextLabel returns at once.
    error_ = message;
    MessageDlg(message, TMsgDlgType::mtError, mbOK);
    if (r_)
        r_->Abort();
}

void TMyLabPr::beforePrint(TBaseReport& r)
{
    // Inch units let the layout's inch values place labels directly; the margins shrink to the
    // unprintable edges only.
    r.SetUnits(unInch);
    r.SetMarginLeft(r.GetUnprintableLeft());
    r.SetMarginTop(r.GetUnprintableTop());
    r.SetMarginRight(r.GetUnprintableRight());
    r.SetMarginBottom(r.GetUnprintableBottom());
    r.LineHeightMethod = lhmFont;
}

void TMyLabPr::print(TBaseReport& r)
{
    // Every run starts from the first position, with no labels placed and nothing recorded as
    // printed.
    r_ = &r;
    surfaceAborted_ = false;
    placed_.clear();
    printed_.clear();
    printedSwl_.clear();
    onPages_.clear();
    streamPageOf_ = streamPage_ = 0;
    positions_ = TLabelPositions(layout_);
    open_ = false;
    // Page 0 makes nextLabel outline the first page.
    outlinedPage_ = 0;

    // The line metrics of a font are taken when it is selected (the surface keeps those of the
    // font before until a line is placed): each font is measured as it prints.
    r.SetFont(settings_.CallFont.Name, settings_.CallFont.Size);
    r.SetBold(settings_.CallFont.Bold);
    r.SetItalic(settings_.CallFont.Italic);
    r.UpdateLineHeight();
    // Four fifths of the line leave the call's descent (the J of a call) on the headings' line,
    // where a screen's or printer's rounding makes it touch "Date": the call's line holds its
    // ascent and descent at least.
    callLine_ = round4(std::max(0.8 * r.GetLineHeight(), r.AscentPart() + r.DescentPart())) + layout_.VertShift;
    // fixed adds up each label's height that is not QSO lines: the call line, the optional
    // commercial line, the headings line and the greetings.
    double fixed = callLine_;
    r.SetItalic(false);
    if (settings_.Commercial) {
        // The commercial footer is 5-point Arial and takes four fifths of its line height.
        r.SetFont("Arial", 5);
        r.SetFontColor(clBlack);
        r.SetBold(false);
        r.UpdateLineHeight();
        fixed += round4(0.8 * r.GetLineHeight());
    }
    r.SetFont(settings_.BodyFont.Name, settings_.BodyFont.Size);
    r.SetBold(settings_.BodyFont.Bold);
    r.UpdateLineHeight();
    bodyLine_ = round4(r.GetLineHeight());
    fixed += bodyLine_;
    const bool g12 = !settings_.Greeting[0].empty() || !settings_.Greeting[1].empty();
    // SWL labels use only the third greeting; QSO labels use the first two.
    for (int i : kind_ == lkSwl ? std::vector<int>{2} : std::vector<int>{0, 1})
        if (!settings_.Greeting[i].empty())
            fixed += bodyLine_;
    // When greeting 1 or 2 is set and there is no footer, a fifth of a body line is taken back.
    if (!settings_.Commercial && g12)
        fixed -= 0.2 * bodyLine_;
    fixed_ = round4(fixed);
    // Example: callLine_ 0.25, bodyLine_ 0.18 and two greetings give fixed_ 0.754; a 0.9-inch
    // label cannot take 0.754 + 0.18 = 0.934, so the run aborts.
    if (fixed_ + bodyLine_ > layout_.LabelHeight) {
        abort(kNoQsoFits);
        // Clearing r_ and setting surfaceAborted_ keeps Aborted true after this run.
        r_ = nullptr;
        surfaceAborted_ = true;
        return;
    }
    // The fill runs inside print, so every label is placed during this surface's run.
    if (fill_)
        fill_(*this);
    // The surface goes when its run ends.
    surfaceAborted_ = r.Aborted();
    r_ = nullptr;
}

void TMyLabPr::outlinePage()
{
    TBaseReport& r = *r_;
    // Remembering the page makes each page get its outlines only once.
    outlinedPage_ = pos_.Page;
    TReportCanvas& canvas = r.GetCanvas();
    // Pen and brush are saved and restored so that the outlines do not change how text is drawn.
    const TPenData pen = canvas.Pen();
    const TBrushData brush = canvas.Brush();
    r.SetPen(clBlack, psSolid, 1, pmCopy);
    r.SetBrush(clWhite, bsClear, nullptr);
    for (int c = 1; c <= layout_.NumAcross; ++c)
        for (int row = 1; row <= layout_.NumDown; ++row) {
            const TLabelRect rect = LabelRectAt(layout_, row, c);
            r.RoundRect(rect.X, rect.Y, rect.X + rect.Width, rect.Y + rect.Height, kCornerEllipse, kCornerEllipse);
        }
    canvas.SetPen(pen);
    canvas.SetBrush(brush);
}

bool TMyLabPr::nextLabel()
{
    TBaseReport& r = *r_;
    // Counts unusable positions passed within this one call.
    int passed = 0;
    for (;;) {
        if (r.Aborted())
            return false;
        const TLabelPosition before = pos_;
        pos_ = positions_.Next();
        // Page 0 means no label has been placed yet, so no new page is started.
        if (before.Page != 0 && pos_.Page != before.Page)
            r.NewPage();
        if (outlinedPage_ != pos_.Page)
            outlinePage();
        // Skip positions are outlined but left empty, counting down until none remain.
        if (Skip > 0) {
            --Skip;
            continue;
        }
        const TLabelRect rect = LabelRectAt(layout_, pos_.Row, pos_.Column);
        const double pageW = r.GetPageWidth(), pageH = r.GetPageHeight();
        // The usable area is the label inside the inner margin, clipped to the printable part of
        // the page.
        const double left = std::max(rect.X + kInnerMargin, r.GetUnprintableLeft());
        const double right = std::min(rect.X + rect.Width - kInnerMargin, pageW - r.GetUnprintableRight());
        const double top = std::max(rect.Y + kInnerMargin, r.GetUnprintableTop());
        const double bottom = std::min(rect.Y + rect.Height - kInnerMargin, pageH - r.GetUnprintableBottom());
        // Example: 1.38 inches of usable height, fixed_ 0.754 and bodyLine_ 0.18 give int(3.47) =
        // 3 QSO lines.
        fits_ = bodyLine_ > 0 ? int((bottom - top - fixed_) / bodyLine_) : 0;
        if (right <= left || fits_ < 1) {
            // A position that never fits must not be passed over without end.
            if (++passed >= positions_.PerPage()) {
                abort(kNoQsoFits);
                return false;
            }
            continue;
        }
        if (settings_.MaxQsos > 0)
            fits_ = std::min<int>(fits_, settings_.MaxQsos);
        r.SetSectionLeft(left);
        r.SetSectionRight(right);
        r.SetSectionTop(top);
        r.SetSectionBottom(bottom);
        labelBottom_ = bottom;
        // printedOnLabel_ counts QSO lines against fits_; AddQso starts a new label when it
        // reaches fits_.
        printedOnLabel_ = 0;
        return true;
    }
}

void TMyLabPr::startLabel(const std::string& callLine, bool rightAligned)
{
    TBaseReport& r = *r_;
    r.SetFont(settings_.CallFont.Name, settings_.CallFont.Size);
    r.SetBold(settings_.CallFont.Bold);
    r.SetItalic(settings_.CallFont.Italic);
    r.SetFontColor(settings_.CallFont.Color);
    const double top = r.GetSectionTop();
    r.SetCursorY(top);
    // The call stands on the bottom of its line at the lowest, where the headings begin: a font
    // whose ascent is taller than the line would print the call over them.
    r.SetCursorY(top + std::min(r.AscentPart(), callLine_ - layout_.VertShift));
    if (rightAligned)
        r.PrintRight(callLine, r.GetSectionRight());
    else
        r.PrintLeft(callLine, r.GetSectionLeft());
    r.SetItalic(false);
    r.SetBold(false);
    r.SetFontColor(clBlack);
    // placed_ lists every label with its position and call line; AddQso counts the QSO lines.
    TPlacedLabel placed;
    placed.Position = pos_;
    placed.CallLine = callLine;
    placed_.push_back(placed);
    // open_ tells AddQso and closeLabel that this label still needs its greetings.
    open_ = true;
}

void TMyLabPr::setBodyTabs()
{
    TBaseReport& r = *r_;
    r.ClearTabs();
    struct TSample {
        const char* text;
        TTextJustify justify;
    };
    // The band column is as wide as the longest band name of the configured kind.
    const char* band = Config.BandNamesAsFrequency() ? "3.7MHz" : "160M";
    const TSample samples[] = {
        {"13-Jan-1999", pjLeft}, {"00:00", pjCenter}, {band, pjRight}, {"RST", pjRight}, {"PSK3", pjCenter}};
    std::vector<std::pair<const TSample*, double>> stops;
    double total = 0;
    for (const TSample& s : samples) {
        // SWL labels have no RST column, matching their headings.
        if (kind_ == lkSwl && std::string(s.text) == "RST")
            continue;
        // Without box lines, an extra 0.1 inch separates the columns.
        double w = r.TextWidth(s.text) + 2 * kInnerMargin;
        if (!settings_.UseLines)
            w += 0.1;
        stops.emplace_back(&s, w);
        total += w;
    }
    // Columns wider than the label are narrowed alike, so the last one stays on it.
    const double room = r.GetSectionRight() - r.GetSectionLeft();
    // Example: columns totalling 2.5 inches on a 2.0-inch section are scaled by 0.8.
    const double scale = total > room && total > 0 ? room / total : 1.0;
    double x = r.GetSectionLeft();
    for (const auto& [s, w] : stops) {
        // With UseLines each tab gets BOXLINEALL and a margin of 5; without it, neither.
        r.SetTab(x, s->justify, w * scale, settings_.UseLines ? 5 : 0, settings_.UseLines ? BOXLINEALL : BOXLINENONE, 0);
        x += w * scale;
    }
}

void TMyLabPr::headings()
{
    TBaseReport& r = *r_;
    r.SetFont(settings_.BodyFont.Name, settings_.BodyFont.Size);
    r.SetBold(settings_.BodyFont.Bold);
    r.SetItalic(settings_.BodyFont.Italic);
    r.SetFontColor(settings_.BodyFont.Color);
    setBodyTabs();
    // The headings line starts callLine_ below the section top; the cursor then moves down by the
    // ascent to the baseline.
    const double y = r.GetSectionTop() + callLine_;
    r.SetCursorY(y);
    r.SetCursorY(y + r.AscentPart());
    r.SetCursorX(r.GetSectionLeft());
    r.ResetTabCursor();
    // The leading tab moves to the first column.
    r.Print(kind_ == lkSwl ? "\tDate\tUTC\tBand\tMode" : "\tDate\tUTC\tBand\tRST\t2X");
}

void TMyLabPr::AddQso(const TLabelQso& q)
{
    if (Aborted())
        return;
    // A new label starts when none is open, the call, manager, route or received state changes,
    // the group changes while group names are printed, or the label is full.
    const bool newLabel = !open_ || q.Call != last_.Call || q.Manager != last_.Manager || q.Route != last_.Route ||
                          q.QslReceived != last_.QslReceived || printedOnLabel_ >= fits_ ||
                          (settings_.PrintGroupNames && q.Group != last_.Group);
    if (newLabel) {
        // Also true for the first label, so the first route gets its method label.
        const bool routeChanged = !open_ || q.Route != last_.Route;
        // The address label follows the last label of a manager (or of its route).
        if (open_ && (q.Manager != last_.Manager || routeChanged))
            Finish();
        else
            closeLabel();
        if (Aborted())
            return;
        // Method labels appear only for lkLabelFlag runs and take a position of their own. They
        // hold just "Method = name" and are left closed, so they get no greetings.
        if (settings_.PrintMethodLabels && kind_ == lkLabelFlag && routeChanged) {
            if (!nextLabel())
                return;
            startLabel("Method = " + routeName(q.Route), false);
            open_ = false;
        }
        if (!nextLabel())
            return;
        // e.g. "DL1ABC via W3XYZ" for a managed QSO, "SWL: " plus the call for an SWL report.
        const std::string call = kind_ == lkSwl      ? "SWL: " + q.Call
                                 : q.Manager.empty() ? q.Call
                                                     : q.Call + " via " + q.Manager;
        startLabel(call, settings_.CallRightAligned);
        headings();
    }
    // last_ drives the next newLabel test, the greetings and Finish's address label.
    last_ = q;
    TBaseReport& r = *r_;
    // The nth QSO line sits below the call line and the headings line: the first one at callLine_
    // + bodyLine_.
    const double y = r.GetSectionTop() + callLine_ + bodyLine_ * (1 + printedOnLabel_);
    r.SetCursorY(y);
    r.SetCursorY(y + r.AscentPart());
    r.ResetTabCursor();
    // A QSO's band, report and mode as the file gave them where the record could not hold them
    // (60m, FT8, -10).
    std::string line = "\t" + FormatDateDMY(q.Date) + "\t" + SecondsToHHMM(q.Time) + "\t" +
                       (q.Record ? QsoBandText(*q.Record) : BandName(q.Band));
    if (kind_ != lkSwl)
        line += "\t" + (q.Record ? q.RstText : std::to_string(q.RstSent));
    line += "\t" + (q.Record ? q.ModeText : ModeName(q.Mode));
    r.Print(line);
    ++printedOnLabel_;
    ++placed_.back().QsoLines;
    // Only a page the run puts out prints its labels (a page range leaves the others out); in a
    // report stream it is the page numbered by the pages put out before it.
    const int page = r.CurrentPage();
    // Worked out once per surface page. With pages 1 to 3 and page 2 not selected, page 3 is
    // stream page 2 and page 2 gets 0.
    if (page != streamPageOf_) {
        streamPageOf_ = page;
        streamPage_ = 0;
        for (int p = 1; p <= page; ++p)
            streamPage_ += r.PageSelected(p) ? 1 : 0;
        if (!r.PageSelected(page))
            streamPage_ = 0;
    }
    // QSOs on pages the run does not put out are not recorded at all.
    if (streamPage_ > 0)
        onPages_.push_back({streamPage_, q.Record, q.Swl});
    // With MarkPrinted set, QSOs are marked as soon as they are placed; otherwise PagesPrinted
    // marks them later.
    if (MarkPrinted && streamPage_ > 0)
        markPrinted(onPages_.back());
}

void TMyLabPr::markPrinted(const TOnPage& on)
{
    if (on.Record)
        printed_.push_back(on.Record);
    if (on.Swl)
        printedSwl_.push_back(on.Swl);
}

void TMyLabPr::PagesPrinted(const std::vector<int>& pages)
{
    // Pages printed from the preview a second time add nothing twice.
    const std::set<int> printedPages(pages.begin(), pages.end());
    // Records already marked are skipped, so a page listed twice, or printed in two runs, marks
    // each QSO once.
    const std::set<const TQsoRecord*> qsos(printed_.begin(), printed_.end());
    const std::set<const TSwlRecord*> swls(printedSwl_.begin(), printedSwl_.end());
    for (const TOnPage& on : onPages_)
        if (printedPages.count(on.Page) && !(on.Record && qsos.count(on.Record)) && !(on.Swl && swls.count(on.Swl)))
            markPrinted(on);
}

void TMyLabPr::Finish()
{
    // Taken before closeLabel clears open_.
    const bool wasOpen = open_ && r_;
    closeLabel();
    // Address comes from ManagerAddress, which is non-empty only for Direct or "$$$$" QSOs via a
    // manager that has address lines.
    if (wasOpen && !last_.Address.empty() && !Aborted())
        addressLabel(last_.Address);
}

void TMyLabPr::addressLabel(const std::vector<std::string>& lines)
{
    // The address takes a label position of its own.
    if (!nextLabel())
        return;
    TBaseReport& r = *r_;
    r.ClearTabs();
    r.SetFont("Arial", 10);
    r.SetBold(true);
    r.SetItalic(false);
    r.SetFontColor(clBlack);
    TPlacedLabel placed;
    placed.Position = pos_;
    r.UpdateLineHeight();
    // Lines are spaced by the 10-point Arial line height; those that would pass the section bottom
    // are dropped.
    const double height = r.GetLineHeight();
    double y = r.GetSectionTop();
    for (const std::string& line : lines) {
        // Lines beginning with '!' are the operator's own remarks, not part of the address.
        if (!line.empty() && line[0] == '!')
            continue;
        // The small tolerance keeps a line that ends exactly at the bottom despite rounding.
        if (y + height > r.GetSectionBottom() + 1e-9)
            break;
        r.SetCursorY(y);
        r.SetCursorY(y + r.AscentPart());
        r.PrintLeft(line, r.GetSectionLeft());
        // The first printed address line stands as the label's call line in placed_.
        if (placed.CallLine.empty())
            placed.CallLine = line;
        y += height;
    }
    r.SetBold(false);
    placed_.push_back(placed);
}

void TMyLabPr::closeLabel()
{
    // With nothing open or no surface, there is nothing to close.
    if (!open_ || !r_)
        return;
    open_ = false;
    TBaseReport& r = *r_;
    r.ClearTabs();
    // The greetings are body text, in the body font's colour.
    r.SetFont(settings_.BodyFont.Name, settings_.BodyFont.Size);
    r.SetFontColor(settings_.BodyFont.Color);
    // Greetings start below all fits_ QSO lines, filled or not, so they sit at the same height on
    // every label.
    double y = r.GetSectionTop() + callLine_ + bodyLine_ * (1 + fits_);
    for (int i : kind_ == lkSwl ? std::vector<int>{2} : std::vector<int>{0, 1}) {
        std::string g = settings_.Greeting[i];
        if (g.empty())
            continue;
        // "@@" follows the received state of the label's last QSO.
        g = replaceAll(g, "@@", last_.QslReceived ? "Tnx QSL" : "Pse QSL");
        // "~" stands for the station's own callsign, as in the default "@@ 73 de ~".
        g = replaceAll(g, "~", Config.OwnCall());
        if (settings_.PrintGroupNames)
            g = replaceAll(g, "%%", last_.Group);
        r.SetCursorY(y);
        r.SetCursorY(y + r.AscentPart());
        r.PrintLeft(g, r.GetSectionLeft());
        y += bodyLine_;
    }
    // The footer goes below the greetings, in the space counted into fixed_.
    if (settings_.Commercial) {
        r.SetFont("Arial", 5);
        r.SetFontColor(clBlack);
        r.SetCursorY(y);
        r.SetCursorY(y + r.AscentPart());
        r.PrintLeft("QSL label printed with Korval", r.GetSectionLeft());
    }
}

} // namespace korval
