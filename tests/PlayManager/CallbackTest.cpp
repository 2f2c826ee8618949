/*
 * Drives a play manager over fake playback libraries and checks what reaches its listener: file
 * time spans, index and end notices, seek success, frames, periodic positions and group times.
 * Library callbacks are fired from a separate thread through OnLibraryThread while the test thread
 * keeps serving the GUI loop. Manager calls go through OnPlay, which the test's own comment ties
 * to the play loop. Results are read only after ProcessUntil or Settle, since relays reach the
 * listener through the loop. Fake libraries are numbered in the order the factory made them, so
 * At(0) belongs to the first object or group created.
 */
#include <atomic>
#include <thread>

#include "Base/SFDateTime.h"
#include "PlayManager/FakeEngineFixture.h"
#include "Support/ScopedTimeZone.h"

using namespace PlayManagerTest;

namespace {

// Today's start as the unsigned seconds the manager and listener use; it is the base for files
// whose times start at zero or are missing.
unsigned Midnight() { return unsigned(SF_SOFT_BASE::GetTodayStartTime()); }

// Runs fn on a thread of its own, as the library's threads call, serving
// the GUI loop meanwhile (frame hand-overs wait for it).
void OnLibraryThread(const std::function<void()>& fn)
{
    // Atomic because the worker thread writes it while the test thread polls it.
    std::atomic<bool> done{false};
    std::thread thread([&] {
        fn();
        done = true;
    });
    // The result of ProcessUntil is ignored, so even after the timeout the join still waits for fn
    // to finish.
    ProcessUntil([&] { return done.load(); }, 30000);
    thread.join();
}

}  // namespace

TEST_F(FakeEngineTest, FileTimesWithoutEndAreIgnored)
{
    MakeObject(0);
    // An end time of zero makes the whole report unusable, so neither the listener nor the library
    // may hear of it.
    OnLibraryThread([&] { libraries.At(0)->FireFileTimeDone(100, 0); });
    Settle();
    EXPECT_EQ(0, listener->Count("PlayTimeInfo"));
    // rfind with position 0 returns 0 only when the call starts with the prefix, so this checks
    // that no SetFileTimeInfo call of any arguments was made.
    for (const auto& call : libraries.At(0)->Calls())
        EXPECT_NE(0u, call.rfind("SetFileTimeInfo", 0));
}

TEST_F(FakeEngineTest, FileTimesFromZeroStartAtTodaysMidnight)
{
    void* handle = MakeObject(0);
    // A start of 0 is moved onto today's midnight M, so the library is told "SetFileTimeInfo M
    // M+600" and the listener gets the same pair.
    OnLibraryThread([&] { libraries.At(0)->FireFileTimeDone(0, 600); });
    ASSERT_TRUE(ProcessUntil([&] { return listener->Count("PlayTimeInfo") == 1; }));
    const unsigned midnight = Midnight();
    EXPECT_TRUE(libraries.At(0)->Called("SetFileTimeInfo " + std::to_string(midnight) + " " +
                                        std::to_string(midnight + 600)));
    const ListenerEvent event = listener->Events().back();
    EXPECT_EQ(handle, event.handle);
    EXPECT_EQ(midnight, event.first);
    EXPECT_EQ(midnight + 600, event.second);
    // The listener records whether it was called off its expected thread; relays must arrive on
    // that thread.
    EXPECT_FALSE(listener->WrongThreadSeen());
}

TEST_F(FakeEngineTest, IndexFinishedAndFileEndReachTheListener)
{
    void* handle = MakeObject(0);
    // The second object is opened without an index, so its index-finished report must not be
    // relayed.
    void* noIndex = MakeObject(PLAY_TYPE_NO_INDEX);
    OnLibraryThread([&] {
        libraries.At(0)->FireRefFinished(1);
        libraries.At(1)->FireRefFinished(1);
        libraries.At(1)->FireFileEnd();
    });
    // Waiting for FileEnd and then settling lets any late FileRefFinished from the second object
    // arrive before the count is checked.
    ASSERT_TRUE(ProcessUntil([&] { return listener->Count("FileEnd") == 1; }));
    Settle();
    ASSERT_EQ(1, listener->Count("FileRefFinished"));
    for (const auto& event : listener->Events()) {
        if (event.name == "FileRefFinished") {
            EXPECT_EQ(handle, event.handle);
        } else if (event.name == "FileEnd") {
            EXPECT_EQ(noIndex, event.handle);
        }
    }
}

