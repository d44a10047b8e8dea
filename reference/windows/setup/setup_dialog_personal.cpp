// The personal and station pages: the own call, address, locator and position, the formats of
// dates and distances, the worked and mailed cut-offs; the station's bands and modes, the grid
// square length, the rotator and the band decoder.
#include "reference/windows/setup/setup_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

#include "entry/windows/ovc_numeric_field.h"
#include "entry/windows/ovc_picture_field.h"
#include "grids/windows/ovc_check_list.h"
#include "grids/windows/popup_box.h"
#include "base/string_utils.h"
#include "logbook/configured_formats.h"
#include "logbook/position.h"
#include "platform/message_dlg.h"
#include "reference/windows/setup/setup_fields.h"

namespace korval {

// Builds the personal page as rows of one page grid, with columns 1 to 3 holding controls.
void TSetupDialog::BuildPersonal(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    TRows rows(grid);
    const TFieldSpec head[] = {
        TextSpec("Personal_Callsign", "Callsign", C::OwnCallOffset, C::OwnCallCapacity, '!', 12),
        ChoiceSpec("Personal_UserLevel", "User level", bkSel, C::UserLevelOffset, {"Regular", "Advanced", "Expert"})};
    AddRows(pgPersonal, page, rows, head);
    for (int line = 0; line < 4; ++line) {
        const TFieldSpec address[] = {TextSpec("Personal_Addr" + std::to_string(line + 1),
                                               line == 0 ? "Name and address" : "",
                                               C::AddressOffset + 41 * static_cast<std::size_t>(line), 40)};
        AddFields(pgPersonal, page, address, [page, grid, &rows](const TFieldSpec& item, QWidget* control) {
            rows.Add(page, item.caption, control);
            // Row() - 1 is the row that rows.Add just filled. Adding the control again moves it so
            // it spans columns 1 to 3.
            grid->addWidget(control, rows.Row() - 1, 1, 1, 3);
        });
    }
    const TFieldSpec locator[] = {
        PictureSpec("Personal_grid", "Grid locator", C::OwnGridOffset, C::OwnGridCapacity, "!!99ll")};
    // The locator table holds one spec, so element 0 is its field.
    Personal_grid = static_cast<TOvcPictureField*>(AddFields(pgPersonal, page, locator)[0]);
    GridToPosBtn = new QToolButton(page);
    GridToPosBtn->setObjectName(QStringLiteral("GridToPosBtn"));
    GridToPosBtn->setText(QStringLiteral("Calculate from Grid"));
    PosToGridBtn = new QToolButton(page);
    PosToGridBtn->setObjectName(QStringLiteral("PosToGridBtn"));
    PosToGridBtn->setText(QStringLiteral("Calculate from Long/Lat"));
    connect(GridToPosBtn, &QToolButton::clicked, this, &TSetupDialog::GridToPositionClick);
    connect(PosToGridBtn, &QToolButton::clicked, this, &TSetupDialog::PositionToGridClick);
    // GridToPosBtn sits on the locator row, and PosToGridBtn is placed in column 3 of the same
    // row.
    rows.Add(page, "Grid locator", Personal_grid, GridToPosBtn);
    grid->addWidget(PosToGridBtn, rows.Row() - 1, 3);
    // The coordinate fields are made without AddFields, so no table binding covers them. Each
    // holds a magnitude up to 180 or 90, and its wheel gives the direction (East/West,
    // North/South).
    Personal_Longitude = NumberField(page, "Personal_Longitude", "###.###", 0, 180, true);
    Personal_longsign = Choice(page, "Personal_longsign", {"East", "West"});
    Personal_Latitude = NumberField(page, "Personal_Latitude", "##.###", 0, 90, true);
    Personal_latsign = Choice(page, "Personal_latsign", {"North", "South"});
    // These filters send the coordinate fields' events to the dialog's eventFilter.
    Personal_Longitude->installEventFilter(this);
    Personal_Latitude->installEventFilter(this);
    rows.Add(page, "Longitude", Personal_Longitude, Personal_longsign);
    rows.Add(page, "Latitude", Personal_Latitude, Personal_latsign);
    const TFieldSpec formats[] = {
        ChoiceSpec("Personal_DateFormat", "Date format", bkSel, C::DateFormatOffset,
                   {"mm/dd/yyyy", "dd/mm/yyyy", "yyyy-mm-dd"}),
        ChoiceSpec("Personal_UnitFormat", "Distance unit", bkSel, C::DistanceUnitOffset, {"Mi", "Km"})};
    AddRows(pgPersonal, page, rows, formats);
    // Makes a date-type picture field masked with the configured date format and 11 characters
    // wide. The two cut-off fields made with it are not bound through AddFields either.
    auto dateField = [page](const char* name) {
        auto* f = new TOvcPictureField(page);
        f->setObjectName(QString::fromLatin1(name));
        f->SetDataType(pftDate);
        f->SetPictureMask(DateFormatString());
        f->setProperty("Chars", 11);
        return f;
    };
    F_WorkedCutoff = dateField("F_WorkedCutoff");
    F_MailedCutoff = dateField("F_MailedCutoff");
    rows.Add(page, "Worked cutoff", F_WorkedCutoff);
    rows.Add(page, "Mailed cutoff", F_MailedCutoff);
    StretchAfter(grid, rows.Row(), 4);
}

void TSetupDialog::BuildStation(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    // The band and mode lists have 15 flags from index 1 of their arrays. The VUCC list has 6
    // flags from VuccBandOffset itself, captioned with the names of bands 10 to 15.
    const TFieldSpec lists[] = {ChecksSpec("CL_station_bands", C::StationBandOffset + 1, 15, BandNames(1, 15, true)),
                                ChecksSpec("CL_station_modes", C::StationModeOffset + 1, 15, ModeNames(true)),
                                ChecksSpec("CL_VUCC_bands", C::VuccBandOffset, 6, BandNames(10, 15, true))};
    const std::vector<QWidget*> checks = AddFields(pgStation, page, lists);
    grid->addWidget(Caption(page, "Station bands"), 0, 0);
    grid->addWidget(Caption(page, "Station modes"), 0, 1);
    grid->addWidget(Caption(page, "VUCC bands"), 0, 2);
    // The band and mode lists span rows 1 to 3. The VUCC list takes only row 1, so the grid-square
    // box fits under it at row 2.
    grid->addWidget(checks[0], 1, 0, 3, 1);
    grid->addWidget(checks[1], 1, 1, 3, 1);
    grid->addWidget(checks[2], 1, 2);

    auto* squares = Group(page, "GridGroup", "Grid squares");
    auto* squaresLay = new QGridLayout(squares);
    // The grid-square length choice is made without AddFields, so it has no table binding.
    F_GridSelection = Choice(squares, "F_GridSelection", {"2 chars", "4 chars", "6 chars"});
    // The TRows is only needed to place this single captioned row.
    TRows(squaresLay).Add(squares, "Length", F_GridSelection);
    grid->addWidget(squares, 2, 2);

    auto* rotator = Group(page, "RotatorGroup", "Rotator");
    TRows rotRows(new QGridLayout(rotator));
    const TFieldSpec rotatorFields[] = {
        ChoiceSpec("Rotator_type", "Type", bkSel, C::RotatorKindOffset,
                   {"None", "SARtek1", "Hygn DCU1", "Orion M2", "HD-1780"}),
        ChoiceSpec("Rotator_port", "Port", bkSel, C::RotatorPortOffset, ComPorts)};
    AddRows(pgStation, rotator, rotRows, rotatorFields);
    grid->addWidget(rotator, 1, 3);

    auto* decoder = Group(page, "BandDecoderGroup", "Band decoder");
    TRows decRows(new QGridLayout(decoder));
    const TFieldSpec decoderFields[] = {
        ChoiceSpec("F_Band_type", "Type", bkSel, C::BandDecoderOffset, {"None", "Top Ten"}),
        ChoiceSpec("F_Band_Port", "Port", bkSel, C::BandDecoderPortOffset, {"LPT1", "LPT2", "LPT3"}),
        ChoiceSpec("F_Band_sel", "Bands", bkSel, C::BandDecoderKindOffset, {"160m-10m", "160m-6m", "6m-23cm"})};
    AddRows(pgStation, decoder, decRows, decoderFields);
    grid->addWidget(decoder, 2, 3);
    StretchAfter(grid, 3, 4);
}

// ---- the locator and the position ----

void TSetupDialog::GridToPositionClick()
{
    // The locator is trimmed of spaces before conversion.
    const std::string grid = TrimSpaces(Personal_grid->GetAsString());
    double lon = 0, lat = 0;
    // On success, both coordinate fields and their direction wheels are overwritten.
    if (GridToPosition(grid, lon, lat)) {
        SetCoordField(Personal_Longitude, Personal_longsign, lon);
        SetCoordField(Personal_Latitude, Personal_latsign, lat);
    } else if (!grid.empty()) {
        MessageDlg("Bad Grid locator", TMsgDlgType::mtWarning, mbOK);
    }
}

void TSetupDialog::PositionToGridClick()
{
    // Reads each coordinate from its field and direction wheel, and replaces the locator with
    // whatever PositionToGrid returns, with no check here.
    Personal_grid->SetAsString(PositionToGrid(GetCoordField(Personal_Longitude, Personal_longsign),
                                              GetCoordField(Personal_Latitude, Personal_latsign)));
}

} // namespace korval
