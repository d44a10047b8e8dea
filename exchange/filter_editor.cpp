/*
 * Backs the filter editor. It stores a field's position, format and length in a filter record,
 * maps which fields cover each of the 255 columns, renders the filter as tab-separated print
 * lines, checks a filter's ID before saving and reads the first lines of a sample file. StoreField
 * clamps its values and sets the format through SetFieldFormat, so a format with a fixed length
 * replaces the length. ShownFormat, used by the print lines, shows a plain field's default
 * notation instead of its stored format.
 */
#include "exchange/filter_editor.h"

#include "base/day_number.h"
#include "base/string_utils.h"

#include <fstream>

namespace korval {

int ShownFormat(const TFilterRecord& r, int field)
{
    const TFilterFieldInfo& info = FilterFieldInfo(field);
    // A plain field's stored Fmt is ignored; its kind's default notation is shown.
    return info.Kind == fkPlain ? info.DefaultNotation : r.Field(field).Fmt;
}

void SetFieldFormat(TFilterRecord& r, int field, int format)
{
    TFieldEntry& e = r.Field(field);
    e.Fmt = static_cast<std::uint8_t>(format);
    // Only a non-editable length rule overwrites Len; an editable length keeps whatever the field
    // had.
    TFieldLength rule = FieldLengthRule(field, format);
    if (!rule.Editable)
        e.Len = static_cast<std::uint8_t>(rule.Length);
}

void StoreField(TFilterRecord& r, int field, int pos, int format, int len)
{
    TFieldEntry& e = r.Field(field);
    // Pos is clamped to 0..255 to fit the byte. 0 leaves the field unplaced, and the allocation
    // map and print lines skip it.
    e.Pos = static_cast<std::uint8_t>(pos < 0 ? 0 : pos > 255 ? 255 : pos);
    if (FilterFieldInfo(field).Kind != fkPlain)
        SetFieldFormat(r, field, format < 0 ? 0 : format);
    // Checked after the format is set, so the length rule is the one for the format now stored.
    if (FieldLengthRule(field, e.Fmt).Editable)
        e.Len = static_cast<std::uint8_t>(len < 0 ? 0 : len > 255 ? 255 : len);
}

std::vector<std::string> AllocationLines(const TFilterRecord& r)
{
    std::vector<std::string> lines;
    lines.reserve(255);
    for (int col = 1; col <= 255; ++col) {
        std::string line = PadLeft(std::to_string(col), 3) + " ";
        bool first = true;
        for (int f = 0; f < FilterFieldCount; ++f) {
            const TFieldEntry& e = r.Field(f);
            if (e.Pos == 0)
                continue;
            // A zero length still covers one column. Pos 10 with Len 0 marks column 10 only; Pos
            // 10 with Len 3 marks columns 10 to 12.
            int len = e.Len == 0 ? 1 : e.Len;
            if (col >= e.Pos && col < e.Pos + len) {
                // Fields that share a column are joined on one line with " Also ", which shows
                // overlaps.
                if (!first)
                    line += " Also ";
                line += FilterFieldName(f);
                first = false;
            }
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> FilterPrintLines(const TFilterRecord& r)
{
    auto yn = [](bool b) { return std::string(b ? "Y" : "N"); };
    std::string modified;
    // A zero date, or one whose conversion throws, leaves Modified blank.
    if (r.Modified > 0) {
        try {
            TDayNumber d = StDateToDayNumber(r.Modified);
            int y, m, dd;
            DecodeDayNumber(d, y, m, dd);
            modified = ZeroPadNumber(static_cast<std::uint32_t>(y), 4) + "/" + ZeroPadNumber(static_cast<std::uint32_t>(m), 2) +
                       "/" + ZeroPadNumber(static_cast<std::uint32_t>(dd), 2);
        } catch (const std::exception&) {
        }
    }
    static const char* usages[] = {"Import", "Imp/Exp", "Binary Imp"};
    std::vector<std::string> lines = {
        "Description\t" + r.Description,
        "Ext\t" + r.Ext,
        "Reclen\t" + std::to_string(r.RecLen),
        "Id\t" + r.Id,
        "Usage\t" + std::string(r.Usage <= 2 ? usages[r.Usage] : "?"),
        "Datechar\t" + std::string(1, r.DateChar ? r.DateChar : ' '),
        "Modified\t" + modified,
        "Filter_freq\t" + yn(r.FilterFreq),
        "Filter_import\t" + yn(r.FilterImport),
        "Filter_dupes\t" + yn(r.FilterDupes),
    };
    for (int f = 0; f < FilterFieldCount; ++f) {
        const TFieldEntry& e = r.Field(f);
        if (e.Pos == 0)
            continue;
        std::vector<std::string> formats = FieldFormats(f);
        int fmt = ShownFormat(r, f);
        // A format index outside the field's format list prints "?" rather than indexing out of
        // range.
        std::string name = fmt >= 0 && fmt < static_cast<int>(formats.size()) ? formats[static_cast<std::size_t>(fmt)] : "?";
        lines.push_back(std::string(FilterFieldName(f)) + "\t" + name + "\t" + std::to_string(e.Pos) + "\t" +
                        std::to_string(e.Len));
    }
    return lines;
}

std::string FilterSaveError(const TFilterRecord& r, const TFilterList& list, int index)
{
    if (r.Id.empty())
        return "The filter needs an ID";
    if (!IsValidFilterId(r.Id))
        return "A filter ID names files in IMPORT: it may not hold \"/\", \"\\\" or control characters, nor be \".\" or \"..\"";
    int other = list.IndexOf(r.Id);
    // Finding the record at its own index is no clash, so saving an existing filter again passes.
    if (other >= 0 && other != index)
        return "A filter with the ID " + r.Id + " exists already";
    return {};
}

std::vector<std::string> SampleLines(const std::string& path, int maxLines)
{
    std::vector<std::string> lines;
    std::ifstream f(path, std::ios::binary);
    std::string line;
    // Stops after maxLines lines or at end of file; a file that cannot be opened gives an empty
    // list.
    while (static_cast<int>(lines.size()) < maxLines && std::getline(f, line)) {
        // Dropping a trailing CR makes CRLF files give the same lines as LF files.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

} // namespace korval
