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

} // namespace korval
