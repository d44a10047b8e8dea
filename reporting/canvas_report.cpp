/*
 * Draws report output onto the device's page canvas. Each text, shape, picture and raw-data call
 * first goes through Drawing, so the call does nothing when Drawing reports that the current
 * page's output is skipped. Coordinates arrive in report units or inches and become device pixels
 * just before they reach the canvas. Text is expanded for macros first; text holding inline codes
 * is cut into pieces that are drawn left to right, with the x position moved past each piece.
 * StartPageOutput begins each device page and reads the device metrics again before later pixel
 * conversions use them.
 */
#include "reporting/canvas_report.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "reporting/inline_codes.h"
#include "base/string_utils.h"

namespace korval {

TCanvasReport::TCanvasReport(TRPDevice& device) : TBaseReport(device) {}

TCanvasReport::~TCanvasReport()
{
    // The font-change hook is detached only while printing is still under way.
    if (Printing())
        DetachFontChange();
}

bool TCanvasReport::Drawing()
{
    // Every output method gates on this, so a skipped page draws nothing while its calls still
    // run.
    CheckPrinting();
    return !ShouldSkip();
}

void TCanvasReport::StartPageOutput()
{
    // A page is started only when both the report and the device are printing.
    if (!Printing() || !device_.Printing())
        return;
    // The device is told whether this page's output is skipped, and so learns of skipped pages as
    // well as drawn ones.
    device_.NewPage(!SkipOutput());
    // Metrics are read after the new page starts, so later inch-to-pixel conversions use the
    // device's current values.
    ReadDeviceMetrics();
}

// ---- text

void TCanvasReport::drawText(const std::string& text, unsigned align, double x)
{
    TReportCanvas& canvas = GetCanvas();
    // The old background mode is restored at the end, so the opaque or transparent choice covers
    // this piece of text only.
    const int oldMode = canvas.BkMode();
    canvas.SetBkMode(GetTextBKMode() == bkOpaque ? OPAQUE : TRANSPARENT);
    RealizeFont();
    const TFontRecord& font = BaseFont();
    // The cursor Y is the baseline: subtracting the ascent part gives the top of the text.
    const double textTop = CursorYInch() - AscentPart();
    const double lineBottom = lineBottomInch();
    const double lineTop = lineBottom - LineHeightInch();
    unsigned vertical;
    int y;
    // Superscript anchors the text's top halfway between text top and line top (text top 1.0 inch,
    // line top 0.9 inch: top at 0.95); subscript and Align 2 anchor its bottom one pixel below the
    // line bottom; Align 1 anchors its top less the internal leading; any other case uses the
    // baseline.
    if (font.Superscript) {
        vertical = TA_TOP;
        y = InchesToPixelsY((textTop + lineTop) / 2);
    } else if (font.Subscript) {
        vertical = TA_BOTTOM;
        y = InchesToPixelsY(lineBottom) + 1;
    } else if (font.Align == 1) {
        vertical = TA_TOP;
        y = InchesToPixelsY(textTop - font.InternalLeading);
    } else if (font.Align == 2) {
        vertical = TA_BOTTOM;
        y = InchesToPixelsY(lineBottom) + 1;
    } else {
        vertical = TA_BASELINE;
        y = InchesToPixelsY(CursorYInch()) + 1;
    }
    // With no drawing handle nothing is drawn, but the cursor still advances below.
    if (TDrawingContext* dc = canvas.Handle()) {
        dc->SetTextAlign(align | vertical);
        // Alignment is set even for empty text; only the output call is skipped.
        if (!text.empty())
            dc->TextOut(InchesToPixelsX(x), y, text);
    }
    canvas.SetBkMode(oldMode);
    AdvanceCursor(align, x, text);
}

void TCanvasReport::formattedLeft(const std::string& text, double x)
{
    size_t pos = 0;
    std::string piece;
    while (pos < text.size()) {
        // NextPieceApply must move pos forward on every call, even when it yields an empty piece,
        // or this loop never ends.
        NextPieceApply(*this, text, pos, piece);
        if (piece.empty())
            continue;
        drawText(piece, TA_LEFT, x);
        // The piece width is turned from units into inches, so the next piece starts where this
        // one ended.
        x += UnitsToInchesX(TextWidth(piece));
    }
    // The cursor is left after the last piece drawn.
    SetCursorXInch(x);
}

namespace {

// A copy is returned; macros are expanded only when a macro token is present.
std::string expanded(TBaseReport& report, const std::string& text)
{
    std::string out = text;
    if (HasMacroToken(out))
        report.ExpandMacros(out);
    return out;
}

// Any occurrence of the code-open marker sends the text down the piece-by-piece path.
bool coded(const std::string& text)
{
    return text.find(kCodeOpen) != std::string::npos;
}

} // namespace

void TCanvasReport::PrintLeftInch(const std::string& text, double x)
{
    if (!Drawing())
        return;
    const std::string t = expanded(*this, text);
    if (coded(t))
        formattedLeft(t, x);
    else
        drawText(t, TA_LEFT, x);
}

void TCanvasReport::PrintCenterInch(const std::string& text, double x)
{
    if (!Drawing())
        return;
    const std::string t = expanded(*this, text);
    if (coded(t)) {
        // The formatted width becomes inches: width 300, DpiX 300, scale 100, zoom 100 gives 300 ×
        // 10000 / 3,000,000 = 1 inch, so drawing starts at x − 0.5.
        const double w = FormattedWidth(*this, t) * 10000.0 / (DpiX() * GetScaleX() * GetZoom());
        formattedLeft(t, x - w / 2);
    } else {
        drawText(t, TA_CENTER, x);
    }
}

void TCanvasReport::PrintRightInch(const std::string& text, double x)
{
    if (!Drawing())
        return;
    const std::string t = expanded(*this, text);
    if (coded(t)) {
        const double w = FormattedWidth(*this, t) * 10000.0 / (DpiX() * GetScaleX() * GetZoom());
        formattedLeft(t, x - w);
        // The pieces leave the cursor wherever their measured widths ended; it is set back to the
        // right edge x.
        SetCursorXInch(x);
    } else {
        drawText(t, TA_RIGHT, x);
    }
}

void TCanvasReport::PrintBlockInch(const std::string& text, double x, double width)
{
    if (!Drawing())
        return;
    std::string t = TrimRightShort(expanded(*this, text));
    // Words, each with the blanks before it.
    auto split = [](const std::string& s) {
        std::vector<std::string> words;
        size_t i = 0;
        while (i < s.size()) {
            const size_t start = i;
            while (i < s.size() && s[i] == ' ')
                ++i;
            while (i < s.size() && s[i] != ' ')
                ++i;
            words.push_back(s.substr(start, i - start));
        }
        return words;
    };
    std::vector<std::string> words = split(t);
    // A single word "abc" becomes "a b c", which splits into "a", " b" and " c", so its letters
    // are spread across the width.
    if (words.size() == 1) {
        // One word: its letters are spread over the width.
        std::string spread;
        for (char c : t) {
            if (!spread.empty() && spread.back() != ' ' && c != ' ')
                spread += ' ';
            spread += c;
        }
        t = spread;
        words = split(t);
    }
    // Empty text, or a word of one letter, has no gap to widen and is drawn plainly at x.
    if (words.size() < 2) {
        drawText(t, TA_LEFT, x);
        return;
    }
    // Spare width is shared among the gaps: width 4 inches, text 3 inches and 3 words give 0.5
    // inch added after each word, on top of the blanks each word already carries.
    const double share = (width - UnitsToInchesX(TextWidth(t))) / double(words.size() - 1);
    double pos = x;
    for (const std::string& word : words) {
        // The cursor is saved and restored around each word, so drawText's own advance does not
        // move it; the running pos alone places the words.
        PushPos();
        drawText(word, TA_LEFT, pos);
        PopPos();
        pos += UnitsToInchesX(TextWidth(word)) + share;
    }
    // The cursor ends at the block's right edge.
    SetCursorXInch(x + width);
}

void TCanvasReport::TextRect(const TPixelRect& rect, double x, double y, const std::string& text)
{
    if (!Drawing() || text.empty())
        return;
    TReportCanvas& canvas = GetCanvas();
    RealizeFont();
    TDrawingContext* dc = canvas.Handle();
    if (!dc)
        return;
    dc->SetTextAlign(TA_BASELINE | TA_LEFT);
    // Text is clipped to rect, and the rect is filled with the background only when the brush is
    // not clear.
    const unsigned options = ETO_CLIPPED | (canvas.Brush().Style != bsClear ? ETO_OPAQUE : 0u);
    // The text is expanded for macros, but inline codes are not split out here.
    dc->ExtTextOut(UnitsToPixelsX(x), UnitsToPixelsY(y), options, rect, expanded(*this, text));
}

// ---- shapes

TPixelRect TCanvasReport::penRect(double x1, double y1, double x2, double y2)
{
    // Corners are sorted, so the first pair is always the top left.
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    const TPenData& pen = GetCanvas().Pen();
    const int w = pen.Width;
    int a, b;
    // A clear pen adds no offset; an inside-frame pen or draw mode 1 shrinks only the far edges by
    // one pixel; mode 0 splits the pen width, so width 3 gives a=1 and b=2; any other mode gives
    // a=-1 and b=-4 for width 3.
    if (pen.Style == psClear) {
        a = b = 0;
    } else if (pen.Style == psInsideFrame || DrawMode() == 1) {
        a = 0;
        b = 1;
    } else if (DrawMode() == 0) {
        a = w / 2;
        b = w - a;
    } else {
        a = -(w / 2);
        b = a - w;
    }
    // Width 3 in mode 0 moves the left edge in by 1, and the right edge comes out at its own
    // pixel, since −2 + 2 cancel.
    return {UnitsToPixelsX(x1) + a, UnitsToPixelsY(y1) + a, UnitsToPixelsX(x2) - b + 2,
            UnitsToPixelsY(y2) - b + 2};
}

void TCanvasReport::Rectangle(double x1, double y1, double x2, double y2)
{
    if (!Drawing())
        return;
    const TPixelRect r = penRect(x1, y1, x2, y2);
    GetCanvas().Rectangle(r.Left, r.Top, r.Right, r.Bottom);
}

void TCanvasReport::Ellipse(double x1, double y1, double x2, double y2)
{
    if (!Drawing())
        return;
    const TPixelRect r = penRect(x1, y1, x2, y2);
    GetCanvas().Ellipse(r.Left, r.Top, r.Right, r.Bottom);
}

void TCanvasReport::TabRectangle(double x1, double y1, double x2, double y2)
{
    // The rectangle is drawn at the converted corners, without the pen adjustment that Rectangle
    // uses.
    if (Drawing())
        GetCanvas().Rectangle(UnitsToPixelsX(x1), UnitsToPixelsY(y1), UnitsToPixelsX(x2), UnitsToPixelsY(y2));
}

void TCanvasReport::RoundRect(double x1, double y1, double x2, double y2, double x3, double y3)
{
    if (!Drawing())
        return;
    // The corner size x3, y3 goes from units to inches and then to pixels with scale, zoom and
    // DPI, and is rounded to whole pixels.
    const int w = int(std::lround(UnitsToInchesX(x3) * GetScaleX() * GetZoom() / 10000 * DpiX()));
    const int h = int(std::lround(UnitsToInchesY(y3) * GetScaleY() * GetZoom() / 10000 * DpiY()));
    GetCanvas().RoundRect(UnitsToPixelsX(x1), UnitsToPixelsY(y1), UnitsToPixelsX(x2), UnitsToPixelsY(y2), w, h);
}

void TCanvasReport::Arc(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4)
{
    if (Drawing())
        GetCanvas().Arc(UnitsToPixelsX(x1), UnitsToPixelsY(y1), UnitsToPixelsX(x2), UnitsToPixelsY(y2),
                        UnitsToPixelsX(x3), UnitsToPixelsY(y3), UnitsToPixelsX(x4), UnitsToPixelsY(y4));
}

void TCanvasReport::Chord(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4)
{
    if (Drawing())
        GetCanvas().Chord(UnitsToPixelsX(x1), UnitsToPixelsY(y1), UnitsToPixelsX(x2), UnitsToPixelsY(y2),
                          UnitsToPixelsX(x3), UnitsToPixelsY(y3), UnitsToPixelsX(x4), UnitsToPixelsY(y4));
}

void TCanvasReport::Pie(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4)
{
    if (Drawing())
        GetCanvas().Pie(UnitsToPixelsX(x1), UnitsToPixelsY(y1), UnitsToPixelsX(x2), UnitsToPixelsY(y2),
                        UnitsToPixelsX(x3), UnitsToPixelsY(y3), UnitsToPixelsX(x4), UnitsToPixelsY(y4));
}

void TCanvasReport::MoveTo(double x, double y)
{
    if (!Drawing())
        return;
    // The line buffer keeps page-absolute inches (origin added), while the canvas gets pixels;
    // both move so they stay in step.
    LineBuffer().MoveTo(UnitsToInchesX(x) + OriginXInch(), UnitsToInchesY(y) + OriginYInch());
    GetCanvas().MoveTo(UnitsToPixelsX(x), UnitsToPixelsY(y));
}

void TCanvasReport::LineTo(double x, double y)
{
    if (!Drawing())
        return;
    // The buffer's pen position is read before its LineTo moves it.
    const double fromX = LineBuffer().PenX(), fromY = LineBuffer().PenY();
    const bool buffered = LineBuffer().Enabled();
    // A true result means the buffer took the segment, and nothing is drawn now.
    if (LineBuffer().LineTo(UnitsToInchesX(x) + OriginXInch(), UnitsToInchesY(y) + OriginYInch(),
                            GetCanvas().Pen()))
        return;
    // Segments the buffer took never reached the canvas, so its pen is moved to the segment's
    // start before the line is drawn.
    if (buffered)
        GetCanvas().MoveTo(InchesToPixelsX(fromX - OriginXInch()), InchesToPixelsY(fromY - OriginYInch()));
    GetCanvas().LineTo(UnitsToPixelsX(x), UnitsToPixelsY(y));
}

void TCanvasReport::FloodFill(double x, double y, TColor color, TFillStyle style)
{
    if (Drawing())
        GetCanvas().FloodFill(UnitsToPixelsX(x), UnitsToPixelsY(y), color, style);
}

void TCanvasReport::Polygon(const std::vector<TPixelPoint>& points)
{
    if (Drawing())
        GetCanvas().Polygon(points);
}

void TCanvasReport::Polyline(const std::vector<TPixelPoint>& points)
{
    if (Drawing())
        GetCanvas().Polyline(points);
}

void TCanvasReport::FillRect(const TPixelRect& rect)
{
    if (Drawing())
        GetCanvas().FillRect(rect);
}

void TCanvasReport::FrameRect(const TPixelRect& rect)
{
    if (Drawing())
        GetCanvas().FrameRect(rect);
}

void TCanvasReport::DrawFocusRect(const TPixelRect& rect)
{
    if (Drawing())
        GetCanvas().DrawFocusRect(rect);
}

// ---- pictures

void TCanvasReport::Draw(double x, double y, const TReportGraphic& graphic)
{
    if (!Drawing())
        return;
    const int left = UnitsToPixelsX(x), top = UnitsToPixelsY(y);
    // The graphic is drawn at its own pixel size, with its top left at the converted point.
    GetCanvas().StretchDraw({left, top, left + graphic.Width, top + graphic.Height}, graphic);
}

void TCanvasReport::StretchDraw(const TPixelRect& rect, const TReportGraphic& graphic)
{
    if (Drawing())
        GetCanvas().StretchDraw(rect, graphic);
}

void TCanvasReport::BrushCopy(const TPixelRect& dest, const TReportGraphic& bitmap, const TPixelRect&, TColor)
{
    if (Drawing())
        GetCanvas().StretchDraw(dest, bitmap);
}

void TCanvasReport::CopyRect(const TPixelRect&, TReportCanvas&, const TPixelRect&)
{
    // Copying pixels back from another canvas has no counterpart on a printer's page
    // description; the operation draws nothing.
    Drawing();
}

void TCanvasReport::PrintBitmap(double x, double y, double scaleX, double scaleY, const TReportGraphic& bitmap)
{
    if (!Drawing())
        return;
    const int left = UnitsToPixelsX(x), top = UnitsToPixelsY(y);
    // The size is the bitmap's pixel size times the scale, rounded: 200 pixels wide at 1.5 gives
    // 300.
    GetCanvas().StretchDraw({left, top, left + int(std::lround(bitmap.Width * scaleX)),
                             top + int(std::lround(bitmap.Height * scaleY))},
                            bitmap);
}

void TCanvasReport::PrintBitmapRect(double x1, double y1, double x2, double y2, const TReportGraphic& bitmap)
{
    if (Drawing())
        GetCanvas().StretchDraw({UnitsToPixelsX(x1), UnitsToPixelsY(y1), UnitsToPixelsX(x2), UnitsToPixelsY(y2)},
                                bitmap);
}

void TCanvasReport::PrintImageRect(double x1, double y1, double x2, double y2, std::istream& imageStream,
                                   const std::string& imageType)
{
    // Without a decoder handler the image is skipped; a decode that yields an empty bitmap draws
    // nothing either.
    if (!Drawing() || !OnDecodeImage)
        return;
    TReportGraphic bitmap;
    OnDecodeImage(*this, imageStream, imageType, bitmap);
    if (!bitmap.Empty())
        PrintBitmapRect(x1, y1, x2, y2, bitmap);
}

// ---- raw data

void TCanvasReport::passThrough()
{
    // Only the first time raw data is met is it traced; later calls stay silent while the flag
    // stays set.
    if (passThroughTraced_)
        return;
    passThroughTraced_ = true;
    ReportTrace("raw printer data was not sent: the print system takes pages, not printer commands");
}

void TCanvasReport::PrintData(const std::string&)
{
    if (Drawing())
        passThrough();
}

void TCanvasReport::PrintDataStream(std::istream& stream, std::int64_t count)
{
    if (!Drawing())
        return;
    // The data is consumed as if it had been sent.
    if (count > 0)
        stream.ignore(std::streamsize(count));
    else
        stream.ignore(std::numeric_limits<std::streamsize>::max());
    passThrough();
}

} // namespace korval
