// Reports and labels printed as the operator prints them: the report window's Print item, the
// QSO window's Labels menu, the setup answered with a PDF file, the file read back with pdftotext
// or rendered by pdftoppm; and reports written to comma-separated files with Write to File.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QStringDecoder>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QSignalSpy>
#include <QTest>

#include <clocale>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>

#include "app/main_form.h"
#include "entry/ovc_timer_pool.h"
#include "exchange/label_layout.h"
#include "exchange/windows/label_windows.h"
#include "exchange/windows/report_form.h"
#include "exchange/windows/report_setup.h"
#include "logbook/bands_modes.h"
#include "logbook/call_lookup.h"
#include "logbook/country_db.h"
#include "base/colors.h"
#include "base/day_number.h"
#include "logbook/config_record.h"
#include "logbook/log_file.h"
#include "logbook/qso_data.h"
#include "logbook/windows/child_windows.h"
#include "logbook/windows/form_placement.h"
#include "logbook/windows/logbook.h"
#include "logbook/windows/qso_commands.h"
#include "logbook/windows/qso_form.h"
#include "platform/message_dlg.h"
#include "platform/windows/win1252.h"
#include "reporting/report_system.h"
#include "reporting/windows/preview_form.h"
#include "reporting/windows/qt_printer_system.h"
#include "reporting/windows/report_forms.h"
#include "reporting/windows/setup_form.h"
#include "tests/exchange/windows/pdf_pages.h"
#include "test_support.h"
#include "tests/app/main_form_start.h"

using namespace korval;
namespace fs = std::filesystem;

namespace {

struct ReportPrintTest : ::testing::Test {
    test::TempDir home;
    test::ScopedHome scopedHome{home.path()};
    TConfigRecord savedConfig = Config;
    TOvcManualTickSource clock{1000};
    TOvcManualTimerDriver driver;

    void SetUp() override
    {
        fs::create_directories(home.file("SAVE"));
        test::WriteAll(home.file("SAVE/KORVAL.CTY"), test::ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.CTY"));
        Config = TConfigRecord();
    }
    void TearDown() override
    {
        FreeCurrentLog();
        Config = savedConfig;
    }
    void WriteLog(const std::vector<TQsoRecord>& qsos)
    {
        const std::string name = home.file("SAVE/PRINT.KVL");
        TQsoData log(name);
        for (const TQsoRecord& q : qsos)
            log.InsertQso(new TQsoRecord(q));
        ASSERT_TRUE(WriteLogFile(log, true));
        Config.SetLastLogFile(name);
    }
    std::unique_ptr<TMainForm> Start() { return test::StartMainForm(TMainFormEnv{{}, &clock, &driver, {}}); }
    static TQsoRecord Qso(const std::string& call, TDayNumber date)
    {
        TQsoRecord q;
        q.Call.assign(call);
        q.Date = date;
        q.Time = 3600;
        q.Band = 5;
        q.Mode = mdCW;
        q.RstSent = q.RstRcvd = 599;
        q.Flags = qfValidForAwards | qfQslReceived;
        return q;
    }
    // A log of one QSO whose label is to be printed.
    void WriteLabelLog(const std::string& call)
    {
        TQsoRecord card = Qso(call, EncodeDayNumber(2020, 1, 1));
        card.Flags |= qfLabelToPrint;
        card.QslRoute = 1;
        WriteLog({card});
    }
    // Runs print with the report setup answered by a PDF file of the home; the file's name.
    std::string PrintToPdf(const std::string& name, const std::function<void()>& print)
    {
        const std::string pdf = home.file(name);
        fs::remove(pdf);
        const auto previous = SetReportSetupAnswer([&](bool, TSetupChoice& c) {
            c.Destination = rdFile;
            c.FileName = pdf;
            return true;
        });
        print();
        SetReportSetupAnswer(previous);
        return pdf;
    }
    // The QSO window's Labels menu: the print dialog, worked by run.
    std::string PrintLabels(TMainForm& form, const std::string& name,
                            const std::function<void(TPrintLabelsDialog&)>& run = [](TPrintLabelsDialog& d) { d.BtnPrintClick(); })
    {
        return PrintToPdf(name, [&] {
            test::WithModal<TPrintLabelsDialog>([&] { form.QsoForm()->Action(cmPrintQslLabels)->trigger(); }, run);
        });
    }
};

// Red and black pixels of the first page of the labels printed from the QSO window.
void LabelInk(ReportPrintTest& test, TMainForm& form, int& red, int& black)
{
    const std::string pdf = test.PrintLabels(form, "labels.pdf");
    ASSERT_TRUE(fs::exists(pdf));
    const QImage page = test::RenderPdfPage(pdf, test.home.path(), 1);
    ASSERT_FALSE(page.isNull());
    red = black = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
            black += c.red() < 60 && c.green() < 60 && c.blue() < 60 ? 1 : 0;
        }
}

// The report engine's own windows (setup, status, preview), as the program installs them.
struct ScopedReportForms {
    std::shared_ptr<TReportForms> previous = SetReportForms(std::make_shared<TQtReportForms>());
    ~ScopedReportForms() { SetReportForms(previous); }
};

// A command that asks for a file to write (Write to File), the file dialog answered by typing
// the name and Enter.
void SaveThroughFileDialog(const std::function<void()>& command, const std::string& file)
{
    test::WithModal<QFileDialog>(command, [&](QFileDialog& dialog) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        QTest::keyClicks(name, QString::fromStdString(file));
        QTest::keyClick(name, Qt::Key_Return);
    });
}

