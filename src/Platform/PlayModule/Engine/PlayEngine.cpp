#include "Platform/PlayModule/Engine/PlayEngine.h"

#include "Base/SFDateTime.h"
#include "Base/SFSignalStack.h"
#include "Base/SFSystem.h"
#include "Platform/PlayModule/Engine/DecoderThreads.h"
#include "Platform/PlayModule/IPlayModuleListener.h"
#include "Platform/PlayModule/Engine/StreamTap.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace PLAY_MODULE {

namespace {

// Windows in step stagger their first decoding ahead by up to this many
// frame times.
constexpr int kAheadStaggerSteps = 10;
std::atomic<int> g_enginesMade{0};

}  // namespace

void CPlayEngine::SetRenderType(int type)
{
    CFramePresenter::SetRenderType(type);
}

int CPlayEngine::RenderType()
{
    return CFramePresenter::RenderType();
}

CPlayEngine::CPlayEngine(CPlayModule* owner, IPlayModuleListener* listener)
    : m_owner(owner), m_listener(listener), m_handOut(owner, listener), m_reverse(*this),
      m_stepper(*this, m_reverse), m_settle(*this, m_reverse),
      m_ahead(*this, m_reverse, m_spans, g_enginesMade++ % kAheadStaggerSteps), m_turns(*this, m_reverse),
      m_feed(*this, m_spans), m_follower(*this), m_late(m_pacer, m_spans),
      m_playForward(*this, {m_turns, m_feed, m_presenter, m_follower, m_late}),
      m_playBackward(*this, {m_turns, m_feed, m_reverse, m_presenter, m_ahead, m_follower, m_late}),
      m_afterReverse(*this, {m_reverse, m_feed, m_late}),
      m_clocks(this)
{
}

CPlayEngine::~CPlayEngine()
{
    Shutdown();
}

bool CPlayEngine::Start(std::unique_ptr<IMediaSource> source)
{
    if (!source || m_thread.joinable())
        return false;
    m_source = std::move(source);
    m_videoParameters = m_source->VideoParameters();
    m_audioParameters = m_source->AudioParameters();
    m_counted = std::make_unique<CDecoderThreads::Stream>();
    const std::int64_t durationMs = std::max<std::int64_t>(0, m_source->DurationMs());
    const double frameRate = m_source->FrameRate() > 0 ? m_source->FrameRate() : 25.0;
    if (!m_feed.Open(*m_source, durationMs, frameRate)) {
        m_counted.reset();
        return false;
    }
    m_durationMs = durationMs;
    if (const auto pictures = m_source->Pictures())
        m_runs = std::make_shared<CRunSchedule>(*pictures, m_source->PicturesStartMs());
    m_frameRate = frameRate;
    if (const AVCodecParameters* params = m_source->VideoParameters()) {
        m_width = params->width;
        m_height = params->height;
    }
    m_quit = false;
    m_thread = std::thread([this] { Run(); });
    m_tickets.ServedBy(m_thread.get_id());
    return true;
}

void CPlayEngine::AdoptSource(std::unique_ptr<IMediaSource> source, std::int64_t startAbsMs)
{
    if (!source || !source->Pictures())
        return;
    std::unique_lock lock(m_mutex);
    if (m_quit || !m_videoParameters)
        return;
    m_adopted = std::move(source);
    m_adoptedStartAbsMs = startAbsMs;
    Queue(lock, Command{Command::Adopt});
}

