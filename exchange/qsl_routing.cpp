/*
 * Reworks the QSL queue of the log's selection: a QSO is queued when it carries the label-to-print
 * flag, and its QslRoute holds the route. Count tallies the queued QSOs into cells_ by QSL class
 * and route. MarkSameStationOrManager, BuroToDirect and DirectToService walk the log through Pass,
 * which reports progress, while RemoveDuplicates walks the by-call index. All of them change QSOs
 * through edit. CallRange and Covered find a call's QSOs in the by-call index and tell whether a
 * band and mode of that call already has a card received or queued. Each rework returns how many
 * QSOs it changed.
 */
#include "exchange/qsl_routing.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "logbook/call_lookup.h"
#include "logbook/config_record.h"
#include "logbook/qso_data.h"

namespace korval {

namespace {

// The reworks change the QSOs where they stand, as every bulk edit does.
template <class TChange>
void edit(TQsoData& log, TQsoRecord& q, TChange change)
{
    // The change always reports success, so EditInPlace is told every edit took.
    EditInPlace(log.Fields, q, [&change](TQsoRecord& r) {
        change(r);
        return true;
    });
}

// The class numbers index the first dimension of cells_ and the names of ClassName, so their order
// must match both.
enum TQslClass : int { qcNoBuro = 0, qcNoManager = 1, qcUsaManager = 2, qcOtherManager = 3 };
enum TRoute : int { rtBuro = 1, rtService = 2, rtDirect = 3, rtPaid = 4, rtIgnore = 6 };

} // namespace

const char* TQslRouting::ClassName(int cls)
{
    static const char* const names[kClasses] = {"No buro", "No manager", "USA manager", "Other mgr"};
    // A class outside 0..kClasses-1 gets an empty name rather than reading past the table.
    return cls >= 0 && cls < kClasses ? names[cls] : "";
}

int TQslRouting::ClassOf(const TQsoRecord& q)
{
    return QslRouteClass(q.Call.view(), q.Date, q.QslRoute, q.Country, true);
}

bool TQslRouting::Queued(const TQsoRecord& q) { return q.HasFlag(qfLabelToPrint); }

void TQslRouting::Pass(const std::function<void(TQsoRecord&)>& fn)
{
    const auto& qsos = log_.Qsos();
    const double count = static_cast<double>(qsos.size());
    int shown = -1;
    for (std::size_t i = 0; i < qsos.size(); ++i) {
        fn(*qsos[i]);
        // The percent is rounded from the count done so far and is shown only when it changes.
        // With 200 QSOs, the first gives lround(0.5) = 1 and the second gives 1 again, so each
        // percent is reported once. An empty log never enters the loop, so the division by a zero
        // count never happens.
        const int percent = static_cast<int>(std::lround((static_cast<double>(i) + 1) / count * 100));
        if (percent != shown && OnProgress) {
            shown = percent;
            OnProgress(percent);
        }
    }
}

void TQslRouting::Count()
{
    for (auto& row : cells_)
        for (auto& c : row)
            c = 0;
    Pass([this](TQsoRecord& q) {
        // Routes of kRoutes and above have no column and are left out of the tally. ClassOf, the
        // costly test, runs only after the cheap ones pass.
        if (Queued(q) && log_.InSelection(q) && q.QslRoute < kRoutes)
            ++cells_[ClassOf(q)][q.QslRoute];
    });
}

bool TQslRouting::InCell(const TQsoData& log, const TQsoRecord& q, int cls, int route)
{
    // The flag, route and selection tests come first, so QslRouteClass is asked only for QSOs that
    // can fall in the cell.
    return Queued(q) && q.QslRoute == route && log.InSelection(q) && ClassOf(q) == cls;
}

void TQslRouting::CallRange(const TQsoRecord& q, int& first, int& end) const
{
    const TQsoIndex& byCall = log_.ByCall();
    TQsoRecord key;
    key.Call = q.Call;
    // The key carries the call and a time of -0x7fffffff, so Find is asked for the start of that
    // call's QSOs. end then steps forward while the call matches, and first equals end when the
    // call is not in the index.
    key.Time = -0x7fffffff;
    byCall.Find(key, first);
    end = first;
    while (end < byCall.Count() && byCall.At(end)->Call == q.Call)
        ++end;
}

bool TQslRouting::Covered(const TQsoRecord& q) const
{
    int first = 0, end = 0;
    CallRange(q, first, end);
    for (int i = first; i < end; ++i) {
        const TQsoRecord& o = *log_.ByCall().At(i);
        // q itself counts: a queued q is always covered, and so is one with its own card received.
        if (o.Band == q.Band && o.Mode == q.Mode && (o.HasFlag(qfQslReceived) || Queued(o)))
            return true;
    }
    return false;
}

void TQslRouting::Queue(TQsoRecord& q, int route)
{
    edit(log_, q, [route](TQsoRecord& r) {
        r.QslRoute = static_cast<std::uint8_t>(route);
        r.Flags |= qfLabelToPrint;
    });
}

long TQslRouting::MarkSameStationOrManager()
{
    long n = 0;
    const std::uint16_t sentLimit = Config.QslSentCutoff();
    // The unqueued QSOs of the selection by QSL manager, made once when a queued QSO has one.
    std::map<std::string, std::vector<TQsoRecord*>> byManager;
    bool managersKnown = false;
    // Routes run from Paid down to Service, each in its own pass, so the strongest route is spread
    // first.
    for (int route : {rtPaid, rtDirect, rtService}) {
        Pass([&](TQsoRecord& q) {
            if (!Queued(q) || q.QslRoute != route || !log_.InSelection(q))
                return;
            int first = 0, end = 0;
            CallRange(q, first, end);
            for (int i = end - 1; i >= first; --i) {
                TQsoRecord& o = *log_.ByCall().At(i);
                // A QSO routed "Ignore" is the operator's word that it gets no card.
                if (&o == &q || !log_.InSelection(o) || o.QslRoute == rtIgnore || o.QslSentDate > sentLimit)
                    continue;
                // A QSO queued with this route or a higher number is covered by its own flag and
                // is skipped. One queued with a lower number is requeued with this route. For
                // example, a Buro (1) QSO of a station with a Direct (3) QSO becomes Direct.
                if ((!Queued(o) || o.QslRoute >= route) && Covered(o))
                    continue;
                Queue(o, route);
                ++n;
            }
            const std::string manager = GetQslManager(q.Call.view(), q.Date);
            if (manager.empty())
                return;
            // The manager map is built once, at the first queued QSO with a manager, from the QSOs
            // unqueued at that moment. The Queued test below skips those queued since.
            if (!managersKnown) {
                for (TQsoRecord* o : log_.Qsos())
                    if (!Queued(*o) && log_.InSelection(*o)) {
                        std::string m = GetQslManager(o->Call.view(), o->Date);
                        if (!m.empty())
                            byManager[m].push_back(o);
                    }
                managersKnown = true;
            }
            auto it = byManager.find(manager);
            if (it == byManager.end())
                return;
            for (TQsoRecord* o : it->second) {
                // A QSO queued here lies later in the log than q, or stays where it is in the log,
                // and can itself be met later in the same pass as a source.
                if (Queued(*o) || o->QslRoute == rtIgnore || Covered(*o))
                    continue;
                Queue(*o, route);
                ++n;
            }
        });
    }
    return n;
}

long TQslRouting::RemoveDuplicates()
{
    long n = 0;
    const TQsoIndex& byCall = log_.ByCall();
    for (int i = byCall.Count() - 1; i >= 0; --i) {
        TQsoRecord& q = *byCall.At(i);
        if (!Queued(q) || !log_.InSelection(q))
            continue;
        int first = 0, end = 0;
        CallRange(q, first, end);
        for (int k = first; k < end; ++k) {
            const TQsoRecord& o = *byCall.At(k);
            if (&o == &q || !log_.InSelection(o) || o.Band != q.Band || o.Mode != q.Mode)
                continue;
            // The scan runs from the end of the index down. Of two queued QSOs with the same call,
            // band and mode, the one higher in the index is unqueued first, and the lower one then
            // finds no queued partner and stays. So one of a pair survives.
            if (o.HasFlag(qfQslReceived) || Queued(o) || o.QslSentDate != 0) {
                // The mask widens to int, so the result is cut back to the eight flag bits.
                edit(log_, q, [](TQsoRecord& r) { r.Flags = static_cast<std::uint8_t>(r.Flags & ~qfLabelToPrint); });
                ++n;
                break;
            }
        }
    }
    return n;
}

long TQslRouting::BuroToDirect()
{
    long n = 0;
    Pass([&](TQsoRecord& q) {
        // Only QSOs whose class says no buro leave the Buro route. Every other class keeps Buro.
        if (Queued(q) && q.QslRoute == rtBuro && log_.InSelection(q) && ClassOf(q) == qcNoBuro) {
            edit(log_, q, [](TQsoRecord& r) { r.QslRoute = rtDirect; });
            ++n;
        }
    });
    return n;
}

long TQslRouting::DirectToService()
{
    long n = 0;
    Pass([&](TQsoRecord& q) {
        if (!Queued(q) || q.QslRoute != rtDirect || !log_.InSelection(q))
            return;
        const int cls = ClassOf(q);
        // USA-manager and no-buro QSOs stay Direct. Only those without a manager, or with a
        // manager outside the USA, move to Service.
        if (cls == qcNoManager || cls == qcOtherManager) {
            edit(log_, q, [](TQsoRecord& r) { r.QslRoute = rtService; });
            ++n;
        }
    });
    return n;
}

} // namespace korval
