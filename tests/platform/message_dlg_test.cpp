#include "platform/message_dlg.h"
#include "platform/windows/win1252.h"

#include <gtest/gtest.h>

TEST(MessageDlg, RecorderAnswersFromItsQueueAndRestores)
{
    {
        korval::ScopedMessageRecorder rec(korval::mrNo);
        rec.answer(korval::mrYes);
        EXPECT_EQ(korval::MessageDlg("Save?", korval::TMsgDlgType::mtConfirmation, korval::mbYes | korval::mbNo), korval::mrYes);
        EXPECT_EQ(korval::MessageDlg("Again?", korval::TMsgDlgType::mtConfirmation, korval::mbYes | korval::mbNo), korval::mrNo);
        EXPECT_EQ(rec.texts(), (std::vector<std::string>{"Save?", "Again?"}));
        {
            korval::ScopedMessageRecorder inner;
            korval::ShowMessage("inner");
            EXPECT_EQ(inner.texts().size(), 1u);
        }
        korval::ShowMessage("outer");
        EXPECT_EQ(rec.texts().back(), "outer");
    }
}

TEST(Win1252, HighRangeDiffersFromLatin1)
{
    const std::string bytes = "\x80\x93\xE9";
    QString text = korval::FromWin1252(bytes);
    EXPECT_EQ(text, QString::fromUtf8("\u20AC\u201C\u00E9"));
    EXPECT_EQ(korval::ToWin1252(text), bytes);
    EXPECT_EQ(korval::ToWin1252(QString::fromUtf8("\u4E2D")), "?");
}

// A line an import kept in UTF-8 because the 8-bit set lacks its letters ("Jiří") shows as those
// letters, not as the bytes read one by one ("JiÅ™Ã­"); 8-bit text beside it, and 8-bit text
// whose bytes would also read as UTF-8 ("JosÃ©"), shows as 8-bit text.
TEST(Win1252, LinesKeptInUtf8ShowAsTheirLetters)
{
    EXPECT_EQ(korval::FromWin1252("Ji\xC5\x99\xC3\xAD|Gr\xFC\xDF" "e"), QString::fromUtf8("Ji\u0159\u00ED|Gr\u00FC\u00DF" "e"));
    EXPECT_EQ(korval::FromWin1252("Jos\xC3\xA9"), QString::fromUtf8("Jos\u00C3\u00A9"));
}

// Text shown that way and edited keeps its letters: the UTF-8 line goes back as UTF-8, an 8-bit
// line as 8 bits, so a note shown and saved unchanged keeps its bytes.
TEST(Win1252, EditedTextKeepsTheLettersTheCharacterSetLacks)
{
    for (const std::string& bytes : {std::string("Ji\xC5\x99\xC3\xAD|Gr\xFC\xDF" "e"), std::string("Gr\xFC\xDF" "e"),
                                    std::string("\xC5\xA0koda|Zden\xC4\x9Bk")})
        EXPECT_EQ(korval::ToWin1252KeepingUtf8(korval::FromWin1252(bytes)), bytes);
    EXPECT_EQ(korval::ToWin1252KeepingUtf8(QString::fromUtf8("Ji\u0159\u00ED")), "Ji\xC5\x99\xC3\xAD");
    EXPECT_EQ(korval::ToWin1252(QString::fromUtf8("Ji\u0159\u00ED")), "Ji?\xED") << "plain conversion as before";
}
