/*
 * Exercises the play page's UI logic and play logic against the engine double from
 * PlayProtocolFixture. Covered are opening records into video windows, readying each window's next
 * file ahead of its boundary, synchronised group play, closing and exit, sound, recording,
 * snapshots and seeking. Records are built by Day and DayOfMinutes and handed to Open. Engine
 * calls are then observed by name through Total, Calls and Reaches, and user messages through
 * notes and Noted. Much of the work is posted to loops, so results are checked through Reaches,
 * ProcessUntil or after Settle rather than right after the call.
 */
#include <QDir>

#include <cerrno>
#include <cstring>
#include <set>

#include "Base/TextCodec.h"
#include "Common/ConfigManager.h"
#include "Common/UserMessages.h"
#include "Main/MainPlayListener.h"
#include "Main/PlayManagerPlayLogic.h"
#include "Main/MainTimeLineEventImp.h"
#include "MainPageFixture.h"
#include "Support/TempFolder.h"
#include "Widgets/SFPlayProgressPanel.h"
#include "VideoWidgets/SFQTVideoWindow.h"
#include "VideoWidgets/SFQTVideoWindowPlayWnd.h"
#include "VideoWidgets/SFQTVideoWindowSubWnd.h"
#include "Widgets/SFVideoWindow.h"

using namespace MainPageTest;

namespace {

// Base time in seconds for the records' time spans and the time reports below.
constexpr unsigned kDay = 1710028800;

// The UI logic and the play logic against the engine double.
class PlayProtocol : public PlayProtocolFixture {
protected:
    // Builds one record per window, with paths /rec/ch0.kvx upward and day files as the default
    // type; the trailing arguments i and i + 1 give each window's record its own values.
    std::vector<boost::shared_ptr<_QUERY_FILE_INFO>> Day(int windows, int type = QUERY_FILEPATH_DAY)
    {
        std::vector<boost::shared_ptr<_QUERY_FILE_INFO>> records;
        for (int i = 0; i < windows; ++i)
            records.push_back(Record(L"/rec/ch" + std::to_wstring(i) + L".kvx", Window(i), type, i, i + 1));
        return records;
    }
    // A day of one-minute files: three windows, four files each, in channel order.
    std::vector<boost::shared_ptr<_QUERY_FILE_INFO>> DayOfMinutes()
    {
        std::vector<boost::shared_ptr<_QUERY_FILE_INFO>> records;
        for (int i = 0; i < 3; ++i)
            for (int minute = 0; minute < 4; ++minute) {
                auto record = Record(L"/rec/ch" + std::to_wstring(i) + L"_" + std::to_wstring(minute) + L".kvx",
                                     Window(i), QUERY_FILEPATH_DAY, i, 10 * i + minute + 1);
                // Minute files follow each other without a gap: file m spans kDay + 60m to kDay +
                // 60m + 60.
                record->startTime = std::int32_t(kDay + 60 * minute);
                record->endTime = record->startTime + 60;
                records.push_back(record);
            }
        return records;
    }
};

}  // namespace

TEST_F(PlayProtocol, FilesOfADayOpenInTheirWindowsAndAllResumeAtTheLastAnswer)
{
    ASSERT_TRUE(Open(Day(4)));
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(ui->GetWindowEntry(Window(i)), nullptr) << i;
        // Each window holds its own file with direction mark 1, and that file's engine handle maps
        // back to the window.
        EXPECT_EQ(ui->GetWindowEntry(Window(i))->directionMark, 1);
        EXPECT_EQ(ui->GetWindowOfHandle(Handle(i)), Window(i));
    }
    EXPECT_EQ(bar->IsPlaying(), 1);
    // One Resume per file once the last open has answered, and one Play each.
    EXPECT_TRUE(Reaches("Resume", 4));
    EXPECT_EQ(engine.Total("Play"), 4);
}