// The picture shown keeps its recorded time: its file time moves as the
// new source's times count from another picture (its earliest).
void CPlayEngine::TakeAdoptedSource()
{
    std::unique_ptr<IMediaSource> source;
    std::int64_t startAbsMs = 0;
    {
        std::lock_guard lock(m_mutex);
        source = std::move(m_adopted);
        startAbsMs = m_adoptedStartAbsMs;
    }
    if (!source)
        return;
    const std::int64_t shiftMs = m_source->TimesCountFromMs() - source->TimesCountFromMs();
    const std::int64_t shownMs = ShownPictureMs() + shiftMs;
    ReleaseReverse(false);
    const std::int64_t durationMs = std::max<std::int64_t>(0, source->DurationMs());
    m_feed.TakeSource(*source, durationMs);
    auto runs = std::make_shared<CRunSchedule>(*source->Pictures(), source->PicturesStartMs());
    if (!m_firstSource)
        m_firstSource = std::move(m_source);
    m_source = std::move(source);
    {
        std::lock_guard lock(m_runsMutex);
        m_runs = std::move(runs);
    }
    m_durationMs = durationMs;
    m_startAbsMs = startAbsMs;
    if (m_presentedMs != INT64_MIN)
        m_presentedMs += shiftMs;
    m_currentMs = shownMs;
    {
        std::lock_guard lock(m_mutex);
        m_clocks.ShiftFileTimes(shiftMs);
    }
    m_pacer.Forget();
    DoSeek(std::clamp<std::int64_t>(shownMs, 0, durationMs), true);
}

std::shared_ptr<const CRunSchedule> CPlayEngine::Runs() const
{
    std::lock_guard lock(m_runsMutex);
    return m_runs;
}

std::int64_t CPlayEngine::ShownPictureMs() const
{
    return m_shownFrames == 0 && m_currentMs == 0 ? Runs()->FirstInFileOrderMs() : m_currentMs.load();
}

void CPlayEngine::Shutdown()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_tickets.Quit();
    if (m_thread.joinable())
        m_thread.join();
    m_playing.Set(false);
    ReleaseReverse(false);
    m_counted.reset();
}

void CPlayEngine::Play()
{
    Unpause(true);
}

void CPlayEngine::Resume()
{
    Unpause(false);
}

void CPlayEngine::Unpause(bool requestPlay)
{
    {
        std::lock_guard lock(m_mutex);
        // Asked again while it plays, the clock runs on: set back to the
        // picture shown, the next would stand longer.
        const bool running = m_playRequested && !m_paused && !m_ended && !m_clocks.Clock().IsPaused();
        if (requestPlay)
            m_playRequested = true;
        m_paused = false;
        m_settlePending = false;
        if (!running)
            m_clocks.ResumeOwn(m_currentMs);
    }
    m_wake.notify_all();
}

void CPlayEngine::Pause()
{
    {
        std::lock_guard lock(m_mutex);
        m_paused = true;
        m_settlePending = true;
        m_clocks.PauseOwn();
    }
    m_wake.notify_all();
}

std::uint64_t CPlayEngine::SeekUnwaited(std::int64_t timeMs, bool exact)
{
    return QueueSeek(Command{Command::SeekTo, timeMs, exact}, false);
}

void CPlayEngine::SeekToJoin(std::int64_t timeMs)
{
    Command seek{Command::SeekTo, timeMs, true};
    seek.toJoin = true;
    QueueSeek(seek, false);
}

std::uint64_t CPlayEngine::QueueSeek(Command seek, bool wait)
{
    std::unique_lock lock(m_mutex);
    // A newer seek makes a queued one pointless.
    std::erase_if(m_commands, [](const Command& c) { return c.kind == Command::SeekTo; });
    // The seek decides the shown frame, not the paused moment.
    m_settlePending = false;
    seek.timeMs = std::clamp<std::int64_t>(seek.timeMs, 0, m_durationMs.load());
    return Queue(lock, seek, wait);
}

void CPlayEngine::Step(bool forward)
{
    std::unique_lock lock(m_mutex);
    m_paused = true;
    // The step decides the shown frame, not the paused moment.
    m_settlePending = false;
    m_clocks.PauseOwn();
    Queue(lock, Command{forward ? Command::StepForward : Command::StepBackward, 0, false});
}

// Unless told not to, waits for the command: the caller reads the new
// position right after.
std::uint64_t CPlayEngine::Queue(std::unique_lock<std::mutex>& lock, Command command, bool wait)
{
    command.number = m_tickets.Issue();
    m_commands.push_back(command);
    m_wake.notify_all();
    lock.unlock();
    if (wait)
        m_tickets.Wait(command.number, CCommandTickets::DeadlineFromNow());
    return command.number;
}

