// The award pages (DXCC, WAS, WAZ, WPX): the bands and modes an award counts, the bands with an
// award of their own, and the kinds of award kept.
#include "reference/windows/setup/setup_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "reference/windows/setup/setup_fields.h"

namespace korval {

void TSetupDialog::BuildAward(QWidget* page, const char* prefix, const char* validName, int award)
{
    const int pageIndex = PageOf(page);
    auto* grid = new QGridLayout(page);
    const std::string p = prefix;
    // Each award's block: valid bands, separate bands and valid modes (16 flags each from band or
    // mode 0), then the award kinds.
    const std::size_t block =
        TConfigRecord::AwardSettingsOffset + TAwardSettings::Size * static_cast<std::size_t>(award);
    const TFieldSpec lists[] = {ChecksSpec(validName, block + 1, 15, BandNames(1, 15, true)),
                                ChecksSpec(p + "separate", block + 17, 15, BandNames(1, 15, true)),
                                ChecksSpec(p + "modes", block + 33, 15, ModeNames(true)),
                                ChecksSpec(p + "Awards", block + 48, 3, {" Mixed", " Mode", " Band"})};
    const char* const captions[4] = {"Valid bands", "Separate award", "Valid modes", "Awards"};
    int c = 0;
    AddFields(pageIndex, page, lists, [page, grid, &captions, &c](const TFieldSpec&, QWidget* list) {
        grid->addWidget(Caption(page, captions[c]), 0, c);
        grid->addWidget(list, 1, c, c == 3 ? 1 : 2, 1);
        ++c;
    });
    StretchAfter(grid, 2, 4);
}

} // namespace korval
