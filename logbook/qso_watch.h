#pragma once
// A logged QSO held across work that may change the log under it: a question whose Yes saves an
// edit (which gives the edited QSO a new record), an import, a delete. The watch follows the QSO
// to its new record and lets go of it when it leaves the log, so that what is done after the work
// is done to the QSO meant, or to none.
#include <algorithm>
#include <functional>
#include <vector>

#include "logbook/qso_data.h"
#include "logbook/qso_observer.h"

namespace korval {

class TQsoWatch : public TQsoObserver {
public:
    TQsoWatch(TQsoData* log, const TQsoRecord* rec) : log_(log), rec_(const_cast<TQsoRecord*>(rec))
    {
        if (log_)
            log_->AddObserver(this);
    }
    ~TQsoWatch() override
    {
        if (log_)
            log_->RemoveObserver(this);
    }
    TQsoWatch(const TQsoWatch&) = delete;
    TQsoWatch& operator=(const TQsoWatch&) = delete;

    // The QSO's record now; null once it left the log.
    TQsoRecord* Get() const { return rec_; }

    void QsoInserted(TQsoRecord*) override {}
    void QsoReplaced(TQsoRecord* old, TQsoRecord* rec) override
    {
        if (old == rec_)
            rec_ = rec;
    }
    void QsoDeleting(TQsoRecord* rec) override
    {
        if (rec == rec_)
            rec_ = nullptr;
    }
    void QsosRemoving(const std::vector<TQsoRecord*>& gone) override
    {
        if (rec_ && std::binary_search(gone.begin(), gone.end(), rec_, std::less<TQsoRecord*>()))
            rec_ = nullptr;
    }
    void QsosReset() override {}
    void LogGone() override
    {
        log_ = nullptr;
        rec_ = nullptr;
    }

private:
    TQsoData* log_;
    TQsoRecord* rec_;
};

// The whole log watched by what shows, counts or reads its QSOs (a window's counts, a print):
// every change of a QSO, in place or not, and of the selection is told to changed, and the log's
// going to gone (after which the log is no more). Both are told while the logbook is at its work:
// they note what they must do and do it later, and add or remove no observer of the log.
class TLogWatch : public TQsoObserver {
public:
    TLogWatch(TQsoData* log, std::function<void()> changed, std::function<void()> gone = {})
        : log_(log), changed_(std::move(changed)), gone_(std::move(gone))
    {
        if (log_)
            log_->AddObserver(this);
    }
    ~TLogWatch() override
    {
        if (log_)
            log_->RemoveObserver(this);
    }
    TLogWatch(const TLogWatch&) = delete;
    TLogWatch& operator=(const TLogWatch&) = delete;

    // The log watched; null once it went.
    TQsoData* Log() const { return log_; }

    void QsoInserted(TQsoRecord*) override { Changed(); }
    void QsoDeleting(TQsoRecord*) override { Changed(); }
    void QsosRemoving(const std::vector<TQsoRecord*>&) override { Changed(); }
    void QsosReset() override { Changed(); }
    void QsosEdited() override { Changed(); }
    void SelectionChanged() override { Changed(); }
    void LogGone() override
    {
        log_ = nullptr;
        if (gone_)
            gone_();
    }

private:
    void Changed()
    {
        if (changed_)
            changed_();
    }
    TQsoData* log_;
    std::function<void()> changed_;
    std::function<void()> gone_;
};

} // namespace korval
