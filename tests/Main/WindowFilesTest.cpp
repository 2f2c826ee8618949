/*
 * Exercises CWindowFiles, which keeps, for each window, one shown file and any number of hidden
 * files with their time spans. The fixture shows file 2 in window 0, hides files 1, 3 and 4 there,
 * and hides file 5 in window 1, so every lookup can be checked to stay inside its own window. The
 * tests cover neighbour lookup with and without wrap, time lookup, clamping to the shown file's
 * times, the readied mark across Swap, LeftPlayStopped and RemoveWindow, and ordering by the
 * direction mark.
 */
#include <gtest/gtest.h>

#include "Main/WindowFiles.h"

namespace {

// Window 0 shows minute 2 of files 1..4 (a minute each from 600 s); window 1
// holds one file of its own.
struct WindowFilesTest : ::testing::Test {
    CWindowFiles files;
    // Slot 0 is null so that the index of each handle equals its file id; the handles are only
    // compared and never dereferenced.
    void* handle[5] = {nullptr, reinterpret_cast<void*>(0x10), reinterpret_cast<void*>(0x20),
                       reinterpret_cast<void*>(0x30), reinterpret_cast<void*>(0x40)};
    void* other = reinterpret_cast<void*>(0x50);

    // File n spans 600 + 60n to 60 s later, so file 2 runs from 720 to 780 and file 3 from 780 to
    // 840.
    static _QUERY_FILE_INFO Entry(int window, int fileId, int direction = 1)
    {
        _QUERY_FILE_INFO entry;
        entry.window = window;
        entry.fileId = fileId;
        entry.startTime = 600 + 60 * fileId;
        entry.endTime = entry.startTime + 60;
        entry.directionMark = direction;
        return entry;
    }

    void SetUp() override
    {
        files.Show(handle[2], Entry(0, 2));
        for (int id : {1, 3, 4})
            files.Hide(handle[id], Entry(0, id));
        files.Hide(other, Entry(1, 5));
    }
};

TEST_F(WindowFilesTest, NeighboursAndTheFileOfATimeAreTheWindowsOwn)
{
    struct Case {
        bool next, wrap;
        int expected;
    } cases[] = {{true, false, 3}, {false, false, 1}, {true, true, 1}, {false, true, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(files.Neighbour(0, 2, c.next, c.wrap), handle[c.expected]) << c.next << c.wrap;
    EXPECT_EQ(files.Neighbour(0, 4, true, false), nullptr);
    // 810 s lies inside file 3's span of 780 to 840.
    EXPECT_EQ(files.HiddenCovering(0, 600 + 60 * 3 + 30), handle[3]);
    EXPECT_EQ(files.HiddenCovering(0, 600 + 60 * 5 + 30), nullptr);  // window 1's file
    // Times are clamped to the shown file's span of 720 to 780.
    EXPECT_EQ(files.ClampToShownTimes(0), 720u);
    EXPECT_EQ(files.ClampToShownTimes(9999), 780u);
}

TEST_F(WindowFilesTest, AFileLeftIsReadiedAgainOnlyOnceItsPlayStopped)
{
    // Readying the same file a second time reports false.
    EXPECT_TRUE(files.SetReadied(0, handle[3]));
    EXPECT_FALSE(files.SetReadied(0, handle[3]));
    EXPECT_EQ(files.WindowReadiedWith(handle[3]), 0);
    files.Swap(0, handle[2], handle[3]);
    EXPECT_EQ(files.WindowOf(handle[3]), 0);
    EXPECT_EQ(files.HiddenEntry(handle[2])->fileId, 2);
    // The file just swapped out can be readied, but it does not count for the window until its
    // play has stopped.
    EXPECT_TRUE(files.SetReadied(0, handle[2]));
    EXPECT_EQ(files.WindowReadiedWith(handle[2]), -1);
    files.LeftPlayStopped(handle[2]);
    EXPECT_EQ(files.WindowReadiedWith(handle[2]), 0);

    std::list<void*> removed;
    // The shown file comes first in the removed list, and removal drops the readied mark.
    files.RemoveWindow(0, removed);
    EXPECT_EQ(removed.size(), 4u);
    EXPECT_EQ(removed.front(), handle[3]);
    EXPECT_EQ(files.WindowReadiedWith(handle[2]), -1);
    EXPECT_FALSE(files.Empty());  // window 1's file stays
}

// Turned before its change of file caught up, a window still draws the file
// readied before the turn (it may have taken over), until it changes file.
TEST_F(WindowFilesTest, AFileReadiedBeforeATurnDrawsUntilTheWindowChangesFile)
{
    EXPECT_TRUE(files.SetReadied(0, handle[1]));
    EXPECT_TRUE(files.SetReadied(0, handle[3]));
    EXPECT_EQ(files.WindowReadiedWith(handle[1]), 0);
    EXPECT_EQ(files.WindowReadiedWith(handle[3]), 0);
    EXPECT_EQ(files.WindowReadiedWith(other), -1);
    files.Swap(0, handle[2], handle[1]);
    // Swapping to handle 1 drops the mark on handle 3, which was also readied.
    EXPECT_EQ(files.WindowReadiedWith(handle[3]), -1);
    EXPECT_TRUE(files.SetReadied(0, nullptr));
    EXPECT_EQ(files.WindowReadiedWith(nullptr), -1);
}

TEST_F(WindowFilesTest, ANewlyHiddenFileComesBeforeTheReadiedOneInTheWindowsDirection)
{
    files.SetReadied(0, handle[4]);
    EXPECT_TRUE(files.ComesBeforeReadied(handle[3]));
    EXPECT_FALSE(files.ComesBeforeReadied(handle[1]));  // behind the shown file
    // With direction mark 0, the order flips: files before the shown one come first.
    files.ShownEntry(0)->directionMark = 0;
    files.SetReadied(0, nullptr);
    EXPECT_TRUE(files.ComesBeforeReadied(handle[1]));
    EXPECT_FALSE(files.ComesBeforeReadied(handle[3]));
    EXPECT_FALSE(files.ComesBeforeReadied(other));  // its window shows nothing
}

}  // namespace
