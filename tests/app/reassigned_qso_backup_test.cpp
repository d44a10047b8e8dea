// The crash backup after the QSO window re-assigned QSOs that carry notes: typed as the operator
// types it into the assembled program, the backup the main window writes is the log File > Save
// writes, byte for byte, and reads back as that log.
#include "logbook/crash_backup.h"
#include "logbook/kept_fields_file.h"
#include "tests/app/qso_window_fixture.h"

using namespace korval;
using test::QsoWindowKeys;
using test::RealMessageBoxes;
namespace fs = std::filesystem;

namespace {

TQsoRecord On(const char* call, int year, int month, const char* note = "")
{
    // The country and zone come from the lookup as the log is opened.
    TQsoRecord q = QsoWindowKeys::Qso(call, 0, 5, mdCW, note);
    q.Date = EncodeDayNumber(year, month, 1);
    return q;
}

} // namespace

// A log of 30 QSOs with DL9ZZZ on 2012-01-01 (noted "Name Hans, rig 100 W") and on 2014-01-01 in
// its back half, the backup written of it; Ctrl+O, DL9ZZZ, the date 01/01/2011, zone 15, Return:
// the two later QSOs are re-assigned and said so. File > Backup writes the backup, File > Save
// the log: the two files are the same bytes, and the backup loads as the log with the note on
// the 2012 QSO (it was 20 bytes too long and loaded with two QSOs of another call).
TEST_F(QsoWindowKeys, AReassignedQsoWithANoteIsBackedUpAsFileSaveWritesIt)
{
    const char* const calls[] = {"G3ABC", "W1AW", "JA1XYZ", "OH2BH"};
    std::vector<TQsoRecord> qsos;
    for (int i = 0; i < 20; ++i)
        qsos.push_back(On(calls[i % 4], 2000 + i / 2, 1 + i % 2 * 6));
    qsos.push_back(On("DL9ZZZ", 2012, 1, "Name Hans, rig 100 W"));
    for (int i = 0; i < 4; ++i)
        qsos.push_back(On(calls[i], 2012, 3 + i * 2));
    qsos.push_back(On("DL9ZZZ", 2014, 1));
    for (int i = 0; i < 3; ++i)
        qsos.push_back(On(calls[i], 2015, 1 + i));
    Start(qsos);
    RealMessageBoxes boxes(mrOk);
    const std::string backup = CrashBackupFileName();

    // The 30th QSO, and its backup.
    Key(Qt::Key_O, Qt::ControlModifier);
    Type(fCall, "OH2BH");
    Type(fDate, "04/01/2015");
    Key(Qt::Key_Return);
    ASSERT_EQ(CurrentLog()->Count(), 30) << ::testing::PrintToString(boxes.texts());
    form->Backup1->trigger();
    form->AppIdle();
    ASSERT_TRUE(fs::exists(backup));

    Type(fCall, "DL9ZZZ");
    Key(Qt::Key_Tab);
    Type(fDate, "01/01/2011");
    Type(fZone, "15");
    Key(Qt::Key_Return);
    ASSERT_EQ(CurrentLog()->Count(), 31) << ::testing::PrintToString(boxes.texts());
    ASSERT_FALSE(boxes.texts().empty());
    EXPECT_EQ(boxes.texts().back(), "2 QSOs of DL9ZZZ re-assigned");
    form->Backup1->trigger();
    form->AppIdle();
    const std::string backedUp = test::ReadAll(backup);
    form->Save1->trigger();
    Settle();
    ASSERT_FALSE(fs::exists(KeptFieldsFileName(file))) << "no QSO keeps fields: the files hold no save of their own";
    EXPECT_EQ(backedUp.size(), fs::file_size(file));
    EXPECT_TRUE(backedUp == test::ReadAll(file)) << "the backup holds other bytes than File > Save writes";

    const std::string recoveredName = home.file("SAVE/RECOVERED.KVL");
    test::WriteAll(recoveredName, backedUp);
    TQsoData recovered;
    ScopedMessageRecorder quiet;
    ASSERT_TRUE(LoadLogFileInto(recovered, recoveredName, true, 3));
    EXPECT_TRUE(quiet.texts().empty()) << ::testing::PrintToString(quiet.texts());
    ASSERT_EQ(recovered.Count(), 31);
    int dl9zzz = 0;
    for (const TQsoRecord* q : recovered.Qsos()) {
        if (q->Call.view() != "DL9ZZZ")
            continue;
        ++dl9zzz;
        EXPECT_EQ(q->Zone, 15) << q->Date;
        EXPECT_EQ(NoteText(q->Note), q->Date == EncodeDayNumber(2012, 1, 1) ? "Name Hans, rig 100 W" : "") << q->Date;
    }
    EXPECT_EQ(dl9zzz, 3);
}
