// A US state stays worked once a QSO with it is in the log, whatever an import adds beside it: a
// first-year log with its only Rhode Island QSO typed in (N1ZX, PSK on 10 m, State RI), and an
// online logbook's confirmation file imported with "Imported QSO is ignored" that brings the same
// contact again as FT8 (kept as RTTY, so a second N1ZX) without a state. Reports > WAS > Summary and
// Listing (ALL/ALL), the listing written to a file, and the log saved and loaded again all count
// Rhode Island, also where the paper log had no reports and the operator emptied both report
// fields (the QSO then holds a report received of 0, which made it count for no award at all while
// the window said "Awards: Valid").
#include "exchange/windows/report_form.h"
#include "logbook/call_lookup.h"
#include "tests/app/qso_window_fixture.h"

using namespace korval;

namespace {

// tests/app/data/lotw-confirmations.adi: a LoTW "QSL ONLY" download of two confirmations, W1AW
// (the log's QSO of 5 January, SSB on 20 m) and N1ZX (11 January 13:36 on 10 m, FT8 where the log
// has PSK), neither with a STATE.
const std::string kConfirmations = KORVAL_SOURCE_DIR "/tests/app/data/lotw-confirmations.adi";

struct WorkedStates : test::QsoWindowKeys {
    test::ScopedExchangeFiles files;
    test::AllBandsAndModes allBandsAndModes;

    void SetUp() override
    {
        QsoWindowKeys::SetUp();
        test::WriteAll(home.file("SAVE/KORVAL.IEP"), test::ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.IEP"));
    }
    static TQsoRecord StateQso(const char* call, int day, int hhmm, int band, int mode, const char* state)
    {
        TQsoRecord q = Qso(call, 0, band, mode);
        q.Date = EncodeDayNumber(2026, 1, day);
        q.Time = (hhmm / 100) * 3600 + (hhmm % 100) * 60;
        LookupCall(q);
        q.State = StateNumber(state);
        return q;
    }
    // A click into a choice box, the arrow key pressed so many times, and Return where the click
    // dropped the list.
    void Choose(int field, Qt::Key arrow, int times)
    {
        auto* box = qobject_cast<TWheelx*>(qso->Control(field));
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton);
        Settle(5);
        for (int i = 0; i < times; ++i)
            QTest::keyClick(box, arrow);
        if (box->Dropped())
            QTest::keyClick(box, Qt::Key_Return);
        Settle(5);
    }
    // Off-line entry of the paper log's QSO, as the operator types it; without reports, both
    // report fields are emptied.
    void TypeTheRhodeIslandQso(bool withoutReports = false)
    {
        Key(Qt::Key_O, Qt::ControlModifier);
        ASSERT_EQ(qso->EntryMode(), emOffline);
        Type(fCall, "N1ZX");
        Type(fDate, "01112026");
        Type(fTime, "1336");
        Choose(fMode, Qt::Key_Up, 4);    // SSB, RTTY, PTOR, PSK3, PSK
        Choose(fBand, Qt::Key_Down, 4);  // 20 m, 17 m, 15 m, 12 m, 10 m
        Type(fState, "RI");
        if (withoutReports)
            for (int field : {fRsts, fRstr}) {
                Type(field, "");
                Key(Qt::Key_Delete);
            }
        ASSERT_EQ(qso->Entry().GetMode(), mdPSK);
        ASSERT_EQ(qso->Entry().GetBand(), 9);
        Key(Qt::Key_Return);
        Key(Qt::Key_Escape);
    }
    // Reports > WAS > Summary: the worked states of every band and mode (the MIX line's total).
    std::string StatesWorked()
    {
        TReportForm* report = test::OpenReportOf(*qso, "TStateSummaryReport", 0);
        EXPECT_NE(report, nullptr);
        if (!report)
            return "(no report)";
        std::string total = "(no MIX line)";
        for (int row = 1; row <= report->Report().RowCount(); ++row)
            if (report->Report().Cell(0, row) == "MIX")
                total = report->Report().Cell(6, row);
        report->close();
        return total;
    }
    // Reports > WAS > Listing written to a file: Rhode Island's line.
    std::string RhodeIslandListed(const std::string& file)
    {
        TReportForm* report = test::OpenReportOf(*qso, "TStateListing", 0);
        EXPECT_NE(report, nullptr);
        if (!report)
            return "(no report)";
        EXPECT_TRUE(report->WriteToFile(file));
        report->close();
        const std::string text = test::ReadAll(file);
        const std::size_t at = text.find("RI,");
        return at == std::string::npos ? "(no RI line)" : text.substr(at, text.find('\n', at) - at);
    }
    // File > Import/Export, the ADIF row, Import, "Imported QSO is ignored".
    std::string ImportConfirmations()
    {
        files.answers.push_back(kConfirmations);
        ScopedMessageRecorder summary;
        test::WithModal<TPickIEFilter>([&] { form->ImpExpfilters1->trigger(); }, [&](TPickIEFilter& w) {
            test::CloseIfOpen close{w};
            w.SetCurrentIndex(w.Filters().IndexOf("ADIF"));
            test::WithModal<TAskDupesImport>([&] { w.Import1->trigger(); }, [](TAskDupesImport& q) {
                QTest::keyClick(q.RG, Qt::Key_Down);
                QTest::keyClick(q.RG, Qt::Key_Down);
                EXPECT_EQ(q.RG->GetText(), "Imported QSO is ignored");
                QTest::mouseClick(q.Button1, Qt::LeftButton);
            });
            w.close();
        });
        return summary.texts().empty() ? std::string() : summary.texts().back();
    }
};

} // namespace

struct WorkedStatesTyped : WorkedStates, ::testing::WithParamInterface<bool> {};

TEST_P(WorkedStatesTyped, AStateStaysWorkedBesideAConfirmationWithoutState)
{
    const bool withoutReports = GetParam();
    Start({StateQso("W1AW", 5, 1200, 5, mdSSB, "CT"), StateQso("K2ABC", 12, 1400, 5, mdCW, "NY")});
    ASSERT_NO_FATAL_FAILURE(TypeTheRhodeIslandQso(withoutReports));
    const TQsoRecord* typed = Find(*CurrentLog(), "N1ZX");
    ASSERT_NE(typed, nullptr);
    ASSERT_EQ(typed->State, StateNumber("RI"));
    ASSERT_TRUE(typed->HasFlag(qfValidForAwards));
    ASSERT_EQ(typed->RstRcvd, withoutReports ? 0 : 599);
    EXPECT_EQ(StatesWorked(), "3");

    const std::string summary = ImportConfirmations();
    EXPECT_NE(summary.find("One Duplicate QSO"), std::string::npos) << summary;
    int n1zx = 0;
    for (const TQsoRecord* q : CurrentLog()->Qsos())
        n1zx += q->Call.view() == "N1ZX";
    ASSERT_EQ(n1zx, 2) << "the download's FT8 contact is a second N1ZX";

    EXPECT_EQ(StatesWorked(), "3");
    const std::string line = RhodeIslandListed(home.file("was.csv"));
    EXPECT_NE(line.find(",W"), std::string::npos) << line;

    form->Save1Click();
    form.reset();
    FreeCurrentLog();
    form = test::StartMainForm(TMainFormEnv{{}, &clock, &driver, {}, soundDevice});
    qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    EXPECT_EQ(StatesWorked(), "3") << "the log saved and loaded again";
    EXPECT_NE(RhodeIslandListed(home.file("was-again.csv")).find(",W"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Reports, WorkedStatesTyped, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Emptied" : "AsGiven"; });
