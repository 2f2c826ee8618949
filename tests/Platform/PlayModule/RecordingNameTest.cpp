/*
 * Tests the recording file names and the kvxwrite tool that produces them. One part checks
 * RecordingFileName's output against FollowsNamingRule, a full-string regex. Other parts run the
 * tool through std::system and check its exit status, the names and contents it writes, and what
 * it leaves behind after refusals, name clashes, a full disk or a kill. Expected stamps come from
 * LocalStamp, because the names carry local time. The last test checks that building a
 * CSampleFolder removes the folders of test processes that have ended.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <boost/regex.hpp>
#include <gtest/gtest.h>

#include "KvxWriter/RecordingName.h"
#include "Platform/PlayModule/Format/KvxContentProbe.h"
#include "Platform/PlayModule/Support/ContainerSample.h"
#include "Platform/PlayModule/Support/FullDecode.h"
#include "Platform/PlayModule/Support/SampleFolder.h"

using namespace PLAY_MODULE_TEST;

namespace {

// The recorders' naming rule, as the file list matches it.
bool FollowsNamingRule(const std::string& fileName)
{
    // The recorder name is one or more of these characters. Underscore is not among them, so the
    // name ends at the first "_ch" separator.
    const std::string name = "([A-Za-z0-9\\x80-\\xff\\$\\(\\)\\.\\+\\[\\]\\^\\{\\}#@%!,~&-;`=']+)";
    // A channel is a positive decimal with no leading zero, such as 3 or 12. Channel 0 fails the
    // rule.
    const std::string channel = "([1-9]\\d*)";
    // The stream part is optional: "main_", or "extraN_" with N of at least 1.
    const std::string stream = "(main_|extra([1-9]\\d*)_)?";
    // A stamp is year, month, day, hour, minute and second run together. Month and day take an
    // optional leading zero, and the hour is limited to 00-23.
    const std::string dateTime =
        "(([12][0-9]{3})(0?[1-9]|1[012])(0?[1-9]|[12][0-9]|3[01])([01][0-9]|2[0-3])([0-5][0-9])([0-5][0-9]))";
    // Any suffix after the end stamp, such as ".kvx" or "(1).kvx", is made of groups that each
    // begin with a non-digit.
    const std::string tail = "(\\D[_\\w\\.\\[\\]\\+\\(\\)\\{\\}\\$\\+\\^\\&#@%!~&,-`;=']*)*";
    // The pattern is anchored at both ends: name, "_ch", channel, "_", optional stream, start
    // stamp, "_", end stamp, then the tail.
    const boost::regex rule("^" + name + "_ch" + channel + "_" + stream + dateTime + "_" + dateTime + tail + "$");
    return boost::regex_match(fileName, rule);
}

// Formats whole UTC seconds as the 14-digit local stamp used in names, so the expected names
// follow the machine's time zone.
std::string LocalStamp(std::int64_t utcSeconds)
{
    const std::time_t t = static_cast<std::time_t>(utcSeconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    // 20 bytes hold 14 digits and the terminator for any four-digit year.
    char text[20];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &tm);
    return text;
}

}  // namespace

TEST(RecordingName, FollowsTheRecordersRule)
{
    // Times are passed in milliseconds, so the stamps are computed from 1451703845 s. The end here
    // is 3600 s later, at 1451707445.
    const std::int64_t start = 1451703845000;
    const auto main = KVX_WRITER::RecordingFileName("Cam01", 3, 0, start, start + 3600000);
    EXPECT_EQ(main, "Cam01_ch3_main_" + LocalStamp(1451703845) + "_" + LocalStamp(1451707445) + ".kvx");
    EXPECT_TRUE(FollowsNamingRule(main));
    const auto extra = KVX_WRITER::RecordingFileName("Gate", 12, 2, start, start + 1500);
    // An end of start + 1500 ms (1451703846.5 s) is expected to be named 1451703847, the next
    // whole second.
    EXPECT_EQ(extra, "Gate_ch12_extra2_" + LocalStamp(1451703845) + "_" + LocalStamp(1451703847) + ".kvx");
    EXPECT_TRUE(FollowsNamingRule(extra));
    // Stream -1 must still give a name the rule accepts.
    EXPECT_TRUE(FollowsNamingRule(KVX_WRITER::RecordingFileName("Cam01", 1, -1, start, start + 10)));
    // The end always lies after the start, as the rule demands.
    const auto instant = KVX_WRITER::RecordingFileName("Cam01", 1, 0, start, start);
    // With the end equal to the start, the end stamp is the start plus one second: 1451703845
    // becomes 1451703846.
    EXPECT_NE(instant.find(LocalStamp(1451703846) + ".kvx"), std::string::npos);
}

TEST(RecordingName, RecorderNamesThatBreakTheRuleAreRefused)
{
    // Hyphens, parentheses and bytes above 0x7F are accepted. An underscore, the empty name, a
    // slash or a space is refused.
    EXPECT_TRUE(KVX_WRITER::IsValidRecorderName("Cam-01(2)"));
    EXPECT_TRUE(KVX_WRITER::IsValidRecorderName("Kamera\xc3\xa4"));
    EXPECT_FALSE(KVX_WRITER::IsValidRecorderName("Cam_01"));
    EXPECT_FALSE(KVX_WRITER::IsValidRecorderName(""));
    EXPECT_FALSE(KVX_WRITER::IsValidRecorderName("a/b"));
    EXPECT_FALSE(KVX_WRITER::IsValidRecorderName("a b"));
}

TEST(KvxWriteTool, WritesConsecutiveRecordingsNamedByTheRule)
{
    CSampleFolder folder;
    // Asks for two consecutive 1 s recordings at a fixed local start. std::system yields 0 only
    // when the tool exits with 0.
    const std::string command = std::string(KVXWRITE_PATH) +
                                " --name Yard --channel 4 --stream extra1 --start \"2016-01-02 03:04:05\" "
                                "--seconds 1 --count 2 --size 64x48 --audio mulaw " + folder.Path() +
                                " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no order, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2u);
    // The second recording starts at the exact second the first one ends.
    EXPECT_EQ(names[0], "Yard_ch4_extra1_20160102030405_20160102030406.kvx");
    EXPECT_EQ(names[1], "Yard_ch4_extra1_20160102030406_20160102030407.kvx");
    for (const auto& name : names) {
        EXPECT_TRUE(FollowsNamingRule(name)) << name;
        EXPECT_TRUE(PLAY_MODULE::FileLooksLikeKvx(folder.File(name)));
    }
}

TEST(KvxWriteTool, RecordsAnInputFileAndRefusesBadArguments)
{
    CSampleFolder folder;
    const std::string tool = KVXWRITE_PATH;
    // A bad name, an unknown codec and a missing input must each make the tool fail. Only a
    // non-zero status is checked.
    EXPECT_NE(std::system((tool + " --name Bad_Name " + folder.Path() + " >/dev/null 2>&1").c_str()), 0);
    EXPECT_NE(std::system((tool + " --codec vp9 " + folder.Path() + " >/dev/null 2>&1").c_str()), 0);
    EXPECT_NE(std::system((tool + " --input /nonexistent.mp4 " + folder.Path() + " >/dev/null 2>&1").c_str()), 0);

    // An ".mp4" with a creation time: the recording starts then, copies the
    // H.264 frames and keeps every key frame.
    const auto input = folder.File("input.mp4");
    ContainerSampleOptions options;
    options.seconds = 2;
    options.creationUtcMs = 1451703845000;
    ASSERT_TRUE(MakeContainerSample(input, ContainerKind::Mp4, options));
    // The output subfolder does not exist yet; the single recording is expected to appear in it.
    const auto out = folder.Path() + "/out";
    ASSERT_EQ(std::system((tool + " --input " + input + " --name Src " + out + " >/dev/null 2>&1").c_str()), 0);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(out)) names.push_back(entry.path().string());
    ASSERT_EQ(names.size(), 1u);
    const auto fileName = std::filesystem::path(names[0]).filename().string();
    EXPECT_TRUE(FollowsNamingRule(fileName)) << fileName;
    // The 28 characters are "Src_ch1_" (8) + "main_" (5) + the 14-digit start + "_". The channel
    // and stream therefore default to 1 and main, and the start comes from the sample's creation
    // time.
    EXPECT_EQ(fileName.substr(0, 28), "Src_ch1_main_" + LocalStamp(1451703845) + "_");
    EXPECT_EQ(DecodeKvxVideo(ReadFileBytes(names[0])), 50);
    int keys = 0;
    for (const auto& r : ReadAllRecords(names[0])) keys += r.header.IsKeyFrame();
    EXPECT_EQ(keys, 2);
}

namespace {

std::string ReadFileText(const std::string& path)
{
    const auto bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Returns the tool's exit code, or -1 when it ended by a signal, so the tests can expect exactly 2
// for refused arguments.
int RunTool(const std::string& arguments)
{
    const int status = std::system((std::string(KVXWRITE_PATH) + " " + arguments + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The error_code overload makes a missing folder give an empty list instead of throwing.
std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    return names;
}

}  // namespace

TEST(KvxWriteTool, HelpIsASuccessAndBadNumbersAreRefused)
{
    CSampleFolder folder;
    EXPECT_EQ(RunTool("--help"), 0);
    // Each entry is a bad number or time: a tiny, infinite, huge or NaN length; a channel of
    // 2^32+1 or 0; trailing junk; a fractional count; a negative gop; an impossible calendar date
    // or hour.
    const char* refused[] = {
        "--seconds 0.0001", "--seconds inf", "--seconds 1e300", "--seconds 2x", "--seconds nan",
        "--channel 4294967297", "--channel 3abc", "--channel 0", "--count 2.5", "--fps 25fps",
        "--size 64x48junk", "--gop -1", "--stream extra1x",
        "--start \"2016-02-30 00:00:00\"", "--start \"2016-01-02 25:00:00\"", "--start \"2016-01-02 03:04:05junk\"",
    };
    for (const char* arguments : refused) {
        // Every refusal must exit with 2 and create no file.
        EXPECT_EQ(RunTool(std::string(arguments) + " --size 32x32 " + folder.Path()), 2) << arguments;
        EXPECT_TRUE(FolderNames(folder.Path()).empty()) << arguments;
    }
    const std::string message = folder.File("message");
    // Only stderr is kept. The message must quote the option and its rejected value.
    std::system((std::string(KVXWRITE_PATH) + " --channel 3abc " + folder.Path() + " 2>" + message).c_str());
    EXPECT_NE(ReadFileText(message).find("--channel '3abc'"), std::string::npos) << ReadFileText(message);
}

// Two recordings of the same name (the hour the clocks go back names its
// local times twice): the second gets a tail, the first stays as written.
TEST(KvxWriteTool, ARecordingNeverReplacesAnotherOfTheSameName)
{
    CSampleFolder folder;
    const std::string arguments = "--name Yard --channel 4 --start \"2016-01-02 03:04:05\" --seconds 1 --size 64x48 ";
    const std::string first = folder.File("Yard_ch4_main_20160102030405_20160102030406.kvx");
    ASSERT_EQ(RunTool(arguments + folder.Path()), 0);
    const auto written = ReadFileBytes(first);
    // A different frame rate makes the second recording's bytes differ from the first one's.
    ASSERT_EQ(RunTool(arguments + "--fps 10 " + folder.Path()), 0);
    EXPECT_EQ(ReadFileBytes(first), written);
    // The clashing recording gets "(1)" before its extension, which the rule's tail allows.
    const std::string second = "Yard_ch4_main_20160102030405_20160102030406(1).kvx";
    EXPECT_TRUE(PLAY_MODULE::FileLooksLikeKvx(folder.File(second)));
    EXPECT_TRUE(FollowsNamingRule(second));
    EXPECT_EQ(FolderNames(folder.Path()).size(), 2u);
}

TEST(KvxWriteTool, AFailedOrInterruptedWriteLeavesNoTemporary)
{
    CSampleFolder folder;
    const std::string out = folder.Path() + "/out";
    const std::string message = folder.File("message");
    // A file-size limit stands in for a full disk.
    const std::string full = "sh -c \"trap '' XFSZ; ulimit -f 8; " + std::string(KVXWRITE_PATH) +
                             " --seconds 4 --size 64x48 " + out + " 2>" + message + "\"";
    EXPECT_NE(std::system(full.c_str()), 0);
    EXPECT_TRUE(FolderNames(out).empty());
    // The error must name the ".kvxwrite-" temporary and the EFBIG text, and no file may remain.
    EXPECT_NE(ReadFileText(message).find(".kvxwrite-"), std::string::npos) << ReadFileText(message);
    EXPECT_NE(ReadFileText(message).find(std::strerror(EFBIG)), std::string::npos) << ReadFileText(message);

    // Starts a long write in the background and polls every 0.05 s, at most 600 times, for a
    // temporary holding "kvxwrite". It then sends SIGTERM, and wait returns the tool's status.
    const std::string interrupted = "sh -c '" + std::string(KVXWRITE_PATH) + " --seconds 600 --size 640x480 " + out +
                                    " >/dev/null 2>&1 & pid=$!; n=0; while ! ls -A " + out +
                                    " 2>/dev/null | grep -q kvxwrite && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done; "
                                    "kill -TERM $pid; wait $pid'";
    EXPECT_NE(std::system(interrupted.c_str()), 0);
    EXPECT_TRUE(FolderNames(out).empty());
}

TEST(SampleFolders, FoldersOfEndedTestProgramsAreRemoved)
{
    // The child exits at once. After waitpid, a folder named with its pid stands for one left by
    // an ended test program.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    const auto left = std::filesystem::temp_directory_path() / ("kvxtest-" + std::to_string(child) + "-halted");
    std::filesystem::create_directories(left / "inside");
    // A folder named with this process's own pid must survive the CSampleFolder construction
    // below.
    const auto ours = std::filesystem::temp_directory_path() / ("kvxtest-" + std::to_string(::getpid()) + "-kept");
    std::filesystem::create_directories(ours);
    CSampleFolder folder;
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_TRUE(std::filesystem::exists(ours));
    // The kept folder is removed by hand because nothing else deletes it.
    std::filesystem::remove_all(ours);
}
