/*
 * Test doubles for the export page's view and time line. Each override stores what it was asked in
 * public fields so a test can read the calls back in order. CExportPageDouble owns one
 * CTimeLineDouble and returns it from GetTimeLineView, so rows set through the time line interface
 * land in that double. Export outcomes are stored as integer codes in one results vector, so the
 * order of outcomes can be checked.
 */
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <boost/make_shared.hpp>

#include "Export/IExportTimeLine.h"
#include "Export/IExportView.h"

namespace EXPORT_TEST {

// The time line as a map of rows.
class CTimeLineDouble : public IExportTimeLine {
public:
    // Returns a pointer into the map, or null for an unknown id; the pointer stays valid until
    // that row is erased.
    UISF_Channel* GetChannelRecord(int lineId) override
    {
        const auto found = rows.find(lineId);
        return found == rows.end() ? nullptr : &found->second;
    }
    void SetChannelRecord(const UISF_Channel& record) override
    {
        // Rows are keyed by the record's own channel field, so a second record for the same
        // channel replaces the first.
        rows[record.channel] = record;
        // Counts across calls, so re-setting a row adds its segments again: two calls with 3
        // segments each leave 6.
        segmentsSet += record.segments.size();
    }
    void RemoveChannelRecord(int lineId) override
    {
        rows.erase(lineId);
        // Counts every call, even when no row had that id and erase did nothing.
        ++removals;
    }
    void SetPlayTime(int lineId, int time) override { playTimes[lineId] = time; }

    std::map<int, UISF_Channel> rows;
    std::map<int, int> playTimes;
    std::size_t segmentsSet = 0;  // over every row update
    int removals = 0;
};

// Notes what the UI logic asks of the page.
class CExportPageDouble : public IExportView {
public:
    using Item = std::tuple<std::wstring, int, int, int>;  // group, key, channel key, kind

    // No video window exists in the double, so callers get null.
    CSFVideoWindow* GetVideoWindow() override { return nullptr; }
    // Hands out the same shared time line on every call, so tests see what the logic stored
    // through it.
    boost::shared_ptr<IExportTimeLine> GetTimeLineView() override { return timeLine; }
    void SetTreeCheckable(int checkable) override { checkableCalls.push_back(checkable); }
    void SetTreeItemCheck(const std::wstring& group, int key, int channelKey, int kind, int check) override
    {
        // A repeated item overwrites its entry, so the map holds only the last check state per
        // item.
        checks[Item(group, key, channelKey, kind)] = check;
    }
    void SetTreeItemHilight(const std::wstring& group, int key, int channelKey, int kind, int hilight) override
    {
        hilights[Item(group, key, channelKey, kind)] = hilight;
    }
    // Stored as (which, time), the reverse of the argument order.
    void SetCutTime(unsigned int time, int which) override { cutTimes.emplace_back(which, time); }
    void ShowPlaying(int lineId) override
    {
        playing.push_back(lineId);
        // ShowPlaying sets the pause look and ResetPlayButton clears it, so the flag tells which
        // came last.
        playButtonShowsPause = true;
    }
    void ResetPlayButton() override { playButtonShowsPause = false; }
    void ResetAfterExport() override { ++resets; }
    // Each outcome appends its own code: 0 no file, 1 finished, 2 failed, 3 too large, 4 cannot
    // export, 5 nothing playable, 6 unreadable.
    void PostNoExportFile() override { results.push_back(0); }
    void PostFileTooLarge() override { results.push_back(3); }
    // The refusal reason is dropped; names from every call are appended to one flat list.
    void PostCannotExport(const std::vector<std::wstring>& fileNames, ExportRefusal) override
    {
        results.push_back(4);
        refusedFiles.insert(refusedFiles.end(), fileNames.begin(), fileNames.end());
    }
    void PostExportFailed(const std::wstring&) override { results.push_back(2); }
    void PostRecordingUnreadable(const std::wstring& fileName, int clipsWritten, const std::wstring& folder) override
    {
        results.push_back(6);
        unreadable.push_back({fileName, clipsWritten, folder});
    }
    void PostNothingPlayable(const std::wstring& fileName) override
    {
        results.push_back(5);
        unplayableFiles.push_back(fileName);
    }
    void OnExportStarted() override { controls.push_back("started"); }
    // Finishing goes into results with code 1, not into controls.
    void OnExportFinished() override { results.push_back(1); }
    void OnExportStopped() override { controls.push_back("stopped"); }
    void SetExportProgress(int percent) override { progress.push_back(percent); }
    void SetPrepareProgress(int percent) override { prepared.push_back(percent); }
    void DisableExportButton() override { controls.push_back("disabled"); }

    // Built with the double itself, so GetTimeLineView never returns null.
    boost::shared_ptr<CTimeLineDouble> timeLine = boost::make_shared<CTimeLineDouble>();
    std::vector<std::wstring> refusedFiles;
    std::vector<std::wstring> unplayableFiles;
    struct Unreadable {
        std::wstring fileName;
        int clipsWritten;
        std::wstring folder;
        // The defaulted comparison lets tests compare whole entries with EXPECT_EQ.
        bool operator==(const Unreadable&) const = default;
    };
    std::vector<Unreadable> unreadable;
    std::vector<int> checkableCalls;
    std::map<Item, int> checks;
    std::map<Item, int> hilights;
    std::vector<std::pair<int, unsigned>> cutTimes;
    std::vector<int> playing;
    bool playButtonShowsPause = false;
    std::vector<int> results;  // export-result codes
    std::vector<std::string> controls;
    std::vector<int> progress;
    std::vector<int> prepared;
    int resets = 0;
};

}  // namespace EXPORT_TEST