void CPlayEngine::SetBackward(bool backward)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_backward == backward)
            return;
        m_backward = backward;
        m_reverseEnded = !backward;
        m_ended = false;
        m_clocks.Turn(backward, m_currentMs);
    }
    m_wake.notify_all();
}

bool CPlayEngine::SetSpeed(double speed)
{
    if (!(speed >= 1.0 / 64 - 1e-9 && speed <= 64.0 + 1e-9))
        return false;
    std::lock_guard lock(m_mutex);
    m_clocks.SetSpeed(speed);
    m_wake.notify_all();
    return true;
}

double CPlayEngine::Speed() const
{
    std::lock_guard lock(m_mutex);
    return m_clocks.Clock().Speed();
}

bool CPlayEngine::IsPlaying() const
{
    std::lock_guard lock(m_mutex);
    return m_playRequested && !m_paused && !m_ended && !m_quit;
}

bool CPlayEngine::IsPaused() const
{
    std::lock_guard lock(m_mutex);
    return m_paused;
}

void CPlayEngine::JoinClock(std::shared_ptr<CPlayClock> clock, std::int64_t offsetMs)
{
    {
        std::lock_guard lock(m_mutex);
        m_clocks.Join(std::move(clock), offsetMs);
        m_paused = false;
        m_settlePending = false;
        m_playRequested = true;
    }
    m_wake.notify_all();
}

void CPlayEngine::LeaveClock()
{
    {
        std::lock_guard lock(m_mutex);
        m_clocks.Leave(m_currentMs, m_backward, m_paused);
    }
    m_wake.notify_all();
}

void CPlayEngine::SetTimeSource(std::shared_ptr<ITimeSource> source)
{
    m_clocks.OwnClock().SetTimeSource(std::move(source));
}

void CPlayEngine::StandAtEnd()
{
    std::lock_guard lock(m_mutex);
    m_currentMs = m_durationMs + 1;
    NoteShownPlace(-1, 0);
}

void CPlayEngine::SetHoldClockAtEnd(bool hold)
{
    std::lock_guard lock(m_mutex);
    m_clocks.SetHoldAtEnd(hold);
}

// With m_mutex held (CPlayForward::TakeOverMs).
void CPlayEngine::HoldSharedClock()
{
    const std::int64_t shownMs = m_presentedMs == INT64_MIN ? m_currentMs.load() : m_presentedMs;
    const std::int64_t frameMs = m_feed.NominalFrameMs();
    const double speed = m_clocks.Clock().Speed();
    const std::int64_t passedMs = CPlayForward::PassedOverMs(speed, frameMs, KeyFrameSpanMs(), TimesInFileOrder());
    m_clocks.HoldAtEnd(m_backward ? shownMs : CPlayForward::TakeOverMs(shownMs, frameMs, m_durationMs, passedMs));
}

void CPlayEngine::HoldClockForTurn(bool decodes)
{
    std::lock_guard lock(m_mutex);
    m_clocks.HoldForTurn(decodes, m_presentedMs != INT64_MIN);
}

void CPlayEngine::ReleaseTurnHold()
{
    std::lock_guard lock(m_mutex);
    m_clocks.Hold().ReleaseTurn();
}

void CPlayEngine::SetColor(int brightness, int contrast, int saturation, int hue)
{
    m_presenter.SetColor(brightness, contrast, saturation, hue);
}

void CPlayEngine::EnableOverlays(bool enable)
{
    m_handOut.EnableOverlays(enable);
}

void CPlayEngine::SetStreamTap(std::shared_ptr<IStreamTap> tap)
{
    m_handOut.SetStreamTap(std::move(tap));
}

void CPlayEngine::SetAudioSink(std::function<void(const AVFrame&)> sink)
{
    m_handOut.SetAudioSink(std::move(sink));
}

bool CPlayEngine::CopyShownPicture(PlanarPicture& out) const
{
    return m_presenter.CopyShown(out);
}

