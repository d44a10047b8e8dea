// Printing the log list of the million-QSO log as its Print command does: the listing of the
// view in date order with number, call, date, time, band, mode and reports, through the report
// engine and Qt's printing onto a PDF file. Reports the time of the whole run and the pages; the
// progress window follows the rows while it runs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/million_log.h"
#include "exchange/log_listing.h"
#include "exchange/windows/report_setup.h"
#include "logbook/log_list_view.h"
#include "logbook/report_definitions.h"
#include "logbook/sort_orders.h"
#include "platform/message_dlg.h"
#include "reporting/windows/qt_printer_system.h"

using namespace korval;

namespace {

void BM_PrintLogList(benchmark::State& state)
{
    ScopedMessageRecorder quiet;
    auto log = bench::GenerateLog("PRINT.KVL", static_cast<int>(state.range(0)));
    TLogListView view(log.get());
    view.Rebuild();
    const TReportDefinition def{"Station log", soDate, 20, {rpfNumber, rpfCallsign, rpfDate, rpfTime, rpfBand, rpfMode, rpfRstS, rpfRstR}};
    SetReportPrinterSystem(std::make_unique<TQtPrinterSystem>());
    ReportDevice().SelectPrinter(std::string(kPdfPrinter) + " on " + kPdfPort, true);
    const std::string pdf = std::string(KORVAL_BINARY_DIR) + "/bench-log-list.pdf";
    const auto previous = SetReportSetupAnswer(AnswerToFile(pdf));
    for (auto _ : state) {
        TFPrintLog listing(view, def);
        if (!PrintReport(listing, nullptr, false))
            state.SkipWithError("print failed");
    }
    SetReportSetupAnswer(previous);
    SetReportPrinterSystem(nullptr);
    state.counters["rows"] = view.Count();
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(pdf)) / 1e6;
    std::filesystem::remove(pdf);
}

} // namespace

BENCHMARK(BM_PrintLogList)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
