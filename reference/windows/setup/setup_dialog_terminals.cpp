// The terminal pages: the packet TNC, the spot alerts and announcements, the spot patterns and
// colours (Packet1, Packet2), and the RTTY terminal.
#include "reference/windows/setup/setup_dialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "entry/windows/ovc_simple_field.h"
#include "grids/windows/ovc_base_table_cell.h"
#include "base/string_utils.h"
#include "logbook/country_db.h"
#include "logbook/windows/picklist.h"
#include "reference/windows/setup/setup_fields.h"

namespace korval {

namespace {

// Builds the two packet pages and the RTTY page, and handles the spot colour labels and the
// country pick list. Both terminals take their port settings from PortFields, whose offsets are
// relative to a TPortSettings block. Packet adds PacketBlock to each spec, while RTTY passes
// RttyBlock to AddFields and AddBoxGroup. Other fields bind straight to C offsets. Each colour
// label keeps its colour in a "Colour" property: PaintColourLabel sets it and repaints, and
// ColourLabelClick reads it, asks for a new colour and repaints. CountryListingClick appends a
// chosen country prefix to the spotter prefix field.
constexpr std::size_t PacketBlock = TConfigRecord::PacketPortOffset;
constexpr std::size_t RttyBlock = TConfigRecord::RttyPortOffset;

// A terminal's port: kind, port, baud rate, flow control and parity, from the block's base.
std::vector<TFieldSpec> PortFields(const char* prefix, const char* kindCaption, std::vector<std::string> ports)
{
    using P = TPortSettings;
    const std::string p = prefix;
    // The offsets are relative to the start of a TPortSettings block, so each caller must add that
    // block's base.
    return {ChoiceSpec(p + "_Type", kindCaption, bkSel, P::TerminalKindOffset, {"None", "Regular"}),
            ChoiceSpec(p + "_Comport", "Port", bkSel, P::ComPortOffset, std::move(ports)),
            ChoiceSpec(p + "_Baudrate", "Baud rate", bkSel, P::BaudIndexOffset, TncBaudRates),
            ChoiceSpec(p + "_Flow", "Flow control", bkSel, P::FlowControlOffset, FlowControls),
            ChoiceSpec(p + "_Parity", "Parity", bkSel, P::ParityOffset, Parities)};
}

// The Windows RGB macro packs the three channels into the 32-bit form stored in the "Colour"
// property.
std::uint32_t ColourOf(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

} // namespace

void TSetupDialog::BuildPacket1(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    TRows left(grid);
    // Packet ports are the COM ports plus "TCP/IP" and "Msg"; the RTTY list below adds only
    // "TCP/IP".
    std::vector<std::string> ports = ComPorts;
    ports.insert(ports.end(), {"TCP/IP", "Msg"});
    std::vector<TFieldSpec> port = PortFields("TNC", "TNC type", std::move(ports));
    // This shifts each relative port offset into the packet block before binding.
    for (TFieldSpec& item : port)
        item.offset += PacketBlock;
    AddRows(pgPacket1, page, left, port);

    // The alert settings form a second label-and-control column set, starting at grid column 2.
    TRows right(grid, 2);
    // The first three alerts are bound as 32-bit indexes; the band/mode warning uses bkSel.
    const TFieldSpec alerts[] = {
        ChoiceSpec("Packet_talkaction", "Talk messages", bkIndex32, C::TalkActionOffset,
                   {"Ignore", "System Beep", "List in Window", "Beep & show window"}),
        ChoiceSpec("Packet_DXAlert", "DX alert", bkIndex32, C::AnnounceLevelOffset,
                   {"None", "New Country", "New Mode", "New Band/Mode", "All"}),
        ChoiceSpec("Packet_DXVoice", "Announce", bkIndex32, C::AnnounceContentOffset,
                   {"System Beep", "CW announce", "Call", "Band/Call", "Mode/Call", "Band/Mode/Call"}),
        ChoiceSpec("Packet_EndorsedBM", "Band/mode warning", bkSel, C::NewBandModeWarningOffset,
                   {"Adds to Award", "New band or mode", "New band/mode"})};
    AddRows(pgPacket1, page, right, alerts);

    auto* flags = Group(page, "PacketFlagsGroup", "Options");
    auto* flagLay = new QGridLayout(flags);
    // The first two flags live in the packet port block; the rest bind to C offsets.
    const TFieldSpec boxes[] = {
        FlagSpec("packet_soundbell", "Use bell character", PacketBlock + TPortSettings::UseBellOffset),
        FlagSpec("Packet_ShowFunction", "Show function keys", PacketBlock + TPortSettings::ShowFunctionKeysOffset),
        FlagSpec("Packet_IgnoreGray", "Ignore 'Gray' Spots", C::IgnoreGraySpotsOffset),
        FlagSpec("DefQSO_BackupDX", "Backup DX spots", C::BackupSpotsOffset),
        FlagSpec("Packet_ShowOnApp", "Show spot on taskbar", C::SpotOnTaskbarOffset)};
    int i = 0;
    // The boxes are laid out three to a row: i from 0 to 4 gives rows 0, 0, 0, 1, 1 and columns 0,
    // 1, 2, 0, 1.
    AddFields(pgPacket1, flags, boxes, [flagLay, &i](const TFieldSpec&, QWidget* box) {
        flagLay->addWidget(box, i / 3, i % 3);
        ++i;
    });
    // The options group goes below whichever column set is taller, spanning all four columns.
    const int below = std::max(left.Row(), right.Row());
    grid->addWidget(flags, below, 0, 1, 4);
    // The text rows start in column 0, one row below the options group.
    TRows texts(grid, 0, below + 1);
    const TFieldSpec textFields[] = {
        TextSpec("Packet_MsgHandshake", "Message handshake", C::MessageHandshakeOffset, 60),
        TextSpec("Packet_DXCallsign", "Alert callsigns", C::CallAlertListOffset, 60, '!'),
        TextSpec("Packet_OkPrefixes", "Spotter prefixes", C::SpotterFilterOffset, 60, '!')
            .Tip("F1 for Country Listing")};
    const std::vector<QWidget*> fields = AddFields(pgPacket1, page, textFields);
    // Only the spotter prefix field is kept and filtered; CountryListingClick appends to it.
    Packet_OkPrefixes = static_cast<TOvcSimpleField*>(fields[2]);
    Packet_OkPrefixes->installEventFilter(this);
    for (std::size_t f = 0; f < fields.size(); ++f) {
        texts.Add(page, textFields[f].caption, fields[f]);
        // Each text field is widened to span columns 1 to 3 on the row that Add just filled.
        grid->addWidget(fields[f], texts.Row() - 1, 1, 1, 3);
    }
    StretchAfter(grid, texts.Row(), 4);
}

void TSetupDialog::BuildPacket2(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    TRows rows(grid);
    // The terminal line count is a 32-bit value in the packet block (range 100 to 16000); the spot
    // list capacity is 16-bit in C (range 10 to 16000).
    const TFieldSpec sizes[] = {
        NumberSpec("Packet_max_lines", "Terminal lines", bkI32, PacketBlock + TPortSettings::MaxLinesOffset, "99999",
                   100, 16000),
        NumberSpec("Packet_max_putout", "DX spots kept", bkU16, C::SpotListCapacityOffset, "99999", 10, 16000)};
    AddRows(pgPacket2, page, rows, sizes);
    // Each of the four rows pairs a spot pattern (capacity 32, stride 33) with a talk pattern
    // (capacity 20, stride 21); n = 2, for example, binds SpotTemplateOffset + 66 and
    // TalkPatternOffset + 42.
    for (int n = 0; n < 4; ++n) {
        const std::size_t at = static_cast<std::size_t>(n);
        const TFieldSpec patterns[] = {
            TextSpec("Packet_pat" + std::to_string(n + 1), "", C::SpotTemplateOffset + 33 * at, 32),
            TextSpec("packet_talk" + std::to_string(n + 1), "", C::TalkPatternOffset + 21 * at, 20, '!')};
        const std::vector<QWidget*> pair = AddFields(pgPacket2, page, patterns);
        // Only the first row carries the captions for both pattern columns.
        rows.Add(page, n == 0 ? "DX spotting patterns" : "", pair[0]);
        grid->addWidget(Caption(page, n == 0 ? "Warning patterns" : ""), rows.Row() - 1, 2);
        grid->addWidget(pair[1], rows.Row() - 1, 3);
    }
    auto* colours = Group(page, "SpotColourGroup", "Spot colours (click to change)");
    auto* colLay = new QGridLayout(colours);
    const char* const captions[6] = {"New Country", "New Mode", "New band / mode", "Not cnf, different call",
                                     "Nothing special", "No interest"};
    // The six labels are numbered 1 to 6 in their Tag property and laid out in two rows of three;
    // the dialog's event filter receives their clicks.
    for (int c = 0; c < 6; ++c) {
        CLab[c] = new QLabel(QString::fromLatin1(captions[c]), colours);
        CLab[c]->setObjectName(QStringLiteral("CLab%1").arg(c + 1));
        CLab[c]->setProperty("Tag", c + 1);
        CLab[c]->setAutoFillBackground(true);
        CLab[c]->setMargin(3);
        CLab[c]->setCursor(Qt::PointingHandCursor);
        CLab[c]->installEventFilter(this);
        colLay->addWidget(CLab[c], c / 3, c % 3);
    }
    // The colour group takes the row after the last pattern, and the stretch goes on the row below
    // it.
    grid->addWidget(colours, rows.Row(), 0, 1, 4);
    StretchAfter(grid, rows.Row() + 1, 4);
}

void TSetupDialog::BuildRtty(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    TRows rows(grid);
    std::vector<std::string> ports = ComPorts;
    ports.push_back("TCP/IP");
    std::vector<TFieldSpec> port = PortFields("RTTY", "Terminal type", std::move(ports));
    // The line count offset is also relative to the port block, so RttyBlock applies to it too.
    port.push_back(NumberSpec("rtty_max_lines", "Terminal lines", bkI32, TPortSettings::MaxLinesOffset, "99999", 100,
                              16000));
    // RttyBlock is passed as the base for the relative offsets of these specs.
    AddFields(
        pgRtty, page, port, [page, &rows](const TFieldSpec& item, QWidget* control) { rows.Add(page, item.caption, control); },
        RttyBlock);
    const TFieldSpec boxes[] = {
        FlagSpec("rtty_checkspots", "Check for DXspots", TPortSettings::TakesSpotsOffset),
        FlagSpec("RTTY_CheckOtherW", "Announce DX to other window", TPortSettings::AnnounceBothOffset),
        FlagSpec("rtty_soundbell", "Use bell character", TPortSettings::UseBellOffset),
        FlagSpec("rtty_alwaysimmed", "Always in Immediate mode", TPortSettings::AlwaysImmediateOffset),
        FlagSpec("rtty_showfunctions", "Show function keys", TPortSettings::ShowFunctionKeysOffset)};
    // The RTTY flags also use TPortSettings offsets, so the same base is passed.
    QGroupBox* flags = AddBoxGroup(pgRtty, page, "RttyFlagsGroup", "Options", boxes, RttyBlock);
    // The options group sits in column 2 and spans every row of the port fields.
    grid->addWidget(flags, 0, 2, rows.Row(), 1);
    StretchAfter(grid, rows.Row(), 3);
}

// ---- the spot colours and the country list ----

void TSetupDialog::PaintColourLabel(int index, std::uint32_t colour)
{
    QLabel* label = CLab[index];
    // The colour is stored as uint so that ColourLabelClick can read back the exact packed value.
    label->setProperty("Colour", static_cast<uint>(colour));
    QPalette pal = label->palette();
    const QColor c = ScreenQColor(colour);
    // The page's base colour is used as the contrasting half of the label.
    const QColor window = QApplication::palette().color(QPalette::Base);
    // The first two categories show their colour behind the text, the others in the text.
    if (index < 2) {
        pal.setColor(QPalette::Window, c);
        pal.setColor(QPalette::WindowText, window);
    } else {
        pal.setColor(QPalette::Window, window);
        pal.setColor(QPalette::WindowText, c);
    }
    label->setPalette(pal);
}

void TSetupDialog::ColourLabelClick(int index)
{
    // The current colour comes from the label's property, not from its palette.
    const std::uint32_t old = CLab[index]->property("Colour").toUInt();
    QColor colour = ScreenQColor(old);
    bool ok = false;
    // When AskColour is set, it replaces the Qt dialog, editing colour in place and returning
    // whether it was accepted.
    if (AskColour) {
        ok = AskColour(colour);
    } else {
        const QColor chosen = QColorDialog::getColor(colour, this, QStringLiteral("Colour"));
        // On cancel, QColorDialog returns an invalid colour, which makes ok false.
        ok = chosen.isValid();
        colour = chosen;
    }
    // The label is repainted only if the user accepted and the packed RGB value differs.
    if (ok && ColourOf(colour) != old)
        PaintColourLabel(index, ColourOf(colour));
}

void TSetupDialog::CountryListingClick()
{
    // If the country database is not loaded, nothing is offered.
    if (!CountryDb.Loaded())
        return;
    std::vector<std::string> entries;
    // Each entry is the prefix padded to 6 chars, followed by the country name.
    for (std::int32_t i = 1; i < CountryDb.Countries->Count(); ++i)
        entries.push_back(PadRight(CountryPrefix(static_cast<std::uint16_t>(i)), 6) +
                          CountryName(static_cast<std::uint16_t>(i)));
    // The country list's first record is the placeholder "no country": the pick list starts after it.
    const int chosen = AskCountry ? AskCountry(entries, 0) : ShowPicklist(this, "Prefix", *CountryDb.Countries, 1) - 1;
    // A negative result means no country was chosen.
    if (chosen < 0)
        return;
    // The prefix is appended with a comma separator; for example, "DL" plus "F" becomes "DL,F",
    // and an empty field gets just "F".
    std::string text = Packet_OkPrefixes->GetAsString();
    if (!text.empty())
        text += ",";
    // chosen + 1 turns the pick-list index back into a country number, since the list skipped
    // record 0.
    text += CountryPrefix(static_cast<std::uint16_t>(chosen + 1));
    Packet_OkPrefixes->SetAsString(text);
}

} // namespace korval
