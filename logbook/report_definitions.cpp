/*
 * Holds the report layouts, each a name, sort order, note width and list of columns, read from an
 * INI file where each section is one report. Trouble in the file never stops the read: it is
 * collected as text in problems_, and a file that yields no report gets one default report.
 * SetItem and AddDefault set modified_, and Save rewrites the whole file only when it is set. One
 * instance is shared through ReportDefinitions(), which makes a default one on first use;
 * LoadReportDefinitions replaces it and shows the problems.
 */
#include "logbook/report_definitions.h"

#include <algorithm>
#include <memory>

#include "base/file_bytes.h"
#include "base/ini_file.h"
#include "logbook/paths.h"
#include "logbook/sort_orders.h"
#include "platform/message_dlg.h"

namespace korval {

// A column's number is its position here: ReportFieldNumber returns it, and Text writes
// ReportFields[c].Name back for column c.
const TReportField ReportFields[kReportFieldCount] = {
    {"Award", 20, raLeft},     {"AWD", 1, raCentre},       {"AwdStrng", 20, raLeft},   {"AwdVal", 8, raLeft},
    {"Band", 6, raRight},      {"Callsign", 12, raLeft},   {"Callsign Notes", 8, raLeft}, {"Conf", 1, raCentre},
    {"Country", 28, raLeft},   {"County", 18, raLeft},     {"CountyMix", 1, raCentre}, {"Date", 8, raLeft},
    {"DXCCbnd", 1, raCentre},  {"DXCCmix", 1, raCentre},   {"DXCCmod", 1, raCentre},   {"Grid", 6, raLeft},
    {"Group", 3, raRight},     {"Groupname", 25, raLeft},  {"IOTA", 5, raLeft},        {"IOTA Name", 38, raLeft},
    {"IOTAmix", 1, raCentre},  {"Label", 1, raCentre},     {"Mode", 3, raCentre},      {"Number", 6, raRight},
    {"Prefix", 5, raLeft},     {"QRP", 1, raCentre},       {"QSL Date", 8, raLeft},    {"QSL Mgr", 12, raLeft},
    {"QSL Mthd", 6, raLeft},   {"QSO Notes", 8, raLeft},   {"Recvd", 4, raRight},      {"rstR", 4, raRight},
    {"rstS", 4, raRight},      {"Satell", 8, raCentre},    {"SeqPrtNr", 6, raRight},   {"State", 2, raLeft},
    {"State Name", 15, raLeft}, {"Time", 5, raLeft},       {"ValidDX", 1, raCentre},   {"VUCC", 1, raCentre},
    {"WASbnd", 1, raCentre},   {"WASmix", 1, raCentre},    {"WASmod", 1, raCentre},    {"WAZbnd", 1, raCentre},
    {"WAZmix", 1, raCentre},   {"WAZmod", 1, raCentre},    {"WPX", 8, raLeft},         {"WPXbnd", 1, raLeft},
    {"WPXmix", 1, raCentre},   {"WPXmod", 1, raCentre},    {"YLop", 1, raCentre},      {"Zone", 2, raRight},
};

int ReportFieldNumber(std::string_view name)
{
    // The match is exact, letter case included; an unknown name gives -1.
    for (int i = 0; i < kReportFieldCount; ++i)
        if (name == ReportFields[i].Name)
            return i;
    return -1;
}

namespace {

constexpr const char* kSortKey = "SORT";
constexpr const char* kNoteWidthKey = "NOTEWIDTH";

// Only ASCII a-z are folded, so "sort" matches "SORT" but other characters must be equal.
bool SameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
               return up(x) == up(y);
           });
}

// Sort order 0, note width 25 and a single Callsign column.
TReportDefinition DefaultDefinition()
{
    TReportDefinition d;
    d.Name = "??noname report??";
    d.SortOrder = 0;
    d.NoteWidth = 25;
    d.Columns = {rpfCallsign};
    return d;
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

} // namespace

// With no file name, Save never writes anything.
TReportDefinitions::TReportDefinitions() { items_.push_back(DefaultDefinition()); }

