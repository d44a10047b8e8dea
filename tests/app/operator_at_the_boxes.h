#pragma once
// The operator at the program's own boxes and file dialogs as they come up, one after the other:
// he reads each for a second and answers it with keys (Return, Escape, a button's Alt letter, a
// name typed into a file dialog), or closes its window as the window manager's close does. A box
// or dialog the script does not expect is left with Escape (and counted), so that a test of a
// fault ends instead of waiting for ever.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/message_dlg.h"
#include "platform/windows/message_box.h"
#include "platform/windows/win1252.h"

namespace korval::test {

class OperatorAtTheBoxes {
public:
    using TAnswer = std::function<void(QWidget&)>;
    // An operator reads a box before he answers it (longer than the box's first moments, in
    // which it takes no key).
    static constexpr int kReadMs = 1000;

    OperatorAtTheBoxes()
    {
        previous_ = SetMessageHandler([this](const TMessageRequest& req) {
            texts_.push_back(req.text);
            return ShowMessageBox(req);
        });
        QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
        poll_.start(10);
    }
    ~OperatorAtTheBoxes() { SetMessageHandler(previous_); }
    OperatorAtTheBoxes(const OperatorAtTheBoxes&) = delete;
    OperatorAtTheBoxes& operator=(const OperatorAtTheBoxes&) = delete;

    // The next window to come up: a box whose text begins with `begins` (line breaks as "\r"),
    // or a file dialog where `begins` is "File dialog"; answered so.
    void Then(std::string begins, TAnswer answer) { steps_.push_back({std::move(begins), std::move(answer)}); }

    static TAnswer Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        return [key, modifiers](QWidget& w) {
            QWidget* target = QApplication::focusWidget();
            if (!target || target->window() != &w)
                target = &w;
            QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
        };
    }
    // A file dialog: the name typed into its name field, then Return.
    static TAnswer TypeName(const std::string& name)
    {
        return [name](QWidget& w) {
            auto* edit = w.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromStdString(name));
            QTest::keyClick(edit, Qt::Key_Return);
        };
    }
    // The window manager's close.
    static TAnswer CloseWindow()
    {
        return [](QWidget& w) { w.close(); };
    }

    // What came up, in order: the boxes' texts and "File dialog" for each file dialog.
    const std::vector<std::string>& Seen() const { return seen_; }
    // The texts of the boxes asked (those of every box, shown or not yet).
    const std::vector<std::string>& Texts() const { return texts_; }
    bool AllAnswered() const { return steps_.empty() && unexpected_ == 0; }

private:
    struct TStep {
        std::string begins;
        TAnswer answer;
    };
    static std::string Describe(QWidget& w)
    {
        if (auto* box = qobject_cast<QMessageBox*>(&w))
            return ToWin1252(box->text().replace(QLatin1Char('\n'), QLatin1Char('\r')));
        return "File dialog";
    }
    void Poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == last_ || !(qobject_cast<QMessageBox*>(w) || qobject_cast<QFileDialog*>(w)))
            return;
        last_ = w;
        const std::string seen = Describe(*w);
        seen_.push_back(seen);
        TAnswer answer = Key(Qt::Key_Escape);
        if (steps_.empty()) {
            ++unexpected_;
            ADD_FAILURE() << "not expected: " << seen;
        } else {
            TStep step = std::move(steps_.front());
            steps_.pop_front();
            EXPECT_EQ(seen.rfind(step.begins, 0), 0u) << seen << "\r--- expected to begin ---\r" << step.begins;
            answer = std::move(step.answer);
        }
        QPointer<QWidget> up(w);
        QTimer::singleShot(kReadMs, w, [up, answer] {
            if (up && up->isVisible())
                answer(*up);
        });
    }

    TMessageHandler previous_;
    QTimer poll_;
    QPointer<QWidget> last_;
    std::deque<TStep> steps_;
    std::vector<std::string> seen_, texts_;
    int unexpected_ = 0;
};

} // namespace korval::test
