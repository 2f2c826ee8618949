#pragma once

#include "Base/HeapTrim.h"
#include "Platform/PlayModule/Engine/ClockBinding.h"
#include "Platform/PlayModule/Engine/ClockFollower.h"
#include "Platform/PlayModule/Engine/CommandTickets.h"
#include "Platform/PlayModule/Engine/DecoderThreads.h"
#include "Platform/PlayModule/Engine/FrameFeed.h"
#include "Platform/PlayModule/Engine/FramePacer.h"
#include "Platform/PlayModule/Engine/FrameStepper.h"
#include "Platform/PlayModule/Engine/ForwardAfterReverse.h"
#include "Platform/PlayModule/Engine/GroupPace.h"
#include "Platform/PlayModule/Engine/GroupSpans.h"
#include "Platform/PlayModule/Engine/LatePictures.h"
#include "Platform/PlayModule/Engine/PausedSettle.h"
#include "Platform/PlayModule/Engine/FramePresenter.h"
#include "Platform/PlayModule/Source/MediaSource.h"
#include "Platform/PlayModule/Source/SharedKeyFrameIndex.h"
#include "Platform/PlayModule/Output/PlanarPicture.h"
#include "Platform/PlayModule/Engine/PlayBackward.h"
#include "Platform/PlayModule/Engine/PlayClock.h"
#include "Platform/PlayModule/Engine/PlayForward.h"
#include "Platform/PlayModule/Engine/PlayWaits.h"
#include "Platform/PlayModule/Engine/ReverseAhead.h"
#include "Platform/PlayModule/Engine/ReversePlay.h"
#include "Platform/PlayModule/Engine/RunSchedule.h"
#include "Platform/PlayModule/Engine/TurnNotes.h"
#include "Platform/PlayModule/PlayModuleTypes.h"
#include "Platform/PlayModule/Engine/StreamDecoder.h"
#include "Platform/PlayModule/Engine/StreamHandOut.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace PLAY_MODULE {

class CPlayModule;
class IPlayModuleListener;
class IStreamTap;