TReportDefinitions::TReportDefinitions(std::string fileName) : fileName_(std::move(fileName))
{
    // A file that cannot be read, or has no sections, leaves items_ empty, so one default report
    // is added.
    Read();
    if (items_.empty())
        AddDefault();
    // Cleared after AddDefault so that the added default alone does not trigger a save.
    modified_ = false;
}

void TReportDefinitions::Read()
{
    std::unique_ptr<const TIniFile> file;
    try {
        file = std::make_unique<const TIniFile>(fileName_);
    } catch (const EFileReadError&) {
        // A file that cannot be read gives one problem and no reports.
        problems_.push_back(fileName_ + " cannot be read");
        return;
    }
    const TIniFile& ini = *file;
    for (const std::string& section : ini.SectionNames()) {
        TReportDefinition d;
        const std::string what = "Report " + Quoted(section) + ": ";
        // Longer section names are cut to kReportNameCapacity, and the cut is reported.
        d.Name = section.substr(0, kReportNameCapacity);
        if (d.Name.size() < section.size())
            problems_.push_back(what + "name cut to " + Quoted(d.Name));
        const std::vector<std::string> keys = ini.KeyNames(section);
        // The file keeps the order and the note width as its first two keys; the columns follow.
        if (keys.size() < 2 || !SameText(keys[0], kSortKey) || !SameText(keys[1], kNoteWidthKey)) {
            // Lists which of the first two keys are neither SORT nor NOTEWIDTH; they are lost
            // because the column loop starts at key 2. Keys Callsign, SORT, NOTEWIDTH, Date lose
            // "Callsign", skip NOTEWIDTH and read Date as a column.
            std::string lost;
            for (std::size_t k = 0; k < keys.size() && k < 2; ++k)
                if (!SameText(keys[k], kSortKey) && !SameText(keys[k], kNoteWidthKey))
                    lost += (lost.empty() ? "" : ", ") + Quoted(keys[k]);
            problems_.push_back(what + "does not begin with SORT and NOTEWIDTH" +
                                (lost.empty() ? std::string() : "; " + lost + " dropped"));
        }
        // SORT is read by name wherever it stands; a missing key reads as "Date", and the names
        // must match exactly, letter case included.
        const std::string sort = ini.ReadString(section, kSortKey, "Date");
        d.SortOrder = soDate;
        bool known = false;
        for (int n = 0; n < kSortOrderCount; ++n)
            if (sort == SortOrderNames[n]) {
                d.SortOrder = static_cast<std::uint8_t>(n);
                known = true;
                break;
            }
        if (!known)
            problems_.push_back(what + "unknown sort order " + Quoted(sort) + ", \"Date\" used");
        // A value that is no number reads as either default; one outside a byte is not taken.
        const std::int32_t width = ini.ReadInteger(section, kNoteWidthKey, -1);
        // The value is asked for twice with two defaults, and only a value that comes back as each
        // default is taken as unreadable or missing. A stored -1 reads -1 both times, so it counts
        // as a number.
        const bool unreadable = width == -1 && ini.ReadInteger(section, kNoteWidthKey, -2) == -2;
        // Reported: numbers above 255, negative numbers, and text that is no number. A missing or
        // empty key takes 15 silently.
        if (width > 255 || (width < 0 && !unreadable) ||
            (unreadable && !ini.ReadString(section, kNoteWidthKey, "").empty()))
            problems_.push_back(what + "note width " + Quoted(ini.ReadString(section, kNoteWidthKey, "")) +
                                " cannot be used, 15 taken");
        // Widths 0 to 255 are kept, and anything else becomes 15: 40 stays 40, while 300 or "abc"
        // give 15.
        d.NoteWidth = static_cast<std::uint8_t>(width >= 0 && width <= 255 ? width : 15);
        for (std::size_t k = 2; k < keys.size(); ++k) {
            const int field = ReportFieldNumber(keys[k]);
            // Known columns past kMaxReportColumns are dropped without a problem. Unknown names
            // are reported, except late SORT or NOTEWIDTH keys, which were already read.
            if (field >= 0 && static_cast<int>(d.Columns.size()) < kMaxReportColumns)
                d.Columns.push_back(static_cast<std::uint8_t>(field));
            else if (field < 0 && !SameText(keys[k], kSortKey) && !SameText(keys[k], kNoteWidthKey))
                problems_.push_back(what + "unknown column " + Quoted(keys[k]) + " dropped");
        }
        items_.push_back(std::move(d));
    }
}

