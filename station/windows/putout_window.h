#pragma once
// The DX spot window: the spot list in a grid, one colour per reason, with the commands of its
// pop-up menu (grab and tune, listen, monitor, sort, colours, holding, delete, write to a file).
// Its owner (the cluster terminal) feeds it lines, lets it work at idle time and frees it.
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "station/log_spot_classifier.h"
#include "station/spot_line_queue.h"
#include "station/spot_list.h"
#include "station/spot_parser.h"
#include "station/spot_tuner.h"

class QAction;
class QLabel;
class QMenu;

namespace korval {

class TMyGrid;
class TQSOForm;

inline constexpr int ScannerChannelCount = 15;
inline constexpr const char* NoFreeScannerChannelText = "No free scanner channel available to monitor";

// What the window works with; everything but the spot file may be left out.
struct TPutoutEnv {
    std::string spotFile;                          // SAVE/KORVAL.PUT
    std::function<TQSOForm*()> qsoWindow;          // the QSO window, when there is one
    TSpotAnnouncer* announcer = nullptr;           // the announcement thread
    TSpotRadio* radio = nullptr;                   // the radio; radio commands are off without it
    std::function<void(const std::string&)> talk;  // lines for the talk window
    std::function<void()> viewAnnouncements;       // opens the talk window
    // Asks for the file "Write spots to File" writes; empty cancels. Tests answer here.
    std::function<std::string()> askTextFile;
};

class TPutoutW : public QWidget {
    Q_OBJECT
public:
    explicit TPutoutW(TPutoutEnv env, QWidget* parent = nullptr);
    ~TPutoutW() override;

    // Cluster lines: queued here, parsed at idle time.
    void AddPendingLine(const std::string& line);
    // Every line of a text file as a cluster line; false when it cannot be read.
    bool LoadSpotFile(const std::string& fileName) { return queue_.LoadSpotFile(fileName); }
    // Writes the spots when they changed (the auto-save); true when they were written. A failure
    // is not shown: its text is handed back in `error` (the auto-save says it where it takes no
    // keys).
    bool SaveSpots(std::string& error);
    // The idle work: the pending lines, in one burst.
    void AppIdle();
    void AddSpot(const TSpotRecord& spot);
    // The list's settings from the configuration: capacity, gray spots, alert calls, spotter
    // prefixes, announcement level, spot patterns and the talk action.
    void ReadSettings();
    // The setup was saved: the settings again, and every spot classified by them.
    void SettingsChanged();
    void RecheckAllSpots();
    // With "Ignore 'Gray' Spots" on, the "No interest" spots are removed.
    void DeleteNoInterestSpots();
    // The seven column widths (a settings file merged in the setup); all must be non-zero.
    void ApplyColumnWidths(const std::uint16_t (&widths)[7]);
    void RecheckSpotsForQso(std::uint16_t country);
    // Selects the spot nearest to the radio's frequency and holds the view there.
    void GoToNearestSpot(double kHz);
    // The owner's end: the spots, placement, column widths and sort order are kept.
    void SaveState();

    // Commands (also in the pop-up menu).
    void GrabSpot(bool tune);
    void ReturnToLastFreq();
    void Listen();
    void Monitor();
    void DeleteSpot();
    void ClearAllSpots();
    void DeleteOldSpots();
    void ToggleHolding();
    void SetSortOrder(int order);
    void SetColourGroup(int group);
    void WriteSpotsToFile();
    void CancelAnnouncements();

    TSpotList& List() { return list_; }
    TMyGrid* Grid() const { return DG; }
    QMenu* PopupMenu() const { return popup_; }
    bool holding() const { return holding_; }
    // The spot of a grid row (row 1 is the first spot); null outside the list.
    const TSpotRecord* SpotAt(int row) const;
    QString CaptionText() const;

    TMyGrid* DG = nullptr;
    // What keeps spots from coming (a cluster connection that dropped), in red under the list,
    // taking no keys; hidden while there is nothing to say.
    QLabel* NoticeLine = nullptr;
    // Shows the text in the notice line ("\r" a line break; empty hides it).
    void SayNotice(const std::string& text);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void BuildMenu();
    void UpdateCaption();
    void SpotToQso();
    // The grid's rows, the current one at row (and the top row at top, unless -1); the spot of
    // the row becomes the current one.
    void ShowRow(int row, int top = -1);
    // The last row, shown in the QSO window.
    void GoToNewestSpot();
    // Runs a change of the list; the current spot stays current where the change put it, and
    // one the change took gives its place to the spot that now stands where it stood.
    void KeepingSelection(const std::function<void()>& change);
    const TSpotRecord* CurrentSpot() const;
    // The spot a command acts on: the one the operator pointed at (the right-click whose menu is
    // open, the first click of a double-click) while there is one, else the current one. Null
    // when the spot pointed at has gone meanwhile.
    const TSpotRecord* CommandSpot() const;
    // The grid row of a spot by its arrival number; 0 when it is not listed.
    int RowOfSpot(std::int32_t arrival) const;
    void NoteCurrentSpot();
    void SetHolding(bool on);

    TPutoutEnv env_;
    TLogSpotClassifier classifier_;
    TSpotList list_;
    TSpotTuner tuner_;
    TSpotParser parser_;
    TSpotLineQueue queue_;
    QMenu* popup_ = nullptr;
    std::array<QAction*, 3> colourActions_{};
    std::array<QAction*, 6> sortActions_{};
    QAction* grabTune_ = nullptr;
    QAction* returnFreq_ = nullptr;
    QAction* listen_ = nullptr;
    QAction* viewAnnouncements_ = nullptr;
    bool holding_ = false;
    bool started_ = false;
    // The spot of the current row, named by its arrival number (-1: none), so that the row
    // follows it when spots come, go or are sorted anew.
    std::int32_t current_ = -1;
    // The spot of the row the last button press was on, and the spot the operator points at
    // while a command of his is on its way (both by arrival number, -1: none). Spots keep
    // arriving meanwhile (a cluster sends several a minute) and move the current row.
    std::int32_t pressed_ = -1;
    std::int32_t pointed_ = -1;
};

// "14,025.0": one decimal and thousands separators, as the grid shows frequencies.
std::string FormatSpotFrequency(double kHz);

} // namespace korval