TEST_F(PlayProtocol, FilesOfOneChannelShareAWindowAndReplacingThemClosesAll)
{
    // Three channel records, all placed in window 0.
    auto records = Day(1, QUERY_FILEPATH_CHANNEL);
    records.push_back(Record(L"/rec/b.kvx", Window(0), QUERY_FILEPATH_CHANNEL, 0, 2));
    records.push_back(Record(L"/rec/c.kvx", Window(0), QUERY_FILEPATH_CHANNEL, 0, 3));
    ASSERT_TRUE(Open(records));
    // Of the files behind the shown one only the next has a library object, readied.
    Settle();
    // Handle 0 is the shown file and has no hidden entry; the third record gets no engine object
    // yet.
    ASSERT_EQ(engine.Count(), 2u);
    EXPECT_EQ(ui->GetHiddenEntry(Handle(0)), nullptr);

    ASSERT_TRUE(Open({Record(L"/rec/new.kvx", Window(0))}));
    // A new file in the window closes both earlier engine objects, the readied one included;
    // engine.At returns null once an object is gone.
    EXPECT_TRUE(ProcessUntil([&] { return !engine.At(0) && !engine.At(1); }));
    EXPECT_EQ(ui->GetWindowEntry(Window(0))->path, L"/rec/new.kvx");
}

TEST_F(PlayProtocol, AFailedOpenIsCountedAndTheBatchStillResumesAndSyncs)
{
    engine.answers.refuseOpenOf = "bad";
    bar->UpdateButtonState(CPlayBarEventImp::kSyncPlay, 1);
    // Three windows are expected to report; the refused one must count down as well, or the wanted
    // number would never reach 0.
    ui->SetWantedShowNum(3);
    auto records = Day(2);
    records.push_back(Record(L"/rec/bad.kvx", Window(2), QUERY_FILEPATH_DAY, 2, 3));
    ASSERT_TRUE(Open(records, 1));
    EXPECT_EQ(ui->GetWindowEntry(Window(2)), nullptr);
    EXPECT_EQ(ui->GetWantedShowNum(), 0);
    EXPECT_TRUE(Reaches("Resume", 2));
    // Opened to stand for the group, they play at the resume: their times come later.
    EXPECT_TRUE(Reaches("Preroll", 2));
    EXPECT_TRUE(Reaches("Play", 2));
    for (int i = 0; i < 2; ++i)
        ui->GetPlayListener()->OnPlayTimeInfoChanged(Handle(i), kDay, kDay + 600);
    // Two time reports suffice, because only two files opened.
    EXPECT_EQ(ui->GetSynPlay(), 1);
}

TEST_F(PlayProtocol, AFileThatCannotBeOpenedIsReportedAndStopsThePlayBar)
{
    engine.answers.refuseOpenOf = "bad";
    ASSERT_TRUE(Open({Record(L"/rec/bad.kvx", Window(0))}));
    EXPECT_EQ(ui->GetWindowEntry(Window(0)), nullptr);
    EXPECT_TRUE(Noted(L"open or play record failed!"));
    EXPECT_EQ(bar->IsPlaying(), 0);
}

TEST_F(PlayProtocol, SyncPlayFormsOnceAndLaterTimeReportsAddNobody)
{
    bar->UpdateButtonState(CPlayBarEventImp::kSyncPlay, 1);
    ui->SetWantedShowNum(2);
    ASSERT_TRUE(Open(Day(2), 1));
    for (int i = 0; i < 2; ++i)
        ui->GetPlayListener()->OnPlayTimeInfoChanged(Handle(i), kDay, kDay + 600);
    ASSERT_EQ(ui->GetSynPlay(), 1);
    EXPECT_TRUE(Reaches("GroupPlay_AddToPlayGroup", 2));
    // A later report from a member adds nobody, so the count stays at 2.
    ui->GetPlayListener()->OnPlayTimeInfoChanged(Handle(0), kDay, kDay + 700);
    Settle();
    EXPECT_EQ(engine.Total("GroupPlay_AddToPlayGroup"), 2);
    // Repeat-one is refused while sync play runs: the setter returns 0 and the flag stays off.
    EXPECT_EQ(ui->SetRepeatOne(1), 0);
    EXPECT_EQ(ui->GetRepeatOne(), 0);
}