bool CPlayEngine::CopyWholeShownPicture(PlanarPicture& out)
{
    if (!CopyShownPicture(out))
        return false;
    if (!out.reduced)
        return true;
    m_presenter.WantWhole();
    {
        std::unique_lock lock(m_mutex);
        Queue(lock, Command{Command::ShowWhole});
    }
    const std::shared_ptr<PlanarPicture> whole = m_presenter.TakeWhole();
    if (!whole || whole->reduced)
        return false;
    out = *whole;
    return true;
}

// ---- play thread ----

void CPlayEngine::ReportFileTimes(unsigned start, unsigned end)
{
    m_reportTimes = true;
    m_reportStart = start;
    m_reportEnd = end;
}

void CPlayEngine::Run()
{
    SF_SOFT_BASE::SFEnsureSignalStack();
    if (m_reportTimes && m_listener)
        m_listener->OnFileTimeDone(m_owner, m_reportStart, m_reportEnd);
    for (;;) {
        const bool playing = IsPlaying();
        m_playing.Set(playing && !ClockStands());
        if (!playing)
            m_turns.EndForwardTakeOver();
        std::optional<Command> command;
        if (!WaitForWork(command))
            return;
        if (command) {
            Execute(*command);
            m_reverseBytes = m_reverse.HeldBytes();
            continue;
        }
        if (TakeReverseEnd()) {
            ReleaseReverse(true);
            // Forward starts where reverse stood, however late its first frame.
            m_pacer.Forget();
            continue;
        }
        m_steppingBack = false;
        if (m_backward) {
            m_playBackward.PlayOnce();
            m_reverseBytes = m_reverse.HeldBytes();
        } else {
            ReleaseReverse(true);
            m_playForward.PlayOnce();
        }
    }
}

bool CPlayEngine::TakeReverseEnd()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_reverseEnded, false);
}

// The pictures are large blocks that malloc keeps for reuse once freed:
// they are handed back to the system.
// After a turn, forward playing fast may show the pictures reverse kept
// first: they go once it has.
void CPlayEngine::ReleaseReverse(bool afterTurn)
{
    m_turns.EndReverse();
    m_reverse.SetPlayingBack(false);
    if (!m_reverse.Holding() || (afterTurn && m_reverse.KeptForForward() && IsPlaying() && Speed() > 1.0))
        return;
    m_reverse.Release();
    m_reverseBytes = 0;
    m_playing.GiveBack();
}

bool CPlayEngine::WaitForWork(std::optional<Command>& command)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_quit)
            return false;
        if (!m_commands.empty()) {
            command = m_commands.front();
            m_commands.pop_front();
            return true;
        }
        if ((m_playRequested && !m_paused && !m_ended) || m_reverseEnded)
            return true;
        if (SettleDue()) {
            m_settlePending = false;
            command = Command{Command::SettleAt, PausedMomentMs(), true};
            return true;
        }
        // Standing still, the shown picture is the whole frame.
        if (m_shownReduced && m_paused) {
            command = Command{Command::ShowWhole};
            return true;
        }
        m_wake.wait_for(lock, std::chrono::milliseconds(100));
    }
}

void CPlayEngine::Execute(const Command& command)
{
    m_turns.EndForwardTakeOver();
    m_feed.StopReplay();
    m_reverse.SetKeysOnly(false);
    m_reverse.SetMayReduce(false);
    m_playBackward.Reset();
    if (command.kind == Command::ShowWhole) {
        m_shownReduced = false;
        m_settle.ShowWhole(m_presentedMs);
        m_presenter.KeepWholeIfWanted();
        FinishCommand(command);
        return;
    }
    if (command.kind == Command::SettleAt) {
        // Leaves the clock at the paused moment and completes no caller's wait.
        SettleAt(command.timeMs);
        return;
    }
    switch (command.kind) {
    case Command::SeekTo:
        if (command.toJoin && JoinsOnKeyFrame())
            DoSeek(KeyFrameToJoinAt(command.timeMs), false, true);
        else
            DoSeek(command.timeMs, command.exact);
        break;
    case Command::Adopt:
        TakeAdoptedSource();
        break;
    case Command::StepForward:
        m_stepper.StepForward();
        break;
    case Command::StepBackward:
        m_stepper.StepBackward();
        break;
    case Command::SettleAt:
    case Command::ShowWhole:
        break;
    }
    FinishCommand(command);
    if (command.kind == Command::StepBackward)
        m_steppingBack = true;
    // Stepping back, a seek lands where the next steps back go on. Steps
    // back queued meanwhile (a held key) are served while the group ahead is
    // decoded.
    const bool stepsBackNext =
        command.kind == Command::StepBackward || (command.kind == Command::SeekTo && m_steppingBack);
    if (stepsBackNext && !OtherRequestWaits())
        m_stepper.PrepareStepsBack();
}