// The DXCC listing of the running program printed to a PDF file of the home, as pdftotext -bbox
// reads it ("" when it was not printed).
std::string PrintedCountryListing(ReportPrintTest& test, TMainForm& form, const std::string& name)
{
    TReportForm* report = form.QsoForm() ? test::OpenReportOf(*form.QsoForm(), "TCountryListing", 0) : nullptr;
    EXPECT_NE(report, nullptr);
    if (!report)
        return {};
    const std::string pdf = test.PrintToPdf(name, [&] {
        report->Print1->trigger();
        QTest::qWait(20);  // the print runs once the menu's work is done
    });
    EXPECT_TRUE(fs::exists(pdf));
    return fs::exists(pdf) ? test::PdfText(pdf, "-bbox") : std::string();
}

// The QSO window's Labels menu, the label dialog's Print, the report setup worked by `choose` and
// left with OK, the preview that follows worked by `inPreview`; a label dialog still open after
// that is closed.
void LabelsThroughPreview(TMainForm& form, const std::function<void(TMyReportSetup&)>& choose,
                          const std::function<void(TRPPreviewForm&)>& inPreview)
{
    test::WithModal<TPrintLabelsDialog>([&] { form.QsoForm()->Action(cmPrintQslLabels)->trigger(); }, [&](TPrintLabelsDialog& labels) {
        const auto setupOk = [&] {
            test::WithModal<TMyReportSetup>([&] { QTest::mouseClick(labels.BtnPrint, Qt::LeftButton); }, [&](TMyReportSetup& setup) {
                choose(setup);
                QTest::mouseClick(setup.BtnOk, Qt::LeftButton);
            });
        };
        test::WithModal<TRPPreviewForm>(setupOk, inPreview);
        if (labels.isVisible())
            QTest::mouseClick(labels.BtnClose, Qt::LeftButton);
    });
}

} // namespace

// The WPX submission, whose list has two narrow columns, opens wide enough for its caption and
// the frame's buttons (it opened 154 pixels wide, its caption cut off); a report whose grid is
// wider keeps the grid's width.
TEST_F(ReportPrintTest, TheWpxSubmissionWindowOpensWideEnoughForItsCaption)
{
    const TDayNumber day = EncodeDayNumber(2015, 6, 1);
    WriteLog({Qso("KA1AB", day), Qso("W2XY", day)});
    auto form = Start();
    TQSOForm* qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    TReportForm* wpx = test::OpenReportOf(*qso, "TWPXSubmission", 0);
    ASSERT_NE(wpx, nullptr);
    EXPECT_EQ(wpx->windowTitle().toStdString(), "WPX Submission");
    const int caption = QFontMetrics(QGuiApplication::font()).horizontalAdvance(wpx->windowTitle());
    EXPECT_GE(wpx->width(), caption + 100) << "the caption and the frame's buttons fit";
    TReportForm* dxcc = test::OpenReportOf(*qso, "TDXCCReport", 0);
    ASSERT_NE(dxcc, nullptr);
    EXPECT_GT(dxcc->width(), caption + 200) << "the wide grid decides";
}

