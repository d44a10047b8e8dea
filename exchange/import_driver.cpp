#include "exchange/import_driver.h"

#include "exchange/adif_reader.h"
#include "exchange/fixed_reader.h"
#include "exchange/import_common.h"
#include "exchange/translation_table.h"
#include "logbook/call_lookup.h"
#include "logbook/country_db.h"
#include "base/day_number.h"
#include "base/file_bytes.h"
#include "logbook/log_file.h"
#include "logbook/log_hooks.h"
#include "logbook/paths.h"
#include "logbook/progress.h"
#include "logbook/qso_data.h"
#include "logbook/same_qso.h"
#include "base/record_bytes.h"
#include "base/string_utils.h"
#include "base/utf8_text.h"
#include "platform/korval_home.h"
#include "platform/message_dlg.h"
#include "platform/run_program.h"
#include "logbook/configured_formats.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace korval {

namespace {

class TNoWindowQuestions : public TImportQuestions {
public:
    bool AskDupesImportPolicy(int& policy) override
    {
        policy = ipIgnore;
        return true;
    }
    int ConfirmPrefixZoneChange(const TQsoRecord&, std::uint16_t, std::uint8_t) override { return 1; }
};

TImportQuestions* installedQuestions = nullptr;

std::string baseName(const std::string& path)
{
    std::size_t p = path.find_last_of('/');
    return p == std::string::npos ? path : path.substr(p + 1);
}

bool readWholeFile(const std::string& path, std::string& bytes)
{
    return ReadFileBytes(path, bytes) == TFileStatus::Ok;
}

std::string stateAbbrev(std::uint8_t state)
{
    TUsStateRecord s;
    return GetState(state, s) ? s.Abbrev : std::string();
}

// Places the reading of an ADIF file after its header; false when it has none. A file that
// begins with a tag has no header: its records start at once.
bool AdifHeaderFound(TImportContext& ctx)
{
    const std::size_t start = ctx.Data.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    ctx.Pos = start;
    if (start < ctx.Data.size() && ctx.Data[start] == '<')
        return true;
    return SkipADIFHeader(ctx);
}

class TImportRun {
public:
    TImportRun(TQsoData& log, TImportContext& ctx) : log_(log), ctx_(ctx), noteBlocks_(ctx.Data.size() / 16) {}

    bool CheckImportedQSO()
    {
        TQsoRecord& q = ctx_.Qso;
        q.State = ctx_.ImpState;
        LookupCall(q);
        lookupZone_ = q.Zone;
        fileCountryKept_ = false;
        // The file's country and zone taken for a QSO of this call hold for its day.
        if (const auto* day = acceptedDay(q)) {
            q.State = ctx_.ImpState;
            q.Country = day->Country;
            q.Zone = day->Zone;
        }
        if (ctx_.ImpCountry == 0)
            ctx_.ImpCountry = q.Country;
        if (ctx_.ImpZone == 0)
            ctx_.ImpZone = q.Zone;
        bool countryDiffers = ctx_.ImpCountry != q.Country;
        bool zoneDiffers = ctx_.ImpZone != q.Zone;
        if (countryDiffers || zoneDiffers) {
            int answer = ctx_.Settings.ConflictAction;
            // The file's country and zone accepted for a call hold for its later QSOs in the
            // file that give the same: each gets its own day's exception without a question.
            const std::string acceptedKey =
                q.Call.str() + '\0' + std::to_string(ctx_.ImpCountry) + '\0' + std::to_string(ctx_.ImpZone);
            if (answer != 1 && answer != 2 && acceptedInFile_.count(acceptedKey))
                answer = 2;
            if (answer != 1 && answer != 2) {
                answer = ImportQuestions().ConfirmPrefixZoneChange(q, static_cast<std::uint16_t>(ctx_.ImpCountry),
                                                                   ctx_.ImpZone);
                if (answer == 2)
                    acceptedInFile_.insert(acceptedKey);
            }
            if (answer == 0)
                return false;
            if (answer == 1) {
                fileCountryKept_ = countryDiffers;
                if (countryDiffers)
                    ctx_.CountCountryException(ctx_.ImpPrefix.empty()
                                                   ? CountryPrefix(static_cast<std::uint16_t>(ctx_.ImpCountry))
                                                   : ctx_.ImpPrefix);
                if (zoneDiffers)
                    ctx_.CountZoneException(ctx_.ImpZone);
            } else {
                if (countryDiffers)
                    ctx_.CountCountryException(CountryPrefix(q.Country));
                if (zoneDiffers)
                    ctx_.CountZoneException(q.Zone);
                q.Country = static_cast<std::uint16_t>(ctx_.ImpCountry);
                q.Zone = ctx_.ImpZone;
                // Exception records for the days the file speaks for, set once the file is read.
                accepted_[q.Call.str()][q.Date] = {q.Date, q.Country, q.Zone};
            }
        }
        if (ctx_.CountyWithoutState) {
            if (q.Country != 0 && q.State != 0)
                q.County = FindImportCounty(stateAbbrev(q.State), ctx_.CountyText);
            if (q.County == 0)
                ctx_.ReportSimpleError(fiCounty, ctx_.CountyText);
        }
        if (q.Country == 0) {
            q.State = 0;
            q.County = 0;
        } else {
            const std::uint8_t* rec = CountryRecordPtr(q.Country);
            const std::uint8_t kind = rec ? rec[cty_off::StatesKind] : 0;
            if (!ctx_.ImpStateText.empty() && (kind == skUsStates || kind == skHawaii || kind == skAlaska))
                ctx_.ReportSimpleError(fiState, ctx_.ImpStateText);
            // The county was read for the file's state: under another state it is looked up again.
            if (q.County != 0 && ctx_.ImpState != 0 && q.State != ctx_.ImpState)
                q.County = q.State == 0 ? 0 : CountyNumber(stateAbbrev(q.State), CountyName(ctx_.ImpState, q.County));
            if (q.Iota.empty()) {
                if (const std::uint8_t* rec = CountryRecordPtr(q.Country))
                    q.Iota = GetShortStr(rec, cty_off::DefaultIota, 5);
            }
            if (ctx_.ImpState != 0 && ctx_.ImpState != q.State)
                ctx_.ReportImportError(fiState, stateAbbrev(ctx_.ImpState));
        }
        return true;
    }

