#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "Platform/PlayModule/Source/KvxFooterKeyFrames.h"
#include "Platform/PlayModule/Source/KvxSpanBytes.h"
#include "Platform/Win32/Win32Types.h"

class CExportViewUILogic;
class CPlayManager;

// The export page's logic on the play loop: owns the page's play manager
// and the play handle of every file key, and answers the UI logic with
// tasks on the GUI loop. A file is kept as its record (a handle, no play
// object) until it plays or its key frames are looked up; a reset or a
// close keeps it as its record again. Key-frame lookups are queued and run
// by a task of their own in slices, so the loop's other work goes on.
class CExportViewPlayLogic : public boost::enable_shared_from_this<CExportViewPlayLogic> {
public:
    CExportViewPlayLogic();
    // manager: the page's own play manager (tests give one of their own).
    explicit CExportViewPlayLogic(boost::shared_ptr<CPlayManager> manager);
    ~CExportViewPlayLogic();
    CExportViewPlayLogic(const CExportViewPlayLogic&) = delete;
    CExportViewPlayLogic& operator=(const CExportViewPlayLogic&) = delete;

    void SetUILogic(const boost::shared_ptr<CExportViewUILogic>& uiLogic) { m_uiLogic = uiLogic; }

    void Task_OpenFileWithName(int key, std::wstring path);
    void Task_OpenFile(int key);
    void Task_Play(int key);
    void Task_Pause(int key);
    void Task_Stop(int key);
    void Task_StopAndReset(int key);
    void Task_Close(int key);
    void Task_SetSpeed(int key, float speed);
    void Task_SetPlayDirection(int key, unsigned int direction);
    void Task_Seek(int key, unsigned int time);
    void Task_RePlay(int key);
    void Task_StepForward(int key);
    void Task_StepBackward(int key);
    void Task_SaveRef(int key, std::wstring path);
    // A clip's span ends before its end second (a key frame right at the end
    // starts no group of it); a picture series also shows the end second.
    // The key frames of the span from startTime to the end of its last second.
    void Task_AnalyseFilePos(int key, unsigned int startTime, unsigned int lastSecond);
    struct SpanAsk {
        int key = 0;
        unsigned int startTime = 0;
        unsigned int lastSecond = 0;
    };
    // The same for many recordings, asked in one task.
    void Task_AnalyseFilePositions(std::vector<SpanAsk> asks);
    // Checks the recordings of the keys for an export (CheckExportRecordings)
    // and answers Task_OnRecordingsChecked with run.
    void Task_CheckRecordings(int run, std::vector<int> keys, std::uint32_t exportType,
                              std::shared_ptr<std::atomic<bool>> stop);
    // The lookups of a file are over: a file opened only for them is closed.
    void Task_EndAnalysis(int key);
    // A stop: the lookups still waiting are dropped, their keys answered at once.
    void Task_DropLookups();
    // Any thread, ahead of Task_DropLookups: a lookup reading a footer ends
    // at its next slice, and no other starts before the drop.
    void AskStopLookups() { m_stopLookups = true; }
    // Runs queued lookups for up to kLookupSliceMs, then posts itself again.
    void Task_RunLookups();
    void Task_DeleteHandle(int key);
    void Task_DeleteHandles(std::list<int> keys);
    void Task_DeleteAllHandles(std::list<int> keys);

    // Files opened at once for key-frame lookups alone; later lookups wait.
    static constexpr std::size_t kLookupOpens = 4;
    // Longest run of lookups before the loop's other tasks get their turn.
    static constexpr int kLookupSliceMs = 20;

private:
    struct File {
        void* handle = nullptr;
        std::wstring path;
        bool open = false;  // has a play object
    };
    struct Lookup {
        int key = 0;
        unsigned int startTime = 0;
        unsigned int lastSecond = 0;
        bool footerRead = false;  // neither its recording's pictures nor its footer answer it
    };

    void* Find(int key) const;
    // Closes a file and forgets it, noting it in forgotten; false when it was not known.
    bool Forget(int key, std::vector<std::pair<void*, int>>& forgotten);
    bool Wake(int key);
    void Sleep(int key);
    void Take(Lookup lookup);
    // By KvxSpanBytes, without the footer for an open recording.
    bool AnswerFromFile(const Lookup& lookup, bool footer);
    void AnswerSpan(void* handle, int key, PLAY_MODULE::ByteRanges ranges);
    void LookUp(const Lookup& lookup);
    std::optional<PLAY_MODULE::KeyFrameSpan> GroupsOfSpan(void* handle, const _SYSTEMTIME& start,
                                                          const _SYSTEMTIME& end);
    void PostLookups();
    void StartWaitingLookups();
    void TimeByName(void* handle, const std::wstring& path);
    template <class Method, class... Args>
    void Answer(Method method, const char* name, Args... args);

    boost::weak_ptr<CExportViewUILogic> m_uiLogic;
    boost::shared_ptr<CPlayManager> m_playManager;
    std::map<int, File> m_files;
    std::set<int> m_lookupOpen;        // open for lookups alone
    std::deque<Lookup> m_lookups;      // asked, not run yet
    std::deque<Lookup> m_waitingOpen;  // to be opened, waiting for one of them to close
    bool m_lookupsPosted = false;
    std::atomic<bool> m_stopLookups{false};  // set by AskStopLookups until the drop
};