TEST_F(ReportPrintTest, TheWpxSubmissionPrintsItsNumberedListInColumnsAcrossThePages)
{
    // 450 prefixes confirmed: K, N and W, a second letter and a digit (KA1, KA2, ...).
    std::vector<TQsoRecord> qsos;
    const TDayNumber day = EncodeDayNumber(2015, 6, 1);
    for (const char* first : {"K", "N", "W"})
        for (char second = 'A'; second <= 'O'; ++second)
            for (char digit = '0'; digit <= '9'; ++digit)
                qsos.push_back(Qso(std::string(first) + second + digit + "AB", day));
    ASSERT_EQ(qsos.size(), 450u);
    WriteLog(qsos);
    ScopedMessageRecorder yes(mrYes);
    test::ScopedPdfPrinter pdfPrinter;
    auto form = Start();
    TQSOForm* qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    TReportForm* report = test::OpenReportOf(*qso, "TWPXSubmission", 0);
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(report->Report().RowCount(), 450);
    const std::string pdf = PrintToPdf("wpx.pdf", [&] {
        report->Print1->trigger();
        QTest::qWait(20);  // the print runs once the menu's work is done
    });
    ASSERT_TRUE(fs::exists(pdf));
    if (getenv("KEEP_PDF")) fs::copy_file(pdf, getenv("KEEP_PDF"), fs::copy_options::overwrite_existing);
    const std::string text = test::PdfText(pdf);
    std::vector<std::string> pages;
    for (std::size_t at = 0, ff; at < text.size(); at = ff + 1) {
        ff = text.find('\f', at);
        if (ff == std::string::npos)
            ff = text.size();
        if (text.find_first_not_of(" \n", at) < ff)
            pages.push_back(text.substr(at, ff - at));
    }
    // A page of one column holds about fifty rows: the 450 rows would take nine pages.
    ASSERT_GE(pages.size(), 1u);
    EXPECT_LE(pages.size(), 3u);
    std::vector<std::string> calls;
    for (const std::string& page : pages) {
        SCOPED_TRACE(page.substr(0, 200));
        // The headings stand over every column.
        std::smatch m;
        const std::regex headings("(Nr +Call *){3,}");
        EXPECT_TRUE(std::regex_search(page, m, headings));
        // The rows go down the first column, then down the next: a line shows rows far apart.
        const std::regex row("([0-9]*) +([KNW][A-O][0-9]AB)");
        std::vector<std::vector<std::string>> lines;
        std::size_t at = 0;
        for (std::size_t nl; (nl = page.find('\n', at)) != std::string::npos; at = nl + 1) {
            const std::string line = page.substr(at, nl - at);
            std::vector<std::string> found;
            for (auto it = std::sregex_iterator(line.begin(), line.end(), row); it != std::sregex_iterator(); ++it)
                found.push_back((*it)[2]);
            if (!found.empty())
                lines.push_back(found);
        }
        ASSERT_GE(lines.size(), 2u);
        if (&page != &pages.back()) {
            EXPECT_GE(lines[0].size(), 3u) << "columns side by side";
        }
        // Reading the page column by column gives the rows in their order.
        const std::size_t across = lines[0].size();
        for (std::size_t c = 0; c < across; ++c)
            for (const auto& l : lines)
                if (c < l.size())
                    calls.push_back(l[c]);
    }
    std::vector<std::string> want;
    for (const std::string& line : report->Report().Lines)
        want.push_back(line.substr(line.find('\t') + 1));
    EXPECT_EQ(calls, want);
    // Only the first row and every tenth are numbered.
    std::set<int> numbers;
    const std::regex numbered("(^| )([0-9]+) +[KNW][A-O][0-9]AB");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), numbered); it != std::sregex_iterator(); ++it)
        numbers.insert(std::stoi((*it)[2]));
    std::set<int> wantNumbers{1};
    for (int n = 10; n <= 450; n += 10)
        wantNumbers.insert(n);
    EXPECT_EQ(numbers, wantNumbers);
}


