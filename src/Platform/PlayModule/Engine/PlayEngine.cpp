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

std::atomic<int> g_renderType{PM_RENDER_QT};

constexpr auto kCommandWait = std::chrono::milliseconds(1000);
// A paused player this far from the clock's moment seeks instead of decoding
// its way there.
constexpr std::int64_t kSettleByDecodingMs = 2000;
// Frames decoded after a restart are held back this long while none has a
// sane time stamp: the first one that has times them all.
constexpr std::size_t kMaxFramesAwaitingTime = 32;
// Frames decoded ahead by a player standing before play: past the reordering
// of B-frames, the costly part of a decoder's start, and the first pictures
// of a large one while every window changes file at once.
constexpr std::size_t kFramesDecodedStanding = 4;
// Reverse play begun on a running clock turns until it has decoded this
// many blocks (the one shown first and the one before it).
constexpr std::uint64_t kTurnBlocks = 2;
// Windows in step stagger their first decoding ahead by up to this many
// frame times.
constexpr int kAheadStaggerSteps = 10;
// Pictures given room before play: the shown one, the one a window still
// paints and the next; none when a picture would be larger than 8K's.
constexpr std::size_t kRoomyPictures = 3;
constexpr std::size_t kMostRoomBytes = 64u << 20;
std::atomic<int> g_enginesMade{0};

// A packet without a time of its own goes to the decoder without one.
std::int64_t DecoderTimeMs(const MediaPacket& packet)
{
    return packet.timed ? packet.timeMs : AV_NOPTS_VALUE;
}

}  // namespace

void CPlayEngine::SetRenderType(int type)
{
    g_renderType = type;
}

int CPlayEngine::RenderType()
{
    return g_renderType.load();
}

CPlayEngine::CPlayEngine(CPlayModule* owner, IPlayModuleListener* listener)
    : m_owner(owner), m_listener(listener), m_reverse(*this), m_stepper(*this, m_reverse),
      m_aheadHold(m_spans, g_enginesMade++ % kAheadStaggerSteps), m_late(m_pacer, m_spans),
      m_ownClock(std::make_shared<CPlayClock>()), m_clockHold(this)
{
    m_clock = m_ownClock;
    m_ownClock->Pause();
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
    m_counted = std::make_unique<CDecoderThreads::Stream>();
    // One thread until the second key frame, which takes the count the
    // streams playing then call for: the first of modules opened one after
    // another into a grid never holds frame threads (and their pictures).
    if (!m_video.Open(m_source->VideoParameters(), 1)) {
        m_counted.reset();
        return false;
    }
    m_durationMs = std::max<std::int64_t>(0, m_source->DurationMs());
    m_timeline.SetFileLength(m_durationMs);
    m_timeline.SetRecordedTimes(m_source->StampsAreRecordTimes());
    if (const auto pictures = m_source->Pictures())
        m_runs = CRunSchedule(*pictures, m_source->OwnStartTimeMs());
    m_frameRate = m_source->FrameRate() > 0 ? m_source->FrameRate() : 25.0;
    if (const AVCodecParameters* params = m_source->VideoParameters()) {
        m_width = params->width;
        m_height = params->height;
    }
    m_quit = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CPlayEngine::Shutdown()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_done.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    m_playing.Set(false);
    ReleaseReverse();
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
        const bool running = m_playRequested && !m_paused && !m_ended && !m_clock->IsPaused();
        if (requestPlay)
            m_playRequested = true;
        m_paused = false;
        m_settlePending = false;
        if (ClockOwner() && !running) {
            m_clock->Set(m_currentMs);
            m_clock->Resume();
        }
    }
    m_wake.notify_all();
}

void CPlayEngine::Pause()
{
    {
        std::lock_guard lock(m_mutex);
        m_paused = true;
        m_settlePending = true;
        if (ClockOwner())
            m_clock->Pause();
    }
    m_wake.notify_all();
}

void CPlayEngine::Seek(std::int64_t timeMs, bool exact)
{
    std::unique_lock lock(m_mutex);
    // A newer seek makes a queued one pointless.
    std::erase_if(m_commands, [](const Command& c) { return c.kind == Command::SeekTo; });
    // The seek decides the shown frame, not the paused moment.
    m_settlePending = false;
    Queue(lock, Command{Command::SeekTo, std::clamp<std::int64_t>(timeMs, 0, m_durationMs), exact});
}

void CPlayEngine::Step(bool forward)
{
    std::unique_lock lock(m_mutex);
    m_paused = true;
    // The step decides the shown frame, not the paused moment.
    m_settlePending = false;
    if (ClockOwner())
        m_clock->Pause();
    Queue(lock, Command{forward ? Command::StepForward : Command::StepBackward, 0, false});
}

void CPlayEngine::Queue(std::unique_lock<std::mutex>& lock, Command command)
{
    command.number = ++m_commandsQueued;
    m_commands.push_back(command);
    m_wake.notify_all();
    // The caller reads the new position right after: wait (bounded) until the
    // play thread has shown the frame, unless the call comes from it.
    if (!m_thread.joinable() || std::this_thread::get_id() == m_thread.get_id())
        return;
    m_done.wait_for(lock, kCommandWait, [&] {
        return m_quit || m_commandsDone >= command.number;
    });
}

void CPlayEngine::SetBackward(bool backward)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_backward == backward)
            return;
        m_backward = backward;
        m_clockHold.Turned(backward);
        m_reverseEnded = !backward;
        m_ended = false;
        if (ClockOwner()) {
            m_clock->Set(m_currentMs);
            m_clock->SetBackward(backward);
        }
    }
    m_wake.notify_all();
}

bool CPlayEngine::SetSpeed(double speed)
{
    if (!(speed >= 1.0 / 64 - 1e-9 && speed <= 64.0 + 1e-9))
        return false;
    std::lock_guard lock(m_mutex);
    if (ClockOwner())
        m_clock->SetSpeed(speed);
    m_ownClock->SetSpeed(speed);
    m_wake.notify_all();
    return true;
}

double CPlayEngine::Speed() const
{
    std::lock_guard lock(m_mutex);
    return m_clock->Speed();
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
        ReleaseHeldClock();
        m_clock = std::move(clock);
        m_clockOffsetMs = offsetMs;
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
        ReleaseHeldClock();
        m_clock = m_ownClock;
        m_clockOffsetMs = 0;
        m_ownClock->Set(m_currentMs);
        m_ownClock->SetBackward(m_backward);
        if (m_paused)
            m_ownClock->Pause();
        else
            m_ownClock->Resume();
    }
    m_wake.notify_all();
}

