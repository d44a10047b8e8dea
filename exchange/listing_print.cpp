#include "exchange/listing_print.h"

#include <algorithm>
#include <cmath>

#include "logbook/progress.h"
#include "reporting/base_report.h"
#include "reporting/report_system.h"

namespace korval {

namespace {

constexpr const char* kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
constexpr double kColumnGap = 0.05;  // inches between the listing's columns side by side
constexpr double kCellGap = 0.1;     // inches added to each tab stop

} // namespace

std::string LongDateText(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    return std::string(kMonths[tm.tm_mon]) + " " + std::to_string(tm.tm_mday) + ", " +
           std::to_string(tm.tm_year + 1900);
}

std::string ListingFooterText()
{
    return "Printed with Korval, the logbook for radio amateurs - Version 5.02";
}

TFPrintDialog::TFPrintDialog(const TFprint& fprint, TListingOptions options)
    : fprint_(fprint), options_(std::move(options))
{
    if (options_.Footer.empty())
        options_.Footer = ListingFooterText();
}

void TFPrintDialog::Attach(TReportSystem& system)
{
    system.OnBeforePrint = [this](TBaseReport& r) { BeforePrint(r); };
    system.OnPrintHeader = [this](TBaseReport& r) { PrintHeader(r); };
    system.OnPrintFooter = [this](TBaseReport& r) { PrintFooter(r); };
    system.OnPrint = [this](TBaseReport& r) { PrintBody(r); };
}

void TFPrintDialog::BeforePrint(TBaseReport& r)
{
    r.SetUnits(unInch);
    r.SetMarginLeft(std::max(0.8, r.GetUnprintableLeft()));
    r.SetMarginRight(std::max(0.5, r.GetUnprintableRight()));
    r.SetMarginTop(1.0);
    r.SetMarginBottom(1.0);
    r.LineHeightMethod = lhmFont;
    rowsPrinted_ = 0;
}

void TFPrintDialog::setTabs(TBaseReport& r, double left)
{
    r.ClearTabs();
    double x = left;
    for (const TFprintColumn& c : fprint_.Columns) {
        const double w = c.Width * charWidth_ + cellGap_;
        const TTextJustify j = c.Align == faRight ? pjRight : c.Align == faCenter ? pjCenter : pjLeft;
        r.SetTab(x, j, w, 5, BOXLINENONE, 0);  // 0.05 inch inside each side
        x += w;
    }
    listingWidth_ = x - left;
}

void TFPrintDialog::FitToPage(TBaseReport& r, double left, double width)
{
    // Column widths count characters of the body font. A listing wider than the page is printed
    // in a smaller font, its gaps narrowed with it, until it fits: no column is left off the paper.
    double size = options_.FontSize;
    cellGap_ = kCellGap;
    for (int attempt = 0;; ++attempt) {
        r.SetFont(options_.FontName, size);
        charWidth_ = r.TextWidth("0000000000") / 10;
        setTabs(r, left);
        if (listingWidth_ <= width || attempt == 20 || listingWidth_ <= 0)
            break;
        // Text widths do not shrink quite in step with the size: a little more each time.
        const double scale = width / listingWidth_ * 0.98;
        size *= scale;
        cellGap_ *= scale;
    }
}

void TFPrintDialog::PrintHeader(TBaseReport& r)
{
    r.ResetColumns();
    r.SetSectionTop(r.MarginLineTop());
    r.GotoFirstLine();
    r.SetFont(options_.FontName, options_.FontSize + 1);
    r.SetBold(true);
    const double left = r.GetSectionLeft();
    const double right = r.GetSectionRight();
    r.PrintCenter(fprint_.Title, (left + right) / 2);
    r.NewLine();
    r.PrintLeft(LongDateText(options_.Today ? options_.Today : r.ReportDateTime()), left);
    r.PrintRight("Page " + std::to_string(r.CurrentPage()), right);
    r.NewLine();
    r.SetBold(false);
    FitToPage(r, left, right - left);
    int across = 1;
    if (options_.MultiColumn && listingWidth_ > 0)
        across = std::max(1, int(std::floor((right - left + kColumnGap) / (listingWidth_ + kColumnGap))));
    // The columns share the page's width evenly, as the report's newspaper columns do; each
    // column's headings stand where its rows will.
    const double pitch = (right - left + kColumnGap) / across;
    const std::string heading = fprint_.HeadingLine();
    for (int c = 0; c < across; ++c) {
        setTabs(r, left + c * pitch);
        r.Print("\t" + heading);
    }
    r.NewLine();
    // The rows begin under the headings, in every column of the page.
    r.SetSectionTop(r.GetLineTop());
    if (across > 1)
        r.SetColumns(across, kColumnGap);
    setTabs(r, left);
}

void TFPrintDialog::PrintFooter(TBaseReport& r)
{
    r.PushFont();
    r.SetFont(options_.FontName, std::max(6, options_.FontSize - 2));
    const double bottom = r.GetSectionBottom();
    r.SetSectionBottom(r.MarginLineBottom() + r.GetLineHeight());
    r.PrintFooterLine(options_.Footer, pjCenter);
    r.SetSectionBottom(bottom);
    r.PopFont();
}

void TFPrintDialog::PrintBody(TBaseReport& r)
{
    std::string line;
    const int rows = fprint_.RowCount();
    // The listing of a big log runs to thousands of pages: the progress window follows its rows.
    TProgressSink& progress = Progress();
    progress.Start(fprint_.Title.empty() ? "Printing" : "Printing " + fprint_.Title, rows);
    struct TFinish {
        TProgressSink& progress;
        ~TFinish() { progress.Finish(); }
    } finish{progress};
    for (int i = 0; i < rows && !r.Aborted(); ++i) {
        if (r.CurrentPage() > r.LastPage)
            break;
        // A page of one column keeps its last line free; side by side, the report moves to the
        // next column after each column's last line, and the last column is filled as they are.
        if (r.LinesLeft() <= (r.Columns() > 1 ? 0 : 1))
            r.NewPage();
        // Tab stops count from the first column: the report shifts them into the current one.
        setTabs(r, r.GetSectionLeft());
        fprint_.GetLine(i, line);
        r.Print("\t" + line);
        r.NewLine();
        ++rowsPrinted_;
        progress.Step();
    }
}

} // namespace korval