TEST_F(ReportPrintTest, TheCallsignFontPickedRedInTheLabelEditorPrintsRedOnTheLabels)
{
    WriteLabelLog("K1XYZ");
    test::ScopedPdfPrinter pdfPrinter;
    ScopedMessageRecorder no(mrNo);  // the run's follow-up question
    auto form = Start();
    const TColor red = RGB(255, 0, 0);
    const TColor original = TLabelSettings::FromConfig(Config).CallFont.Color;
    ASSERT_NE(original, red);
    test::WithModal<TLabelEditor>([&] { form->Labeldefinitions1->trigger(); }, [&](TLabelEditor& editor) {
        TColor offered = 1;
        editor.AskFont = [&](QFont& font, TColor& colour) {
            offered = colour;
            font.setFamily(QStringLiteral("DejaVu Serif"));
            font.setPointSize(14);
            colour = red;
            return true;
        };
        QTest::mouseDClick(static_cast<QWidget*>(editor.F_LabHeaderFontName), Qt::LeftButton);
        EXPECT_EQ(offered, original) << "the dialog opens on the font's colour";
        EXPECT_EQ(editor.F_LabHeaderFontName->text(), QStringLiteral("DejaVu Serif"));
        editor.BtnOK->click();
    });
    const TLabelSettings s = TLabelSettings::FromConfig(Config);
    EXPECT_EQ(s.CallFont.Name, "DejaVu Serif");
    EXPECT_EQ(s.CallFont.Size, 14);
    EXPECT_EQ(s.CallFont.Color, red);
    EXPECT_NE(s.BodyFont.Color, red) << "the body font keeps its colour";

    // The label that the QSO window's Labels menu prints shows the call in red, the rest in black.
    ASSERT_NE(form->QsoForm(), nullptr);
    int redPixels = 0, blackPixels = 0;
    LabelInk(*this, *form, redPixels, blackPixels);
    EXPECT_GT(redPixels, 50) << "the call prints red";
    EXPECT_GT(blackPixels, redPixels) << "the dates, bands and reports print black";
}

// The DXCC listing of all bands has more columns than a Letter page holds at the report font: the
// printer fits them to the page (a smaller font), so every column, Sat the last, stands inside the
// right margin on every row. Positions as pdftotext -bbox reads them from the printed file.
TEST_F(ReportPrintTest, AListingWiderThanThePageIsFittedInsideItsMargins)
{
    std::vector<TQsoRecord> qsos;
    const char* calls[] = {"DL1ABC", "JA1ABC", "VK2ABC", "PY2ABC", "ZS6ABC", "W1ABC"};
    for (int i = 0; i < 6; ++i) {
        TQsoRecord q = Qso(calls[i], EncodeDayNumber(2020, 1, 1 + i));
        q.Band = static_cast<std::uint8_t>(1 + i * 2 + (i == 5 ? 2 : 0));  // up to the Sat band
        qsos.push_back(q);
    }
    WriteLog(qsos);
    test::AllBandsAndModes all;
    ScopedMessageRecorder yes(mrYes);
    test::ScopedPdfPrinter pdfPrinter;
    auto form = Start();
    const std::string html = PrintedCountryListing(*this, *form, "dxcc.pdf");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(html, m, std::regex("<page width=\"([0-9.]+)\"")));
    const double pageWidth = test::CStrtod(m[1].str().c_str());
    const double rightMargin = pageWidth - 0.5 * 72;
    const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>");
    std::set<std::string> words;
    int checked = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
        const double xMax = test::CStrtod((*it)[2].str().c_str());
        words.insert((*it)[3]);
        EXPECT_LE(xMax, rightMargin + 1) << (*it)[3] << " passes the right margin";
        ++checked;
    }
    EXPECT_GT(checked, 20);
    for (const char* heading : {"6", "2", "1.2", "70", "23", "Sat"})
        EXPECT_TRUE(words.count(heading)) << heading << " is printed";
}

// The label editor's body font picked red: the dates, bands and reports print red, the call in
// its own (black) font.
TEST_F(ReportPrintTest, TheBodyFontPickedRedInTheLabelEditorPrintsRedOnTheLabels)
{
    WriteLabelLog("K1XYZ");
    test::ScopedPdfPrinter pdfPrinter;
    ScopedMessageRecorder no(mrNo);  // the run's follow-up question
    auto form = Start();
    const TColor red = RGB(255, 0, 0);
    test::WithModal<TLabelEditor>([&] { form->Labeldefinitions1->trigger(); }, [&](TLabelEditor& editor) {
        editor.AskFont = [&](QFont& font, TColor& colour) {
            font.setPointSize(10);
            colour = red;
            return true;
        };
        QTest::mouseDClick(static_cast<QWidget*>(editor.F_LabBodyFontName), Qt::LeftButton);
        editor.BtnOK->click();
    });
    ASSERT_EQ(TLabelSettings::FromConfig(Config).BodyFont.Color, red);
    ASSERT_NE(form->QsoForm(), nullptr);
    int redPixels = 0, blackPixels = 0;
    LabelInk(*this, *form, redPixels, blackPixels);
    EXPECT_GT(redPixels, 100) << "the body prints red";
    EXPECT_GT(blackPixels, 50) << "the call prints black";
}