void CPlayEngine::SetTimeSource(std::shared_ptr<ITimeSource> source)
{
    m_ownClock->SetTimeSource(std::move(source));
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
    m_holdClockAtEnd = hold;
    // A hold at a turn is not one at the end.
    if (!hold && !m_clockHold.HoldsForTurn())
        ReleaseHeldClock();
}

// Both with m_mutex held.
void CPlayEngine::HoldSharedClock()
{
    if (!m_holdClockAtEnd || ClockOwner())
        return;
    // Where the next file takes over: the end of the last frame shown.
    std::int64_t endMs = m_presentedMs == INT64_MIN ? m_currentMs.load() : m_presentedMs;
    if (!m_backward)
        endMs += std::int64_t(1000.0 / m_frameRate);
    m_clockHold.HoldAtEnd(m_clock, ClockTime(endMs));
}

void CPlayEngine::HoldClockForTurn(bool decodes)
{
    std::lock_guard lock(m_mutex);
    m_clockHold.HoldForTurn(m_clock, decodes, m_presentedMs != INT64_MIN);
}

void CPlayEngine::ReleaseTurnHold()
{
    std::lock_guard lock(m_mutex);
    m_clockHold.ReleaseTurn();
}

void CPlayEngine::ReleaseHeldClock()
{
    m_clockHold.Release();
}

bool CPlayEngine::ClockOwner() const
{
    return m_clock == m_ownClock;
}

std::int64_t CPlayEngine::ClockTime(std::int64_t fileMs) const
{
    return fileMs + m_clockOffsetMs;
}

void CPlayEngine::SetColor(int brightness, int contrast, int saturation, int hue)
{
    std::lock_guard lock(m_converterMutex);
    m_converter.SetColor(brightness, contrast, saturation, hue);
    ++m_colorChanges;
}

void CPlayEngine::EnableOverlays(bool enable)
{
    m_overlays = enable;
}

void CPlayEngine::SetStreamTap(std::shared_ptr<IStreamTap> tap)
{
    std::lock_guard lock(m_mutex);
    m_tap = std::move(tap);
}

void CPlayEngine::SetAudioSink(std::function<void(const AVFrame&)> sink)
{
    std::lock_guard lock(m_mutex);
    m_audioSink = std::move(sink);
}

bool CPlayEngine::CopyShownPicture(PlanarPicture& out) const
{
    std::lock_guard lock(m_pictureMutex);
    if (!m_hasShown)
        return false;
    out = *m_pictures.Shown();
    return true;
}

bool CPlayEngine::CopyWholeShownPicture(PlanarPicture& out)
{
    if (!CopyShownPicture(out))
        return false;
    if (!out.reduced)
        return true;
    {
        std::lock_guard lock(m_pictureMutex);
        m_wholeWanted = true;
    }
    {
        std::unique_lock lock(m_mutex);
        Queue(lock, Command{Command::ShowWhole});
    }
    std::lock_guard lock(m_pictureMutex);
    m_wholeWanted = false;
    const std::shared_ptr<PlanarPicture> whole = std::exchange(m_wholeShown, nullptr);
    if (!whole || whole->reduced)
        return false;
    out = *whole;
    return true;
}

const AVCodecParameters* CPlayEngine::VideoParameters() const
{
    return m_source ? m_source->VideoParameters() : nullptr;
}

