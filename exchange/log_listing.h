#pragma once
// TFPrintLog: the log list's view as a listing: the report definition's columns, one row per QSO
// of the view in its order, the cells made when the row is printed. The listing holds the view's
// QSOs as they stood when it was made, not the view (the window may close while it prints); once
// the log changes or closes it makes no more rows (the print it is in stops then).
#include <vector>

#include "exchange/fprint.h"
#include "logbook/qso_watch.h"
#include "logbook/report_definitions.h"

namespace korval {

class TLogListView;

class TFPrintLog : public TFprint {
public:
    TFPrintLog(const TLogListView& view, const TReportDefinition& def);
    int RowCount() const override;
    void GetLine(int index, std::string& s) const override;
    TQsoData* ReadsLog() const override { return watch_.Log(); }

private:
    std::vector<const TQsoRecord*> rows_;
    TReportDefinition def_;
    bool changed_ = false;
    TLogWatch watch_;
};

} // namespace korval