// On a Letter sheet (Avery 5160 of the shipped layouts) the call's letters stand clear of the
// "Date" heading below it, with the default fonts and with a call font whose J reaches below the
// line (DejaVu Sans), also one much larger than the body font: under the J of JA1ABC, rendered at
// 300 dpi, a blank of 1.5 points at least parts the J from the D (half a point closes up in the
// preview). The words' boxes are pdftotext -bbox's.
TEST_F(ReportPrintTest, OnALetterSheetTheCallStandsClearOfTheHeadings)
{
    test::WriteAll(home.file("SAVE/KORVAL.LAB"), test::ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.LAB"));
    WriteLabelLog("JA1ABC");
    test::ScopedPdfPrinter pdfPrinter;
    ScopedMessageRecorder no(mrNo);
    auto form = Start();
    ASSERT_NE(form->QsoForm(), nullptr);
    struct CallFont {
        const char* name;  // "": the layout's own
        int size;          // 0: the layout's own
    };
    for (const CallFont& callFont : {CallFont{"", 0}, CallFont{"DejaVu Sans", 0}, CallFont{"DejaVu Sans", 20}}) {
        SCOPED_TRACE(std::string(callFont.name) + " " + std::to_string(callFont.size));
        TLabelSettings settings = TLabelSettings::FromConfig(Config);
        if (*callFont.name)
            settings.CallFont.Name = callFont.name;
        if (callFont.size)
            settings.CallFont.Size = static_cast<std::uint8_t>(callFont.size);
        settings.ToConfig(Config);
        const std::string pdf = PrintLabels(*form, "letter.pdf", [](TPrintLabelsDialog& d) {
            const int sheet = d.F_CurrentLabel->findText(QStringLiteral("Avery 5160"));
            ASSERT_GE(sheet, 0);
            d.F_CurrentLabel->setCurrentIndex(sheet);
            d.BtnPrint->click();
        });
        ASSERT_TRUE(fs::exists(pdf));
        const std::string html = test::PdfText(pdf, "-bbox");
        const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
        double call[4] = {-1, -1, -1, -1}, date[4] = {-1, -1, -1, -1};
        for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
            double* box = (*it)[5] == "JA1ABC" ? call : (*it)[5] == "Date" ? date : nullptr;
            for (int i = 0; box && i < 4; ++i)
                box[i] = test::CStrtod((*it)[i + 1].str().c_str());
        }
        ASSERT_GE(call[0], 0) << "the call is printed";
        ASSERT_GE(date[0], 0) << "the headings are printed";
        const int dpi = 300;
        const QImage page = test::RenderPdfPage(pdf, home.path(), 1, dpi);
        ASSERT_FALSE(page.isNull());
        const auto px = [&](double points) { return static_cast<int>(points * dpi / 72); };
        // The columns of the J (the first sixth of the call) from the call's top to the heading's bottom.
        const int x0 = px(call[0]), x1 = px(call[0] + (call[2] - call[0]) / 6);
        // The blank rows between the call's ink and the heading's.
        int runs = 0, gap = 0, blank = 0;
        for (int y = px(call[1]); y <= px(date[3]) && runs < 2; ++y) {
            bool ink = false;
            for (int x = x0; x <= x1 && !ink; ++x)
                ink = qGray(page.pixel(x, y)) < 128;
            if (ink && (runs == 0 || blank > 0)) {
                ++runs;
                gap = blank;
            }
            blank = ink ? 0 : blank + 1;
        }
        EXPECT_EQ(runs, 2) << "the J of the call runs into the D of \"Date\"";
        // A blank of at least 1.5 points: two rows of pixels where the preview shows the label
        // on a 96-dpi screen, where less closes up.
        EXPECT_GE(gap * 72.0 / dpi, 1.5) << "the call stands on the \"Date\" heading";
    }
}

// Write to File of the award listings and of the county listing that lists every county: the file
// is UTF-8 (the never-worked cell's middle dot as C2 B7, read back by Qt's decoder without an
// error), and every row has as many fields as the titles, also the rows of counties never worked
// (which end after the county's name in the report).
struct ListingFileCase {
    const char* reportClass;
    int argument;
    bool dots;  // the listing has never-worked cells
};
class ListingFiles : public ReportPrintTest, public ::testing::WithParamInterface<ListingFileCase> {};