TEST_F(FakeEngineTest, RelaysForADestroyedObjectAreDropped)
{
    void* handle = MakeObject(0);
    FakePlayLibrary* library = libraries.At(0);
    // The library reports while the play loop is busy closing the object.
    OnPlay([&] {
        // The report is queued on the loop before the destroy runs in the same block, so the relay
        // finds its object gone when it is delivered.
        OnLibraryThread([&] { library->FireFileEnd(); });
        manager->DestroyPlayObject(handle);
    });
    Settle();
    EXPECT_EQ(0, listener->Count("FileEnd"));
}

TEST_F(FakeEngineTest, TheFirstFrameAfterAnExactSeekReportsItOnce)
{
    void* handle = MakeObject(0);
    // A plain seek never produces SeekSuccess, however many frames follow.
    OnPlay([&] { manager->SeekByTime(handle, 10); });
    OnLibraryThread([&] { libraries.At(0)->FireFrame(2, 16, 16); });
    Settle();
    EXPECT_EQ(0, listener->Count("SeekSuccess"));

    OnPlay([&] { manager->SeekByTimeExact(handle, 10, 0); });
    OnLibraryThread([&] {
        libraries.At(0)->FireFrame(2, 16, 16, /*infoKind=*/1);  // not a shown frame
    });
    Settle();
    EXPECT_EQ(0, listener->Count("SeekSuccess"));
    OnLibraryThread([&] {
        libraries.At(0)->FireFrame(2, 16, 16);
        libraries.At(0)->FireFrame(2, 16, 16);
    });
    // Four frames were fired but three are counted, so the infoKind 1 frame is not relayed as a
    // QtFrame.
    ASSERT_TRUE(ProcessUntil([&] { return listener->Count("QtFrame") == 3; }));
    Settle();
    // Only the first shown frame after the exact seek reports success; the second one adds
    // nothing.
    EXPECT_EQ(1, listener->Count("SeekSuccess"));
}

// A file its window left may play on until it closes: once its pictures
// stopped, none reaches the page.
TEST_F(FakeEngineTest, PicturesStoppedReachThePageNoMore)
{
    void* handle = MakeObject(0);
    OnLibraryThread([&] { libraries.At(0)->FireFrame(2, 16, 16); });
    ASSERT_TRUE(ProcessUntil([&] { return listener->Count("QtFrame") == 1; }));
    OnPlay([&] { manager->StopPictures(handle); });
    OnLibraryThread([&] { libraries.At(0)->FireFrame(2, 16, 16); });
    Settle();
    EXPECT_EQ(1, listener->Count("QtFrame"));
    // Stopping pictures only stops relaying frames; the library keeps playing.
    EXPECT_FALSE(libraries.At(0)->Called("Stop"));
}

TEST_F(FakeEngineTest, AFileWithoutTimesGetsTodaysSpanFromItsFirstFrame)
{
    void* handle = MakeObject(0);
    void* exact = MakeObject(PLAY_TYPE_EXACT);
    for (std::size_t i = 0; i < 2; ++i) {
        // Both files report no times and a length of 300, so the manager must work out a span
        // itself.
        libraries.At(i)->hasTimes = 0;
        libraries.At(i)->fileLength = 300;
    }
    OnLibraryThread([&] {
        libraries.At(0)->FireFrame(2, 16, 16);
        libraries.At(1)->FireFrame(2, 16, 16);
    });
    ASSERT_TRUE(ProcessUntil([&] { return listener->Count("PlayTimeInfo") == 1; }));
    Settle();
    const unsigned midnight = Midnight();
    // The library gets today's span, midnight to midnight+300, while the listener event below
    // still carries the raw 0 and 300.
    EXPECT_TRUE(libraries.At(0)->Called("SetFileTimeInfo " + std::to_string(midnight) + " " +
                                        std::to_string(midnight + 300)));
    for (const auto& event : listener->Events()) {
        if (event.name != "PlayTimeInfo")
            continue;
        EXPECT_EQ(handle, event.handle);
        EXPECT_EQ(0u, event.first);
        EXPECT_EQ(300u, event.second);
    }
    // The exact-play object never gets a span set, even though it also lacks times.
    for (const auto& call : libraries.At(1)->Calls())
        EXPECT_NE(0u, call.rfind("SetFileTimeInfo", 0)) << "exact play object " << exact;
}