TEST_F(PlayProtocol, CloseCountsAddUpAndTheExitIsAnsweredOnceAllClosed)
{
    ASSERT_TRUE(Open(Day(2)));
    // The host is marked as closing, so finishing the closes ends in a page report.
    host->closing = 1;
    ui->CloseFiles(nullptr, Window(0));
    ui->CloseFiles(nullptr, Window(1));
    EXPECT_EQ(ui->GetCloseWantedNum(), 2);
    // A close of nothing while closes are answering does not end the page early.
    ui->CloseFiles(nullptr, -1);
    EXPECT_EQ(ui->GetCloseWantedNum(), 2);
    // No page report yet, because the two closes have not answered.
    EXPECT_TRUE(host->closedPages.empty());
    ASSERT_TRUE(ProcessUntil([&] { return ui->GetCloseWantedNum() == 0; }));
    Settle();
    // Page 0 is reported once, after both closes have answered, and the play bar stops.
    EXPECT_EQ(host->closedPages, std::vector<int>{0});
    EXPECT_EQ(bar->IsPlaying(), 0);
}

TEST_F(PlayProtocol, ExitWaitsForFilesStillOpening)
{
    // Two opens are expected back, and both start without waiting for their answers, so the exit
    // arrives while they are still opening.
    ui->SetWantedReturnNum(2);
    for (const auto& record : Day(2))
        ui->StartPlayOneFile(record->path, record, 0);
    host->closing = 1;
    ui->CertainCloseFiles(nullptr, -1);
    // The page is reported closed, and files that finish opening afterwards still each receive a
    // Close call.
    ASSERT_TRUE(ProcessUntil([&] { return !host->closedPages.empty(); }));
    EXPECT_EQ(host->closedPages, std::vector<int>{0});
    EXPECT_TRUE(ProcessUntil([&] { return !engine.At(0) && !engine.At(1); }));
    for (std::size_t i = 0; i < 2; ++i) {
        const auto calls = engine.Calls(i);
        EXPECT_NE(std::find(calls.begin(), calls.end(), "Close"), calls.end()) << i;
    }
}

TEST_F(PlayProtocol, RepeatOneRestartsASingleFileAndClearsItsEndMark)
{
    ASSERT_TRUE(Open({Record(L"/rec/one.kvx", Window(0))}));
    // With repeat-one on, the file end seeks back to 0 percent instead of leaving the file ended.
    ui->SetRepeatOne(1);
    ui->GetPlayListener()->OnFileEnd(Handle(0));
    EXPECT_EQ(ui->GetWindowEntry(Window(0))->endMark, 0);
    EXPECT_TRUE(Reaches("SeekPercent 0", 1));
    // Pausing afterwards must not seek again: exactly one SeekPercent 0 happens overall.
    ui->Pause(0, nullptr, -1);
    Settle();
    EXPECT_EQ(engine.Total("SeekPercent 0"), 1);
}

TEST_F(PlayProtocol, SoundOpensOnlyAtNormalSpeedAndFollowsTheFocus)
{
    ASSERT_TRUE(Open(Day(2)));
    // Focus moves to window 0; the count taken after Settle is the base for the following checks.
    grid->SetFocusSubWin(Window(0));
    Settle();
    const int opened = engine.Total("OpenAudio");
    // At normal speed a change of sound between the windows opens sound once more.
    ui->ChangeAudio(Window(1), Window(0));
    EXPECT_TRUE(Reaches("OpenAudio", opened + 1));
    ui->SetPlaySpeed(2.0f);
    // At double speed the same change opens nothing.
    ui->ChangeAudio(Window(0), Window(1));
    Settle();
    EXPECT_EQ(engine.Total("OpenAudio"), opened + 1);
    ui->SetPlaySpeed(1.0f);
    // Returning to normal speed opens the sound that was held back.
    EXPECT_TRUE(Reaches("OpenAudio", opened + 2));
}

