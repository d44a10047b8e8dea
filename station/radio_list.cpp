/*
 * Reads, writes and creates radio definitions as INI files, one per model. LoadItem rebuilds a
 * definition from four kinds of section: GENERAL, one "RC-<command name>" section per command, one
 * "RF-<field name>" section per field, and MODES keyed by mode name. SaveItem writes the same
 * layout back, so the name tables in radio_definition.cpp decide the section and value names on
 * both sides. Loading throws ERadioDefinitionError for a command text its notation cannot use.
 * NewItem gives the starting values of a new definition.
 */
#include "station/radio_list.h"

#include "base/ini_file.h"
#include "logbook/bands_modes.h"
#include "logbook/paths.h"
#include "platform/atomic_file.h"

#include <filesystem>

namespace korval {

namespace {

constexpr const char* General = "GENERAL";
constexpr const char* ModesSection = "MODES";

std::string CommandSection(int c) { return std::string("RC-") + RadioCommandName(c); }
std::string FieldSection(int f) { return std::string("RF-") + RadioFieldName(f); }

// Keeps only the low 8 bits, so an INI value of 300 becomes 44 and -1 becomes 255.
std::uint8_t ByteOf(std::int32_t value) { return static_cast<std::uint8_t>(value); }

void CheckCommandText(const std::string& fileName, const std::string& section, const std::string& key,
                      std::uint8_t format, const std::string& text)
{
    const std::string problem = CommandTextProblem(format, text);
    if (!problem.empty())
        throw ERadioDefinitionError(fileName + ": [" + section + "] " + key + "=" + text + ": " + problem);
}

} // namespace

// An empty dir is replaced by the RADIOS folder only when scanning; without scanning it is passed
// on as it is.
TRadioList::TRadioList(bool scanDirectory, std::string dir)
    : TDList(dir.empty() && scanDirectory ? GetRadiosDir() : std::move(dir), "rig")
{
    if (scanDirectory)
        Load();
}

void TRadioList::LoadItem(const std::string& fileName, TRadioDefinition& d)
{
    TIniFile ini(fileName);
    // Resets everything first, so nothing of a previously loaded definition survives into keys
    // this file lacks.
    d = TRadioDefinition {};
    d.Model = ini.ReadString(General, "MODEL", "").substr(0, MaxModelLength);
    // A file without DATE takes today's date.
    d.Date = static_cast<TDayNumber>(ini.ReadInteger(General, "DATE", UtcToday()));
    d.Notes = ini.ReadString(General, "NOTES", "").substr(0, MaxNotesLength);
    d.FreqLow = ini.ReadFloat(General, "FLOW", 0);
    d.FreqHigh = ini.ReadFloat(General, "FHIGH", 0);
    d.Baud = static_cast<std::uint16_t>(ini.ReadInteger(General, "BAUD", 0));
    d.DataBits = ByteOf(ini.ReadInteger(General, "DATAB", 0));
    d.StopBits = ByteOf(ini.ReadInteger(General, "STOPB", 0));
    // CFMT is read before PABLE and any CSTR are checked, because the check depends on the
    // notation.
    d.CommandFormat = ByteOf(ini.ReadInteger(General, "CFMT", 0));
    d.CommandOrder = ByteOf(ini.ReadInteger(General, "CORDER", 0));
    d.ReverseAB = ini.ReadBool(General, "REV", false);
    d.PositionBase = ByteOf(ini.ReadInteger(General, "OFSET", 0));
    d.Preamble = ini.ReadString(General, "PABLE", "").substr(0, MaxPreambleLength);
    // The check runs on the preamble already cut to 20 characters.
    CheckCommandText(fileName, General, "PABLE", d.CommandFormat, d.Preamble);
    d.ConfirmLength = ByteOf(ini.ReadInteger(General, "CNFL", 0));
    d.ReadFreqMul = ini.ReadFloat(General, "RMUL", 1.0);
    d.WriteFreqMul = ini.ReadFloat(General, "WMUL", 1.0);
    d.RitScale = ini.ReadFloat(General, "RITSCL", 1.0);
    d.SMeterScale = ini.ReadFloat(General, "SMSCL", 1.0);
    // FILEINTERFACE has to be read before the command loop, which uses it to spare the file
    // commands from the check.
    d.FileInterface = ini.ReadString(General, "FILEINTERFACE", "").substr(0, MaxFileInterfaceLength);

    for (int c = 0; c < RadioCommandCount; ++c) {
        const std::string section = CommandSection(c);
        // A missing command section leaves that command's text empty, so HasCommand reports it
        // absent.
        if (!ini.SectionExists(section))
            continue;
        TRadioCommandEntry& e = d.Commands[static_cast<std::size_t>(c)];
        e.command = ini.ReadString(section, "CSTR", "").substr(0, MaxCommandLength);
        // The data-directory kind names files in its two file commands, not bytes.
        const bool namesFile = !d.FileInterface.empty() && (c == rcFileRead || c == rcFileWrite) && d.CommandFormat == 1;
        // The text goes unchecked only when all three hold: a file interface is named, the command
        // is one of the two file commands, and the notation is string. In hex notation the file
        // commands are still checked.
        if (!namesFile)
            CheckCommandText(fileName, section, "CSTR", d.CommandFormat, e.command);
        e.length = ByteOf(ini.ReadInteger(section, "LEN", 0));
        // An unknown or missing LOC gives 0, which is rlVfoAB.
        e.location = static_cast<std::uint8_t>(RadioLocationFromName(ini.ReadString(section, "LOC", "")));
    }
    // Field sections are read whether present or not. A missing one gives command 0 (rcNoCommand),
    // format 0 (BCD), position 0 and LM 0, which FieldDefined reports as undefined.
    for (int f = 0; f < RadioFieldCount; ++f) {
        const std::string section = FieldSection(f);
        TRadioFieldEntry& e = d.Fields[static_cast<std::size_t>(f)];
        e.command = static_cast<std::uint8_t>(RadioCommandFromName(ini.ReadString(section, "CMD", "")));
        e.format = static_cast<std::uint8_t>(RadioFormatFromName(ini.ReadString(section, "FMT", "")));
        e.position = ByteOf(ini.ReadInteger(section, "POS", 0));
        e.lengthMask = ByteOf(ini.ReadInteger(section, "LM", 0));
    }
    // Mode 0 is skipped to match the unused slot 0 of Modes; a missing key gives an entry whose
    // codes are all 255.
    for (int m = 1; m <= RadioModeCount; ++m)
        d.Modes[static_cast<std::size_t>(m)] = ModeEntryFromText(ini.ReadString(ModesSection, ModeName(m), ""));
}

void TRadioList::SaveItem(const std::string& fileName, const TRadioDefinition& d)
{
    TIniFile ini(fileName, false);
    ini.WriteString(General, "MODEL", d.Model);
    ini.WriteInteger(General, "DATE", d.Date);
    ini.WriteString(General, "NOTES", d.Notes);
    ini.WriteFloat(General, "FLOW", d.FreqLow);
    ini.WriteFloat(General, "FHIGH", d.FreqHigh);
    ini.WriteInteger(General, "BAUD", d.Baud);
    ini.WriteInteger(General, "DATAB", d.DataBits);
    ini.WriteInteger(General, "STOPB", d.StopBits);
    ini.WriteString(General, "FILEINTERFACE", d.FileInterface);
    ini.WriteInteger(General, "CFMT", d.CommandFormat);
    ini.WriteInteger(General, "CORDER", d.CommandOrder);
    ini.WriteBool(General, "REV", d.ReverseAB);
    ini.WriteInteger(General, "OFSET", d.PositionBase);
    ini.WriteString(General, "PABLE", d.Preamble);
    ini.WriteInteger(General, "CNFL", d.ConfirmLength);
    ini.WriteFloat(General, "RMUL", d.ReadFreqMul);
    ini.WriteFloat(General, "WMUL", d.WriteFreqMul);
    ini.WriteFloat(General, "RITSCL", d.RitScale);
    ini.WriteFloat(General, "SMSCL", d.SMeterScale);
    for (int c = 0; c < RadioCommandCount; ++c) {
        const TRadioCommandEntry& e = d.Commands[static_cast<std::size_t>(c)];
        // A command without text gets no section, so it reads back as empty and its LEN and LOC
        // are not kept.
        if (e.command.empty())
            continue;
        const std::string section = CommandSection(c);
        ini.WriteString(section, "CSTR", e.command);
        ini.WriteInteger(section, "LEN", e.length);
        ini.WriteString(section, "LOC", RadioLocationName(e.location));
    }
    // All 17 field sections are written, defined or not.
    for (int f = 0; f < RadioFieldCount; ++f) {
        const TRadioFieldEntry& e = d.Fields[static_cast<std::size_t>(f)];
        const std::string section = FieldSection(f);
        ini.WriteString(section, "CMD", RadioCommandName(e.command));
        ini.WriteString(section, "FMT", RadioFormatName(e.format));
        ini.WriteInteger(section, "POS", e.position);
        ini.WriteInteger(section, "LM", e.lengthMask);
    }
    for (int m = 1; m <= RadioModeCount; ++m) {
        const std::string value = ModeEntryText(d.Modes[static_cast<std::size_t>(m)]);
        // A mode whose entry has no codes gets no key.
        if (!value.empty())
            ini.WriteString(ModesSection, ModeName(m), value);
    }
    // The collected values are written through the path PrepareFileRewrite gives for fileName.
    ini.UpdateFile(PrepareFileRewrite(fileName));
}

void TRadioList::NewItem(TRadioDefinition& d)
{
    // Starts from all defaults: every command text is empty and every LM is 0, so no command or
    // field is defined until edited. Only locations, field commands and formats are preset.
    d = TRadioDefinition {};
    d.Model = "New radio";
    d.Date = UtcToday();
    d.Notes = "Replace name for radio!";
    for (int c = 0; c < RadioCommandCount; ++c) {
        std::uint8_t loc = rlOther;
        // The five read commands that get rlVfoAB are the clarifier, mode and three VFO reads;
        // Read Status gets rlStatus and every other command gets rlOther.
        if (c == rcReadClarifier || c == rcReadMode || c == rcReadVfoA || c == rcReadVfoAXtra || c == rcReadVfoB)
            loc = rlVfoAB;
        else if (c == rcReadStatus)
            loc = rlStatus;
        d.Commands[static_cast<std::size_t>(c)].location = loc;
    }
    for (int f = 0; f < RadioFieldCount; ++f) {
        TRadioFieldEntry& e = d.Fields[static_cast<std::size_t>(f)];
        // Seven fields point at Read VFO A Xtra, and three write fields at their set commands. ID
        // and S meter point at their own reads. The five left (current VFO, its A and B flags,
        // sign clarifier and write ID) point at Read Status.
        switch (f) {
        case rfClarifier: case rfMode: case rfRIT: case rfSplitMode: case rfVfoA: case rfVfoB: case rfXIT:
            e.command = rcReadVfoAXtra; break;
        case rfID: e.command = rcReadID; break;
        case rfSMeter: e.command = rcReadSMeter; break;
        case rfWriteMode: e.command = rcSetMode; break;
        case rfWriteVfoA: e.command = rcSetVfoA; break;
        case rfWriteVfoB: e.command = rcSetVfoB; break;
        default: e.command = rcReadStatus; break;
        }
        // These five fields start as Flag, and every other field starts as Binary.
        const bool flag = f == rfCurrentVfo || f == rfRIT || f == rfSignClarifier || f == rfSplitMode || f == rfXIT;
        e.format = flag ? ffFlag : ffBinary;
    }
}

} // namespace korval