    void AddImportedQSO()
    {
        TQsoRecord& q = ctx_.Qso;
        keepStateAndCounty();
        // The items an export of this program carried first, as they were, then this import's
        // others: the note's error line stays the same at every import.
        const std::string list = ErrorLineOf({ctx_.FileErrors, ctx_.Errors});
        const std::string errors = list.empty() ? std::string() : "Error:" + list;
        // The QSO's own texts show in the callsign note, in the file's order.
        if (ctx_.IsAdif)
            for (std::size_t i = 0; i < ctx_.Kept.Size(); ++i)
                if (const TKeptField f = ctx_.Kept.At(i); IsOwnTextTag(f.Tag))
                    AppendOwnNoteText(ctx_.Note[0], f);
        std::string qsoNote;
        std::vector<std::string> qsoPieces;
        for (int n = 0; n < 3; ++n) {
            std::string s = ctx_.Note[n];
            if (s.empty())
                continue;
            if (s.back() == '|')
                s.pop_back();
            // The comment keeps its blanks as the file wrote them: the callsign note's texts, which
            // merges compare, have them squeezed.
            cleanNoteText(s, !(ctx_.IsAdif && n == 1));
            if (s.empty())
                continue;
            bool toCall = ctx_.IsAdif ? n != 1 : ctx_.Filter.Field(fiNote1 + n).Fmt == nfWithCall;
            if (toCall) {
                if (!q.Call.empty()) {
                    callTexts_.push_back({q.Call, q.Band, q.Mode, q.Date, q.Time, static_cast<std::uint32_t>(callTexts_.size()),
                                          static_cast<std::uint32_t>(callTextBytes_.size()),
                                          static_cast<std::uint16_t>(std::min<std::size_t>(s.size(), 0xFFFF))});
                    callTextBytes_.append(s, 0, 0xFFFF);
                }
            } else
                MergeNote(qsoNote, 255, s, true, &qsoPieces);
        }
        // A frequency line the note has no room for whole (after a long error line) is kept as
        // the file's FREQ instead: a line cut short would read as the comment.
        const std::size_t room = errors.size() + 1 >= 255 ? 0 : 255 - (errors.empty() ? 0 : errors.size() + 1);
        if (ctx_.IsAdif && ctx_.FreqLeadsNote && qsoNote.size() > room && qsoNote.compare(0, 5, "Freq=") == 0) {
            const std::size_t bar = qsoNote.find('|');
            const std::size_t lineEnd = bar == std::string::npos ? qsoNote.size() : bar;
            if (lineEnd > room) {
                ctx_.Kept.Set("FREQ", std::string_view(qsoNote).substr(5, lineEnd - 5));
                qsoNote.erase(0, bar == std::string::npos ? qsoNote.size() : bar + 1);
            }
        }
        qsoNote = ImportedQsoNote(errors, qsoNote);
        // A time whose seconds were made up keeps a TIME_ON without seconds, which says so
        // (same_qso.h) and goes back out as written: an ADIF file's as it wrote it, else (a
        // fixed-field file's, or one that came from TIME_OFF) as ADIF's four digits HHMM.
        if (ctx_.SecondsMadeUp && !ctx_.Kept.Find("TIME_ON")) {
            const std::int32_t minute = MinuteOf(q.Time);
            const char hhmm[4] = {static_cast<char>('0' + minute / 600), static_cast<char>('0' + minute / 60 % 10),
                                  static_cast<char>('0' + minute % 60 / 10), static_cast<char>('0' + minute % 10)};
            ctx_.Kept.Set("TIME_ON", std::string_view(hhmm, 4));
            // Of a fixed-field file, one logged here as far as its texts go.
            if (!ctx_.IsAdif)
                ctx_.Kept.Set(FixedFileTag, {});
        }
        // The note leads with the import's error line: an ADIF export writes it in a field of its
        // own, not as the comment, and a fixed-field export leaves it out. A note of the file
        // that itself begins "Error:" is the operator's and goes out whole.
        if (!errors.empty()) {
            ctx_.Kept.Set(ErrorsTag, {});
            // Kept only for the error line, the QSO of a fixed-field file is one logged here: its
            // callsign note, where its texts went, goes out as its notes.
            if (!ctx_.IsAdif)
                ctx_.Kept.Set(FixedFileTag, {});
        }
        if (ctx_.IsAdif) {
            // A comment whose first line reads as the frequency line, of a record without FREQ:
            // the QSO keeps that the file gave none, so that the export writes the line as the
            // comment it is and no FREQ.
            if (!ctx_.FreqGiven && !ctx_.Kept.Find("FREQ") && !SplitQsoNote(qsoNote, q, !errors.empty()).Freq.empty())
                ctx_.Kept.Set("FREQ", {});
            // The comment as the file wrote it, where the note does not give it back so (longer
            // than the note holds, line breaks, letters of no character set).
            if (!ctx_.FileCommentRaw.empty()) {
                q.Note = nullptr;
                const std::string_view noteComment = SplitQsoNote(qsoNote, q, !errors.empty()).Comment;
                if (Win1252ToUtf8(noteComment) != ctx_.FileCommentRaw)
                    ctx_.Kept.Set("COMMENT", ctx_.FileCommentRaw);
            }
            // In the order of their tags: the export writes some among the record's own fields,
            // and the next import then keeps them in the same order.
            ctx_.Kept.SortByTag();
            if (ctx_.Kept.AnyValue())
                ++ctx_.Count.Kept;
        }
        q.Note = noteBlocks_.New(qsoNote);
        CalcWPXPrefix(q.Call.view(), q.WpxPrefix);
        // From the log's record blocks: a heap block per QSO was a tenth of a large import.
        TQsoRecord* rec = log_.NewQsoRecord();
        *rec = q;
        q.Note = nullptr;
        // What the record has no place for stays beside it, in the log's kept fields; every QSO
        // of an ADIF file keeps a run, which says that it came from a file.
        if (ctx_.IsAdif || ctx_.Kept.Size() > 0)
            ctx_.Kept.SetInto(log_.Fields, *rec);
        if (ctx_.Policy == ipNoCheck) {
            log_.BulkAdd(rec);
        } else {
            checked_.emplace(rec, TRunQso{added_.size(), ctx_.SecondsMadeUp, replacedClaims_});
            replacedClaims_ = {};
            added_.push_back(rec);
        }
        ++ctx_.Count.Added;
    }

