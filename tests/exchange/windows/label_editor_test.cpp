// The label editor: the layout list from the configuration and the layouts file, file layouts
// read-only until copied (Custom1 overwritten only when the operator agrees), units converted and
// not reinterpreted, page sizes kept for named papers, the configuration changed only by OK.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

#include <filesystem>
#include <functional>
#include <fstream>

#include "exchange/label_layout.h"
#include "exchange/windows/label_windows.h"
#include "logbook/config_record.h"
#include "platform/message_dlg.h"
#include "test_support.h"
#include "tests/exchange/label_sheet.h"

using namespace korval;
using namespace korval::test;

namespace {

class LabelEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir.file("SAVE"));
        std::uint8_t b[TLabelLayout::kSize];
        Sheet5160("Avery5160").ToBytes(b);
        std::ofstream(LabelLayoutFileName(), std::ios::binary).write(reinterpret_cast<const char*>(b), sizeof b);
        TLabelLayout c1 = Sheet5160("Avery5160");
        c1.Name = "Custom1";
        c1.LabelWidth = 4.0;
        c1.PaperName = "Custom";
        c1.PageWidth = 8.5;
        c1.PageHeight = 11;
        SetCustomLabelLayout(config, 0, c1);
    }
    TempDir dir;
    ScopedHome home{dir.path()};
    TConfigRecord config;
    ScopedMessageRecorder messages{mrYes};
};

} // namespace

TEST_F(LabelEditorTest, UnitsConvertTheShownValuesAndKeepTheStoredInches)
{
    TLabelEditor e(config);
    ASSERT_EQ(e.CBW->count(), 3);
    EXPECT_EQ(e.CBW->itemText(2), "Avery5160");
    EXPECT_EQ(e.Shown(), 0);
    EXPECT_DOUBLE_EQ(e.F_LabelWidth->value(), 4.0);
    e.F_Units->setCurrentIndex(1);  // mm
    EXPECT_DOUBLE_EQ(e.F_LabelWidth->value(), 101.6);
    EXPECT_EQ(e.F_LabelWidth->decimals(), 2);
    e.SaveAll();
    const TLabelLayout stored = CustomLabelLayout(config, 0);
    EXPECT_EQ(stored.LabelWidth, 4.0);
    EXPECT_EQ(stored.HorzPitch, 2.75);
    EXPECT_EQ(stored.Units, 1);
    // A changed value is taken in the shown unit.
    e.F_LabelWidth->setValue(50.8);
    e.SaveAll();
    EXPECT_DOUBLE_EQ(CustomLabelLayout(config, 0).LabelWidth, 2.0);
}

TEST_F(LabelEditorTest, NamedPaperLeavesThePageSizeAlone)
{
    TLabelEditor e(config);
    EXPECT_TRUE(e.F_PageWidth->isVisibleTo(&e));
    e.SelectLayout(1);  // Custom2 has no paper yet
    EXPECT_FALSE(e.F_PageWidth->isVisibleTo(&e));
    e.SelectLayout(0);
    EXPECT_TRUE(e.F_PageWidth->isVisibleTo(&e));
    e.F_PaperName->setText("A4");
    EXPECT_FALSE(e.F_PageWidth->isVisibleTo(&e));
    e.F_PageWidth->setValue(3.0);  // not taken: the paper has its own size
    e.SaveAll();
    const TLabelLayout stored = CustomLabelLayout(config, 0);
    EXPECT_EQ(stored.PaperName, "A4");
    EXPECT_EQ(stored.PageWidth, 8.5);
}

TEST_F(LabelEditorTest, FileLayoutsAreReadOnlyUntilCopiedWithTheOperatorsConsent)
{
    TLabelEditor e(config);
    e.SelectLayout(2);
    EXPECT_FALSE(e.F_LabelWidth->isEnabled());
    EXPECT_FALSE(e.F_PaperName->isEnabled());
    EXPECT_DOUBLE_EQ(e.F_LabelWidth->value(), 2.625);

    messages.answer(mrNo);
    e.BtnCopyClick();
    EXPECT_EQ(e.Shown(), 2);
    EXPECT_EQ(e.Layouts().Layouts[0].LabelWidth, 4.0) << "Custom1 kept when the operator says no";
    ASSERT_EQ(messages.texts().size(), 1u);

    e.BtnCopyClick();  // yes
    EXPECT_EQ(e.Shown(), 0);
    EXPECT_EQ(e.CBW->currentIndex(), 0);
    EXPECT_TRUE(e.F_LabelWidth->isEnabled());
    TLabelLayout copied = e.Layouts().Layouts[0];
    EXPECT_EQ(copied.Name, "Custom1");
    copied.Name = "Avery5160";
    EXPECT_EQ(copied, Sheet5160("Avery5160"));

    // From Custom1 the copy goes to Custom2 without a question.
    e.BtnCopyClick();
    EXPECT_EQ(e.Shown(), 1);
    EXPECT_EQ(messages.texts().size(), 2u);
    EXPECT_EQ(e.Layouts().Layouts[1].LabelWidth, 2.625);
}