const AVCodecParameters* CPlayEngine::AudioParameters() const
{
    return m_source ? m_source->AudioParameters() : nullptr;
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
            m_forwardTakeOver.Set(false);
        std::optional<Command> command;
        if (!WaitForWork(command))
            return;
        if (command) {
            Execute(*command);
            m_reverseBytes = m_reverse.HeldBytes();
            continue;
        }
        if (TakeReverseEnd()) {
            ReleaseReverse();
            // Forward starts where reverse stood, however late its first frame.
            m_pacer.Forget();
            continue;
        }
        m_steppingBack = false;
        if (m_backward) {
            PlayBackwardOnce();
            m_reverseBytes = m_reverse.HeldBytes();
        } else {
            ReleaseReverse();
            PlayForwardOnce();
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
void CPlayEngine::ReleaseReverse()
{
    m_turn.Set(false);
    m_takingOver.Set(false);
    m_readiedStanding = false;
    m_prerollWaitFromUs = INT64_MIN;
    m_reverse.SetPlayingBack(false);
    if (!m_reverse.Holding())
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
    m_forwardTakeOver.Set(false);
    m_replay.Stop();
    m_reverse.SetKeysOnly(false);
    m_reverse.SetMayReduce(false);
    m_keepsEveryAtSpeed = false;
    m_caughtUp = false;
    if (command.kind == Command::ShowWhole) {
        ShowWholePicture();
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
        DoSeek(command.timeMs, command.exact);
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
    if (ClockOwner())
        m_clock->Set(m_currentMs);
    m_commandsDone = std::max(m_commandsDone, command.number);
    m_done.notify_all();
}

void CPlayEngine::PlayForwardOnce()
{
    NoteForwardTakeOver();
    if (PutsOffForwardPreroll())
        return;
    DecodeAgainWhatStandingPassedOver();
    AVFramePtr frame = NextFrame();
    if (KeepsToRuns(frame ? std::optional(PlaceOfFrame(*frame, FrameTimeMs(*frame))) : std::nullopt))
        return;
    if (!frame) {
        ReachedEndPlaying(false);
        return;
    }
    const std::int64_t timeMs = FrameTimeMs(*frame);
    if (PassesOverAtSpeed(*frame, timeMs)) {
        // Still timed: lagging far, the decoding skips to the next key frame.
        ShouldDropLate(timeMs, false);
        m_currentMs = timeMs;
        NoteShownPlace(*frame, timeMs);
        return;
    }
    PassOverBreak(timeMs);
    const bool waits = !DueNow(timeMs);
    if (waits) {
        PrepareFrame(*frame);
        if (ClockStands()) {
            MakePictureRoom();
            DecodeAheadWhileStanding();
        }
    }
    bool dueAtOnce = false;
    if (!WaitUntilDue(timeMs, false, &dueAtOnce)) {
        m_held = std::move(frame);
        return;
    }
    if (CatchUpWithGroup(timeMs))
        return;
    if (ShouldDropLate(timeMs, frame->key_frame != 0)) {
        NoteShownPlace(*frame, timeMs);
        return;
    }
    PresentFrame(*frame);
    if (m_replay.Shown(dueAtOnce && !waits))
        TakeThreadsNow();
}

void CPlayEngine::PlayBackwardOnce()
{
    m_forwardTakeOver.Set(false);
    m_replay.Stop();
    m_reverse.SetMayReduce(true);
    m_keepsEveryAtSpeed = true;
    m_reverse.SetPlayingBack(!ClockStands());
    if (ClockStands())
        m_readiedStanding = true;
    if (PutsOffPreroll())
        return;
    // Put off too: room made while windows turn is taken from their first pictures back.
    if (ClockStands())
        MakePictureRoom();
    // Turned fast, the first picture back is the key frame before: whole
    // groups wait until their pace is known. A file readied where whole
    // groups fell behind stands on its last key frame alone.
    if (m_reverse.BlocksDecoded() == 0)
        m_reverse.SetKeysOnly(ClockStands() ? GroupsOutpaced() : m_spans.KeyFramesComeOften(Speed()));
    NoteTurn();
    NoteTakeOver();
    if (!m_caughtUp && !std::exchange(m_aheadGaveWay, false) && !ClockStands() && m_reverse.AheadWanted(AheadLeadMs())) {
        DecodeAheadWhilePlaying();
        return;
    }
    const std::int64_t startUs = ClockWallUs();
    const std::uint64_t blocks = m_reverse.BlocksDecoded();
    HoldClockForTurn(m_reverse.DecodesForPreviousPicture());
    const PlanarPicture* picture = m_reverse.PreviousPicture();
    if (m_reverse.BlocksDecoded() != blocks && !m_reverse.KeysOnly())
        TimeBlockDecoding(startUs, true);
    if (KeepsTurnHoldForAhead(picture))
        return;
    ReleaseTurnHold();
    if (KeepsToRuns(picture ? std::optional(FramePlace{picture->groupPos, picture->number, picture->timeMs})
                            : std::nullopt))
        return;
    if (!picture) {
        ReachedEndPlaying(true);
        return;
    }
    PassOverBreak(picture->timeMs);
    if (!WaitUntilDue(picture->timeMs, true))
        return;
    // The picture of the moment a catch-up went to is shown however late:
    // decoding its group took the time it is late by.
    const bool caughtUp = std::exchange(m_caughtUp, false);
    if (!caughtUp && CatchUpWithGroup(picture->timeMs))
        return;
    // Falling behind at high speed, or decoding whole groups slower than
    // they play: show key frames only, decoding no more.
    m_reverse.SetKeysOnly(IsLate(picture->timeMs) || GroupsOutpaced());
    if (!caughtUp && PassesOverLate(*picture)) {
        m_currentMs = picture->timeMs;
        NoteShownPlace(picture->groupPos, picture->number);
        return;
    }
    ShowPicture(*picture);
}

bool CPlayEngine::PassesOverLate(const PlanarPicture& picture) const
{
    return m_late.PassesOverBackward(picture, m_reverse.KeysOnly(), [&] { return Lateness(picture.timeMs); });
}

bool CPlayEngine::GroupsOutpaced() const
{
    return m_late.GroupsOutpaced(Speed(), Pace(), [this] { return ClockWallUs(); });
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

// A file readied backward (on a standing clock) decodes its last group once
// the modules that turned have their first groups, or after a while.
bool CPlayEngine::PutsOffPreroll()
{
    return m_reverse.BlocksDecoded() == 0 && WaitsForTakeOvers(m_prerollWaitFromUs);
}

// Forward, a file readied as the windows change file decodes nothing while
// the files that took over show their first pictures.
bool CPlayEngine::PutsOffForwardPreroll()
{
    return m_presentedMs == INT64_MIN && !m_held && m_decoded.empty() && WaitsForTakeOvers(m_forwardWaitFromUs);
}

bool CPlayEngine::WaitsForTakeOvers(std::int64_t& fromUs)
{
    if (!ClockStands() || !CReverseTurns::Any())
        return false;
    std::unique_lock lock(m_mutex);
    return CPlayWaits::ForTakeOvers(lock, m_wake, m_clock->WallUs(), fromUs,
                                    [&] { return m_quit || !m_commands.empty(); });
}

// Reverse play begun on a running clock turns while it decodes its first
// block, and its second unless its file's start comes soon (the file
// readied before it is wanted then). A readied file taking over before its
// last group was decoded does not turn: it takes over.
void CPlayEngine::NoteTurn()
{
    const std::uint64_t decoded = m_reverse.BlocksDecoded();
    const bool begins = m_turn.Turning() || (decoded == 0 && !ClockStands() && !m_readiedStanding);
    m_turn.Set(begins && TurnsStill(decoded));
}

bool CPlayEngine::TurnsStill(std::uint64_t decoded) const
{
    return decoded == 0 || (decoded < kTurnBlocks && LongToPlayBack(2 * CPlayWaits::kTakeOverWaitUs));
}

bool CPlayEngine::LongToPlayBack(std::int64_t wallUs) const
{
    return double(m_currentMs) * 1000.0 / Speed() > double(wallUs);
}

// A file readied backward that took over a window's play counts as turning
// until it has decoded a group while playing: the files readied as the
// windows change file wait for it. Not when its start comes soon.
void CPlayEngine::NoteTakeOver()
{
    const std::uint64_t decoded = m_reverse.BlocksDecoded();
    if (ClockStands())
        return;
    if (std::exchange(m_readiedStanding, false)) {
        // Where the file it follows fell back to key frames alone, so does it.
        m_reverse.SetKeysOnly(GroupsOutpaced());
        m_takingOver.Set(!m_reverse.KeysOnly() && LongToPlayBack(CPlayWaits::kTakeOverWaitUs));
        m_takeOverBlocks = decoded;
    } else if (m_takingOver.Turning() && (decoded > m_takeOverBlocks || m_reverse.KeysOnly())) {
        m_takingOver.Set(false);
    }
}

// A file readied forward that takes over a window's play counts as taking
// over until it has shown the pictures it decoded standing and one more:
// the files readied as the windows change file wait for it. Not when its
// end comes soon.
void CPlayEngine::NoteForwardTakeOver()
{
    if (ClockStands()) {
        m_forwardReadied = m_forwardReadied || m_presentedMs == INT64_MIN;
        return;
    }
    if (std::exchange(m_forwardReadied, false)) {
        m_forwardTakeOver.Set(true);
        m_takeOverShownAt = m_shownCount;
    }
    // A faster speed set meanwhile may bring the end near.
    const double leftWallUs = double(m_durationMs - m_currentMs) * 1000.0 / Speed();
    if (m_shownCount - m_takeOverShownAt > kFramesDecodedStanding + 1 || leftWallUs <= double(2 * CPlayWaits::kTakeOverWaitUs))
        m_forwardTakeOver.Set(false);
}

// A file readied to take over stands on a paused clock: it holds one group.
bool CPlayEngine::ClockStands() const
{
    std::lock_guard lock(m_mutex);
    return m_clock->IsPaused();
}

// Turned just after a key frame, the pictures decoded at the turn play for
// less time than decoding the group before takes: the clock stands on while
// that decoding begins (it shows them once the clock goes on), so play back
// does not stop again a few pictures later.
bool CPlayEngine::KeepsTurnHoldForAhead(const PlanarPicture* picture)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_clockHold.HoldsForTurn() || !picture)
            return false;
    }
    return !m_caughtUp && !m_reverse.KeysOnly() && m_reverse.AheadWanted(AheadLeadMs());
}

// With m_mutex held. The wall time is read only once decoding ahead began.
bool CPlayEngine::AheadOnCourse() const
{
    return m_reverse.AheadShareLeft() < 1.0 && m_aheadHold.OnCourse(AheadCourse());
}

// With m_mutex held.
CAheadHold::Course CPlayEngine::AheadCourse() const
{
    CAheadHold::Course course;
    course.shareLeft = m_reverse.AheadShareLeft();
    course.nowUs = m_clock->WallUs();
    course.speed = m_clock->Speed();
    course.shownSpanBeforeMs = m_reverse.ShownBlockSpanBeforeMs(m_currentMs);
    course.keepsPaceBelow = m_pace.keepsPaceBelow;
    course.turnedUs = m_clock->TurnedWallUs();
    return course;
}

void CPlayEngine::DecodeAheadWhilePlaying()
{
    const std::int64_t startUs = ClockWallUs();
    m_aheadHold.Begin(startUs);
    m_playingAhead = true;
    const bool decoded = m_reverse.DecodeBlockAhead(true);
    m_playingAhead = false;
    if (decoded || m_aheadGaveWay)
        TimeBlockDecoding(startUs, decoded);
    if (m_aheadGaveWay)
        m_reverse.SetKeysOnly(GroupsOutpaced());
    ReleaseTurnHold();
}

std::int64_t CPlayEngine::AheadLeadMs() const
{
    return m_aheadHold.LeadMs(m_frameRate);
}

std::int64_t CPlayEngine::ClockWallUs() const
{
    std::lock_guard lock(m_mutex);
    return m_clock->WallUs();
}

// A block decoded playing back times when the next decoding ahead starts
// (in wall time at the play speed) and up to which speed whole groups keep
// pace; a decoding ahead that gave way to late play sets that speed. One
// decoded on a standing clock (a file readied to take over) shares the
// cores with fewer and times nothing.
void CPlayEngine::TimeBlockDecoding(std::int64_t startUs, bool whole)
{
    const std::int64_t groupMs = m_spans.SpanMs();
    const std::int64_t decodedMs = m_reverse.DecodedSpanMs();
    const bool part = m_reverse.HoldsGroupStartOnly();
    if (whole && !part)
        m_spans.NoteWholeGroup(decodedMs);
    if (ClockStands())
        return;
    const std::int64_t nowUs = ClockWallUs();
    const double wallMs = double(nowUs - startUs) / 1000.0;
    if (wallMs <= 0)
        return;
    // A group's first part alone: decoding it whole takes longer.
    const double scale = part && decodedMs > 0 && groupMs > decodedMs ? double(groupMs) / double(decodedMs) : 1.0;
    if (whole)
        m_aheadHold.NoteBlockTimed(wallMs * scale, Speed(), m_frameRate);
    NoteGroupPace(whole ? double(decodedMs) / wallMs : Speed(), nowUs);
}

// Between the frames decoded ahead: the shown block's next picture once it
// is due. A request, a pause or a turn ends the decoding.
bool CPlayEngine::ShowDueWhileDecoding()
{
    const PlanarPicture* next = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (m_quit || m_paused || !m_backward || !m_commands.empty())
            return true;
        // Held at the turn, the picture there stands until the clock goes on
        // (at the latest when the hold runs out).
        if (m_clockHold.HoldsForTurn()) {
            if (!AheadOnCourse() && m_clock->IsHeld())
                return false;
            ReleaseHeldClock();
        }
        next = m_reverse.ShownBlockPictureBefore(ShownPlace());
        if (!next)
            return GivesWayToKeyFrames() || CutsAheadAtTheClock();
        const std::int64_t lateUs = -m_clock->UsUntil(ClockTime(next->timeMs));
        if (lateUs < 0)
            return false;
        // Late at normal speed or slower, the picture of the clock's moment is
        // shown, the ones between dropped, and the decoding goes on; faster,
        // play goes on without it (key frames alone when it stays late).
        if (CFramePacer::IsLate(lateUs, m_clock->Speed(), !ClockOwner())) {
            if (m_clock->Speed() > 1.0)
                return m_aheadGaveWay = true;
            next = m_reverse.ShownBlockPictureFrom(m_clock->NowMs() - m_clockOffsetMs);
        }
    }
    if (next)
        ShowPicture(*next);
    return false;
}