bool TReportDefinitions::GetName(int index, std::string& name) const
{
    // An index out of range returns false and leaves the out parameter as it was.
    if (index < 0 || index >= Count())
        return false;
    name = items_[static_cast<std::size_t>(index)].Name;
    return true;
}

bool TReportDefinitions::GetItem(int index, TReportDefinition& def) const
{
    if (index < 0 || index >= Count())
        return false;
    def = items_[static_cast<std::size_t>(index)];
    return true;
}

void TReportDefinitions::SetItem(int index, const TReportDefinition& def)
{
    // An index out of range is ignored, and modified_ is not set.
    if (index < 0 || index >= Count())
        return;
    TReportDefinition& d = items_[static_cast<std::size_t>(index)];
    d = def;
    // The stored copy is cut to the same limits Read applies, so a saved file reads back
    // unchanged.
    d.Name.resize(std::min(d.Name.size(), kReportNameCapacity));
    if (d.Columns.size() > static_cast<std::size_t>(kMaxReportColumns))
        d.Columns.resize(kMaxReportColumns);
    modified_ = true;
}

void TReportDefinitions::AddDefault()
{
    items_.push_back(DefaultDefinition());
    modified_ = true;
}

int TReportDefinitions::IndexOfName(std::string_view name) const
{
    // Matches are case-insensitive, the first match wins, and -1 means none.
    for (int i = 0; i < Count(); ++i)
        if (SameText(items_[static_cast<std::size_t>(i)].Name, name))
            return i;
    return -1;
}

std::string TReportDefinitions::Text() const
{
    // Built anew: nothing of the old file survives but what the definitions hold.
    TIniFile ini(fileName_, false);
    for (const TReportDefinition& d : items_) {
        // A sort order past the table is written as soDate's name.
        ini.WriteString(d.Name, kSortKey, SortOrderNames[d.SortOrder < kSortOrderCount ? static_cast<int>(d.SortOrder) : static_cast<int>(soDate)]);
        ini.WriteInteger(d.Name, kNoteWidthKey, d.NoteWidth);
        // SORT and NOTEWIDTH are written first, so a reread finds them as the first two keys.
        // Columns go in as keys with empty values, and column numbers outside the table are left
        // out.
        for (std::uint8_t c : d.Columns)
            if (c < kReportFieldCount)
                ini.WriteString(d.Name, ReportFields[c].Name, "");
    }
    std::string text = ini.Text();
    ini.DiscardChanges();
    return text;
}

void TReportDefinitions::Save()
{
    // Nothing is written when nothing changed or when there is no file name.
    if (!modified_ || fileName_.empty())
        return;
    std::unique_ptr<AtomicFile> file = PrepareFileRewrite(fileName_);
    file->write(Text());
    file->commit();
    // Cleared only after commit, so a write that throws leaves the definitions marked as changed.
    modified_ = false;
}

namespace {
std::unique_ptr<TReportDefinitions> g_definitions;
}

TReportDefinitions& ReportDefinitions()
{
    // Made on first use with one default report and no file, so saving it writes nothing.
    if (!g_definitions)
        g_definitions = std::make_unique<TReportDefinitions>();
    return *g_definitions;
}

void SetReportDefinitions(std::unique_ptr<TReportDefinitions> defs) { g_definitions = std::move(defs); }

void LoadReportDefinitions()
{
    // The previous instance is dropped without being saved.
    g_definitions = std::make_unique<TReportDefinitions>(GetDataFileName(dfReports));
    const auto& problems = g_definitions->Problems();
    if (problems.empty())
        return;
    std::string text = "Some report definitions could not be read completely:";
    for (const std::string& p : problems)
        text += "\r" + p;
    MessageDlg(text, TMsgDlgType::mtWarning, mbOK);
}

void SaveReportDefinitions()
{
    // With no instance there is nothing to save.
    if (!g_definitions)
        return;
    try {
        g_definitions->Save();
    } catch (const std::exception& e) {
        MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
    }
}

} // namespace korval
