// The import page settings and the import context's record reset and error items.
#include "exchange/import_context.h"

#include "exchange/adif_kept_values.h"

#include "base/utf8_text.h"

#include <algorithm>

#include "logbook/config_record.h"

namespace korval {

TImportSettings TImportSettings::FromConfig()
{
    TImportSettings s;
    // A configuration saved by a fresh install holds band and mode 0: import on 20 m SSB then,
    // so that no QSO is filed without a band and mode that exist.
    s.DefaultBand = Config.DefaultBand() >= 1 && Config.DefaultBand() <= 15 ? Config.DefaultBand() : 5;
    s.DefaultMode = Config.DefaultMode() >= 1 && Config.DefaultMode() <= 15 ? Config.DefaultMode() : 14;
    s.DefaultQslRoute = Config.DefaultQslRoute();
    s.DefaultGroup = Config.MergeGroup();
    s.SimpleErrors = Config.ImportDiagnostics();
    s.PrefixDiffs = Config.ImportPrefixDiffs();
    s.ZoneDiffs = Config.ImportZoneDiffs();
    s.ConflictAction = Config.ImportConflictAction();
    return s;
}

void TImportContext::ResetRecord()
{
    Qso = TQsoRecord{};
    // No label flag from the default of new entries: an imported QSO is an old one, and the
    // file says whether its card went out.
    Qso.Flags = qfValidForAwards;
    Qso.QslRoute = Settings.DefaultQslRoute;
    for (auto& n : Note)
        n.clear();
    Errors.clear();
    ImpState = 0;
    ImpStateText.clear();
    ImpZone = 0;
    ImpCountry = 0;
    ImpPrefix.clear();
    DeletedDxcc.clear();
    DeletedDxccLastDay = 0;
    Kept.Clear();
    SeenMask = 0;
    FileState.clear();
    FileCounty.clear();
    FileZone.clear();
    CountyWithoutState = false;
    CountyText.clear();
    FileErrors.clear();
    FileCommentRaw.clear();
    FreqLeadsNote = false;
    FreqGiven = false;
    SecondsMadeUp = false;
}

bool TImportContext::FileIsUtf8()
{
    if (FileUtf8 < 0) {
        FileUtf8 = Data.substr(0, 3) == "\xEF\xBB\xBF" ? 1 : 0;
        // The first character above 127 that is UTF-8 says so; 8-bit text has none.
        for (std::size_t i = 0; FileUtf8 == 0 && i < Data.size(); ++i) {
            const auto c = static_cast<unsigned char>(Data[i]);
            if (c < 0xC2 || c > 0xF4 || i + 1 >= Data.size())
                continue;
            const std::size_t n = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            std::string ignored;
            if (i + n <= Data.size() && Utf8ToWin1252(Data.substr(i, n), ignored) != TUtf8Result::NotUtf8)
                FileUtf8 = 1;
        }
    }
    return FileUtf8 == 1;
}

void TImportContext::AddToNote(std::string_view text)
{
    // An item is one line of the note, whatever the value it names holds, in this program's
    // character set (the value as an 8-bit file and as its export in UTF-8 give it alike).
    // An 8-bit ADIF file's text is in that set already.
    // The value of a UTF-8 ADIF file as its kept form has it, which its export writes: one with
    // 8-bit bytes in it is 8-bit text, every line of it. Items name whole values, however long:
    // the note's error line is cut as a whole.
    std::string item;
    if (IsAdif && !FileIsUtf8()) {
        item.assign(text);
    } else if (IsAdif) {
        std::string kept;
        KeptValueFromFile(text, true, kept);
        Utf8LinesToWin1252(kept, item);
    } else {
        Utf8LinesToWin1252(text, item);
    }
    AddLocalToNote(std::move(item));
}

void TImportContext::AddLocalToNote(std::string item)
{
    std::replace(item.begin(), item.end(), '|', ' ');
    // Whole items: "Band=2" is not already there because "Band=20" is.
    std::size_t start = 0;
    while (start < Errors.size()) {
        std::size_t end = Errors.find(", ", start);
        if (end == std::string::npos)
            end = Errors.size();
        if (std::string_view(Errors).substr(start, end - start) == item)
            return;
        start = end + 2;
    }
    // Whole items: the note they lead is cut at 255 characters, after the items an export of this
    // program brought along.
    Errors.append(item);
    Errors.append(", ");
    ++Count.ErrorItems;
}

void TImportContext::ReportImportError(int field, std::string_view text)
{
    std::string item = FilterFieldName(field);
    item += '=';
    item.append(text);
    AddToNote(item);
}

void TImportContext::ReportSimpleError(int field, std::string_view text)
{
    ++Count.SimpleErrors;
    if (Settings.SimpleErrors)
        ReportImportError(field, text);
}

bool TImportContext::ReportEmptyField(int field, bool isEmpty)
{
    if (isEmpty)
        ReportImportError(field, "Empty");
    return isEmpty;
}

void TImportContext::CountCountryException(std::string_view prefix)
{
    ++Count.CountryExceptions;
    if (Settings.PrefixDiffs)
        AddToNote("OtherPFX=" + std::string(prefix));
}

void TImportContext::CountZoneException(int zone)
{
    ++Count.ZoneExceptions;
    if (Settings.ZoneDiffs)
        AddToNote("OtherZone=" + std::to_string(zone));
}

} // namespace korval