TEST_P(ListingFiles, AreUtf8WithAFieldForEveryTitleOnEveryRow)
{
    TQsoRecord w = Qso("W1ABC", EncodeDayNumber(2020, 3, 1));
    TQsoRecord dl = Qso("DL1ABC", EncodeDayNumber(2020, 3, 2));
    dl.Flags = qfValidForAwards;  // worked, not confirmed
    dl.Band = 3;
    {
        ScopedMessageRecorder quiet;
        ASSERT_TRUE(LoadCountryFileFrom(home.file("SAVE/KORVAL.CTY"), false));
    }
    w.Country = static_cast<std::uint16_t>(CountryNumberOfPrefix("K"));
    dl.Country = static_cast<std::uint16_t>(CountryNumberOfPrefix("DL"));
    w.Zone = 5;
    dl.Zone = 14;
    w.State = StateNumber("MA");
    w.County = CountyNumber("MA", "Middlesex");
    ASSERT_GT(w.State, 0);
    ASSERT_GT(w.County, 0);
    WriteLog({w, dl});
    test::AllBandsAndModes all;
    ScopedMessageRecorder yes(mrYes);
    auto form = Start();
    ASSERT_NE(form->QsoForm(), nullptr);
    TReportForm* report = test::OpenReportOf(*form->QsoForm(), GetParam().reportClass, GetParam().argument);
    ASSERT_NE(report, nullptr);
    const std::size_t titles = report->Report().Heading.Columns.size();
    ASSERT_GT(report->Report().RowCount(), 0);

    const std::string file = home.file("listing.csv");
    SaveThroughFileDialog([&] { report->WritetoFile1->trigger(); }, file);
    ASSERT_TRUE(fs::exists(file));
    const std::string bytes = test::ReadAll(file);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(QByteArray::fromStdString(bytes));
    EXPECT_FALSE(utf8.hasError()) << "the file is not UTF-8";
    if (GetParam().dots) {
        EXPECT_TRUE(text.contains(QChar(0x00B7))) << "a never-worked cell shows the middle dot";
    }

    const auto rows = test::ReadCsv(bytes);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(report->Report().RowCount()) + 1) << "the titles and each line";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(rows[r].size(), titles) << "row " << r << ": " << ::testing::PrintToString(rows[r]);
        // Each field is the report's cell, in its letters.
        const std::string line = r == 0 ? report->Report().Heading.HeadingLine() : report->Report().Lines[r - 1];
        const QStringList cells = FromWin1252(line).split(QLatin1Char('\t'));
        for (std::size_t c = 0; c < titles; ++c)
            EXPECT_EQ(QString::fromStdString(rows[r][c]), c < static_cast<std::size_t>(cells.size()) ? cells[int(c)] : QString())
                << "row " << r << ", field " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(DxccWasWazAndCounties, ListingFiles,
                         ::testing::Values(ListingFileCase{"TCountryListing", 0, true},
                                           ListingFileCase{"TStateListing", 0, true},
                                           ListingFileCase{"TZoneListing", 0, true},
                                           ListingFileCase{"TCountyReport", 1, false}),
                         [](const auto& info) { return std::string(info.param.reportClass) + std::to_string(info.param.argument); });

// The log list's Write to File, a report definition with the QSO's notes: the file is UTF-8 too
// (a note of the program's 8-bit text "Grüße" comes out as its UTF-8 letters).
TEST_F(ReportPrintTest, TheLogListFileIsUtf8)
{
    test::WriteAll(home.file("SAVE/KORVAL.REP"), "[Notes]\r\nSORT=Date\r\nNOTEWIDTH=25\r\nCallsign=\r\nQSO Notes=\r\n");
    TQsoRecord q = Qso("DL1ABC", EncodeDayNumber(2020, 3, 2));
    q.Note = NewNote("Gr\xFC\xDF" "e, 73");
    WriteLog({q});  // the log the note went into frees it
    ScopedMessageRecorder yes(mrYes);
    auto form = Start();
    ASSERT_NE(form->QsoForm(), nullptr);
    form->QsoForm()->Action(cmLogbook)->trigger();
    auto* list = qobject_cast<TLogbook*>(form->ChildWindows()->Window(cwLogbook));
    ASSERT_NE(list, nullptr);
    const std::string file = home.file("list.txt");
    SaveThroughFileDialog([&] { list->WritetoFile1->trigger(); }, file);
    EXPECT_EQ(test::ReadAll(file), "DL1ABC,\"Gr\xC3\xBC\xC3\x9F" "e, 73\"\r\n");
}

