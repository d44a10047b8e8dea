/*
 * Lets the operator pick one mode and one band for a report from two check lists that act like
 * radio groups, each with ALL at index 0. The constructor fills both lists, checks ALL in each and
 * routes every state change into StateChanged. StateChanged keeps one item checked per list and
 * records the chosen indices in mode_ and band_. Choosing a specific item in one list puts the
 * other list back to ALL. The syncing_ flag lets StateChanged ignore the state changes that its
 * own SetStates calls raise.
 */
#include "exchange/windows/get_report_mode.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include "grids/windows/ovc_check_list.h"
#include "logbook/bands_modes.h"
#include "base/string_utils.h"
#include "logbook/windows/form_fonts.h"

namespace korval {

namespace {

// A check list that asks for the room of all its items, so no choice needs scrolling.
class TChoiceList : public TOvcCheckList {
public:
    using TOvcCheckList::TOvcCheckList;
    QSize sizeHint() const override
    {
        // Width is the widest item text plus twice the item height, plus the frame on both sides.
        // Height is one item height per row, so 4 rows of height 16 with a frame width of 1 give
        // 4*16 + 2 = 66.
        int widest = 0;
        for (int i = 0; i < Items().Count(); ++i)
            widest = std::max(widest, fontMetrics().horizontalAdvance(QString::fromLatin1(Items()[i].c_str())));
        const int frame = 2 * frameWidth();
        return {widest + 2 * ItemHeight() + frame, ItemHeight() * Items().Count() + frame};
    }
    // Returning the full size here as well stops a layout from squeezing the list below the room
    // of all its items.
    QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace

TGetReportMode::TGetReportMode(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Select Band/Mode");
    CL_station_modes = new TChoiceList(this);
    CL_station_modes->setObjectName("CL_station_modes");
    for (const char* m : {"ALL", "PHO", "CW", "RTTY"})
        CL_station_modes->Items().Add(m);
    CL_station_bands = new TChoiceList(this);
    CL_station_bands->setObjectName("CL_station_bands");
    // The two leading spaces make ALL five characters wide, the width that PadLeft is given for
    // the band names.
    CL_station_bands->Items().Add("  ALL");
    // Band b lands at list index b, so a list index is a band number and index 0 means all bands.
    for (int b = 1; b <= BandCount; ++b)
        CL_station_bands->Items().Add(PadLeft(BandName(b), 5));
    for (TOvcCheckList* l : {CL_station_modes, CL_station_bands}) {
        // Both lists start on ALL.
        l->SetStates(0, cbChecked);
        // The old state is dropped: StateChanged only learns whether the item is now checked.
        l->OnStateChange = [this](TOvcCheckList* list, int index, TCheckBoxState, TCheckBoxState state) {
            StateChanged(list, index, state == cbChecked);
        };
    }
    BtnOk = new QPushButton("OK", this);
    BtnOk->setDefault(true);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel("Mode", this), 0, 0);
    g->addWidget(new QLabel("Band", this), 0, 1);
    g->addWidget(CL_station_modes, 1, 0, Qt::AlignTop);
    g->addWidget(CL_station_bands, 1, 1);
    g->addWidget(BtnOk, 2, 0, 1, 2, Qt::AlignHCenter);
}

void TGetReportMode::showEvent(QShowEvent* e)
{
    SetFormFont(this);
    // Room for the caption beside the title bar's buttons.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 120);
    QDialog::showEvent(e);
}

void TGetReportMode::Choose(TOvcCheckList* list, int index) { list->SetStates(index, cbChecked); }

void TGetReportMode::StateChanged(TOvcCheckList* list, int index, bool checked)
{
    // SetStates below raises further state changes. While syncing_ is set, those re-entries return
    // at once instead of running this logic again.
    if (syncing_)
        return;
    syncing_ = true;
    const bool modes = list == CL_station_modes;
    // chosen aliases mode_ or band_, depending on which list changed.
    int& chosen = modes ? mode_ : band_;
    // Checking an item unchecks all others in its list. Example: checking CW (index 2) in the
    // modes also resets the bands to ALL and band_ to 0. Checking ALL (index 0) leaves the other
    // list alone. Unchecking an item that is not the chosen one changes nothing.
    if (checked) {
        chosen = index;
        for (int i = 0; i < list->Items().Count(); ++i)
            if (i != index)
                list->SetStates(i, cbUnchecked);
        if (index != 0) {
            TOvcCheckList* other = modes ? CL_station_bands : CL_station_modes;
            for (int i = 1; i < other->Items().Count(); ++i)
                other->SetStates(i, cbUnchecked);
            other->SetStates(0, cbChecked);
            (modes ? band_ : mode_) = 0;
        }
    } else if (index == chosen) {
        list->SetStates(index, cbChecked);  // one item stays checked
    }
    // Cleared on the single exit path, so the next change by the operator is handled again.
    syncing_ = false;
}

} // namespace korval
