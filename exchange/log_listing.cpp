/*
 * Turns a log list view into a TFprint listing. The constructor copies the view's QSO pointers and
 * the definition's known columns, and GetLine makes one row's cells on demand through
 * ListedCellText. The watch sets changed_ on any change of the log, and from then on rows come out
 * empty.
 */
#include "exchange/log_listing.h"

#include "exchange/adif_kept_values.h"
#include "logbook/log_list_view.h"
#include "logbook/report_cells.h"

namespace korval {

// changed_ is declared before watch_, so it already exists when the watch is built with the
// callback that sets it.
TFPrintLog::TFPrintLog(const TLogListView& view, const TReportDefinition& def)
    : def_(def), watch_(view.Log(), [this] { changed_ = true; })
{
    rows_.reserve(static_cast<std::size_t>(view.Count()));
    for (int i = 0; i < view.Count(); ++i)
        rows_.push_back(view.At(i));
    Title = def_.Name.substr(0, kTitleCap);
    for (std::uint8_t f : def_.Columns) {
        if (f >= kReportFieldCount)
            continue;
        const int align = ReportFields[f].Align;
        AddColumn(ReportFields[f].Name, ReportColumnWidth(f),
                  align == raRight ? faRight : align == raCentre ? faCenter : faLeft);
    }
}

int TFPrintLog::RowCount() const { return static_cast<int>(rows_.size()); }

void TFPrintLog::GetLine(int index, std::string& s) const
{
    s.clear();
    const TQsoData* log = watch_.Log();
    // An index outside the copied rows, a null log or a changed log yields a row of empty cells,
    // which CompleteCells pads to the column count.
    const TQsoRecord* q = index >= 0 && index < RowCount() ? rows_[static_cast<std::size_t>(index)] : nullptr;
    if (q && log && !changed_) {
        bool first = true;
        for (std::uint8_t f : def_.Columns) {
            if (f >= kReportFieldCount)
                continue;
            if (!first)
                s += '\t';
            first = false;
            std::string cell = ListedCellText(f, *q, index + 1, def_.NoteWidth, *log);
            // A TAB inside a note would shift the cells after it.
            for (char& c : cell)
                if (c == '\t')
                    c = ' ';
            s += cell;
        }
    }
    CompleteCells(s, ColumnCount());
}

} // namespace korval