TEST_F(FakeEngineTest, EachTickPostsOnePositionWhilePlaying)
{
    void* handle = MakeObject(0);
    void* exact = MakeObject(PLAY_TYPE_EXACT);
    OnPlay([&] {
        manager->Task_OnTimer();
        manager->Task_OnTimer();
    });
    // Two ticks times two objects give four positions.
    ASSERT_TRUE(ProcessUntil([&] { return listener->Count("Position") == 4; }));
    for (const auto& event : listener->Events()) {
        if (event.handle == handle) {
            // The plain object reports played time plus file start, 5 + 1000.
            EXPECT_EQ(1005u, event.first);  // played + start
        } else {
            EXPECT_EQ(exact, event.handle);
            EXPECT_EQ(2000u, event.first);  // current time
        }
    }
    // With the plain object no longer playing and the exact one stopped, a tick posts nothing.
    libraries.At(0)->playing = 0;
    OnPlay([&] {
        manager->Stop(exact);
        manager->Task_OnTimer();
    });
    Settle();
    EXPECT_EQ(4, listener->Count("Position"));

    // Paused, a position that moved since the last report (a seek whose
    // picture reported too early) is reported once.
    libraries.At(0)->playedTime = 9;
    OnPlay([&] {
        manager->Task_OnTimer();
        manager->Task_OnTimer();
    });
    Settle();
    ASSERT_EQ(5, listener->Count("Position"));
    // Only the first paused tick sees the move, posting 1000 + 9; the second tick finds no change.
    EXPECT_EQ(1009u, listener->Events().back().first);
}

TEST_F(FakeEngineTest, TheRunningTimerReportsPositions)
{
    MakeObject(0);
    // The manager's own timer posts positions without Task_OnTimer being called.
    EXPECT_TRUE(ProcessUntil([&] { return listener->Count("Position") >= 2; }));
}

TEST_F(FakeEngineTest, AManagerDroppedOnThePlayThreadLeavesNoTimerBehind)
{
    // The weak pointer shows whether the reset on the play thread really destroyed the manager.
    boost::weak_ptr<CPlayManager> weak = manager;
    MakeObject(0);
    OnPlay([&] { manager.reset(); });
    EXPECT_TRUE(weak.expired());
    // A predicate that is never true just runs the loop for the given time.
    ProcessUntil([] { return false; }, 700);  // a few ticks' time
    const int positions = listener->Count("Position");
    ProcessUntil([] { return false; }, 700);
    // No position arrives after the manager is gone, so its timer stopped with it.
    EXPECT_EQ(positions, listener->Count("Position"));
}

TEST_F(FakeEngineTest, GroupTickReportsOnlyWhenOnAndTheQuerySucceeds)
{
    void* group = nullptr;
    OnPlay([&] {
        group = manager->CreateGroupPlayObject();
        // With flag 0 the group library is not even queried.
        manager->Task_OnTimer();  // flag 0: no query
    });
    FakePlayLibrary* groupLibrary = libraries.At(0);
    EXPECT_FALSE(groupLibrary->Called("GroupPlay_QueryGroupPlayingTime"));

    OnPlay([&] {
        EXPECT_EQ(1, manager->SetGroupPlayFlag(2));
        manager->Task_OnTimer();
        EXPECT_EQ(1, manager->SetGroupPlayFlag(1));
        manager->Task_OnTimer();  // no listener yet
    });
    const auto calls = groupLibrary->Calls();
    // Across the flag 2 and flag 1 ticks the library is queried exactly once.
    EXPECT_EQ(1, std::count(calls.begin(), calls.end(), "GroupPlay_QueryGroupPlayingTime"));
    Settle();
    // With no listener set the query result is not posted.
    EXPECT_EQ(0, listener->Count("Position"));

    OnPlay([&] {
        manager->SetListener(listener);
        manager->Task_OnTimer();
    });
    ASSERT_TRUE(ProcessUntil([&] { return listener->Count("Position") == 1; }));
    const ListenerEvent event = listener->Events().back();
    // A group report carries no object handle.
    EXPECT_EQ(nullptr, event.handle);
    EXPECT_EQ(unsigned(SF_SOFT_BASE::CSFDateTime::MakeTime(2020, 5, 6, 7, 8, 9)), event.first);

    // Once the query fails, the tick posts nothing more.
    groupLibrary->groupQueryResult = 0;
    OnPlay([&] { manager->Task_OnTimer(); });
    Settle();
    EXPECT_EQ(1, listener->Count("Position"));
}