TEST_F(PlayProtocol, RecordRequestsAnswerWithTheirMessages)
{
    ASSERT_TRUE(Open(Day(1)));
    ui->SetPlaySpeed(2.0f);
    // At double speed the request returns 1 but is answered with a message, and no record call
    // reaches the engine.
    EXPECT_EQ(ui->StartRecord(nullptr, L"/tmp/x.kvx", 0, Window(0)), 1);
    EXPECT_TRUE(ProcessUntil([&] { return Noted(L"It can not record as playing under abnormal playing state!"); }));
    EXPECT_EQ(engine.Total("StartDataRecord 0"), 0);
    auto* cell = dynamic_cast<CSFQTVideoWindow*>(grid)->CellAt(0)->GetPlayWnd();
    // The engine's answers drive the cell's record state: 1 shows recording, 2 clears it, and 0
    // notes Record Failed!.
    ui->Task_StartRecord_Ret(1, Window(0));
    EXPECT_EQ(cell->RecordState(), 1);
    // A refusal does not leave the cell showing a recording.
    ui->Task_StartRecord_Ret(2, Window(0));
    EXPECT_EQ(cell->RecordState(), 0);
    ui->Task_StartRecord_Ret(0, Window(0));
    EXPECT_TRUE(Noted(L"Record Failed!"));
    ui->SetPlaySpeed(1.0f);
    ui->StartRecord(nullptr, L"/tmp/x.kvx", 0, Window(0));
    ASSERT_TRUE(Reaches("StartDataRecord 0", 1));
    // A stop needs no folder: it is posted even when the folder cannot be made.
    const std::wstring videos = CConfigManager::GetInstance()->VideoPath;
    // A folder under /proc cannot be created there, yet the stop still reaches the engine.
    CConfigManager::GetInstance()->VideoPath = L"/proc/no-such-folder/records";
    const int stops = engine.Total("StopDataRecord");
    manager->OnBnClickedVideoRecord(0, Window(0), 0);
    EXPECT_TRUE(Reaches("StopDataRecord", stops + 1));
    CConfigManager::GetInstance()->VideoPath = videos;
}

// Stops are posted at every file switch, seek or speed change: a failure is
// told only for a recording that was running, and only once.
TEST_F(PlayProtocol, OnlyARunningRecordingCanFailToStop)
{
    ASSERT_TRUE(Open(Day(2)));
    auto* cell = dynamic_cast<CSFQTVideoWindow*>(grid)->CellAt(0)->GetPlayWnd();
    auto* other = dynamic_cast<CSFQTVideoWindow*>(grid)->CellAt(1)->GetPlayWnd();
    for (int index : {0, 1}) {
        grid->SetSubWinRecordState(Window(index), 1);  // cleared by the stop's answer
        ui->StopRecord(nullptr, Window(index));
    }
    // Both marks clear without a note, since neither recording had been started when its stop
    // failed.
    ASSERT_TRUE(ProcessUntil([&] { return cell->RecordState() == 0 && other->RecordState() == 0; }));
    EXPECT_TRUE(notes.empty());
    // The failed stop of a started recording is told once; the same failure again, for the now
    // idle cell, adds no note.
    ui->Task_StartRecord_Ret(RECORD_STARTED, Window(0));
    ui->Task_StopRecord_Ret(0, Window(0));
    EXPECT_EQ(std::count(notes.begin(), notes.end(), L"Record Failed!"), 1);
    EXPECT_EQ(cell->RecordState(), 0);
    ui->Task_StopRecord_Ret(0, Window(0));
    ui->Task_StartRecord_Ret(RECORD_STARTED, Window(0));
    // A recording that failed while running ends with Nothing was kept on its failed stop, and the
    // plain message is not repeated.
    ui->RecordFailed(Handle(0), L"", 0);
    ui->Task_StopRecord_Ret(0, Window(0));
    EXPECT_EQ(std::count(notes.begin(), notes.end(), L"Record Failed! Nothing was kept."), 1);
    EXPECT_EQ(std::count(notes.begin(), notes.end(), L"Record Failed!"), 1);
}

// The recordings' folder cannot be written to: every way a recording fails
// names it and why, as the snapshot and export failures do.
TEST_F(PlayProtocol, ARecordingFailureNamesTheFolderAndWhy)
{
    ASSERT_TRUE(Open(Day(1)));
    TempFolder folder;
    // A plain file sits where the recordings folder should be, so making the folder fails with
    // ENOTDIR.
    WriteFile(folder.File("Video"), "a file where the folder goes");
    CConfigManager* config = CConfigManager::GetInstance();
    const std::wstring videos = config->VideoPath;
    config->VideoPath = SF_SOFT_BASE::Utf8ToWide(folder.File("Video"));
    // The expected message is the prefix, then the folder path, then the system's text for
    // ENOTDIR.
    const std::wstring failed = L"Record Failed! " + config->VideoPath + L": " +
                                SF_SOFT_BASE::Utf8ToWide(std::strerror(ENOTDIR));
    // Three failures in turn: a refused start, a started recording whose stop fails, and a started
    // recording that fails on its own; only the last adds Nothing was kept.
    ui->Task_StartRecord_Ret(RECORD_FAILED, Window(0));
    ui->Task_StartRecord_Ret(RECORD_STARTED, Window(0));
    ui->Task_StopRecord_Ret(0, Window(0));
    ui->Task_StartRecord_Ret(RECORD_STARTED, Window(0));
    ui->RecordFailed(Handle(0), L"", 0);
    config->VideoPath = videos;
    EXPECT_EQ(notes, (std::vector<std::wstring>{failed, failed, failed + L" Nothing was kept."}));
}

