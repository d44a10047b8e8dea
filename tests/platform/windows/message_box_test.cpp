// A question whose No throws something away (a crash backup declined) is left for later by Escape
// and by its window's close: they answer neither Yes nor No. Its buttons answer as ever; other
// questions keep Escape as their No.
#include "platform/windows/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

using namespace korval;

namespace {

struct TLaterCase {
    const char* name;
    bool escapeIsLater;
    std::function<void(QMessageBox&)> answer;
    int expected;
};

void Press(QMessageBox& box, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target && target->window() == &box ? target : static_cast<QWidget*>(&box), key, modifiers);
}

} // namespace

TEST(MessageBox, EscapeOrTheWindowsCloseLeaveAQuestionForLater)
{
    const TLaterCase cases[] = {
        {"Escape", true, [](QMessageBox& b) { Press(b, Qt::Key_Escape); }, mrCancel},
        {"the window closed", true, [](QMessageBox& b) { b.close(); }, mrCancel},
        {"No", true, [](QMessageBox& b) { Press(b, Qt::Key_N, Qt::AltModifier); }, mrNo},
        {"Return", true, [](QMessageBox& b) { Press(b, Qt::Key_Return); }, mrYes},
        {"Escape on another question", false, [](QMessageBox& b) { Press(b, Qt::Key_Escape); }, mrNo},
    };
    for (const TLaterCase& c : cases) {
        SCOPED_TRACE(c.name);
        TMessageRequest request{"Do you want to save this backup log file?", TMsgDlgType::mtWarning, mbYes | mbNo, mbYes};
        request.escapeIsLater = c.escapeIsLater;
        // Answered once the box's first moments (in which it takes no key) are over.
        QTimer::singleShot(800, [&c] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                c.answer(*box);
        });
        EXPECT_EQ(ShowMessageBox(request), c.expected);
    }
}