// With m_mutex held, the shown block used up: where key frames alone stand
// briefly, play goes on with them once the shown picture is late and the
// group ahead has its first frame (its key frame, then not decoded again).
bool CPlayEngine::GivesWayToKeyFrames()
{
    const double speed = m_clock->Speed();
    const std::int64_t lateUs = -m_clock->UsUntil(ClockTime(m_currentMs));
    if (!m_spans.KeyFramesComeOften(speed) || !m_reverse.AheadDecodingBegun() ||
        !CFramePacer::IsLate(lateUs, speed, !ClockOwner()))
        return false;
    return m_aheadGaveWay = true;
}

// With m_mutex held, the shown block used up: where late pictures are
// passed over (faster than 1X, or in a group), the decoding ahead ends once
// the clock's moment came down to what it decoded, as the pictures after
// that would be passed over.
bool CPlayEngine::CutsAheadAtTheClock()
{
    const bool passesOverLate = m_clock->Speed() > 1.0 || !ClockOwner();
    return passesOverLate && m_reverse.CutAheadAt(m_clock->NowMs() - m_clockOffsetMs);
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

std::int64_t CPlayEngine::FrameDurationMs(const AVFrame& frame) const
{
    if (frame.pkt_duration > 0 && frame.pkt_duration < 10'000)
        return frame.pkt_duration;
    return std::max<std::int64_t>(1, std::int64_t(1000.0 / m_frameRate));
}

AVFramePtr CPlayEngine::NextFrame()
{
    // A faster speed set meanwhile may bring the file's start near.
    if (m_turn.Turning() && !TurnsStill(m_reverse.BlocksDecoded()))
        m_turn.Set(false);
    // Made fast while the turn's first group is decoded: it ends on its key frame.
    if (m_reverse.ReadingBlock() && m_reverse.BlocksDecoded() == 0 && !m_reverse.KeysOnly() && !ClockStands() &&
        m_spans.KeyFramesComeOften(Speed()))
        m_reverse.SetKeysOnly(true);
    if (m_reverse.NeedsReposition())
        RepositionAfterReverse();
    if (m_held)
        return std::move(m_held);
    for (;;) {
        while (!m_decoded.empty() && !AwaitingTime()) {
            AVFramePtr frame = std::move(m_decoded.front());
            m_decoded.pop_front();
            const std::int64_t timeMs = FrameTimeMs(*frame);
            const std::int64_t durationMs = FrameDurationMs(*frame);
            if (AVFramePtr shown = m_seekTarget.Pass(std::move(frame), timeMs, durationMs, m_held))
                return shown;
        }
        // An exact seek past the last frame's time shows the last frame.
        if (m_quit || !FeedDecoder())
            return m_seekTarget.Finish();
    }
}

bool CPlayEngine::FeedDecoder()
{
    MediaPacket packet;
    if (m_sourceEnded || !m_source->ReadPacket(packet)) {
        if (!m_sourceEnded)
            m_video.SendEnd();
        m_sourceEnded = true;
    } else {
        HandlePacket(packet);
    }
    const bool produced = TakeDecodedFrames();
    return produced || !m_sourceEnded;
}

// Queues what the decoder has ready, each frame with its time on the timeline.
bool CPlayEngine::TakeDecodedFrames()
{
    bool taken = false;
    for (AVFramePtr frame = MakeFrame(); m_video.Receive(frame.get()); frame = MakeFrame()) {
        const std::int64_t stamp =
            frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
        const auto own = stamp != AV_NOPTS_VALUE ? std::optional(stamp) : std::nullopt;
        const std::size_t guessed = m_timeline.Unanchored();
        frame->best_effort_timestamp = m_timeline.Place(own, FrameDurationMs(*frame));
        const CFrameTimeline::GroupPlace place = m_timeline.PlaceNext(frame->pkt_pos);
        SetFramePlace(*frame, place.groupPos, place.number);
        frame->opaque = reinterpret_cast<void*>(std::uintptr_t(++m_framesDecoded));
        m_decoded.push_back(std::move(frame));
        if (guessed > 0 && m_timeline.Unanchored() == 0)
            TimeGuessedFrames(guessed);
        taken = true;
    }
    return taken;
}

// The frames before the last one queued, whose times were guessed, follow
// from its time backward, one frame length each.
void CPlayEngine::TimeGuessedFrames(std::size_t count)
{
    std::int64_t timeMs = m_decoded.back()->best_effort_timestamp;
    const std::size_t queued = m_decoded.size() - 1;
    for (std::size_t i = queued; i > 0 && queued - i < count; --i) {
        AVFrame& frame = *m_decoded[i - 1];
        timeMs -= FrameDurationMs(frame);
        frame.best_effort_timestamp = timeMs;
    }
}

// After a restart, frames wait (a bounded number) for one with a sane time.
bool CPlayEngine::AwaitingTime() const
{
    const std::size_t guessed = m_timeline.Unanchored();
    return guessed > 0 && guessed <= kMaxFramesAwaitingTime && !m_sourceEnded;
}

void CPlayEngine::HandlePacket(MediaPacket& packet)
{
    std::shared_ptr<IStreamTap> tap;
    std::function<void(const AVFrame&)> audioSink;
    {
        std::lock_guard lock(m_mutex);
        tap = m_tap;
        audioSink = m_audioSink;
    }
    const bool readingBlock = m_reverse.ReadingBlock();
    if (tap && !readingBlock)
        tap->OnPacket(packet);
    if (m_listener && !readingBlock && packet.raw && packet.rawSize > 0) {
        PM_FRAME_INFO info;
        const PM_FRAME_KIND kind = packet.kind == PacketKind::Video ? PM_FRAME_VIDEO_DATA
                                   : packet.kind == PacketKind::Audio ? PM_FRAME_AUDIO_DATA
                                   : packet.kind == PacketKind::Overlay ? PM_FRAME_OVERLAY_DATA
                                                                        : PM_FRAME_OTHER_DATA;
        FillFrameInfo(info, packet.timeMs, packet.key, packet.rawSize, kind);
        m_listener->OnStreamData(m_owner, const_cast<unsigned char*>(packet.raw), packet.rawSize,
                                 &info, 0);
        if (packet.kind == PacketKind::Overlay && packet.packet && m_overlays)
            m_listener->OnOverlayData(m_owner, packet.packet->data, packet.overlayKind,
                                      packet.packet->size, 0, 0);
    }
    if (packet.kind == PacketKind::Audio && audioSink && !readingBlock)
        DecodeAudio(packet, audioSink);
    if (packet.kind != PacketKind::Video || !packet.packet)
        return;
    if (m_catchUp && !packet.key)
        return;
    m_catchUp = false;
    FeedVideo(packet);
}

void CPlayEngine::FeedVideo(MediaPacket& packet)
{
    packet.packet->pos = packet.position;
    if (packet.key) {
        // Where the source seeks by time alone, reverse play goes by time.
        if (m_source->SeeksByPosition())
            m_timeline.KeyFed(packet.position);
        if (!m_spans.NoteKeyFed(packet.timeMs)) {
            m_replay.Stop();
            AdaptDecoderThreads();
        } else if (DecoderThreads() != m_video.Threads()) {
            m_replay.Start(m_timeline);
        }
    }
    m_replay.Keep(*packet.packet, DecoderTimeMs(packet), packet.hasPts);
    m_video.Send(packet.packet.get(), DecoderTimeMs(packet), packet.hasPts);
}

// Played faster than one thread decodes in its first group: the stream
// takes its threads now, the group decoded again up to the shown frame.
void CPlayEngine::TakeThreadsNow()
{
    const int wanted = DecoderThreads();
    const int threads = m_video.Threads();
    if (m_sourceEnded || wanted == threads) {
        m_replay.Stop();
        return;
    }
    if (!m_video.Open(m_source->VideoParameters(), wanted))
        m_video.Open(m_source->VideoParameters(), threads);
    m_decoded.clear();
    m_held.reset();
    m_seekTarget.Clear();
    m_timeline = m_replay.Timeline();
    m_replay.Resend(m_video, [this] { TakeDecodedFrames(); });
    m_replay.Stop();
    m_seekTarget.DropThrough(m_currentMs);
}

// At a key frame nothing decoded later needs the decoder's state: the
// decoder is drained and opened again when the streams playing call for
// another thread count.
void CPlayEngine::AdaptDecoderThreads()
{
    const int wanted = DecoderThreads();
    if (wanted == m_video.Threads() || !m_video.IsOpen())
        return;
    m_video.SendEnd();
    TakeDecodedFrames();
    m_video.Open(m_source->VideoParameters(), wanted);
}

int CPlayEngine::DecoderThreads() const
{
    const AVCodecParameters* params = m_source->VideoParameters();
    return params ? CDecoderThreads::ForNewDecoder(params->width, params->height) : 1;
}

void CPlayEngine::DecodeAudio(MediaPacket& packet,
                              const std::function<void(const AVFrame&)>& sink)
{
    // Sound only at normal speed, forward, in step with the pictures.
    if (!packet.packet || m_backward || m_catchUp || std::abs(Speed() - 1.0) > 1e-6)
        return;
    if (!m_audio.IsOpen() && (m_audioFailed || !m_audio.Open(m_source->AudioParameters(), 1))) {
        m_audioFailed = true;
        return;
    }
    if (!m_audio.Send(packet.packet.get(), DecoderTimeMs(packet), packet.hasPts))
        return;
    AVFramePtr frame = MakeFrame();
    while (m_audio.Receive(frame.get()))
        sink(*frame);
}

// ---- pacing and hand-over ----

bool CPlayEngine::WaitUntilDue(std::int64_t timeMs, bool backward, bool* dueAtOnce)
{
    std::unique_lock lock(m_mutex);
    const bool standsReadied = !backward && m_presentedMs == INT64_MIN;
    const CPlayWaits::Due due = CPlayWaits::UntilDue(
        lock, m_wake, backward, standsReadied, [this] { return WaitFacts(); },
        [&] { return CFramePacer::UsUntilDue(*m_clock, ClockOwner(), ClockTime(timeMs)); });
    if (dueAtOnce)
        *dueAtOnce = due == CPlayWaits::Due::AtOnce;
    return due != CPlayWaits::Due::Left;
}

// With m_mutex held.
CPlayWaits::Facts CPlayEngine::WaitFacts() const
{
    CPlayWaits::Facts facts;
    facts.stopped = m_quit || !m_commands.empty() || m_paused || !m_playRequested;
    facts.backward = m_backward;
    facts.speed = m_clock->Speed();
    return facts;
}

// Playing alone, a break in the recording is passed over: its own clock
// goes to the picture after it. A group's clock runs on, so a member holds
// its last picture until the group's moment reaches the next one.
void CPlayEngine::PassOverBreak(std::int64_t timeMs)
{
    std::lock_guard lock(m_mutex);
    if (!ClockOwner() || m_clock->IsPaused())
        return;
    const std::int64_t direction = m_backward ? -1 : 1;
    const std::int64_t aheadMs = direction * (timeMs - m_clock->NowMs());
    if (CPlayWaits::FollowsBreak(aheadMs, m_clock->Speed(), direction * (m_currentMs - timeMs)))
        m_clock->Set(timeMs);
}

std::int64_t CPlayEngine::LateUs(std::int64_t timeMs) const
{
    std::lock_guard lock(m_mutex);
    return -m_clock->UsUntil(ClockTime(timeMs));
}

bool CPlayEngine::InGroup() const
{
    std::lock_guard lock(m_mutex);
    return !ClockOwner();
}

bool CPlayEngine::IsLate(std::int64_t timeMs) const
{
    return CFramePacer::IsLate(LateUs(timeMs), Speed());
}

// A group member far behind the group (a slow decoder, a long read) never
// makes the others wait: forward it seeks to the group's moment when a key
// frame lies on the way, else decodes on, dropping the late frames; backward
// the group before that moment is decoded next.
bool CPlayEngine::CatchUpWithGroup(std::int64_t timeMs)
{
    std::int64_t momentMs;
    {
        std::lock_guard lock(m_mutex);
        if (ClockOwner() || !CFramePacer::IsFarBehind(-m_clock->UsUntil(ClockTime(timeMs))))
            return false;
        momentMs = m_clock->NowMs() - m_clockOffsetMs;
    }
    const std::int64_t targetMs = std::clamp<std::int64_t>(momentMs, 0, m_durationMs);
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
    m_caughtUp = true;
    return true;
}

bool CPlayEngine::PassesOverAtSpeed(const AVFrame& frame, std::int64_t timeMs) const
{
    return m_late.PassesOverAtSpeed(frame.key_frame != 0, timeMs, FrameDurationMs(frame), Speed());
}

bool CPlayEngine::KeptAtSpeed(const AVFrame& frame, std::int64_t timeMs) const
{
    return CLatePictures::KeptAtSpeed(frame.key_frame != 0, timeMs, FrameDurationMs(frame), Speed());
}

bool CPlayEngine::ShouldDropLate(std::int64_t timeMs, bool key)
{
    const CLatePictures::Drop drop = m_late.DropsForward(timeMs, key, Lateness(timeMs));
    if (drop == CLatePictures::Drop::None)
        return false;
    if (drop == CLatePictures::Drop::UpToKeyFrame)
        m_catchUp = true;
    m_currentMs = timeMs;
    return true;
}

CLatePictures::Lateness CPlayEngine::Lateness(std::int64_t timeMs) const
{
    CLatePictures::Lateness late;
    late.lateUs = LateUs(timeMs);
    late.speed = Speed();
    late.inGroup = InGroup();
    return late;
}

void CPlayEngine::FillFrameInfo(PM_FRAME_INFO& info, std::int64_t timeMs, bool key, int size,
                                PM_FRAME_KIND kind) const
{
    info.nWidth = m_width;
    info.nHeight = m_height;
    info.nFrameRate = int(m_frameRate + 0.5);
    info.nType = kind;
    info.nKeyFrame = key ? 1 : 0;
    info.nStampMs = std::int32_t(timeMs);
    info.nDataSize = size;
    const std::int64_t absMs = m_startAbsMs + timeMs;
    SF_SOFT_BASE::CSFDateTime date;
    date.FromTime(std::uint32_t(std::max<std::int64_t>(0, absMs / 1000)));
    info.nYear = date.year;
    info.nMonth = date.month;
    info.nDay = date.day;
    info.nHour = date.hour;
    info.nMinute = date.minute;
    info.nSecond = date.second;
    info.nMillisecond = std::int32_t(absMs % 1000);
}

bool CPlayEngine::ConvertFrame(const AVFrame& frame, int width, int height, PlanarPicture& out)
{
    std::lock_guard lock(m_converterMutex);
    return m_converter.ConvertScaled(frame, RenderType() == PM_RENDER_QT, width, height, out);
}

// The play thread alone makes pictures, each in one that no receiver holds,
// under m_pictureMutex, for copies taken from other threads.
void CPlayEngine::PresentFrame(const AVFrame& frame)
{
    {
        std::lock_guard lock(m_pictureMutex);
        const bool prepared = Prepared(frame);
        m_preparedFrame = 0;
        if (!prepared && !MakePicture(frame, m_pictures.Spare())) {
            m_currentMs = FrameTimeMs(frame);
            NoteShownPlace(frame, m_currentMs);
            return;
        }
        m_pictures.ShowSpare();
        m_hasShown = true;
    }
    HandOverShown();
}

bool CPlayEngine::DueNow(std::int64_t timeMs) const
{
    std::lock_guard lock(m_mutex);
    return m_clock->UsUntil(ClockTime(timeMs)) <= 0;
}

void CPlayEngine::PrepareFrame(const AVFrame& frame)
{
    if (Prepared(frame))
        return;
    std::lock_guard lock(m_pictureMutex);
    m_preparedFrame = 0;
    const unsigned colors = m_colorChanges.load();
    if (!MakePicture(frame, m_pictures.Spare(true)))
        return;
    m_preparedFrame = reinterpret_cast<std::uintptr_t>(frame.opaque);
    m_preparedColors = colors;
}

// Standing before play (a file readied for its window), the frames after the
// first are decoded too: play then starts without the decoder's start-up.
void CPlayEngine::DecodeAheadWhileStanding()
{
    // A file readied to play faster than 1X decodes on to the next picture
    // its speed shows: once it plays, decoding the frames passed over
    // before it would hold the first picture (a 1080p window as every
    // window changes file).
    const bool readiedFast = m_presentedMs == INT64_MIN && int(Speed()) > 1;
    const std::size_t wanted = readiedFast ? 1 : kFramesDecodedStanding;
    if (readiedFast)
        DropPassedOverAtSpeed();
    while (m_decoded.size() < wanted && !m_sourceEnded && !RequestQueued() && FeedDecoder()) {
        if (readiedFast)
            DropPassedOverAtSpeed();
    }
}

void CPlayEngine::DropPassedOverAtSpeed()
{
    while (!m_decoded.empty() && !AwaitingTime() &&
           !KeptAtSpeed(*m_decoded.front(), FrameTimeMs(*m_decoded.front()))) {
        m_decoded.pop_front();
        m_passedOverStanding = true;
    }
}

// Readied for fast play but played at 1X or slower: the frames passed over
// while it stood are decoded again, after the first one shown.
void CPlayEngine::DecodeAgainWhatStandingPassedOver()
{
    if (!m_passedOverStanding || ClockStands() || m_presentedMs == INT64_MIN)
        return;
    m_passedOverStanding = false;
    if (int(Speed()) <= 1)
        RestartDecodingAfter(m_presentedMs);
}

// Standing, the pictures to come get their room now: once play goes on,
// the first ones shown (whole, after reverse play's smaller ones) would
// take it while every window's decoders compete for the cores.
void CPlayEngine::MakePictureRoom()
{
    const int width = m_width;
    const int height = m_height;
    const std::size_t bytes = width > 0 && height > 0 ? PlanarPicture::SizeFor(width, height) : 0;
    if (bytes == 0 || bytes > kMostRoomBytes)
        return;
    std::lock_guard lock(m_pictureMutex);
    m_pictures.MakeRoom(bytes, kRoomyPictures);
}

bool CPlayEngine::Prepared(const AVFrame& frame) const
{
    return m_preparedFrame != 0 && m_preparedFrame == reinterpret_cast<std::uintptr_t>(frame.opaque) &&
           m_preparedColors == m_colorChanges.load();
}

bool CPlayEngine::MakePicture(const AVFrame& frame, PlanarPicture& out)
{
    if (!ConvertFrame(frame, frame.width, frame.height, out))
        return false;
    const FramePlace place = PlaceOfFrame(frame, FrameTimeMs(frame));
    out.timeMs = place.timeMs;
    out.groupPos = place.groupPos;
    out.number = place.number;
    out.key = frame.key_frame != 0;
    return true;
}

void CPlayEngine::ShowPicture(const PlanarPicture& picture)
{
    {
        std::lock_guard lock(m_pictureMutex);
        m_preparedFrame = 0;
        m_pictures.Spare() = picture;
        m_pictures.ShowSpare();
        m_hasShown = true;
    }
    HandOverShown();
}

void CPlayEngine::HandOverShown()
{
    const std::shared_ptr<PlanarPicture>& shown = m_pictures.Shown();
    ++m_shownCount;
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
    const int kind = RenderType();
    if (!m_listener || m_quit || (kind != PM_RENDER_DDRAW && kind != PM_RENDER_QT))
        return;
    PM_FRAME_INFO info;
    const int size = int(shown->bytes.size());
    FillFrameInfo(info, shown->timeMs, shown->key, size, PM_FRAME_VIDEO_SHOWN);
    info.nWidth = shown->width;
    info.nHeight = shown->height;
    m_listener->OnSharedFrameVisible(m_owner, kind, std::shared_ptr<const unsigned char>(shown, shown->bytes.data()),
                                     size, &info);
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

void CPlayEngine::ResetDecoding()
{
    m_replay.Stop();
    m_video.Flush();
    m_audio.Flush();
    m_decoded.clear();
    m_held.reset();
    m_passedOverStanding = false;
    m_sourceEnded = false;
    m_catchUp = false;
    m_spans.RestartFeeding();
    m_seekTarget.Clear();
}

void CPlayEngine::RestartDecodingAt(std::int64_t timeMs)
{
    ResetDecoding();
    m_timeline.Restart(timeMs);
    m_source->SeekKeyFrame(timeMs);
}

bool CPlayEngine::RestartDecodingBefore(const FramePlace& end, std::int64_t timeMs)
{
    if (!end.Known()) {
        RestartDecodingAt(timeMs);
        return true;
    }
    ResetDecoding();
    m_timeline.Restart(timeMs);
    return m_source->SeekKeyFrameAt(end.groupPos, end.number == 0, timeMs);
}

void CPlayEngine::DoSeek(std::int64_t timeMs, bool exact)
{
    m_reverse.Clear();
    RestartDecodingAt(timeMs);
    if (const auto pictureMs = exact ? m_source->ShownPictureMs(timeMs) : std::nullopt)
        m_seekTarget.DropBefore(*pictureMs);
    else if (exact)
        m_seekTarget.DropEndingBy(timeMs);
    {
        std::lock_guard lock(m_mutex);
        m_ended = false;
    }
    if (AVFramePtr frame = NextFrame())
        PresentFrame(*frame);
    else
        ReachedEnd();
}

bool CPlayEngine::PlaysRuns() const
{
    return m_runs.Active() && InGroup();
}

// On a group's clock a recording plays in the order of its pictures' times.
bool CPlayEngine::KeepsToRuns(const std::optional<FramePlace>& next)
{
    if (m_presentedMs == INT64_MIN || !PlaysRuns())
        return false;
    const CRunSchedule::Move move = m_runs.Next(m_currentMs, next, m_backward);
    if (move.kind == CRunSchedule::Move::Go)
        return false;
    if (move.kind == CRunSchedule::Move::End)
        ReachedEndPlaying(m_backward);
    else if (m_backward)
        GoBackTo(move.to);
    else
        GoOnAt(move.to);
    return true;
}

// Decodes from the picture's key frame; it comes next, when due.
void CPlayEngine::GoOnAt(const FramePlace& place)
{
    ResetDecoding();
    m_timeline.Restart(place.timeMs);
    m_source->SeekKeyFrameAt(place.groupPos, false, place.timeMs);
    m_seekTarget.DropBefore(place.timeMs);
}

// Stands right after the picture: reverse play shows it next, when due.
void CPlayEngine::GoBackTo(const FramePlace& place)
{
    m_reverse.Clear();
    m_currentMs = place.timeMs + 1;
    NoteShownPlace(place.groupPos, place.number + 1);
}

// Forward goes on with the picture after the shown one in file order.
void CPlayEngine::RepositionAfterReverse()
{
    m_reverse.Repositioned();
    const FramePlace shown = ShownPlace();
    if (!shown.Known()) {
        RestartForwardAfterReverse();
        return;
    }
    ResetDecoding();
    m_timeline.Restart(shown.timeMs);
    m_source->SeekKeyFrameAt(shown.groupPos, false, shown.timeMs);
    m_seekTarget.DropThrough(shown);
}

// Where reverse showed nothing (a file that took over a member's place
// backward, turned before its first picture back) a member goes on from the
// group's moment, not from where that file stood readied (its end).
void CPlayEngine::RestartForwardAfterReverse()
{
    std::int64_t momentMs = INT64_MIN;
    {
        std::lock_guard lock(m_mutex);
        if (m_presentedMs == INT64_MIN && !ClockOwner())
            momentMs = std::clamp<std::int64_t>(m_clock->NowMs() - m_clockOffsetMs, 0, m_durationMs);
    }
    if (momentMs == INT64_MIN) {
        RestartDecodingAfter(m_currentMs);
        return;
    }
    RestartDecodingAt(momentMs);
    m_seekTarget.DropEndingBy(momentMs);
}

void CPlayEngine::RestartDecodingAfter(std::int64_t timeMs)
{
    RestartDecodingAt(timeMs);
    m_seekTarget.DropThrough(timeMs);
}

int CPlayEngine::KeepsEvery() const
{
    return m_keepsEveryAtSpeed ? std::max(1, int(Speed())) : 1;
}

bool CPlayEngine::AheadInterrupted()
{
    if (m_playingAhead)
        return ShowDueWhileDecoding();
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
    const std::int64_t moment = std::max<std::int64_t>(0, m_clock->NowMs() - m_clockOffsetMs);
    return m_durationMs > 0 ? std::min(moment, m_durationMs) : moment;
}

bool CPlayEngine::SettleInterrupted() const
{
    std::lock_guard lock(m_mutex);
    return m_quit || !m_commands.empty() || !m_paused;
}

// The frame of a moment is the one play would show there: forward the last
// frame at or before it, backward the first at or after it.
void CPlayEngine::SettleAt(std::int64_t targetMs)
{
    // Where file order leaves time order, by the picture of the moment.
    if (PlaysRuns()) {
        SettleBySeek(m_runs.PictureAt(targetMs, m_backward));
        return;
    }
    const std::int64_t current = m_currentMs;
    const std::int64_t behindMs = m_backward ? current - targetMs : targetMs - current;
    // Frames dropped or skipped while catching up were never shown: the one
    // of the moment may be among them.
    const bool skipped = m_catchUp || current != m_presentedMs;
    if (skipped || behindMs < 0 || behindMs > kSettleByDecodingMs)
        SettleBySeek(targetMs);
    else if (m_backward)
        SettleBackward(targetMs);
    else
        SettleForward(targetMs);
}

// Cut short by a seek, a step or a resume, settling shows nothing: what
// comes next decides the frame.
void CPlayEngine::SettleForward(std::int64_t targetMs)
{
    AVFramePtr due;
    for (;;) {
        if (SettleInterrupted()) {
            if (due)
                m_held = std::move(due);
            return;
        }
        AVFramePtr frame = NextFrame();
        if (!frame)
            break;
        if (FrameTimeMs(*frame) > targetMs) {
            m_held = std::move(frame);
            break;
        }
        due = std::move(frame);
    }
    if (due)
        PresentFrame(*due);
}

void CPlayEngine::SettleBackward(std::int64_t targetMs)
{
    const FramePlace shown = ShownPlace();
    PlanarPicture due;
    bool found = false;
    for (;;) {
        if (SettleInterrupted()) {
            m_currentMs = shown.timeMs;
            NoteShownPlace(shown.groupPos, shown.number);
            return;
        }
        // Walks the kept block back without showing what it passes.
        const PlanarPicture* picture = m_reverse.PreviousPicture();
        if (!picture || picture->timeMs < targetMs)
            break;
        due = *picture;
        m_currentMs = picture->timeMs;
        NoteShownPlace(picture->groupPos, picture->number);
        found = true;
    }
    if (found)
        ShowPicture(due);
}

// Shows the shown frame again, decoded whole: reverse play may have kept it
// smaller. The blocks kept for reverse go with it.
void CPlayEngine::ShowWholePicture()
{
    m_shownReduced = false;
    // The picture on the screen (a catch-up may have moved on past it).
    const std::int64_t shownMs = m_presentedMs;
    m_reverse.Clear();
    RestartDecodingAt(shownMs);
    m_seekTarget.DropEndingBy(shownMs);
    AVFramePtr frame = NextFrame();
    if (frame && FrameTimeMs(*frame) < shownMs)
        frame = NextFrame();
    if (frame && FrameTimeMs(*frame) == shownMs)
        PresentFrame(*frame);
    std::lock_guard lock(m_pictureMutex);
    if (m_wholeWanted)
        m_wholeShown = m_pictures.Shown();
}

void CPlayEngine::SettleBySeek(std::int64_t targetMs)
{
    m_reverse.ForgetShownBlock();
    RestartDecodingAt(targetMs);
    m_seekTarget.DropEndingBy(targetMs);
    AVFramePtr frame = NextFrame();
    // Backward the moment's frame is the one after the frame that holds it.
    if (frame && m_backward && FrameTimeMs(*frame) < targetMs)
        if (AVFramePtr next = NextFrame())
            frame = std::move(next);
    if (frame)
        PresentFrame(*frame);
}

}  // namespace PLAY_MODULE