bool CPlayEngine::RequestQueued() const
{
    std::lock_guard lock(m_mutex);
    return m_quit || !m_commands.empty();
}

bool CPlayEngine::OtherRequestWaits() const
{
    std::lock_guard lock(m_mutex);
    return m_quit || !m_paused || (!m_commands.empty() && m_commands.front().kind != Command::StepBackward);
}

void CPlayEngine::FinishCommand(const Command& command)
{
    m_reverseBytes = m_reverse.HeldBytes();
    std::lock_guard lock(m_mutex);
    if (m_clocks.Own())
        m_clocks.Clock().Set(m_currentMs);
    m_tickets.Done(command.number);
}

bool CPlayEngine::GroupsOutpaced() const
{
    return m_late.GroupsOutpaced(Speed(), Pace(), [this] { return ClockWallUs(); });
}

bool CPlayEngine::TurnsBackOnKeyFrame() const
{
    return m_late.TurnsBackOnKeyFrame(Speed(), Pace(), m_presentedMs != INT64_MIN, [this] { return ClockWallUs(); });
}

// Paused, steps and seeks show every frame.
bool CPlayEngine::DecodesKeyFramesAlone() const
{
    {
        std::lock_guard lock(m_mutex);
        if (m_paused)
            return false;
    }
    return !m_backward && GroupsOutpaced();
}

void CPlayEngine::NoteGroupPace(double keepsPaceBelow, std::int64_t nowUs)
{
    const std::int64_t spanMs = m_spans.SpanMs();
    std::lock_guard lock(m_mutex);
    m_pace = {keepsPaceBelow, nowUs, spanMs};
}

GroupPace CPlayEngine::Pace() const
{
    std::lock_guard lock(m_mutex);
    return m_pace;
}

void CPlayEngine::FollowPace(const GroupPace& pace)
{
    m_spans.Follow(pace.groupSpanMs);
    std::lock_guard lock(m_mutex);
    m_pace = pace;
}

bool CPlayEngine::WaitForTakeOvers(std::int64_t& fromUs)
{
    std::unique_lock lock(m_mutex);
    return CPlayWaits::ForTakeOvers(lock, m_wake, m_clocks.Clock().WallUs(), fromUs,
                                    [&] { return m_quit || !m_commands.empty(); });
}

// A file readied to take over stands on a paused clock: it holds one group.
bool CPlayEngine::ClockStands() const
{
    std::lock_guard lock(m_mutex);
    return m_clocks.Clock().IsPaused();
}

std::int64_t CPlayEngine::ClockWallUs() const
{
    std::lock_guard lock(m_mutex);
    return m_clocks.Clock().WallUs();
}

std::unique_lock<std::mutex> CPlayEngine::LockState() const
{
    return std::unique_lock(m_mutex);
}

std::condition_variable& CPlayEngine::Wake()
{
    return m_wake;
}

// With m_mutex held.
bool CPlayEngine::AheadCutShort() const
{
    return m_quit || m_paused || !m_backward || !m_commands.empty();
}

// With m_mutex held.
FollowedClock CPlayEngine::Followed() const
{
    return m_clocks.Followed(m_backward);
}

// With m_mutex held.
CClockHold& CPlayEngine::TurnHold()
{
    return m_clocks.Hold();
}

