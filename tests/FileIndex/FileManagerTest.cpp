/*
 * Tests that CFileManager turns folder patterns into an index of groups, days, channels and start
 * times. It lists files whose names do not parse as recordings as single files with rising ids,
 * tells a listener about each day and each single file, and removes entries by group, day, channel
 * or id. The RecordingFolder fixture builds one temporary folder mixing recordings,
 * non-recordings, hidden files and sub-folders. GroupList, Describe and SingleList flatten the
 * manager's lists into values that can be compared. The tests read the index directly
 * (FindChannelMap, GetFileIndex) only while holding manager.GetLock(), because those calls hand
 * back pointers into the manager's own maps.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Base/SFAutoMutexLock.h"
#include "Base/TextCodec.h"
#include "FileIndex/FileManager.h"
#include "FileIndex/FileManagerListener.h"
#include "FileIndex/NamingRuleParser.h"
#include "FileIndex/NaturalOrder.h"
#include "RecordingNames.h"
#include "Support/Fifo.h"
#include "Support/TempFolder.h"

using SF_SOFT_BASE::CSFDateTime;
using SF_SOFT_BASE::Utf8ToWide;
using FileIndexKeys::MakeChannelKey;

namespace {

// Records what the manager publishes.
class RecordingListener : public IFileManagerListener {
public:
    // Keeps the id with a copy of the record's path text, so later checks compare by value and do
    // not hold the record itself.
    void OnSingleFile(int fileId, CFileInfo* record) override
    {
        singles.emplace_back(fileId, record->GetPathString());
    }
    // Dereferences both pointers, so every call from the manager must pass a date and a key list;
    // the copies are kept in the order of the calls.
    void OnGroupDay(const wchar_t* groupName, int dayKey, CSFDateTime* date,
                    std::vector<int>* channelKeys) override
    {
        days.push_back({groupName, dayKey, *date, *channelKeys});
    }
    // One published day: the group name, the day key (midnight as an int), that midnight as a
    // date, and the channel keys in the order the manager passed them.
    struct Day {
        std::wstring group;
        int dayKey;
        CSFDateTime date;
        std::vector<int> channelKeys;
    };
    std::vector<Day> days;
    std::vector<std::pair<int, std::wstring>> singles;
};

const CSFDateTime kDay1Morning(2016, 1, 2, 8, 0, 0);
const CSFDateTime kDay1Noon(2016, 1, 2, 12, 0, 0);
const CSFDateTime kDay2Morning(2016, 1, 3, 8, 0, 0);
// Day keys are the day's midnight in the same int form the manager uses for start keys, so kDay1 +
// 1 is not a day key.
const int kDay1 = CSFDateTime::MakeTime(2016, 1, 2, 0, 0, 0);
const int kDay2 = CSFDateTime::MakeTime(2016, 1, 3, 0, 0, 0);
// A channel key joins a channel number with a stream number: stream 0 is the main stream, and 1 is
// the stream named extra1 in recording names.
const int kCh1 = MakeChannelKey(1, 0);
const int kCh2 = MakeChannelKey(2, 0);
const int kCh1Extra1 = MakeChannelKey(1, 1);

// A folder of several recorders, days, channels and streams, plus files
// that are no recordings and sub-folders that are not entered.
class RecordingFolder : public ::testing::Test {
protected:
    // Seven recordings make four days across three groups. Three names become single files. The
    // .txt and .jpg files, the hidden name, the folder named like a clip and both sub-folders must
    // all stay out of a load of the top pattern.
    void SetUp() override
    {
        ASSERT_TRUE(folder.IsValid());
        Add(RecordingName("Cam01", 2, 0, kDay1Noon, 600));
        Add(RecordingName("Cam01", 1, 0, kDay1Noon, 600));
        Add(RecordingName("Cam01", 1, -1, kDay1Morning, 600));  // no stream part: main
        Add(RecordingName("Cam01", 1, 1, kDay1Morning, 600));
        // An extension other than .kvx, and a second day for Cam01.
        Add(RecordingName("Cam01", 1, 0, kDay2Morning, 60, ".avi"));
        // The upper-case ".MP4" is still indexed even though the format list has ".mp4", so
        // extensions are matched without regard to case.
        Add(RecordingName("Alpha", 7, 0, kDay2Morning, 60, ".MP4"));
        // A group name outside ASCII, stream 2 and the .ts format; it sorts after the ASCII names.
        Add(RecordingName("Überwachung", 3, 2, kDay1Morning, 60, ".ts"));
        Add("clip.avi");                                                          // single file
        Add("Cam01_ch0_20160102080000_20160102081000.kvx");                      // channel 0: single
        Add("Cam01_ch1_20160102080000_20160102080000.kvx");                      // no length: single
        Add("notes.txt");                                                         // unsupported
        Add(RecordingName("Cam01", 9, 0, kDay1Morning, 60, ".jpg"));           // unsupported
        Add("." + RecordingName("Cam01", 5, 0, kDay1Morning, 60));             // hidden
        ASSERT_TRUE(folder.MakeFolder("2016-01-04"));
        // A recording inside a dated sub-folder; no test expects its day 2016-01-04, because a
        // load of the top pattern does not enter the sub-folder.
        ASSERT_TRUE(folder.Touch("2016-01-04/" + RecordingName("Cam01", 4, 0, CSFDateTime(2016, 1, 4, 1, 0, 0), 60)));
        ASSERT_TRUE(folder.MakeFolder("other"));
        ASSERT_TRUE(folder.Touch("other/" + RecordingName("Cam01", 6, 0, kDay1Morning, 60)));
        ASSERT_TRUE(folder.MakeFolder("clip2.avi"));  // a folder with a record extension
    }

    // A failed ASSERT here returns only from Add, and SetUp goes on; the name is streamed so the
    // failing file can be seen.
    void Add(const std::string& name) { ASSERT_TRUE(folder.Touch(name)) << name; }
    // Builds the path in the form the manager reports it, with the folder's wide path, one '/' and
    // the name.
    std::wstring PathOf(const std::string& name) const { return folder.WidePath() + L"/" + Utf8ToWide(name); }

    TempFolder folder;
    // Passed to the manager constructors that take a format list; managers built without it still
    // index ".kvx" names, as the scan tests show.
    std::list<std::wstring> formats{L".kvx", L".kvx_", L".avi", L".mp4", L".ps", L".ts"};
};

// Falls back to a local vector so that callers who need only the groups can skip the paths; the
// boolean result of GetGroupFileList is dropped.
std::list<_GROUP_FILE_INFO> GroupList(CFileManager& manager, std::vector<std::wstring>* paths = nullptr)
{
    std::list<_GROUP_FILE_INFO> groups;
    std::vector<std::wstring> ignored;
    manager.GetGroupFileList(&groups, paths ? paths : &ignored);
    return groups;
}

// Reduces each listed day to its group name, day key and channel keys, kept in list order. It also
// checks that every channel handle in the list is null, so these entries carry keys only.
std::vector<std::tuple<std::wstring, int, std::vector<int>>> Describe(const std::list<_GROUP_FILE_INFO>& groups)
{
    std::vector<std::tuple<std::wstring, int, std::vector<int>>> result;
    for (const _GROUP_FILE_INFO& item : groups) {
        std::vector<int> keys;
        for (const auto& [key, handle] : item.channels) {
            EXPECT_EQ(handle, nullptr);
            keys.push_back(key);
        }
        result.emplace_back(item.groupName, item.key, keys);
    }
    return result;
}

// Passes null as the second argument; the tests here need only the list.
std::list<_SINGLE_FILE_INFO> SingleList(CFileManager& manager)
{
    std::list<_SINGLE_FILE_INFO> singles;
    manager.GetSingleFileList(&singles, nullptr);
    return singles;
}

}  // namespace

TEST_F(RecordingFolder, IndexesGroupsDaysChannelsAndStartTimes)
{
    RecordingListener listener;
    CFileManager manager(&listener, &formats);
    // Starts at -1 so the check below proves that LoadPath itself wrote 0.
    int noMatch = -1;
    ASSERT_TRUE(manager.LoadPath(folder.Pattern().c_str(), &noMatch));
    EXPECT_EQ(noMatch, 0);

    std::vector<std::wstring> paths;
    const auto groups = Describe(GroupList(manager, &paths));
    // Groups come sorted by name and days by key. In this list the channel keys of Cam01's first
    // day run kCh1, kCh2, then kCh1Extra1, so the stream weighs more than the channel number here.
    const decltype(groups) expected{
        {L"Alpha", kDay2, {MakeChannelKey(7, 0)}},
        {L"Cam01", kDay1, {kCh1, kCh2, kCh1Extra1}},
        {L"Cam01", kDay2, {kCh1}},
        {L"Überwachung", kDay1, {MakeChannelKey(3, 2)}},
    };
    EXPECT_EQ(groups, expected);

    // Paths follow the same order: by group, day and channel key, then by start time within a
    // channel. That is why Cam01's stream-less 08:00 file comes before its 12:00 file on channel
    // 1.
    const std::vector<std::wstring> expectedPaths{
        PathOf(RecordingName("Alpha", 7, 0, kDay2Morning, 60, ".MP4")),
        PathOf(RecordingName("Cam01", 1, -1, kDay1Morning, 600)),
        PathOf(RecordingName("Cam01", 1, 0, kDay1Noon, 600)),
        PathOf(RecordingName("Cam01", 2, 0, kDay1Noon, 600)),
        PathOf(RecordingName("Cam01", 1, 1, kDay1Morning, 600)),
        PathOf(RecordingName("Cam01", 1, 0, kDay2Morning, 60, ".avi")),
        PathOf(RecordingName("Überwachung", 3, 2, kDay1Morning, 60, ".ts")),
    };
    EXPECT_EQ(paths, expectedPaths);

    std::set<std::wstring> singlePaths;
    // Ids must rise strictly along the single list; lastId starts at 0 because no single file has
    // id 0.
    int lastId = 0;
    for (const _SINGLE_FILE_INFO& single : SingleList(manager)) {
        EXPECT_GT(single.fileId, lastId);
        lastId = single.fileId;
        singlePaths.insert(single.path);
    }
    EXPECT_EQ(singlePaths, (std::set<std::wstring>{PathOf("clip.avi"),
                                                   PathOf("Cam01_ch0_20160102080000_20160102081000.kvx"),
                                                   PathOf("Cam01_ch1_20160102080000_20160102080000.kvx")}));

    // The channel index keeps records by start time with their times.
    SF_SOFT_BASE::CSFAutoMutexLock lock(manager.GetLock());
    // The returned map points into the index, so it is only used while the lock taken above is
    // held.
    _CHANNEL_MAP* day = manager.FindChannelMap(L"Cam01", kDay1);
    ASSERT_NE(day, nullptr);
    const _CHANNEL_INDEX& channel1 = *day->at(kCh1);
    // Start times are kept ascending in seconds; the 08:00 entry comes from the name that has no
    // stream part, which therefore lands on kCh1.
    EXPECT_EQ(channel1.startTimes, (std::list<int>{static_cast<int>(kDay1Morning.ToTime()),
                                                   static_cast<int>(kDay1Noon.ToTime())}));
    const CFileInfo& noon = *channel1.files.at(static_cast<int>(kDay1Noon.ToTime()));
    EXPECT_EQ(*noon.GetStartTime(), kDay1Noon);
    // The end is the start plus the 600 seconds given in the name: 12:00 + 600 s = 12:10.
    EXPECT_EQ(*noon.GetEndTime(), CSFDateTime(2016, 1, 2, 12, 10, 0));
    // Lookups need an exact day key and a group that exists; a null group name gives null rather
    // than a match.
    EXPECT_EQ(manager.FindChannelMap(L"Cam01", kDay1 + 1), nullptr);
    EXPECT_EQ(manager.FindChannelMap(L"Nobody", kDay1), nullptr);
    EXPECT_EQ(manager.FindChannelMap(nullptr, kDay1), nullptr);
}

TEST_F(RecordingFolder, PublishesDaysByChannelNumberThenSingleFiles)
{
    RecordingListener listener;
    CFileManager manager(&listener, &formats);
    int noMatch = 1;
    manager.LoadPath(folder.Pattern().c_str(), &noMatch);

    // Each of the four days is published once, in the same order as the group list: Alpha, then
    // Cam01's first day at index 1.
    ASSERT_EQ(listener.days.size(), 4u);
    EXPECT_EQ(listener.days[1].group, L"Cam01");
    EXPECT_EQ(listener.days[1].dayKey, kDay1);
    EXPECT_EQ(listener.days[1].date, CSFDateTime(2016, 1, 2, 0, 0, 0));
    // Published channel keys come by channel number and then by stream (kCh1, kCh1Extra1, kCh2),
    // which is not the key order GetGroupFileList uses.
    EXPECT_EQ(listener.days[1].channelKeys, (std::vector<int>{kCh1, kCh1Extra1, kCh2}));
    ASSERT_EQ(listener.singles.size(), 3u);
    EXPECT_LT(listener.singles[0].first, listener.singles[1].first);
    EXPECT_LT(listener.singles[1].first, listener.singles[2].first);

    // Without a listener nothing is published or listed.
    CFileManager silent(nullptr, &formats);
    silent.LoadPath(folder.Pattern().c_str(), &noMatch);
    std::list<_GROUP_FILE_INFO> groups;
    // With a null listener, GetGroupFileList reports false, yet the single files are indexed all
    // the same.
    EXPECT_FALSE(silent.GetGroupFileList(&groups, nullptr));
    EXPECT_EQ(SingleList(silent).size(), 3u);
}

TEST_F(RecordingFolder, LoadingTwiceAddsNothing)
{
    RecordingListener listener;
    CFileManager manager(&listener, &formats);
    int noMatch = 1;
    manager.LoadPath(folder.Pattern().c_str(), &noMatch);
    std::vector<std::wstring> firstPaths, secondPaths;
    const auto first = Describe(GroupList(manager, &firstPaths));
    const auto firstSingles = SingleList(manager);
    // Taken before the second load so the test can prove that known single files use up no new
    // ids.
    const int nextId = FileIndexKeys::PeekNextFileId();

    // The same folder written as a different pattern string still matches the records already
    // held, so nothing is added twice.
    manager.LoadPath(folder.WidePath().append(L"/*.*").c_str(), &noMatch);
    EXPECT_EQ(Describe(GroupList(manager, &secondPaths)), first);
    EXPECT_EQ(secondPaths, firstPaths);
    const auto secondSingles = SingleList(manager);
    ASSERT_EQ(secondSingles.size(), firstSingles.size());
    EXPECT_TRUE(std::equal(firstSingles.begin(), firstSingles.end(), secondSingles.begin(),
                           [](const _SINGLE_FILE_INFO& a, const _SINGLE_FILE_INFO& b) {
                               return a.fileId == b.fileId && a.path == b.path;
                           }));
    EXPECT_EQ(FileIndexKeys::PeekNextFileId(), nextId);
}

TEST_F(RecordingFolder, LoadingAgainDropsWhatWentFromThatFolderOnly)
{
    RecordingListener listener;
    CFileManager manager(&listener, &formats);
    int noMatch = 1;
    const std::wstring sub = folder.WidePath() + L"/other/*.*";
    // The sub-folder is loaded first, so Cam01's first day holds a channel-6 file that came from
    // another folder.
    manager.LoadPath(sub.c_str(), &noMatch);
    manager.LoadPath(folder.Pattern().c_str(), &noMatch);
    const std::size_t days = GroupList(manager).size();
    const std::size_t singles = SingleList(manager).size();

    // Unreadable: nothing is dropped.
    const std::string moved = folder.Path() + "-moved";
    // Moving the folder away makes the pattern unreadable, and a failed read must not count as
    // "every file went".
    ASSERT_EQ(std::rename(folder.Path().c_str(), moved.c_str()), 0);
    manager.LoadPath(folder.Pattern().c_str(), &noMatch);
    EXPECT_EQ(GroupList(manager).size(), days);
    ASSERT_EQ(std::rename(moved.c_str(), folder.Path().c_str()), 0);

    ASSERT_EQ(std::remove(folder.File(RecordingName("Alpha", 7, 0, kDay2Morning, 60, ".MP4")).c_str()), 0);
    ASSERT_EQ(std::remove(folder.File("clip.avi").c_str()), 0);
    manager.LoadPath(folder.Pattern().c_str(), &noMatch);
    // Alpha had just one recording, so removing it drops its whole day from the list.
    EXPECT_EQ(GroupList(manager).size(), days - 1);  // Alpha's only day
    EXPECT_EQ(SingleList(manager).size(), singles - 1);
    EXPECT_NE(manager.FindChannelMap(L"Cam01", kDay1), nullptr);
    // The file of the other folder stays.
    EXPECT_EQ(manager.FindChannelMap(L"Cam01", kDay1)->count(MakeChannelKey(6, 0)), 1u);
}

// Several folders in one load: as loading each in turn, reported once.
TEST_F(RecordingFolder, LoadingSeveralFoldersIsOneLoadOfEach)
{
    RecordingListener oneByOne, together;
    CFileManager single(&oneByOne, &formats), several(&together, &formats);
    const std::vector<std::wstring> patterns{folder.WidePath() + L"/other/*.*", folder.Pattern(), L"/no/such/*.*"};
    int noMatch = 1;
    for (const std::wstring& pattern : patterns)
        single.LoadPath(pattern.c_str(), &noMatch);
    std::vector<int> noMatches;
    // LoadPaths writes one no-match flag per pattern, in pattern order; the folder that does not
    // exist gets 1.
    several.LoadPaths(patterns, &noMatches);
    EXPECT_EQ(noMatches, (std::vector<int>{0, 0, 1}));
    std::vector<std::wstring> singlePaths, severalPaths;
    EXPECT_EQ(Describe(GroupList(several, &severalPaths)), Describe(GroupList(single, &singlePaths)));
    EXPECT_EQ(severalPaths, singlePaths);
    // Cam01's first day holds files from two folders yet is published once.
    EXPECT_EQ(together.days.size(), GroupList(several).size());  // each day reported once

    // What went from any of the folders goes; an unreadable folder drops nothing.
    ASSERT_EQ(std::remove(folder.File("other/" + RecordingName("Cam01", 6, 0, kDay1Morning, 60)).c_str()), 0);
    ASSERT_EQ(std::remove(folder.File("clip.avi").c_str()), 0);
    const std::size_t singles = SingleList(several).size();
    several.LoadPaths(patterns, &noMatches);
    // The "other" folder now has no supported file, so its flag turns to 1, and its channel-6 file
    // is dropped.
    EXPECT_EQ(noMatches, (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(SingleList(several).size(), singles - 1);
    EXPECT_EQ(several.FindChannelMap(L"Cam01", kDay1)->count(MakeChannelKey(6, 0)), 0u);
}

// The records met directly in a listed folder share the folder's text that
// the caller holds (the remembered folders' list), or one made for them.
TEST_F(RecordingFolder, TheRecordsOfAListedFolderShareTheFolderTextTheCallerHolds)
{
    // The folder text ends with '/', the form records store as their folder.
    const CCompactPath::Folder held = CCompactPath::MakeFolder(folder.WidePath() + L"/");
    for (const bool given : {true, false}) {
        SCOPED_TRACE(given ? "text given" : "no text given");
        RecordingListener listener;
        CFileManager manager(&listener, &formats);
        std::vector<int> noMatches;
        // This overload asks the callback for each pattern by index; a null folder makes the
        // manager create one text of its own for that folder.
        manager.LoadPaths(1, [&](std::size_t) {
            return CFileManager::ListedPattern{folder.Pattern(), given ? held : nullptr};
        }, &noMatches);
        std::set<const std::string*> folders;
        SF_SOFT_BASE::CSFAutoMutexLock lock(manager.GetLock());
        for (const auto& group : manager.GetFileIndex()->groups)
            for (const auto& day : group.second->days)
                for (const auto& channel : *day.second)
                    for (const auto& file : channel.second->files)
                        if (file.second->GetPathString().rfind(L'/') == folder.WidePath().size()) {
                            ASSERT_TRUE(file.second->GetFolder());
                            EXPECT_EQ(*file.second->GetFolder(), *held);
                            folders.insert(file.second->GetFolder().get());
                        }
        // Every such record shares one folder object, and that object is the caller's only when
        // one was given.
        EXPECT_EQ(folders.size(), 1u);
        EXPECT_EQ(folders.count(held.get()), given ? 1u : 0u);
    }
}

// A second copy of a recording (same name, other folder) is the one listed.
TEST(FileManagerTest, TheCopyOpenedLastIsListedForADuplicateStart)
{
    RecordingListener listener;
    CFileManager manager(&listener);
    CNamingRuleParser parser;
    ASSERT_TRUE(parser.Parse(L"Cam01_ch1_20160102080000_20160102081000"));
    // The first add of a start wins; adding the same path again is refused.
    EXPECT_TRUE(manager.AddRecording(&parser, L"/a/first.kvx"));
    EXPECT_FALSE(manager.AddRecording(&parser, L"/a/first.kvx"));
    ASSERT_TRUE(parser.Parse(L"Cam01_ch1_20160102080000_20160102090000"));
    // The same channel and start from another path is accepted and replaces the first, so only the
    // 09:00 end survives.
    EXPECT_TRUE(manager.AddRecording(&parser, L"/b/copy.kvx"));
    ASSERT_TRUE(parser.Parse(L"Cam01_ch1_extra1_20160102080000_20160102090000"));
    // Stream extra1 has its own channel key, so the same start does not clash.
    EXPECT_TRUE(manager.AddRecording(&parser, L"/a/other-stream.kvx"));

    std::vector<std::wstring> paths;
    GroupList(manager, &paths);
    EXPECT_EQ(paths, (std::vector<std::wstring>{L"/b/copy.kvx", L"/a/other-stream.kvx"}));
    const _CHANNEL_INDEX& channel = *manager.FindChannelMap(L"Cam01", kDay1)->begin()->second;
    EXPECT_EQ(channel.startTimes.size(), 1u);
    EXPECT_EQ(channel.files.begin()->second->GetEndTime()->hour, 9);
    // A null parser adds nothing.
    EXPECT_FALSE(manager.AddRecording(nullptr, L"/x"));
}

TEST(FileManagerTest, SingleFilesGetIdsThatAreNeverReused)
{
    CFileManager manager(nullptr);
    // Read before the first add so that id is the one the first single file will get.
    const int id = FileIndexKeys::PeekNextFileId();
    EXPECT_TRUE(manager.AddSingleFile(L"/a/clip.avi"));
    EXPECT_FALSE(manager.AddSingleFile(L"/a/clip.avi"));
    // Paths are compared with case, so this is a second file.
    EXPECT_TRUE(manager.AddSingleFile(L"/a/CLIP.avi"));  // another file on this system
    EXPECT_FALSE(manager.AddSingleFile(nullptr));
    ASSERT_NE(manager.GetFileInfo(id), nullptr);
    EXPECT_STREQ(manager.GetFileInfo(id)->GetPath(), L"/a/clip.avi");
    // Single files carry no time from their names; their start year is 0.
    EXPECT_EQ(manager.GetFileInfo(id)->GetStartTime()->year, 0);

    // A nonzero file id removes just that single file; the empty group and the -1 channel leave
    // groups alone.
    manager.RemoveFiles(L"", 0, -1, id);
    EXPECT_EQ(manager.GetFileInfo(id), nullptr);
    EXPECT_TRUE(manager.AddSingleFile(L"/a/clip.avi"));
    // The re-added file gets id + 2, after CLIP.avi's id + 1, so a freed id is never handed out
    // again; id 0 never names a file.
    EXPECT_EQ(SingleList(manager).back().fileId, id + 2);
    EXPECT_EQ(manager.GetFileInfo(0), nullptr);
}

// RemoveFiles picks its scope from its arguments: a nonzero id means one single file, a channel
// key means one channel of a day, -1 means the whole day, and day 0 with -1 means the whole group.
// An emptied day or group is erased along with its last content.
TEST_F(RecordingFolder, RemovesFilesChannelsDaysAndGroups)
{
    RecordingListener listener;
    CFileManager manager(&listener, &formats);
    int noMatch = 1;
    manager.LoadPath(folder.Pattern().c_str(), &noMatch);
    const std::list<_SINGLE_FILE_INFO> singles = SingleList(manager);

    // A single file by id; the group arguments are not used.
    manager.RemoveFiles(L"Cam01", kDay1, kCh1, singles.front().fileId);
    EXPECT_EQ(SingleList(manager).size(), 2u);
    EXPECT_NE(manager.FindChannelMap(L"Cam01", kDay1), nullptr);

    // A channel; the day stays while it has others.
    manager.RemoveFiles(L"Cam01", kDay1, kCh2, 0);
    auto groups = Describe(GroupList(manager));
    // After kCh2 goes, Cam01's first day is still the second entry, and its two remaining keys
    // keep their order.
    EXPECT_EQ(std::get<2>(groups[1]), (std::vector<int>{kCh1, kCh1Extra1}));

    // The last channel of a day removes the day.
    manager.RemoveFiles(L"Cam01", kDay2, kCh1, 0);
    groups = Describe(GroupList(manager));
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(std::get<0>(groups[2]), L"Überwachung");
    EXPECT_EQ(manager.FindChannelMap(L"Cam01", kDay2), nullptr);

    // The last day removes the group.
    manager.RemoveFiles(L"Cam01", kDay1, -1, 0);
    EXPECT_EQ(manager.FindChannelMap(L"Cam01", kDay1), nullptr);
    {
        SF_SOFT_BASE::CSFAutoMutexLock lock(manager.GetLock());
        // The group's own entry must go too, not only its days.
        EXPECT_EQ(manager.GetFileIndex()->groups.count(L"Cam01"), 0u);
    }

    // A whole group.
    manager.RemoveFiles(L"Alpha", 0, -1, 0);
    groups = Describe(GroupList(manager));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(std::get<0>(groups[0]), L"Überwachung");

    // Unknown keys remove nothing and leave nothing behind.
    manager.RemoveFiles(L"Überwachung", kDay2, -1, 0);
    manager.RemoveFiles(L"Überwachung", kDay1, kCh1, 0);
    manager.RemoveFiles(L"Nobody", 0, -1, 0);
    manager.RemoveFiles(nullptr, kDay1, -1, 0);
    manager.RemoveFiles(L"", 0, -1, 999999);
    EXPECT_EQ(Describe(GroupList(manager)), groups);
    EXPECT_EQ(SingleList(manager).size(), 2u);
    SF_SOFT_BASE::CSFAutoMutexLock lock(manager.GetLock());
    EXPECT_EQ(manager.GetFileIndex()->groups.size(), 1u);
    EXPECT_EQ(manager.GetFileIndex()->groups.at(L"Überwachung")->days.size(), 1u);
}

// The flag is 1 unless the folder itself holds a supported file: unsupported names, hidden names
// and files in sub-folders do not count.
TEST(FileManagerScanTest, NoMatchFlagFollowsSupportedFilesInTheFolderOnly)
{
    TempFolder folder;
    RecordingListener listener;
    CFileManager manager(&listener);
    int noMatch = 0;
    EXPECT_TRUE(manager.LoadPath(folder.Pattern().c_str(), &noMatch));
    EXPECT_EQ(noMatch, 1);

    ASSERT_TRUE(folder.Touch("notes.txt"));
    ASSERT_TRUE(folder.Touch(".hidden.kvx"));
    ASSERT_TRUE(folder.MakeFolder("2016-01-02"));
    ASSERT_TRUE(folder.Touch("2016-01-02/" + RecordingName("Cam", 1, 0, kDay1Morning, 60)));
    manager.LoadPath(folder.Pattern().c_str(), &noMatch);
    EXPECT_EQ(noMatch, 1);
    EXPECT_TRUE(GroupList(manager).empty());

    // An upper-case ".KVX" whose name does not parse still counts as supported and becomes a
    // single file, which clears the flag.
    ASSERT_TRUE(folder.Touch("bad name.KVX"));
    manager.LoadPath(folder.Pattern().c_str(), &noMatch);
    EXPECT_EQ(noMatch, 0);
    EXPECT_EQ(SingleList(manager).size(), 1u);

    // Only a null pattern fails; a folder that does not exist loads as an empty scan, and a null
    // flag pointer is accepted.
    EXPECT_FALSE(manager.LoadPath(nullptr, &noMatch));
    EXPECT_TRUE(manager.LoadPath(L"/no/such/folder/*.*", &noMatch));
    EXPECT_EQ(noMatch, 1);
    EXPECT_TRUE(manager.LoadPath(folder.Pattern().c_str(), nullptr));
}

// Only regular files and links that resolve to one are listed; a link is listed under its own
// path. Dangling links and named pipes are left out, whether their names parse as recordings or
// not, and even inside a dated folder.
TEST(FileManagerScanTest, ListsRegularFilesAndLinksToThemOnly)
{
    TempFolder folder;
    const std::string kept = RecordingName("Cam", 1, 0, kDay1Morning, 60);
    const std::string linked = RecordingName("Cam", 2, 0, kDay1Morning, 60);
    ASSERT_TRUE(folder.Touch(kept));
    ASSERT_TRUE(folder.MakeFolder("store"));
    ASSERT_TRUE(folder.Touch("store/target.kvx"));
    std::filesystem::create_symlink(folder.File("store/target.kvx"), folder.File(linked));
    std::filesystem::create_symlink(folder.File("store/gone.kvx"), folder.File("dangling.kvx"));
    Fifo fifo(folder.File(RecordingName("Cam", 3, 0, kDay1Morning, 60)));
    Fifo singleFifo(folder.File("pipe.kvx"));
    ASSERT_TRUE(folder.MakeFolder("2016-01-02"));
    Fifo datedFifo(folder.File("2016-01-02/" + RecordingName("Cam", 4, 0, kDay1Morning, 60)));
    ASSERT_TRUE(fifo.IsValid() && singleFifo.IsValid() && datedFifo.IsValid());

    RecordingListener listener;
    CFileManager manager(&listener);
    int noMatch = 1;
    manager.LoadPath(folder.Pattern().c_str(), &noMatch);
    std::vector<std::wstring> paths;
    GroupList(manager, &paths);
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::wstring>{Utf8ToWide(folder.File(kept)), Utf8ToWide(folder.File(linked))}));
    EXPECT_TRUE(SingleList(manager).empty());
}

// Every byte from 1 to 255 except '/' appears once in a group name and once in a single name.
// Together with the 251-character name, the load must list 2 × made + 1 entries, and each listed
// path must convert back into a name that stat finds.
TEST(FileManagerScanTest, HostileNamesAndLongPathsAreIndexedSafely)
{
    TempFolder folder;
    int made = 0;
    for (int b = 1; b < 256; ++b) {
        if (b == '/')
            continue;
        std::string name = RecordingName(std::string("G") + static_cast<char>(b), 1, 0, kDay1Morning, 60);
        ASSERT_TRUE(folder.Touch(name)) << b;
        ASSERT_TRUE(folder.Touch(std::string("s") + static_cast<char>(b) + ".kvx")) << b;
        ++made;
    }
    ASSERT_TRUE(folder.Touch(std::string(251, 'n') + ".kvx"));

    // A folder whose path is longer than 516 characters.
    std::string deep;
    // Four components of 200 characters each, joined by '/', give a relative path of 803
    // characters.
    for (int i = 0; i < 4; ++i)
        deep += (i ? "/" : "") + std::string(200, static_cast<char>('a' + i));
    ASSERT_TRUE(folder.MakeFolder(deep));
    const std::string deepName = RecordingName("Deep", 1, 0, kDay1Morning, 60);
    ASSERT_TRUE(folder.Touch(deep + "/" + deepName));

    RecordingListener listener;
    CFileManager manager(&listener);
    int noMatch = 1;
    manager.LoadPath(folder.Pattern().c_str(), &noMatch);
    std::vector<std::wstring> paths;
    GroupList(manager, &paths);
    const auto singles = SingleList(manager);
    std::size_t total = paths.size() + singles.size();
    EXPECT_EQ(total, static_cast<std::size_t>(2 * made + 1));
    for (const std::wstring& path : paths) {
        struct stat st;
        EXPECT_EQ(::stat(SF_SOFT_BASE::WideToUtf8(path).c_str(), &st), 0);
    }

    const std::wstring deepFolder = folder.WidePath() + L"/" + Utf8ToWide(deep);
    ASSERT_GT(deepFolder.size(), 516u);
    // The deep folder is not entered from the top pattern, so it is loaded directly; its recording
    // must then be listed under the full deep path.
    manager.LoadPath((deepFolder + L"/*.*").c_str(), &noMatch);
    EXPECT_EQ(noMatch, 0);
    paths.clear();
    GroupList(manager, &paths);
    EXPECT_NE(std::find(paths.begin(), paths.end(), deepFolder + L"/" + Utf8ToWide(deepName)), paths.end());

    // Deeper than the system can open: nothing indexed, no failure.
    const std::wstring tooDeep = deepFolder + L"/" + std::wstring(5000, L'x') + L"/*.*";
    EXPECT_TRUE(manager.LoadPath(tooDeep.c_str(), &noMatch));
    EXPECT_EQ(noMatch, 1);
}

TEST(FileManagerScanTest, UnreadableFolderGivesAnEmptyScan)
{
    TempFolder folder;
    ASSERT_TRUE(folder.MakeFolder("locked"));
    ASSERT_TRUE(folder.Touch("locked/" + RecordingName("Cam", 1, 0, kDay1Morning, 60)));
    const std::string locked = folder.Path() + "/locked";
    // The child below gives up root rights, because root would read the folder despite mode 0.
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    const std::wstring pattern = Utf8ToWide(locked) + L"/*.*";
    // Runs in a child process, so dropping rights does not affect the other tests. Exit code 0
    // means all three held: the load succeeded, no match was flagged, and no group was listed.
    EXPECT_EXIT(
        {
            DropRootRights();
            RecordingListener listener;
            CFileManager manager(&listener);
            int noMatch = 0;
            const bool loaded = manager.LoadPath(pattern.c_str(), &noMatch);
            std::list<_GROUP_FILE_INFO> groups;
            std::exit(loaded && noMatch == 1 && !manager.GetGroupFileList(&groups, nullptr) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A writer thread loads and then removes everything 20 times while this thread keeps reading. The
// 8 channels × 8 hours make one day with at most 64 paths and one single file, and those are the
// bounds each read checks.
TEST(FileManagerConcurrencyTest, ReadsWhileAnotherThreadLoadsAndRemoves)
{
    TempFolder folder;
    for (int channel = 1; channel <= 8; ++channel) {
        for (int hour = 0; hour < 8; ++hour)
            ASSERT_TRUE(folder.Touch(RecordingName("Cam", channel, 0, CSFDateTime(2016, 1, 2, hour, 0, 0), 60)));
    }
    ASSERT_TRUE(folder.Touch("clip.avi"));
    RecordingListener listener;
    CFileManager manager(&listener);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int round = 0; round < 20; ++round) {
            int noMatch = 1;
            manager.LoadPath(folder.Pattern().c_str(), &noMatch);
            for (int channel = 1; channel <= 8; ++channel)
                manager.RemoveFiles(L"Cam", kDay1, MakeChannelKey(channel, 0), 0);
            for (const _SINGLE_FILE_INFO& single : SingleList(manager))
                manager.RemoveFiles(L"", 0, -1, single.fileId);
        }
        done = true;
    });
    while (!done) {
        std::vector<std::wstring> paths;
        EXPECT_LE(GroupList(manager, &paths).size(), 1u);
        EXPECT_LE(paths.size(), 64u);
        EXPECT_LE(SingleList(manager).size(), 1u);
        SF_SOFT_BASE::CSFAutoMutexLock lock(manager.GetLock());
        // Under the lock, each channel's file map and its start-time list must have the same size
        // at every moment, even in the middle of a load or a removal.
        if (_CHANNEL_MAP* day = manager.FindChannelMap(L"Cam", kDay1)) {
            for (const auto& [key, channel] : *day)
                EXPECT_EQ(channel->files.size(), channel->startTimes.size());
        }
    }
    writer.join();
    // Every round ends with all channels and single files removed, so nothing is left once the
    // writer has finished.
    EXPECT_TRUE(GroupList(manager).empty());
}

// The single files of a folder are listed by name as a file manager lists
// them, whatever order the folder gives them in.
TEST(FileManagerScanTest, SingleFilesOfAFolderComeInNaturalOrder)
{
    TempFolder folder;
    std::vector<std::wstring> expected;
    for (int i = 1; i <= 30; ++i)
        expected.push_back(folder.WidePath() + L"/clip_" + (i < 10 ? L"0" : L"") + std::to_wstring(i) + L".avi");
    // "Clip_2b" goes right after "clip_02": case is ignored, and the number 2 ties before the
    // letter decides.
    expected.insert(expected.begin() + 2, folder.WidePath() + L"/Clip_2b.avi");
    // Files are created in reverse, so the listed order cannot come from the order of creation.
    for (auto it = expected.rbegin(); it != expected.rend(); ++it)
        ASSERT_TRUE(folder.Touch(it->substr(folder.WidePath().size() + 1)));
    CFileManager manager(nullptr);
    int noMatch = 1;
    manager.LoadPath(folder.Pattern().c_str(), &noMatch);
    std::vector<std::wstring> listed;
    for (const _SINGLE_FILE_INFO& single : SingleList(manager))
        listed.push_back(single.path);
    EXPECT_EQ(listed, expected);
}

TEST(NaturalOrderTest, NumbersByValueLettersWithoutCase)
{
    // Every pair is compared both ways, so the order must be strict and must hold in both
    // directions. "a02x" comes before "a2x" although both numbers are 2. The 20-digit run must
    // still sort above 10, past the range of a 64-bit number.
    const std::vector<std::wstring> ordered{L"a", L"A1", L"a2", L"a02x", L"a2x", L"a10", L"b", L"clip_2", L"Clip_10",
                                            L"clip_10a", L"clip_99999999999999999999", L"z"};
    for (std::size_t i = 0; i < ordered.size(); ++i)
        for (std::size_t j = 0; j < ordered.size(); ++j)
            EXPECT_EQ(NaturalLess(ordered[i], ordered[j]), i < j) << i << " " << j;
}
