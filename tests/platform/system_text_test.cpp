// The system's texts (error texts of the C library and the libraries beside it) taken in the
// desktop's encoding into the program's text, and shown by the windows as the desktop wrote them.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/system_text.h"
#include "platform/windows/win1252.h"
#include "test_support.h"

namespace korval {
namespace {

struct SystemTextCase {
    const char* name;
    const char* locale;
    std::string text;     // as the system gives it
    std::string program;  // the program's text of it
};

class SystemTextTable : public ::testing::TestWithParam<SystemTextCase> {};

TEST_P(SystemTextTable, ComesInAsTheDesktopWroteIt)
{
    const SystemTextCase& c = GetParam();
    test::ScopedLocale desktop(c.locale);
    if (!desktop.Ok())
        GTEST_SKIP() << "no locale " << c.locale;
    const std::string program = SystemText(c.text);
    EXPECT_EQ(program, c.program);
    // Shown: the characters the system meant, whichever way the program holds them.
    if (c.text.find('\xFF') == std::string::npos) {
        EXPECT_EQ(FromWin1252(program), QString::fromUtf8(c.text.data(), static_cast<qsizetype>(c.text.size())));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, SystemTextTable,
    ::testing::Values(
        SystemTextCase{"English", "C", "No space left on device", "No space left on device"},
        SystemTextCase{"German", "de_DE.UTF-8", "Auf dem Ger\xC3\xA4t ist kein Speicherplatz mehr verf\xC3\xBCgbar",
                       "Auf dem Ger\xE4t ist kein Speicherplatz mehr verf\xFCgbar"},
        SystemTextCase{"GermanSharpS", "de_DE.UTF-8", "Datei zu gro\xC3\x9F", "Datei zu gro\xDF"},
        // Characters the 8-bit set lacks: the text stays UTF-8, which the windows show as such.
        SystemTextCase{"Russian", "ru_RU.UTF-8", "\xD0\x9D\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB5\xD1\x81\xD1\x82\xD0\xB0",
                       "\xD0\x9D\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB5\xD1\x81\xD1\x82\xD0\xB0"},
        SystemTextCase{"MixedScripts", "de_DE.UTF-8", "Ger\xC3\xA4t \xD0\x94", "Ger\xC3\xA4t \xD0\x94"},
        // Text a library wrote in UTF-8 while the desktop's encoding is plain ASCII.
        SystemTextCase{"Utf8UnderC", "C", "/home/j\xC3\xBCrgen/lib.so", "/home/j\xFCrgen/lib.so"},
        // A byte that is no character of the desktop's encoding stays the byte it was.
        SystemTextCase{"StrayByte", "de_DE.UTF-8", "bad \xFF byte", "bad \xFF byte"}),
    [](const ::testing::TestParamInfo<SystemTextCase>& info) { return std::string(info.param.name); });

// The C library's own text of an error, on a German desktop, shown as German.
TEST(SystemErrorText, TheCLibrarysTextOnAGermanDesktop)
{
    test::ScopedLocale desktop("de_DE.UTF-8");
    const QString german = QString::fromUtf8("Auf dem Ger\u00E4t ist kein Speicherplatz mehr verf\u00FCgbar");
    if (!desktop.Ok() || QString::fromUtf8(std::strerror(ENOSPC)) != german)
        GTEST_SKIP() << "no German locale or no German texts of the C library";
    EXPECT_EQ(FromWin1252(SystemErrorText(ENOSPC)), german);
}

} // namespace
} // namespace korval