// With m_mutex held.
double CPlayEngine::KeepsPaceBelow() const
{
    return m_pace.keepsPaceBelow;
}

void CPlayEngine::ReachedEnd()
{
    ReachedEndPlaying(m_backward);
}

// Play turned since the end was found: it lies behind the new direction.
void CPlayEngine::ReachedEndPlaying(bool backward)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_ended || m_backward != backward)
            return;
        m_ended = true;
        m_endedBackward = backward;
    }
    if (m_listener && !m_quit)
        m_listener->OnFileEnd(m_owner);
    // A next file that took this one's place in the group (it left the
    // group) needs no hold: a late member would pull the clock back.
    std::lock_guard lock(m_mutex);
    if (m_ended)
        HoldSharedClock();
}

// ---- reading and decoding ----

// Set by the timeline as the frame left the decoder.
std::int64_t CPlayEngine::FrameTimeMs(const AVFrame& frame) const
{
    return frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : m_currentMs.load();
}

AVFramePtr CPlayEngine::NextFrame()
{
    return NextFrameFor(false);
}

AVFramePtr CPlayEngine::NextFrameToPlay()
{
    return NextFrameFor(true);
}

// Forward play alone shows the pictures reverse kept after a turn; any other
// road (a step, a settle) decodes them again.
AVFramePtr CPlayEngine::NextFrameFor(bool playing)
{
    // A faster speed set meanwhile may bring the file's start near.
    m_turns.EndTurnNearStart(m_currentMs);
    m_playBackward.EndTurnGroupOnKeyFrameIfFast();
    if (m_afterReverse.RepositionDue())
        m_afterReverse.Reposition(playing);
    else if (!playing && m_reverse.LeaveForwardFromBlock())
        m_feed.RestartAfterShown(ShownPlace());
    return m_feed.Next();
}

void CPlayEngine::HandOutPacket(MediaPacket& packet)
{
    m_handOut.HandOutPacket(packet, HandOutStream(), m_reverse.ReadingBlock(), m_source->AudioParameters(), [this] {
        return !m_backward && !m_feed.CatchingUp() && std::abs(Speed() - 1.0) <= 1e-6;
    });
}

CStreamHandOut::Stream CPlayEngine::HandOutStream() const
{
    return {m_width, m_height, m_frameRate, m_startAbsMs};
}

void CPlayEngine::DecodingReset()
{
    m_handOut.FlushSound();
}

// ---- pacing and hand-over ----

// With m_mutex held.
CPlayWaits::Facts CPlayEngine::WaitFacts() const
{
    CPlayWaits::Facts facts;
    facts.stopped = m_quit || !m_commands.empty() || m_paused || !m_playRequested;
    facts.backward = m_backward;
    facts.speed = m_clocks.Clock().Speed();
    return facts;
}

// A group member far behind the group (a slow decoder, a long read) never
// makes the others wait: forward it seeks to the group's moment when a key
// frame lies on the way, else decodes on, dropping the late frames; backward
// the group before that moment is decoded next.
bool CPlayEngine::CatchUpWithGroup(std::int64_t timeMs)
{
    const std::optional<std::int64_t> momentMs = m_follower.MomentFarAhead(timeMs);
    if (!momentMs)
        return false;
    const std::int64_t targetMs = std::clamp<std::int64_t>(*momentMs, 0, m_durationMs.load());
    if (!m_backward) {
        if (!m_spans.KeyFrameOnTheWay(targetMs))
            return false;
        DoSeek(targetMs, true);
        return true;
    }
    // Backward the moment's frame is the first at or after it, shown next
    // (from the kept block when it holds that moment).
    m_currentMs = targetMs + std::int64_t(1000.0 / m_frameRate);
    NoteShownPlace(-1, 0);
    m_playBackward.NoteCaughtUp();
    return true;
}

bool CPlayEngine::ConvertFrame(const AVFrame& frame, int width, int height, PlanarPicture& out)
{
    return m_presenter.ConvertFrame(frame, width, height, out);
}