    void Run()
    {
        const bool bulk = ctx_.Policy == ipNoCheck;
        if (bulk)
            log_.BeginBulk(false, ctx_.Data.size() / 120 + 16);
        log_.MarkAwardStatusNotBuilt();
        TProgressSink& progress = Progress();
        progress.Start("Reading " + baseName(ctx_.FileName), static_cast<int>(ctx_.Data.size() >> 10) + 1);
        std::size_t nextStep = 1024;

        const bool header = !ctx_.IsAdif || AdifHeaderFound(ctx_);
        headerMissing_ = !header;
        while (header && !ctx_.AtEnd()) {
            ctx_.ResetRecord();
            ++ctx_.RecordNumber;
            long errorItemsBefore = ctx_.Count.ErrorItems;
            bool noRecord = false;
            bool cancel = false;
            try {
                noRecord = ctx_.IsAdif ? ImportADIFRecord(ctx_) : !ImportFixedRecord(ctx_);
            } catch (const std::exception& e) {
                cancel = MessageDlg("Error reading the import file: " + std::string(e.what()) + "\rCall=" +
                                        ctx_.Qso.Call.str() + " Date=" + FormatDayNumber(ctx_.Qso.Date),
                                    TMsgDlgType::mtError, mbOK | mbCancel) == mrCancel;
            }
            while (ctx_.Pos >= nextStep) {
                progress.Step();
                nextStep += 1024;
            }
            if (noRecord || cancel) {
                if (cancel)
                    stopByOperator();
                break;
            }
            ++ctx_.Count.Read;
            if (ctx_.Qso.Call.empty()) {
                // Nothing can find a QSO without a callsign: it is not added, but named.
                ctx_.Count.ErrorItems = errorItemsBefore;
                ++ctx_.Count.NoCall;
                if (ctx_.NoCallRecords.size() < 10)
                    ctx_.NoCallRecords.push_back("Record " + std::to_string(ctx_.RecordNumber) +
                                                 " Date=" + FormatDayNumber(ctx_.Qso.Date) +
                                                 " Time=" + SecondsToHHMM(ctx_.Qso.Time));
                continue;
            }
            if (ctx_.Policy == ipNoCheck) {
                if (!CheckImportedQSO()) {
                    stopByOperator();
                    break;
                }
                AddImportedQSO();
                continue;
            }
            const TSameQsoCandidate* duplicate = findSame();
            if (!duplicate) {
                if (!CheckImportedQSO()) {
                    stopByOperator();
                    break;
                }
                AddImportedQSO();
                continue;
            }
            ++ctx_.Count.Duplicates;
            if (ctx_.Policy == ipWarnStop) {
                ctx_.Policy = ipStopped;
                ctx_.StoppedAtDuplicate = true;
                ctx_.Existing = *duplicate->Qso;
                ctx_.Existing.Note = nullptr;
                stopped_ = true;
                break;
            }
            if (ctx_.Policy == ipReplace) {
                if (!CheckImportedQSO()) {
                    stopByOperator();
                    break;
                }
                replaceFound(*duplicate);
                AddImportedQSO();
            }
        }
        if (stopped_)
            ctx_.RecordsLeft = countRecordsLeft();
        progress.Finish();
        if (!bulk) {
            added_.erase(std::remove(added_.begin(), added_.end(), nullptr), added_.end());
            log_.MergeQsos(added_, removed_);
            added_.clear();
            removed_.clear();
            checked_.clear();
            logClaims_.clear();
            replacedInLog_.clear();
        }
        mergeCallTexts();
        if (bulk)
            log_.EndBulk(false);
        settleExceptions();
        if (ctx_.Count.Added > 0) {
            log_.MarkAwardStatusNotBuilt();
            log_.SetModified();
        }
    }