TEST_F(PlayProtocol, AFailedSeekIsNotRetried)
{
    ASSERT_TRUE(Open(Day(1)));
    Settle();
    // From here on the engine reports every seek as failed.
    engine.answers.seekResult = 0;
    const int plays = engine.Total("PlayForward");
    ui->SeekRelativePos(nullptr, 30.0f, Window(0));
    EXPECT_TRUE(Reaches("SeekPercent 30", 1));
    Settle();
    // A failed seek does not resume play: PlayForward stays at the count taken before the seek.
    EXPECT_EQ(engine.Total("PlayForward"), plays);
}

TEST_F(PlayProtocol, SnapshotsOfOneSecondGetNamesOfTheirOwn)
{
    TempFolder folder;
    CConfigManager::GetInstance()->SnapPath = folder.WidePath();
    // With format 2 the test expects files ending in .bmp.
    CConfigManager::GetInstance()->SnapFormat = 2;
    ASSERT_TRUE(Open(Day(1)));
    manager->OnBnClickedVideoSnap(0, Window(0));
    // Two snapshots taken back to back can fall in the same second, yet their names must differ.
    manager->OnBnClickedVideoSnap(0, Window(0));
    ASSERT_TRUE(ProcessUntil([&] { return engine.Snapshots().size() == 2; }));
    const auto shots = engine.Snapshots();
    EXPECT_NE(shots[0], shots[1]);
    for (const std::string& shot : shots) {
        // rfind from position 0 checks that each name starts with the snapshot folder.
        EXPECT_EQ(shot.rfind(folder.Path() + "/", 0), 0u) << shot;
        EXPECT_EQ(shot.substr(shot.size() - 4), ".bmp");
    }
}

TEST_F(PlayProtocol, ASnapshotThatCannotBeWrittenIsReported)
{
    TempFolder folder;
    CConfigManager::GetInstance()->SnapPath = folder.WidePath();
    ASSERT_TRUE(Open(Day(1)));
    manager->OnBnClickedVideoSnap(0, Window(0));
    ASSERT_TRUE(ProcessUntil([&] { return engine.Snapshots().size() == 1; }));
    Settle();
    // A successful snapshot adds no failure note.
    EXPECT_FALSE(Noted(L"Snapshot Failed!"));
    // From here on the engine fails snapshots; the note appears only once that answer is handled.
    engine.answers.snapResult = 0;
    manager->OnBnClickedVideoSnap(0, Window(0));
    EXPECT_TRUE(ProcessUntil([&] { return Noted(L"Snapshot Failed!"); }));
}

TEST_F(PlayProtocol, ATimeSpanBeforeItsOpenResultReachesTheTimeLine)
{
    auto record = Record(L"/rec/ch1.kvx", Window(0), QUERY_FILEPATH_CHANNEL, 1);
    // An arbitrary handle that no engine object owns; the test feeds both reports itself.
    void* handle = reinterpret_cast<void*>(0x1234);
    ui->SetWantedReturnNum(1);
    // The time span arrives before the open result, and it must be kept until the entry exists.
    ui->GetPlayListener()->OnPlayTimeInfoChanged(handle, kDay, kDay + 60);
    ui->Task_PlayOneFile_Ret(1, handle, record);
    ASSERT_NE(ui->GetWindowEntry(Window(0)), nullptr);
    EXPECT_EQ(ui->GetWindowEntry(Window(0))->startTime, std::int32_t(kDay));
    const UISF_Channel* row = page->GetMainTimeLine()->GetPlayProgressPanel()->GetChannelRecord(Window(0));
    ASSERT_NE(row, nullptr);
    // The window's time line row carries the channel name built from the record.
    EXPECT_EQ(row->name, L"Channel1_main");
}