void CPlayEngine::PresentFrame(const AVFrame& frame)
{
    if (!m_presenter.Present(frame, FrameTimeMs(frame))) {
        m_currentMs = FrameTimeMs(frame);
        NoteShownPlace(frame, m_currentMs);
        return;
    }
    HandOverShown();
}

void CPlayEngine::ShowPicture(const PlanarPicture& picture)
{
    m_presenter.Show(picture);
    HandOverShown();
}

void CPlayEngine::HandOverShown()
{
    const std::shared_ptr<PlanarPicture>& shown = m_presenter.Shown();
    m_turns.NoteShown();
    m_currentMs = shown->timeMs;
    NoteShownPlace(shown->groupPos, shown->number);
    m_presentedMs = shown->timeMs;
    m_shownReduced = shown->reduced;
    if (!shown->reduced) {
        m_width = shown->width;
        m_height = shown->height;
    }
    m_pacer.MarkShown();
    ++m_shownFrames;
    if (!m_quit)
        m_handOut.HandOverShown(shown, HandOutStream(), RenderType());
}

// ---- seeking and reverse play ----

bool CPlayEngine::Quitting() const
{
    return m_quit;
}

FramePlace CPlayEngine::ShownPlace() const
{
    return {m_currentGroupPos, m_currentNumber, m_currentMs};
}

void CPlayEngine::NoteShownPlace(std::int64_t groupPos, std::int64_t number)
{
    m_currentGroupPos = groupPos;
    m_currentNumber = number;
}

void CPlayEngine::NoteShownPlace(const AVFrame& frame, std::int64_t timeMs)
{
    const FramePlace place = PlaceOfFrame(frame, timeMs);
    NoteShownPlace(place.groupPos, place.number);
}

bool CPlayEngine::RestartDecodingBefore(const FramePlace& end, std::int64_t timeMs)
{
    return m_feed.RestartBefore(end, timeMs);
}

// untilDue: the picture, ahead of the clock's moment, waits for it (a request
// ends the wait).
void CPlayEngine::DoSeek(std::int64_t timeMs, bool exact, bool untilDue)
{
    m_reverse.Clear();
    m_feed.SeekTo(timeMs, exact);
    {
        std::lock_guard lock(m_mutex);
        m_ended = false;
    }
    AVFramePtr frame = NextFrame();
    if (!frame)
        return ReachedEnd();
    if (untilDue)
        m_follower.WaitUntilDue(FrameTimeMs(*frame), m_backward, false);
    PresentFrame(*frame);
}

// Fast where key frames come often, a member joins on the key frame next
// on its way from the group's moment, decoding one picture: a window shows
// key frames there anyway, and the page joins its windows one by one.
bool CPlayEngine::JoinsOnKeyFrame() const
{
    return !ClockStands() && m_spans.KeyFramesComeOften(Speed()) && !m_runs->Active();
}

// Forward, the key frame at or before one interval on: the next one where
// they come evenly, never more than an interval ahead.
std::int64_t CPlayEngine::KeyFrameToJoinAt(std::int64_t momentMs) const
{
    return m_backward ? momentMs : std::min(momentMs + m_spans.SpanMs(), m_durationMs.load());
}

bool CPlayEngine::PlaysRuns() const
{
    return m_runs->Active() && m_follower.InGroup();
}

// With m_mutex held: playing back, the picture does not follow the shown one in time.
bool CPlayEngine::LeavesRuns(const PlanarPicture& picture) const
{
    const auto runs = Runs();
    return runs->Active() && !m_clocks.Own() && m_presentedMs != INT64_MIN &&
           !runs->Follows(m_currentMs, {picture.groupPos, picture.number, picture.timeMs}, true);
}

// On a group's clock a recording plays in the order of its pictures' times.
bool CPlayEngine::KeepsToRuns(const std::optional<FramePlace>& next)
{
    if (m_presentedMs == INT64_MIN || !PlaysRuns())
        return false;
    const CRunSchedule::Move move = m_runs->Next(m_currentMs, next, m_backward);
    if (move.kind == CRunSchedule::Move::Go)
        return false;
    if (move.kind == CRunSchedule::Move::End)
        ReachedEndPlaying(m_backward);
    else if (m_backward)
        GoBackTo(move.to);
    else
        m_feed.RestartAtPicture(move.to);
    return true;
}