    bool stopped_ = false;
    bool headerMissing_ = false;

private:
    // The QSO the record read is the same as: of the file's added before it, or of the log
    // (same_qso.h); null when none.
    const TSameQsoCandidate* findSame()
    {
        const TQsoRecord& q = ctx_.Qso;
        candidates_.clear();
        runAt_.clear();
        logAt_.clear();
        found_ = -1;
        // The order leaves the seconds out: the record itself finds where its minute's QSOs start.
        for (auto it = checked_.lower_bound(&ctx_.Qso); it != checked_.end() && SameQsoMinute(q, *it->first); ++it) {
            candidates_.push_back({it->first, it->second.madeUp, true, it->second.claims});
            runAt_.push_back(it);
        }
        LogQsosOfMinute(log_, q, logAt_);
        std::size_t kept = 0;
        for (const int i : logAt_) {
            if (!replacedInLog_.empty() && replacedInLog_[static_cast<std::size_t>(i)])
                continue;
            const TQsoRecord& p = *log_.At(i);
            TSameQsoCandidate c{&p, SecondsMadeUp(log_.Fields, p), false, {}};
            if (!logClaims_.empty())
                if (const auto claims = logClaims_.find(&p); claims != logClaims_.end())
                    c.Claims = claims->second;
            candidates_.push_back(c);
            logAt_[kept++] = i;
        }
        logAt_.resize(kept);
        found_ = FindSameQso(q, ctx_.SecondsMadeUp, candidates_.data(), candidates_.size());
        if (found_ < 0)
            return nullptr;
        const TSameQsoCandidate& c = candidates_[static_cast<std::size_t>(found_)];
        if (c.OfRun)
            runAt_[static_cast<std::size_t>(found_)]->second.claims = c.Claims;
        else if (c.Claims.Any())
            logClaims_[c.Qso] = c.Claims;
        return &c;
    }

    // The QSO findSame found goes for the record read, which takes over what the file's records
    // found to be it told of their seconds.
    void replaceFound(const TSameQsoCandidate& c)
    {
        const std::size_t k = static_cast<std::size_t>(found_);
        replacedClaims_ = c.Claims;
        if (c.OfRun) {
            const auto it = runAt_[k];
            replacedClaims_.Add(*it->first, it->second.madeUp);
            TQsoRecord* replaced = it->first;
            added_[it->second.at] = nullptr;
            checked_.erase(it);
            log_.DisposeQsoRecord(replaced);
        } else {
            const int index = logAt_[k - runAt_.size()];
            if (replacedInLog_.empty())
                replacedInLog_.resize(static_cast<std::size_t>(log_.Count()));
            replacedInLog_[static_cast<std::size_t>(index)] = true;
            removed_.push_back(log_.At(index));
        }
    }