TEST_F(PlayProtocol, DeletedItemsCloseTheirWindows)
{
    // The deleted item carries 7, the last argument of the first record only.
    ASSERT_TRUE(Open({Record(L"/rec/a.kvx", Window(0), 0, -1, 1, 7), Record(L"/rec/b.kvx", Window(1), 0, -1, 2, 8)}));
    auto items = boost::make_shared<std::list<_GROUP_FILE_INFO>>();
    items->push_back(_GROUP_FILE_INFO{L"a", 7, {}});
    // Returns 1 here, with one window matching.
    EXPECT_EQ(ui->CloseFilesOfDeletedItems(items), 1);
    EXPECT_EQ(ui->GetWindowEntry(Window(0)), nullptr);
    EXPECT_NE(ui->GetWindowEntry(Window(1)), nullptr);
}

TEST(PlayLogicTexts, DurationIsHoursMinutesSecondsAndZeroWhenImplausible)
{
    struct Case {
        unsigned start;
        unsigned end;
        const wchar_t* text;
    };
    // 3723 s is 1 h 2 min 3 s; 356400 s is exactly 99 hours, the largest shown; one second more,
    // or an end before the start, gives zeros.
    for (const Case& c : {Case{100, 100 + 3723, L"01:02:03"}, Case{0, 356400, L"99:00:00"},
                          Case{0, 356401, L"00:00:00"}, Case{500, 400, L"00:00:00"}})
        EXPECT_EQ(CPlayManagerPlayLogic::FormatDuration(c.start, c.end), c.text) << c.end;
}

TEST_F(PlayProtocol, OverlayLinesFollowTheSettingOnEveryOpenFile)
{
    ASSERT_TRUE(Open(Day(2)));
    // Setting 3 opens the overlay track on both open files, and 0 closes it on both.
    ui->ShowTrace(3);
    EXPECT_TRUE(Reaches("OpenIVSTrack", 2));
    ui->ShowTrace(0);
    EXPECT_TRUE(Reaches("CloseIVSTrack", 2));
}

TEST_F(PlayProtocol, AFrameStillQueuedWhenThePageGoesDrawsNothing)
{
    ASSERT_TRUE(Open(Day(1)));
    void* handle = Handle(0);
    // The test holds the listener, so it outlives the page torn down next.
    auto listener = ui->GetPlayListener();
    // The fixture members go in order: parent, grid pointer, bar, manager, page.
    parent.reset();
    grid = nullptr;
    bar.reset();
    manager.reset();
    page.reset();
    boost::shared_ptr<unsigned char[]> frame(new unsigned char[16 * 16 * 4]());
    // A frame delivered after teardown draws nothing and returns 0; the file end that follows must
    // return without reaching the destroyed page.
    EXPECT_EQ(listener->OnQTRenderSubWin(handle, frame, 16, 16, {}), 0);
    listener->OnFileEnd(handle);
}

