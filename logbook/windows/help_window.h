#pragma once
// The program's help: the README shown in a window of its own, so help works on every desktop
// whether or not it has a program for Markdown files. A search line finds a word in it, and a
// short page tells how the window is used.
#include <QDialog>
#include <QPointer>
#include <string>

class QLabel;
class QLineEdit;
class QTextBrowser;

namespace korval {

class TTypeAheadGuard;

class THelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* parent = nullptr);
    // The guide: the operator's part of a Markdown file (from OperatorPartHeading on; the whole
    // file when it has no such heading); a missing file shows a line that says so.
    void LoadFile(const std::string& path);
    // Scrolls to the section of that heading ("Logging a QSO"); false when the guide has none.
    bool ShowSection(const std::string& heading);
    // The heading the operator's part of the README begins with: above it the README is for
    // those who build Korval.
    static constexpr const char* OperatorPartHeading = "A first year on the air: the operator's guide";
    // The QSO window's own section.
    static constexpr const char* QsoWindowHeading = "Logging a QSO";
    QTextBrowser* Browser() const { return browser_; }
    QLineEdit* SearchText() const { return search_; }
    // What keeps keys typed before the window is seen out of it (they go back to the field they
    // were typed for).
    TTypeAheadGuard* Guard() const { return guard_; }
    // The line naming keys typed ahead that had no field to go back to (hidden while none).
    QLabel* TypedAhead() const { return typedAhead_; }

    // Puts the cursor into the search line ("Search for Help On...").
    void StartSearch();
    // Selects the next place of the search text, from the top again after the last one; false
    // (and says so under the line) when the text is nowhere.
    bool FindNext();
    // Shows how the help window is used ("How to Use Help"); Contents shows the guide again.
    void ShowHowToUse();
    void ShowContents();

    // The field the keys go back to when the help is left (Escape, Close); the help's guard
    // hands keys typed before it is seen back there too.
    void ReturnTo(QWidget* field);

    void done(int result) override;
    // Moves the help off the window of the field the keys went back to, where the screen has room.
    void MakeRoomFor(QWidget* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTextBrowser* browser_;
    QLineEdit* search_;
    QLabel* found_;
    QLabel* typedAhead_;
    TTypeAheadGuard* guard_;
    QPointer<QWidget> returnTo_;
    std::string path_;
};

// The help file the program shows (the README); set once at start-up.
void SetHelpFile(const std::string& path);
const std::string& HelpFile();
// Opens the one help window of the program over parent, or brings it to the front; at the
// section of that heading when one is given (F1 in a window with a section of its own). Keys
// typed on before it is seen go on to the field that had the keys when it was asked for.
THelpWindow* ShowHelp(QWidget* parent, const std::string& section = std::string());

} // namespace korval