    // The country and zone the file gave for a QSO of the call on the QSO's day, taken earlier.
    const TExceptionDay* acceptedDay(const TQsoRecord& q) const
    {
        if (accepted_.empty())
            return nullptr;
        const auto call = accepted_.find(q.Call.str());
        if (call == accepted_.end())
            return nullptr;
        const auto day = call->second.find(q.Date);
        return day == call->second.end() ? nullptr : &day->second;
    }

    // The exception records of the calls whose file values were taken: the days the file spoke
    // for get its country and zone, the call's other QSOs in the log keep their lookup, and a run
    // of days shares one record.
    void settleExceptions()
    {
        if (accepted_.empty())
            return;
        std::unordered_map<std::string_view, std::vector<TDayNumber>> qsoDays;
        for (const auto& [call, days] : accepted_)
            qsoDays[call];
        for (const TQsoRecord* q : log_.Qsos())
            if (const auto it = qsoDays.find(q->Call.view()); it != qsoDays.end())
                it->second.push_back(q->Date);
        long added = 0;
        for (const auto& [call, days] : accepted_) {
            std::vector<TExceptionDay> list;
            list.reserve(days.size());
            for (const auto& [date, day] : days)
                list.push_back(day);
            added += SetExceptionDays(call, list, std::move(qsoDays[call]));
        }
        ctx_.Count.ExceptionRecords = std::max(0L, added);
        accepted_.clear();
    }

    void stopByOperator()
    {
        stopped_ = true;
        ctx_.StoppedByOperator = true;
        ctx_.StoppedAt = ctx_.Qso;
        ctx_.StoppedAt.Note = nullptr;
    }

    // The records of the file after the one the import stopped at, read without being imported
    // (their error items and counts go nowhere).
    long countRecordsLeft()
    {
        const TImportCounters counted = ctx_.Count;
        long left = 0;
        while (!ctx_.AtEnd()) {
            const std::size_t from = ctx_.Pos;
            ctx_.ResetRecord();
            bool noRecord = false;
            try {
                noRecord = ctx_.IsAdif ? ImportADIFRecord(ctx_) : !ImportFixedRecord(ctx_);
            } catch (const std::exception&) {
                // a record that does not read is still one that was not read
            }
            if (noRecord || ctx_.Pos == from)
                break;
            ++left;
        }
        ctx_.Count = counted;
        return left;
    }

    // The note clean-up of the filter's note options.
    void cleanNoteText(std::string& s, bool squeeze = true) const
    {
        if (ctx_.Filter.FilterFreq)
            StripKHzFreq(s);
        if (ctx_.Filter.FilterImport)
            StripImportFrom(s);
        // A fixed-field note comes back as it was written: its blanks are the operator's, and
        // so are an ADIF comment's.
        if (squeeze && ctx_.IsAdif)
            RemoveDoubleBlanks(s);
    }

    // The file's STATE and CNTY where the QSO has no state or county to give back (a province
    // of another country, a county of no state).
    void keepStateAndCounty()
    {
        const TQsoRecord& q = ctx_.Qso;
        // A STATE the QSO's state does not give back ("Connecticut", a province, a state the
        // lookup put otherwise).
        if (!ctx_.FileState.empty() &&
            (q.State == 0 || !EqualNoCase(stateAbbrev(q.State), Trim(ctx_.FileState))))
            ctx_.Kept.Set("STATE", ctx_.FileState);
        // A CNTY the QSO's county does not give back as written ("VA,VIRGINIA BEACH CITY"); both
        // in UTF-8, as the export writes them.
        if (!ctx_.FileCounty.empty() &&
            (q.State == 0 || q.County == 0 ||
             Win1252ToUtf8(stateAbbrev(q.State) + "," + CountyName(q.State, q.County)) != ctx_.FileCounty))
            ctx_.Kept.Set("CNTY", ctx_.FileCounty);
        if (ctx_.FileState.empty() && !ctx_.FileCounty.empty() && q.State != 0)
            ctx_.Kept.Set("STATE", {});
        // The file's entity that the QSO does not count for (the lookup's was kept at the question)
        // does not go back out: the entity it counts for does, and not the file's name of the other.
        // A QSO the lookup places in no entity (a special-event prefix) counts for none here: the
        // file's DXCC and COUNTRY go back as given.
        if (fileCountryKept_ && ctx_.IsAdif && q.Country != 0 && ctx_.Kept.Find("DXCC")) {
            const std::string code = DxccCodeOfCountry(q.Country, ctx_.Table.get());
            if (code.empty())
                ctx_.Kept.Remove("DXCC");
            else
                ctx_.Kept.Set("DXCC", code);
            ctx_.Kept.Remove("COUNTRY");
        }
        // The file's zone where the lookup gives another (whichever the QSO took): written back,
        // and a zone the QSO took from the file stays when the log is loaded again.
        if (!ctx_.FileZone.empty() &&
            (ctx_.FileZone != std::to_string(q.Zone) || ctx_.FileZone != std::to_string(lookupZone_)))
            ctx_.Kept.Set("CQZ", ctx_.FileZone);
    }