// The listing printed to a PDF file without a paper chosen in Print Setup: the page is the paper
// of the desktop's locale (LC_PAPER), Letter (612 x 792 points) on a US desktop, A4 (595 x 842)
// on a German one, as pdftotext -bbox reads the printed file.
struct DesktopPaperCase {
    const char* locale;
    int width, height;  // points
};
class DesktopPaper : public ReportPrintTest, public ::testing::WithParamInterface<DesktopPaperCase> {};

TEST_P(DesktopPaper, IsTheListingsPaper)
{
    const std::string before = std::setlocale(LC_PAPER, nullptr);
    ASSERT_NE(std::setlocale(LC_PAPER, GetParam().locale), nullptr)
        << GetParam().locale << " is missing (scripts/deps.sh generates it)";
    struct Restore {
        std::string locale;
        ~Restore()
        {
            std::setlocale(LC_PAPER, locale.c_str());
            SetReportPrinterSystem(nullptr);
        }
    } restore{before};
    WriteLog({Qso("DL1ABC", EncodeDayNumber(2020, 1, 1))});
    test::AllBandsAndModes all;
    ScopedMessageRecorder yes(mrYes);
    // The printers as the program has them; the PDF file is the one chosen.
    SetReportPrinterSystem(std::make_unique<TQtPrinterSystem>());
    ASSERT_TRUE(ReportDevice().SelectPrinter(std::string(kPdfPrinter) + " on " + kPdfPort, true));
    auto form = Start();
    const std::string html = PrintedCountryListing(*this, *form, "paper.pdf");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(html, m, std::regex("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\"")));
    EXPECT_NEAR(std::stod(m[1]), GetParam().width, 1.0);
    EXPECT_NEAR(std::stod(m[2]), GetParam().height, 1.0);
}

INSTANTIATE_TEST_SUITE_P(UsAndGermanDesktops, DesktopPaper,
                         ::testing::Values(DesktopPaperCase{"en_US.UTF-8", 612, 792},
                                           DesktopPaperCase{"de_DE.UTF-8", 595, 842}),
                         [](const auto& info) { return std::string(info.param.locale).substr(0, 5); });

// Labels previewed first (the setup's Preview), then printed with the preview's own Print: the
// preview's print setup takes Alt+C to its copies field, the PDF file is written, and once the
// preview is closed the QSO window asks whether to date the printed labels, as after a label run
// sent to the printer; Yes dates the QSO and clears its label flag in the log as saved.
TEST_F(ReportPrintTest, LabelsPrintedFromThePreviewAskToDateThePrintedLabels)
{
    WriteLabelLog("K1XYZ");
    test::ScopedPdfPrinter pdfPrinter;
    ScopedReportForms forms;
    ScopedMessageRecorder answers(mrYes);
    auto form = Start();
    ASSERT_NE(form->QsoForm(), nullptr);
    const std::string pdf = home.file("from-preview.pdf");
    bool copiesByAltC = false;
    // Each window comes up once the one before has closed: the setup's OK runs the preview, the
    // print setup's OK asks for the file.
    LabelsThroughPreview(
        *form, [](TMyReportSetup& setup) { EXPECT_EQ(setup.F_Destination->currentText(), QStringLiteral("Preview")); },
        [&](TRPPreviewForm& preview) {
            const auto printOk = [&] {
                test::WithModal<TRPSetupForm>([&] { QTest::mouseClick(preview.SBPrint, Qt::LeftButton); }, [&](TRPSetupForm& print) {
                    // The key goes to the window the operator sees in front (a shortcut
                    // reaches only the active window).
                    print.activateWindow();
                    EXPECT_TRUE(QTest::qWaitForWindowActive(&print));
                    QTest::keyClick(&print, Qt::Key_C, Qt::AltModifier);
                    copiesByAltC = print.focusWidget() == print.CopiesED;
                    QTest::mouseClick(print.OKBB, Qt::LeftButton);
                });
            };
            SaveThroughFileDialog(printOk, pdf);
            QTest::mouseClick(preview.SBDone, Qt::LeftButton);
        });
    EXPECT_TRUE(copiesByAltC) << "Alt+C goes to the copies field of the preview's print setup";
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_NE(test::PdfText(pdf).find("K1XYZ"), std::string::npos);
    const std::vector<std::string> asked = answers.texts();
    EXPECT_NE(std::find(asked.begin(), asked.end(), "Update QSL Date for printed labels and\rclear the print flags?"), asked.end())
        << ::testing::PrintToString(asked);

    form->Save1Click();
    TQsoData log(home.file("SAVE/PRINT.KVL"));
    ASSERT_TRUE(LoadLogFileInto(log, home.file("SAVE/PRINT.KVL"), true, 3));
    ASSERT_EQ(log.Count(), 1);
    EXPECT_NE(log.At(0)->QslSentDate, 0) << "the printed label is dated";
    EXPECT_FALSE(log.At(0)->HasFlag(qfLabelToPrint)) << "its label flag is cleared";
}

