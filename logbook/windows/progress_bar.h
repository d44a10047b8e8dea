#pragma once
// The shared progress window: long operations (log load and save, import, export, the country
// editor) set it up with a caption and a maximum, step it once per record and finish it. It stays
// on top of the program's windows, but never over a message or question of the work it measures:
// while one is up the window is gone, and it comes back when the work goes on after it.
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "grids/windows/ovc_meter.h"
#include "logbook/progress.h"
#include "logbook/progress_counter.h"

namespace korval {

class TProgressbar : public QWidget {
    Q_OBJECT
public:
    explicit TProgressbar(QWidget* parent = nullptr);

    void SetUp(const QString& caption, std::int32_t maximum);
    void ShowProgress();
    void NewProgress(std::int32_t position);
    void Finished();

    TOvcMeter* bar() const { return bar_; }
    const TProgressCounter& counter() const { return counter_; }
    // How often the meter was actually changed since SetUp (what stepping costs on screen).
    int meterUpdates() const { return updates_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPercent();
    void showNow();

    TOvcMeter* bar_;
    TProgressCounter counter_;
    int updates_ = 0;
    bool running_ = false;               // between SetUp and Finished
    std::vector<QPointer<QWidget>> over_; // the modal windows up that the window stepped aside for
};

// The progress window as the engines see it (their captions in the program's 8-bit text).
class TProgressWindowSink : public TProgressSink {
public:
    explicit TProgressWindowSink(TProgressbar& w) : w_(w) {}
    void Start(const std::string& caption, int maximum) override;
    void Step() override { w_.ShowProgress(); }
    void Finish() override { w_.Finished(); }

private:
    TProgressbar& w_;
};

// The one progress window of the run (created after the main window); null before.
TProgressbar* ProgressWindow();
void SetProgressWindow(TProgressbar* window);

} // namespace korval