    // The texts for the callsign notes go in once the file is read, in the log's order of their
    // QSOs (date, time, band, mode), so that the note does not depend on the order of the file's
    // records: an export, written in the log's order, then imports to the same note.
    struct TCallText {
        TShortStr<12> Call;
        std::uint8_t Band, Mode;
        std::uint16_t Date;
        std::int32_t Time;
        std::uint32_t Seq;     // the file's order, among texts of one QSO
        std::uint32_t TextAt;  // in callTextBytes_
        std::uint16_t TextLen;
        std::string_view Text(const std::string& bytes) const { return std::string_view(bytes).substr(TextAt, TextLen); }
    };
    // One list of every text, sorted once by call and the log's order: a table by call cost a
    // look-up with a cache miss per text of a large import. The notes of calls the log has no
    // note for go in at the end in the list's order, which needs no sort of the note list (adding
    // them one by one moved the whole list per new call).
    void mergeCallTexts()
    {
        if (callTexts_.empty())
            return;
        std::sort(callTexts_.begin(), callTexts_.end(), [](const TCallText& a, const TCallText& b) {
            if (const int c = a.Call.view().compare(b.Call.view()))
                return c < 0;
            return std::tie(a.Date, a.Time, a.Band, a.Mode, a.Seq) < std::tie(b.Date, b.Time, b.Band, b.Mode, b.Seq);
        });
        struct TFresh {
            std::string_view call;
            std::string text;
        };
        std::vector<TFresh> fresh;
        for (std::size_t i = 0; i < callTexts_.size();) {
            const std::string_view call = callTexts_[i].Call.view();
            const int existing = log_.Notes.IndexOf(call);
            const std::string before = existing >= 0 ? std::string(log_.Notes.TextAt(existing)) : std::string();
            std::string note = before;
            std::size_t end = i;
            while (end < callTexts_.size() && callTexts_[end].Call.view() == call)
                ++end;
            // A text that another text of the call holds whole (a name, beside the name and a QTH of
            // another QSO) goes in with that one, whichever QSO comes first.
            for (std::size_t k = i; k < end; ++k) {
                const std::string_view text = callTexts_[k].Text(callTextBytes_);
                bool held = false;
                for (std::size_t m = i; m < end && !held; ++m) {
                    const std::string_view other = callTexts_[m].Text(callTextBytes_);
                    held = other.size() > text.size() && NoteHoldsText(other, text);
                }
                if (!held)
                    MergeNote(note, 255, text, true);
            }
            i = end;
            if (note == before)
                continue;
            if (existing >= 0)
                log_.Notes.Set(call, note);
            else
                fresh.push_back({call, std::move(note)});
        }
        log_.Notes.Reserve(static_cast<std::size_t>(log_.Notes.Count()) + fresh.size());
        for (const TFresh& f : fresh)
            log_.Notes.Append(f.call, f.text);
        log_.Notes.EndBulk();
        callTexts_.clear();
        callTextBytes_.clear();
        log_.SetModified();
    }

    TQsoData& log_;
    TImportContext& ctx_;
    std::uint8_t lookupZone_ = 0;  // the zone the lookup gave the QSO being added
    bool fileCountryKept_ = false;  // the QSO being added kept its own country against the file's
    std::vector<TCallText> callTexts_;
    std::string callTextBytes_;
    TNoteBlocks noteBlocks_;
    // A checked import into a log collects its QSOs and the log's QSOs they replace and merges
    // them into the log once at the end: inserting one by one moved the whole log per QSO.
    std::vector<TQsoRecord*> added_;  // in file order; null: replaced
    // The QSOs of the file added so far, by date, minute, call, band and mode (in file order
    // within): their place in added_, whether their seconds were made up, and what the file's
    // records found to be them told of their seconds.
    struct TRunQso {
        std::size_t at;
        bool madeUp;
        TSameQsoClaims claims;
    };
    struct TByMinute {
        bool operator()(const TQsoRecord* a, const TQsoRecord* b) const { return SameQsoMinuteLess(*a, *b); }
    };
    std::multimap<TQsoRecord*, TRunQso, TByMinute> checked_;
    std::vector<TQsoRecord*> removed_;
    // The log's QSOs the file's records were found to be by their minute, with what those told of
    // their seconds; the log's QSOs replaced (by their place in the log, which stays as it is until
    // the end).
    std::unordered_map<const TQsoRecord*, TSameQsoClaims> logClaims_;
    std::vector<bool> replacedInLog_;
    // The duplicate look-up's candidates, each with where it is (checked_, or the log's place).
    std::vector<TSameQsoCandidate> candidates_;
    std::vector<std::multimap<TQsoRecord*, TRunQso, TByMinute>::iterator> runAt_;
    std::vector<int> logAt_;
    int found_ = -1;
    // What the records of the file found to be a QSO that the record being added replaces told.
    TSameQsoClaims replacedClaims_;
    std::unordered_set<std::string> acceptedInFile_;  // call, file's country and zone
    std::unordered_map<std::string, std::map<TDayNumber, TExceptionDay>> accepted_;  // by call and day
};

} // namespace