TEST_F(FakeEngineTest, GroupReportsTheSecondPassThroughARepeatedHourAsItself)
{
    ScopedTimeZone berlin("Europe/Berlin");
    const unsigned secondPass = 1792891800;  // 2026-10-25 02:30 CET, after 02:30 CEST
    OnPlay([&] {
        manager->CreateGroupPlayObject();
        // The 250 ms part is dropped: the report is expected to equal secondPass in whole seconds.
        libraries.At(0)->groupTimeMs = std::int64_t(secondPass) * 1000 + 250;
        manager->SetListener(listener);
        EXPECT_EQ(1, manager->SetGroupPlayFlag(1));
        manager->Task_OnTimer();
    });
    ASSERT_TRUE(ProcessUntil([&] { return listener->Count("Position") == 1; }));
    EXPECT_EQ(secondPass, listener->Events().back().first);
}

TEST_F(FakeEngineTest, AFailedGroupTimeQueryLeavesAClearedRecord)
{
    OnPlay([&] {
        void* group = manager->CreateGroupPlayObject();
        libraries.At(0)->groupQueryResult = 0;
        PLAY_MODULE::__DATETIME_INFO time{};
        time.nHour = 5;
        // The fake writes 2021-01-01 into the record before failing, yet the manager hands back a
        // record cleared to zero.
        EXPECT_EQ(0, manager->GroupPlay_QueryGroupPlayingTime(group, &time));
        EXPECT_EQ(0, time.nYear);
        EXPECT_EQ(0, time.nHour);
        time.nHour = 5;
        // A null group also fails and clears the record.
        EXPECT_EQ(0, manager->GroupPlay_QueryGroupPlayingTime(nullptr, &time));
        EXPECT_EQ(0, time.nHour);
        // A null record fails without being written.
        EXPECT_EQ(0, manager->GroupPlay_QueryGroupPlayingTime(group, nullptr));
    });
}

TEST_F(FakeEngineTest, TwoGroupsReportInCreationOrder)
{
    OnPlay([&] {
        manager->CreateGroupPlayObject();
        manager->CreateGroupPlayObject();
        manager->SetListener(listener);
        manager->SetGroupPlayFlag(1);
    });
    // The second group's library is one second later, so ordered events show the first-created
    // group reporting first.
    libraries.At(1)->groupTimeMs = std::int64_t(SF_SOFT_BASE::CSFDateTime::MakeTime(2020, 5, 6, 7, 8, 10)) * 1000;
    OnPlay([&] { manager->Task_OnTimer(); });
    ASSERT_TRUE(ProcessUntil([&] { return listener->Count("Position") == 2; }));
    const auto events = listener->Events();
    EXPECT_LT(events[0].first, events[1].first);
}

TEST_F(FakeEngineTest, GroupMembersAreFoundByPlayHandle)
{
    void* handle = MakeObject(0);
    void* group = nullptr;
    OnPlay([&] {
        group = manager->CreateGroupPlayObject();
        // 0x55 is neither a group nor a play handle, so adding with it as either argument fails.
        EXPECT_EQ(0, manager->GroupPlay_AddToPlayGroup(reinterpret_cast<void*>(0x55), handle));
        EXPECT_EQ(0, manager->GroupPlay_AddToPlayGroup(group, reinterpret_cast<void*>(0x55)));
        EXPECT_EQ(1, manager->GroupPlay_AddToPlayGroup(group, handle));
        EXPECT_EQ(1, manager->GroupPlay_DelFromPlayGroup(group, handle));
        EXPECT_NE(handle, group);
    });
    // The group made second owns library 1, which receives the add.
    EXPECT_TRUE(libraries.At(1)->Called("GroupPlay_AddToPlayGroup"));
}