TEST_F(PlayProtocol, OnlyShownFilesOfADayAndTheirNextOnesOpenAndTheNextIsReadyBeforeItsBoundary)
{
    ASSERT_TRUE(Open(DayOfMinutes()));
    // The shown files play; the next file of each window is opened ahead and
    // stands on its first frame; the others decode nothing.
    ASSERT_TRUE(Reaches("Preroll", 3));
    // Six engine objects: the three shown minute-0 files and the three readied minute-1 files; the
    // other six records get none.
    EXPECT_EQ(engine.Count(), 6u);
    EXPECT_EQ(engine.Total("Play"), 3);
    std::set<std::string> readied;
    std::size_t next = 0;
    // Objects 3 to 5 are the readied ones; each one's first call names the file it opened, and
    // next keeps the index of channel 0's.
    for (std::size_t i = 3; i < 6; ++i) {
        readied.insert(engine.Calls(i).front());
        next = engine.Calls(i).front() == "Open /rec/ch0_1.kvx" ? i : next;
    }
    EXPECT_EQ(readied, (std::set<std::string>{"Open /rec/ch0_1.kvx", "Open /rec/ch1_1.kvx", "Open /rec/ch2_1.kvx"}));
    // Each shown file holds a synchronised group at its end until its next one joins.
    EXPECT_TRUE(Reaches("HoldGroupAtEnd 1", 3));
    // Yet the time line shows every file of the day.
    for (int i = 0; i < 3; ++i) {
        const UISF_Channel* row = page->GetMainTimeLine()->GetPlayProgressPanel()->GetChannelRecord(Window(i));
        ASSERT_NE(row, nullptr) << i;
        // Each window's row has four segments, one per minute file, including files without an
        // engine object.
        EXPECT_EQ(row->segments.size(), 4u) << i;
    }
    // The end of a shown file plays its readied next one (no open at the
    // boundary), closes the ended one and readies the one after.
    void* first = Handle(0);
    // The end of window 0's shown file turns play to its readied file.
    engine.At(0)->FireFileEnd();
    // Playing alone, the next file starts as the shown one ends, before any loop hears of it.
    EXPECT_TRUE(engine.At(next)->Called("PlayIfPrerolled"));
    // A seventh object opens minute 2 of channel 0, while object 0 goes away.
    ASSERT_TRUE(ProcessUntil([&] { return engine.Count() == 7u && !engine.At(0) && !engine.Calls(6).empty(); }));
    EXPECT_EQ(engine.Calls(6).front(), "Open /rec/ch0_2.kvx");
    // File id 2 is channel 0, minute 1: 10 * 0 + 1 + 1.
    EXPECT_EQ(ui->GetWindowEntry(Window(0))->fileId, 2);
    // The ended handle is still known as a hidden entry after its engine object is gone.
    EXPECT_NE(ui->GetHiddenEntry(first), nullptr);
    EXPECT_TRUE(Reaches("Play", 4));
    EXPECT_TRUE(Reaches("Preroll", 4));
    // The readied file was not opened a second time at the boundary.
    EXPECT_EQ(engine.Total("Open /rec/ch0_1.kvx"), 1);
}

// As all windows change file at once, each readies its next file before the
// ended files close (closing takes a while on a busy machine).
TEST_F(PlayProtocol, WindowsChangingFileAtOnceReadyTheirNextFilesBeforeTheEndedOnesClose)
{
    ASSERT_TRUE(Open(DayOfMinutes()));
    ASSERT_TRUE(Reaches("Preroll", 3));
    // All three shown files end together.
    for (std::size_t i = 0; i < 3; ++i)
        engine.At(i)->FireFileEnd();
    // Three new objects, indexes 6 to 8, are made, and the three ended ones are gone.
    ASSERT_TRUE(ProcessUntil([&] { return engine.Count() == 9u && !engine.At(0) && !engine.At(1) && !engine.At(2); }));
    for (std::size_t made = 6; made < 9; ++made)
        for (std::size_t ended = 0; ended < 3; ++ended)
            EXPECT_TRUE(engine.LivedWhenMade(ended, made)) << engine.Calls(made).front() << " " << ended;
}

// Turned at a change of file, a window readies again the file it just left:
// that file is drawn as soon as it plays, not once the play it left has
// closed (which takes a while on a busy machine); the left play's pictures
// stop at its sleep.
TEST_F(PlayProtocol, AFileLeftAndReadiedAgainAtATurnIsDrawnBeforeTheLeftPlayCloses)
{
    ASSERT_TRUE(Open(DayOfMinutes()));
    ASSERT_TRUE(Reaches("Preroll", 3));
    void* left = Handle(0);
    // The engine holds stops unanswered, so the left play stays open during the check.
    engine.answers.holdStops = true;
    engine.At(0)->FireFileEnd();
    // Waits until window 0 has moved to its next file's handle.
    ASSERT_TRUE(ProcessUntil([&] { return Handle(0) != left; }));
    for (int i = 0; i < 3; ++i)
        ui->GetPlayListener()->OnFileRefFinished(Handle(i), 1);
    // Direction 0 turns play, which makes window 0 ready the file it just left.
    ui->SetPlayDirection(0);
    // Waits up to 2000 for window 0 to be readied with the left handle while its stops are still
    // held.
    const bool drawn = ProcessUntil([&] { return ui->GetWindowReadiedWith(left) == Window(0); }, 2000);
    // Stops are released before the check, so the held play can close even if the check fails.
    engine.answers.holdStops = false;
    EXPECT_TRUE(drawn);
}