// Edits, a refused preview and a font chosen leave the configuration as it was until OK; Cancel
// leaves it so. OK writes what the operator changed and nothing else: what changed in the record
// meanwhile (a window's height) stays.
TEST_F(LabelEditorTest, OnlyOkWritesAndOnlyWhatWasChanged)
{
    const TConfigRecord before = config;
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        config = before;
        TLabelEditor e(config);
        e.F_NumAcross->setValue(5);
        e.F_LabMaxQSOs->setValue(7);
        e.AskFont = [](QFont& font, TColor& colour) {
            font.setPointSize(20);
            colour = RGB(255, 0, 0);
            return true;
        };
        QTest::mouseDClick(static_cast<QWidget*>(e.F_LabBodyFontName), Qt::LeftButton);
        const std::size_t told = messages.texts().size();
        e.BtnPreviewClick();
        ASSERT_EQ(messages.texts().size(), told + 1);
        EXPECT_NE(messages.texts().back().find("inches wide, the page only 8.500"), std::string::npos)
            << messages.texts().back();
        EXPECT_TRUE(config == before) << "nothing written before OK";
        config.SetQsoWindowSize(4);  // the QSO window made taller meanwhile
        if (ok)
            e.BtnOK->click();
        else
            e.BtnCancel->click();
        TConfigRecord expected = before;
        expected.SetQsoWindowSize(4);
        if (ok) {
            EXPECT_EQ(CustomLabelLayout(config, 0).NumAcross, 5);
            const TLabelSettings s = TLabelSettings::FromConfig(config);
            EXPECT_EQ(s.MaxQsos, 7);
            EXPECT_EQ(s.BodyFont.Size, 20);
            EXPECT_EQ(s.BodyFont.Color, RGB(255, 0, 0));
            TLabelLayout custom1 = CustomLabelLayout(expected, 0);
            custom1.NumAcross = 5;
            SetCustomLabelLayout(expected, 0, custom1);
            expected.Bytes()[label_cfg::MaxQsos] = 7;
            std::memcpy(expected.Bytes() + label_cfg::BodyFont, config.Bytes() + label_cfg::BodyFont, label_cfg::FontSize);
        }
        for (std::size_t i = 0; i < TConfigRecord::Size; ++i)
            ASSERT_EQ(config.Bytes()[i], expected.Bytes()[i]) << "byte " << i;
    }
}

TEST_F(LabelEditorTest, DamagedLayoutsFileIsReportedAndTheGoodRecordsKept)
{
    std::ofstream(LabelLayoutFileName(), std::ios::binary | std::ios::app).write("\x33\x33\x33", 3);
    TLabelEditor e(config);
    EXPECT_EQ(e.CBW->count(), 3);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_NE(messages.texts()[0].find("3 bytes"), std::string::npos);
}

// The label font dialog: the font lists with a colour beside them. OK gives both; Escape in the
// font lists cancels the whole dialog (and does not leave it open without its lists).
TEST(LabelFontDialog, OkGivesTheFontAndItsColourAndEscapeCancels)
{
    auto answerWith = [](const std::function<void(QDialog&)>& answer) {
        QTimer::singleShot(0, [answer] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            answer(*d);
        });
    };
    QFont font(QStringLiteral("DejaVu Sans"), 10);
    TColor colour = RGB(0, 0, 0);
    answerWith([](QDialog& d) {
        auto* fonts = d.findChild<QFontDialog*>();
        ASSERT_NE(fonts, nullptr);
        fonts->setCurrentFont(QFont(QStringLiteral("DejaVu Serif"), 14));
        // The colour button opens the colour dialog, answered with red.
        QTimer::singleShot(0, [] {
            auto* colours = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(colours, nullptr);
            colours->setCurrentColor(Qt::red);
            colours->accept();
        });
        d.findChild<QPushButton*>(QStringLiteral("ColourButton"))->click();
        d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    ASSERT_TRUE(AskLabelFont(font, colour, nullptr));
    EXPECT_EQ(font.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(font.pointSize(), 14);
    EXPECT_EQ(colour, RGB(255, 0, 0));

    bool closedByEscape = false;
    answerWith([&closedByEscape](QDialog& d) {
        bool closed = false;
        QObject::connect(&d, &QDialog::finished, [&closed] { closed = true; });
        // Escape pressed in the family list reaches the font part of the dialog.
        QWidget* list = d.findChild<QFontDialog*>()->findChild<QAbstractItemView*>();
        ASSERT_NE(list, nullptr);
        QTest::keyClick(list, Qt::Key_Escape);
        closedByEscape = closed;
        if (!closed)
            d.reject();  // lets the test end
    });
    EXPECT_FALSE(AskLabelFont(font, colour, nullptr));
    EXPECT_TRUE(closedByEscape) << "Escape closed the dialog";
    EXPECT_EQ(colour, RGB(255, 0, 0)) << "a cancelled dialog changes nothing";
}