TImportQuestions& ImportQuestions()
{
    static TNoWindowQuestions none;
    return installedQuestions ? *installedQuestions : none;
}

TImportQuestions* SetImportQuestions(TImportQuestions* questions)
{
    TImportQuestions* old = installedQuestions;
    installedQuestions = questions;
    return old;
}

std::string ImportSummaryText(const TImportContext& ctx)
{
    std::string s;
    if (ctx.StoppedAtDuplicate)
        s = "Import aborted because of duplicate QSO\rCall = " + ctx.Existing.Call.str() + " Date = " +
            FormatDayNumber(ctx.Existing.Date) + "\r";
    else if (ctx.StoppedByOperator)
        s = "Import stopped\rCall = " + ctx.StoppedAt.Call.str() + " Date = " + FormatDayNumber(ctx.StoppedAt.Date) +
            " not imported\r";
    else
        s = "Import Finished\r\r";
    // A stopped import says what of the file it did not read.
    if (ctx.StoppedAtDuplicate || ctx.StoppedByOperator)
        s += CountText(ctx.RecordsLeft, "record") + "after it not read\r\r";
    const TImportCounters& c = ctx.Count;
    s += CountText(c.Read, "QSO") + " read" + "\r";
    s += CountText(c.SimpleErrors, "Simple error") + " processed" + "\r";
    s += CountText(c.ZoneExceptions, "Zone exception") + " processed" + "\r";
    s += CountText(c.CountryExceptions, "Country exception") + "processed" + "\r";
    s += CountText(c.Duplicates, "Duplicate QSO") + " processed" + "\r";
    s += CountText(c.ExceptionRecords, "Exception record") + " added" + "\r";
    if (c.Kept > 0)
        s += CountText(c.Kept, "QSO") + "with ADIF fields kept beside the record" + "\r";
    for (const auto& [tag, n] : c.NotKept)
        s += tag + ": " + CountText(n, "field") + "kept nowhere (given twice in a record)" + "\r";
    for (const auto& [tag, n] : c.ReadAs8Bit)
        s += tag + ": " + CountText(n, "value") + "not in UTF-8 as the rest of the file, read as 8-bit text and exported in UTF-8" + "\r";
    s += "\r";
    if (c.ErrorItems == 0)
        s += "No errors found";
    else
        s += CountText(c.ErrorItems, "error") + "found" + "\r" + "Look for " + "Error" + " in Notefield";
    if (c.NoCall > 0) {
        s += "\r\r" + CountText(c.NoCall, "record") + "without callsign not imported:";
        for (const auto& r : ctx.NoCallRecords)
            s += "\r" + r;
        if (c.NoCall > static_cast<long>(ctx.NoCallRecords.size()))
            s += "\r...";
    }
    return s;
}

TImportResult ImportData(TQsoData& log, std::string_view data, const std::string& fileName,
                         const TFilterRecord& filter, bool isAdif, const TImportSettings& settings)
{
    TImportResult result;
    TImportContext ctx;
    ctx.FileName = fileName;
    ctx.Filter = isAdif ? filter : FixedLayout(filter);
    ctx.IsAdif = isAdif;
    ctx.Settings = settings;
    std::size_t eof = data.find('\x1a');
    ctx.Data = eof == std::string_view::npos ? data : data.substr(0, eof);
    // A file that is no ADIF file is said before anything is asked about its QSOs.
    if (isAdif && !AdifHeaderFound(ctx)) {
        result.HeaderMissing = true;
        result.Cancelled = true;
        return result;
    }
    if (log.Count() == 0) {
        ctx.Policy = ipNoCheck;
    } else {
        int policy = ipWarnStop;
        if (!ImportQuestions().AskDupesImportPolicy(policy)) {
            result.Cancelled = true;
            return result;
        }
        ctx.Policy = policy;
    }
    ctx.Table = LoadTwoColumnFile(filter.Id);
    TImportRun run(log, ctx);
    run.Run();
    result.HeaderMissing = run.headerMissing_;
    result.Stopped = run.stopped_;
    result.Count = ctx.Count;
    result.Summary = ImportSummaryText(ctx);
    return result;
}