// Labels printed to the PDF printer under a name typed without ".pdf" ("labels2"): the file
// written is labels2.pdf, a PDF file the desktop opens as one (it was written as "labels2"). The
// printed labels dated, the log changed and its crash backup counting down, the disk panel counts
// down in the normal colour: red says only that a crash backup failed, as the README says.
TEST_F(ReportPrintTest, LabelsPrintedToThePdfPrinterGetTheirExtensionAndLeaveTheDiskPanelBlack)
{
    WriteLabelLog("K1XYZ");
    test::ScopedPdfPrinter pdfPrinter;
    ScopedMessageRecorder answers(mrYes);
    auto form = Start();
    ASSERT_NE(form->QsoForm(), nullptr);
    const std::string typed = home.file("labels2");
    const auto previous = SetReportSetupAnswer([](bool, TSetupChoice& c) {
        c.Destination = rdPrinter;
        return true;
    });
    SaveThroughFileDialog([&] {
        test::WithModal<TPrintLabelsDialog>([&] { form->QsoForm()->Action(cmPrintQslLabels)->trigger(); },
                                            [](TPrintLabelsDialog& labels) { labels.BtnPrintClick(); });
    }, typed);
    SetReportSetupAnswer(previous);
    EXPECT_FALSE(fs::exists(typed));
    ASSERT_TRUE(fs::exists(typed + ".pdf"));
    EXPECT_NE(test::PdfText(typed + ".pdf").find("K1XYZ"), std::string::npos);

    ASSERT_TRUE(CurrentLog()->Modified()) << "the printed label was dated";
    clock.Advance(5000);
    driver.Fire();
    EXPECT_TRUE(form->PanDisk->text().startsWith(QStringLiteral("Modified["))) << form->PanDisk->text().toStdString();
    EXPECT_FALSE(form->PanDisk->styleSheet().contains(QStringLiteral("red")));
    answers.answer(mrNo);  // not saved at Exit
}

// The report setup of a label run opens on the pages chosen at its last OK: all pages after a
// run whose setup was set to All, pages 2 to 3 after one of 2 to 3 (not "Range 1 to 5" again).
TEST_F(ReportPrintTest, TheLabelSetupKeepsThePagesOfItsLastRun)
{
    WriteLabelLog("K1XYZ");
    test::ScopedPdfPrinter pdfPrinter;
    ScopedReportForms forms;
    ScopedMessageRecorder answers(mrNo);
    auto form = Start();
    ASSERT_NE(form->QsoForm(), nullptr);
    // A label run whose setup is worked by `choose`, its preview closed.
    const auto run = [&](const std::function<void(TMyReportSetup&)>& choose) {
        LabelsThroughPreview(*form, choose, [](TRPPreviewForm& preview) { QTest::mouseClick(preview.SBDone, Qt::LeftButton); });
    };
    const auto typeNumber = [](QSpinBox* box, const char* text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    };
    run([&](TMyReportSetup& setup) {
        setup.F_Range->setFocus();
        QTest::keyClick(setup.F_Range, Qt::Key_Up);
        EXPECT_EQ(setup.F_Range->currentText(), QStringLiteral("All"));
    });
    run([&](TMyReportSetup& setup) {
        EXPECT_EQ(setup.F_Range->currentText(), QStringLiteral("All")) << "the pages of the last run";
        setup.F_Range->setFocus();
        QTest::keyClick(setup.F_Range, Qt::Key_Down);
        typeNumber(setup.F_From, "2");
        typeNumber(setup.F_To, "3");
    });
    run([&](TMyReportSetup& setup) {
        EXPECT_EQ(setup.F_Range->currentText(), QStringLiteral("Range"));
        EXPECT_EQ(setup.F_From->value(), 2);
        EXPECT_EQ(setup.F_To->value(), 3);
        // Back to the first sheets for whatever runs next in this program.
        typeNumber(setup.F_From, "1");
        typeNumber(setup.F_To, "5");
    });
}