// The play thread of one module: reads, decodes, paces and hands over frames.
// Public calls come from any thread and only queue requests; the source and
// the decoders belong to the play thread alone.
class CPlayEngine final : private IReversePlayHost,
                          private IPausedSettleHost,
                          private ITurnNotesHost,
                          private IReverseAheadHost,
                          private IClockFollowerHost,
                          private IFrameFeedHost,
                          private IPlayForwardHost,
                          private IPlayBackwardHost,
                          private IForwardAfterReverseHost {
public:
    CPlayEngine(CPlayModule* owner, IPlayModuleListener* listener);
    ~CPlayEngine();
    CPlayEngine(const CPlayEngine&) = delete;
    CPlayEngine& operator=(const CPlayEngine&) = delete;

    // Takes an opened source; starts the play thread (paused until Play).
    bool Start(std::unique_ptr<IMediaSource> source);
    // A source of the same recording that knows its pictures' times, where
    // the one started with did not (its open saw no step of the clock, its
    // index did): play goes on with it from the picture shown, on its times,
    // the file starting at startAbsMs (SetFileStartAbsMs).
    void AdoptSource(std::unique_ptr<IMediaSource> source, std::int64_t startAbsMs);
    // Joins the play thread; no callback comes after it returns.
    void Shutdown();

    void Play();
    void Pause();
    void Resume();
    void Seek(std::int64_t timeMs, bool exact)
    {
        WaitShown(SeekUnwaited(timeMs, exact), CCommandTickets::DeadlineFromNow());
    }
    // Queues a seek and returns at once; WaitShown with the number it gives
    // waits, until the deadline at most, for its picture. The seeks of many
    // files so decode side by side.
    std::uint64_t SeekUnwaited(std::int64_t timeMs, bool exact);
    void WaitShown(std::uint64_t command, CCommandTickets::Deadline deadline) { m_tickets.Wait(command, deadline); }
    // Joining a group: to its moment; played fast, to a key frame by it.
    // Unwaited: the caller goes on to the windows that join after it.
    void SeekToJoin(std::int64_t timeMs);
    void Step(bool forward);
    void SetBackward(bool backward);
    bool IsBackward() const { return m_backward.load(); }
    // Whether the last end reported was the file's start, reached backward.
    bool EndedBackward() const { return m_endedBackward.load(); }
    bool SetSpeed(double speed);
    double Speed() const override;
    bool IsPlaying() const;
    bool IsPaused() const;

    // Group play: follow a shared clock whose time is offsetMs + file time.
    void JoinClock(std::shared_ptr<CPlayClock> clock, std::int64_t offsetMs);
    void LeaveClock();
    void SetTimeSource(std::shared_ptr<ITimeSource> source);
    // Before play: reverse play starts at the end of the file.
    void StandAtEnd();
    GroupPace Pace() const override;
    // A file taking over from ended, or readied to, goes on at the pace
    // ended found for whole groups played back.
    void FollowPace(const CPlayEngine& ended) { FollowPace(ended.Pace()); }
    void FollowPace(const GroupPace& pace);
    // On a shared clock, the end of the file holds the clock until this
    // player leaves it (its next file joins first), or a bound passes.
    void SetHoldClockAtEnd(bool hold);

    // Reported through OnFileTimeDone when the play thread starts.
    void ReportFileTimes(unsigned start, unsigned end);
    void SetColor(int brightness, int contrast, int saturation, int hue);
    void SetStreamTap(std::shared_ptr<IStreamTap> tap);
    // The recording's key frames, once known: how long a group lasts
    // before reverse play has decoded one.
    void SetKeyFrameIndex(std::shared_ptr<const CSharedKeyFrameIndex> index) { m_spans.SetKeyFrameIndex(std::move(index)); }
    void EnableOverlays(bool enable);
    void SetAudioSink(std::function<void(const AVFrame&)> sink);

    // Facts, readable from any thread (also inside callbacks).
    std::int64_t CurrentTimeMs() const override { return m_currentMs.load(); }
    // The order of its pictures' times (set at the start, or by a source
    // adopted), and the file time of the picture it shows (before any, the
    // first in file order).
    std::shared_ptr<const CRunSchedule> Runs() const;
    std::int64_t ShownPictureMs() const;
    std::int64_t FileStartAbsMs() const { return m_startAbsMs.load(); }
    void SetFileStartAbsMs(std::int64_t ms) { m_startAbsMs = ms; }
    std::int64_t DurationMs() const override { return m_durationMs.load(); }
    double FrameRate() const override { return m_frameRate; }
    int Width() const override { return m_width.load(); }
    int Height() const override { return m_height.load(); }
    std::int64_t ShownFrames() const { return m_shownFrames.load(); }
    // Bytes of decoded pictures held for reverse play and back-steps, as of
    // the last request or reverse frame the play thread served.
    std::size_t ReverseHeldBytes() const { return m_reverseBytes.load(); }
    // Copy of the last shown picture; false before the first frame.
    bool CopyShownPicture(PlanarPicture& out) const;
    // The same, whole: a picture reverse play kept smaller is decoded again.
    bool CopyWholeShownPicture(PlanarPicture& out);
    const AVCodecParameters* VideoParameters() const { return m_videoParameters; }
    const AVCodecParameters* AudioParameters() const { return m_audioParameters; }

    static void SetRenderType(int type);
    static int RenderType();

private:
    struct Command {
        enum Kind { SeekTo, StepForward, StepBackward, SettleAt, ShowWhole, Adopt } kind = SeekTo;
        std::int64_t timeMs = 0;
        bool exact = false;
        bool toJoin = false;
        std::uint64_t number = 0;
    };

    // The command loop.
    std::uint64_t Queue(std::unique_lock<std::mutex>& lock, Command command, bool wait = true);
    std::uint64_t QueueSeek(Command seek, bool wait);
    void Run();
    bool WaitForWork(std::optional<Command>& command);
    void Execute(const Command& command);
    void FinishCommand(const Command& command);
    // A request other than a step back waits, or play resumed.
    bool OtherRequestWaits() const;
    // Paused: show the frame of the clock's moment (a lagging player catches
    // up to it, one ahead goes back to it).
    bool SettleDue() const;
    std::int64_t PausedMomentMs() const;
    void SettleAt(std::int64_t targetMs);
    // Leaves the pause; requestPlay also starts a player that never played.
    void Unpause(bool requestPlay);

    void HandOverShown();
    CStreamHandOut::Stream HandOutStream() const;
    // Reverse play or stepping back ended: its pictures and their memory go.
    void ReleaseReverse(bool afterTurn);
    bool TakeReverseEnd();
    void DoSeek(std::int64_t timeMs, bool exact, bool untilDue = false);
    bool JoinsOnKeyFrame() const;
    std::int64_t KeyFrameToJoinAt(std::int64_t momentMs) const;
    void TakeAdoptedSource();
    void GoBackTo(const FramePlace& place);
    AVFramePtr NextFrameFor(bool playing);
    void NoteShownPlace(std::int64_t groupPos, std::int64_t number);
    void NoteShownPlace(const AVFrame& frame, std::int64_t timeMs);
    // With m_mutex held.
    void HoldSharedClock();

    // What the policies ask of the engine (their hosts' interfaces).
    AVFramePtr NextFrame() override;
    AVFramePtr NextFrameToPlay() override;
    std::int64_t FrameTimeMs(const AVFrame& frame) const override;
    bool ConvertFrame(const AVFrame& frame, int width, int height, PlanarPicture& out) override;
    bool RestartDecodingBefore(const FramePlace& end, std::int64_t timeMs) override;
    bool Quitting() const override;
    FramePlace ShownPlace() const override;
    bool AheadInterrupted() override;
    bool TurnedForwardWhilePlaying() const override;
    int KeepsEvery() const override;
    bool ShownAtSpeed(const AVFrame& frame, int keepEvery) const override;
    void PresentFrame(const AVFrame& frame) override;
    void ShowPicture(const PlanarPicture& picture) override;
    const PlanarPicture* TurnPictureNext() override;
    void ReachedEnd() override;
    bool SettleInterrupted() const override;
    void NoteShown(const FramePlace& place) override;
    void HoldFrame(AVFramePtr frame) override;
    void RestartEndingBy(std::int64_t timeMs) override;
    bool ClockStands() const override;
    bool GroupsOutpaced() const override;
    bool TurnsBackOnKeyFrame() const override;
    bool DecodesKeyFramesAlone() const override;
    bool WaitForTakeOvers(std::int64_t& fromUs) override;
    std::unique_lock<std::mutex> LockState() const override;
    bool AheadCutShort() const override;
    FollowedClock Followed() const override;
    CClockHold& TurnHold() override;
    double KeepsPaceBelow() const override;
    bool LeavesRuns(const PlanarPicture& picture) const override;
    std::int64_t ClockWallUs() const override;
    void NoteGroupPace(double keepsPaceBelow, std::int64_t nowUs) override;
    void ReleaseTurnHold() override;
    std::condition_variable& Wake() override;
    CPlayWaits::Facts WaitFacts() const override;
    void HandOutPacket(MediaPacket& packet) override;
    void DecodingReset() override;
    bool RequestQueued() const override;
    std::int64_t PresentedMs() const override { return m_presentedMs; }
    bool KeepsToRuns(const std::optional<FramePlace>& next) override;
    void ReachedEndPlaying(bool backward) override;
    bool CatchUpWithGroup(std::int64_t timeMs) override;
    void HoldClockForTurn(bool decodes) override;
    bool PlaysRuns() const override;
    bool TimesInFileOrder() const override { return !m_runs->Active(); }
    std::int64_t KeyFrameSpanMs() const override { return m_spans.SpanMs(); }
    std::optional<std::int64_t> MomentBeforeFirstPicture() const override;
    bool StandsAtUnshownEnd() const override
    {
        return !m_backward && m_presentedMs == INT64_MIN && m_currentMs > m_durationMs;
    }

    CPlayModule* m_owner;
    IPlayModuleListener* m_listener;
    std::unique_ptr<IMediaSource> m_source;  // play thread
    // The stream facts of the source started with, for any thread: one
    // adopted later has the same, and the first is kept for them.
    const AVCodecParameters* m_videoParameters = nullptr;
    const AVCodecParameters* m_audioParameters = nullptr;
    std::unique_ptr<IMediaSource> m_firstSource;
    std::unique_ptr<CDecoderThreads::Stream> m_counted;
    CStreamHandOut m_handOut;
    CFramePresenter m_presenter;
    CReversePlay m_reverse;
    CFrameStepper m_stepper;
    CPausedSettle m_settle;
    bool m_steppingBack = false;  // stepped back since play last ran
    // Playing back faster than normal speed, whole groups are decoded only
    // below keepsPaceBelow; at or above it key frames alone, until the
    // figure is stale. Under m_mutex.
    GroupPace m_pace;
    CGroupSpans m_spans;
    CReverseAhead m_ahead;
    CTurnNotes m_turns;
    CFrameFeed m_feed;
    SF_SOFT_BASE::CHeapTrim::Player m_playing;
    CFramePacer m_pacer;
    CClockFollower m_follower;
    CLatePictures m_late;
    CPlayForward m_playForward;
    CPlayBackward m_playBackward;
    CForwardAfterReverse m_afterReverse;
    // Replaced by the play thread alone, under m_runsMutex; other threads
    // read it through Runs().
    std::shared_ptr<CRunSchedule> m_runs = std::make_shared<CRunSchedule>();
    mutable std::mutex m_runsMutex;
    // Under m_mutex, until the play thread takes them.
    std::unique_ptr<IMediaSource> m_adopted;
    std::int64_t m_adoptedStartAbsMs = 0;
    std::int64_t m_presentedMs = INT64_MIN;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Command> m_commands;
    CCommandTickets m_tickets;
    bool m_playRequested = false;
    bool m_paused = false;
    bool m_settlePending = false;
    bool m_ended = false;
    CClockBinding m_clocks;  // under m_mutex

    bool m_shownReduced = false;  // play thread

    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_backward{false};
    std::atomic<bool> m_endedBackward{false};
    std::atomic<std::int64_t> m_currentMs{0};
    // The shown picture's place in forward play's order (FramePlace), on
    // the play thread; -1: not known (a moment the clock went to).
    std::atomic<std::int64_t> m_currentGroupPos{-1};
    std::atomic<std::int64_t> m_currentNumber{0};
    std::atomic<std::int64_t> m_startAbsMs{0};
    std::atomic<int> m_width{0};
    std::atomic<int> m_height{0};
    std::atomic<std::int64_t> m_shownFrames{0};
    std::atomic<std::size_t> m_reverseBytes{0};
    bool m_reverseEnded = false;
    std::atomic<std::int64_t> m_durationMs{0};
    double m_frameRate = 25.0;
    std::thread m_thread;
    bool m_reportTimes = false;
    unsigned m_reportStart = 0;
    unsigned m_reportEnd = 0;
};

}  // namespace PLAY_MODULE