TImportResult ImportFileInto(TQsoData& log, const std::string& fileName, const TFilterRecord& filter, bool isAdif,
                             const TImportSettings& settings)
{
    TImportResult result;
    std::string bytes;
    if (!readWholeFile(fileName, bytes)) {
        MessageDlg("Cannot open " + fileName, TMsgDlgType::mtError, mbOK);
        result.Cancelled = true;
        return result;
    }
    {
        // The questions of a running import let idle work run: a crash backup then would hold
        // only part of the file.
        TBulkChangeScope bulk;
        result = ImportData(log, bytes, fileName, filter, isAdif, settings);
        // The one message of a file that is no ADIF file: no question came before it, and no
        // summary of nothing read follows it.
        if (result.HeaderMissing)
            MessageDlg("No ADIF header found in " + baseName(fileName) + ": the file has no <EOH> tag",
                       TMsgDlgType::mtError, mbOK);
        if (result.Cancelled)
            return result;
        if (!isAdif && !result.Stopped && !filter.NoteExt.empty())
            ReadImportNoteFile(log, fileName, filter.NoteExt);
    }
    MessageDlg(result.Summary, TMsgDlgType::mtInformation, mbOK);
    if (&log == CurrentLog())
        LogHooks().RefreshQsoWindow();
    return result;
}

bool ImportFile(const std::string& fileName, const TFilterRecord& filter, bool isAdif)
{
    TQsoData* log = CurrentLog();
    if (!log || !LogHooks().LogChanging())
        return false;
    TImportResult r = ImportFileInto(*log, fileName, filter, isAdif, TImportSettings::FromConfig());
    return !r.Cancelled;
}

bool ReadImportNoteFile(TQsoData& log, const std::string& importFile, const std::string& noteExt)
{
    std::filesystem::path p(importFile);
    p.replace_extension("." + noteExt);
    std::string folder = p.parent_path().string();
    std::string found = FindFileNoCase(folder.empty() ? "." : folder, p.filename().string());
    std::string bytes;
    if (found.empty() || !readWholeFile(found, bytes)) {
        ShowMessage("The note file " + p.filename().string() + " was not found; the QSOs are imported without it");
        return false;
    }
    TProgressSink& progress = Progress();
    progress.Start("Reading " + p.filename().string(), static_cast<int>(bytes.size() >> 10) + 1);
    std::size_t start = 0, nextStep = 1024;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string_view line(bytes.data() + start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::size_t comma = line.find(',');
        if (comma != std::string_view::npos && comma > 0)
            log.AppendCallNote(line.substr(0, std::min<std::size_t>(comma, 12)), line.substr(comma + 1).substr(0, 255));
        while (start >= nextStep) {
            progress.Step();
            nextStep += 1024;
        }
    }
    progress.Finish();
    return true;
}

long MergeKorvalLog(const std::string& fileName)
{
    TQsoData* log = CurrentLog();
    if (!log || fileName.empty() || !LogHooks().LogChanging())
        return -1;
    int policy = dpAbort;
    if (log->Count() > 0 && !ImportQuestions().AskDupesImportPolicy(policy))
        return -1;
    int before = log->Count();
    {
        TBulkChangeScope bulk;
        LoadLogFileInto(*log, fileName, false, policy);
    }
    long added = log->Count() - before;
    MessageDlg(CountText(added, "QSO") + " added", TMsgDlgType::mtInformation, mbOK);
    LogHooks().RefreshQsoWindow();
    return added;
}

bool ImportThroughScript(const TFilterRecord& filter, const std::string& chosenFile, int timeoutMs)
{
    std::string output = GetImportFileName("export.txt");
    std::error_code ec;
    std::filesystem::remove(output, ec);
    // The filter's script is IMPORT/<ID>, or IMPORT/<ID>.sh as shell scripts are often named.
    if (filter.Id.empty() || !IsValidFilterId(filter.Id)) {
        MessageDlg("Error executing " + filter.Id, TMsgDlgType::mtError, mbOK);
        return false;
    }
    std::string script;
    for (const std::string& name : {filter.Id, filter.Id + ".sh"}) {
        const std::string found = FindFileNoCase(GetImportDir(), name);
        if (std::filesystem::is_regular_file(found)) {
            script = found;
            break;
        }
    }
    if (script.empty()) {
        MessageDlg("Error executing " + filter.Id + "\rNo conversion script " + filter.Id + " or " + filter.Id +
                       ".sh in " + GetImportDir(),
                   TMsgDlgType::mtError, mbOK);
        return false;
    }
    TExecuteResult r = ExecuteAndWait("/bin/sh", {script, ShortPathName(chosenFile), ShortPathName(GetImportDir())}, timeoutMs, {},
                                      GetImportDir());
    if (!r.Started) {
        MessageDlg("Error executing " + filter.Id + (r.Error.empty() ? "" : "\r" + r.Error), TMsgDlgType::mtError, mbOK);
        return false;
    }
    if (r.TimedOut || !std::filesystem::exists(output)) {
        MessageDlg("Conversion failed", TMsgDlgType::mtError, mbOK);
        return false;
    }
    return ImportFile(output, filter, false);
}

} // namespace korval