// Stands right after the picture: reverse play shows it next, when due.
void CPlayEngine::GoBackTo(const FramePlace& place)
{
    m_reverse.Clear();
    m_currentMs = place.timeMs + 1;
    NoteShownPlace(place.groupPos, place.number + 1);
}

const PlanarPicture* CPlayEngine::TurnPictureNext()
{
    return m_afterReverse.PictureNext();
}

std::optional<std::int64_t> CPlayEngine::MomentBeforeFirstPicture() const
{
    std::lock_guard lock(m_mutex);
    if (m_presentedMs != INT64_MIN || m_clocks.Own())
        return std::nullopt;
    return std::clamp<std::int64_t>(m_clocks.MomentMs(), 0, m_durationMs.load());
}

int CPlayEngine::KeepsEvery() const
{
    return m_playBackward.KeepsEveryAtSpeed() ? std::max(1, int(Speed())) : 1;
}

bool CPlayEngine::ShownAtSpeed(const AVFrame& frame, int keepEvery) const
{
    return CLatePictures::KeptAtSpeed(frame.key_frame != 0, FrameTimeMs(frame), m_feed.FrameDurationMs(frame),
                                      keepEvery);
}

bool CPlayEngine::TurnedForwardWhilePlaying() const
{
    std::lock_guard lock(m_mutex);
    return !m_paused && !m_backward;
}

bool CPlayEngine::AheadInterrupted()
{
    if (m_ahead.Decoding())
        return m_ahead.ShowDueWhileDecoding();
    for (;;) {
        Command step;
        const PlanarPicture* previous = nullptr;
        {
            std::lock_guard lock(m_mutex);
            if (m_quit || !m_paused)
                return true;
            if (m_commands.empty())
                return false;
            if (m_commands.front().kind != Command::StepBackward)
                return true;
            previous = m_reverse.ShownBlockPictureBefore(ShownPlace());
            // A step into the group being decoded waits for it.
            if (!previous)
                return false;
            step = m_commands.front();
            m_commands.pop_front();
        }
        ShowPicture(*previous);
        FinishCommand(step);
    }
}

// ---- settling on the paused moment ----

// With m_mutex held, on the play thread. Only a player that has shown a frame
// settles: pausing before the first frame shows nothing new.
bool CPlayEngine::SettleDue() const
{
    return m_settlePending && m_paused && m_playRequested && !m_ended &&
           m_presentedMs != INT64_MIN;
}

// With m_mutex held: the clock's moment in file time, within the file.
std::int64_t CPlayEngine::PausedMomentMs() const
{
    const std::int64_t moment = std::max<std::int64_t>(0, m_clocks.MomentMs());
    const std::int64_t durationMs = m_durationMs;
    return durationMs > 0 ? std::min(moment, durationMs) : moment;
}

void CPlayEngine::SettleAt(std::int64_t targetMs)
{
    // Where file order leaves time order, by the picture of the moment.
    if (PlaysRuns())
        m_settle.SettleBySeek(m_backward, m_runs->PictureAt(targetMs, m_backward));
    else
        m_settle.SettleAt({m_backward, m_currentMs, m_presentedMs, m_feed.CatchingUp()}, targetMs);
}

bool CPlayEngine::SettleInterrupted() const
{
    std::lock_guard lock(m_mutex);
    return m_quit || !m_commands.empty() || !m_paused;
}

void CPlayEngine::NoteShown(const FramePlace& place)
{
    m_currentMs = place.timeMs;
    NoteShownPlace(place.groupPos, place.number);
}

void CPlayEngine::HoldFrame(AVFramePtr frame)
{
    m_feed.Hold(std::move(frame));
}

void CPlayEngine::RestartEndingBy(std::int64_t timeMs)
{
    m_feed.RestartEndingBy(timeMs);
}

}  // namespace PLAY_MODULE
