#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "test_support.h"

int main(int argc, char** argv)
{
    // Tests of windows run without a display unless the caller chose a platform.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The window toolkit's own settings (the file dialog's last folder and history) go to a folder
    // of this process, not to the user's, where every test process running at once would share them.
    const korval::test::TempDir config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
