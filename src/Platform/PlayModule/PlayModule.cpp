/*
 * Carries the player's public calls for one opened file over a CPlayEngine, and can own or belong
 * to a group of players. Open builds a fresh key frame index, opens the media source, records the
 * file's absolute times under m_mutex, starts the engine and only then publishes it. Most calls
 * return 0 when nothing is open and otherwise forward to the engine. Times given in absolute
 * seconds become file milliseconds through m_startAbsMs when the file has times. Preroll stands
 * the engine on a paused clock so PlayIfPrerolled can start it as soon as another file ends. Sound
 * goes to a CAudioOutput shared with the engine's audio sink.
 */
#include "Platform/PlayModule/PlayModule.h"

#include "Base/SFDateTime.h"
#include "Base/SFEvent.h"
#include "Platform/PlayModule/Output/AudioOutput.h"
#include "Platform/PlayModule/Output/DataRecorder.h"
#include "Platform/PlayModule/FFmpegLog.h"
#include "Platform/PlayModule/Engine/GroupPlay.h"
#include "Platform/PlayModule/Format/KvxContentProbe.h"
#include "Platform/PlayModule/Source/MediaSourceFactory.h"
#include "Platform/PlayModule/Engine/PlayEngine.h"
#include "Platform/PlayModule/Output/SnapshotWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/codec_par.h>
}

namespace PLAY_MODULE {

namespace {

// Shared by all modules and atomic, so modules made on different threads get distinct ports,
// counted from 1.
std::atomic<int> g_nextPort{1};

}  // namespace

CPlayModule::CPlayModule(IPlayModuleListener* listener)
    : m_listener(listener), m_port(g_nextPort++)
{
    RouteFFmpegMessages();
}

CPlayModule::~CPlayModule()
{
    // Close runs first: it leaves any group this module belongs to and shuts the engine down, then
    // the group this module owns is dissolved.
    Close();
    GroupPlay_Close();
}

int CPlayModule::SetRenderType(PM_RENDER_TYPE type)
{
    CPlayEngine::SetRenderType(type);
    return 1;
}

int CPlayModule::Open(const char* path)
{
    // The listener goes to the engine, so a module without one cannot open a file; those are the
    // modules GroupPlay_Open lets own a group.
    if (!path || !m_listener)
        return 0;
    Close();
    // Reset after Close, which sets it.
    m_stopping = false;
    m_index = std::make_shared<CSharedKeyFrameIndex>();
    TakeGivenIndex(path);
    m_isKvx = FileLooksLikeKvx(path);
    std::unique_ptr<IMediaSource> source = OpenMediaSource(path, m_isKvx, m_index);
    if (!source)
        return 0;
    m_dataEnd = source->DataEnd();
    m_pictures = source->Pictures();
    // A negative start means the file carries no absolute time.
    const std::int64_t ownStart = source->OwnStartTimeMs();
    const std::int64_t duration = source->DurationMs();
    auto engine = std::make_unique<CPlayEngine>(this, m_listener);
    if (m_timeSource)
        engine->SetTimeSource(m_timeSource);
    engine->SetKeyFrameIndex(m_index);
    {
        // Taken under m_mutex because the time getters read these fields under it from other
        // threads.
        std::lock_guard lock(m_mutex);
        m_path = path;
        m_hasTimes = ownStart >= 0;
        m_startAbsMs = m_hasTimes ? ownStart : 0;
        // With no own start (ownStart -1) start is 0 and end is the duration, so times count from
        // the file's start.
        m_endAbsMs = m_startAbsMs + duration;
        engine->SetFileStartAbsMs(m_startAbsMs);
        engine->SetColor(m_color[0], m_color[1], m_color[2], m_color[3]);
    }
    // In whole seconds: ownStart 90,500 ms with duration 10,000 ms reports 90 and 100.
    if (ownStart >= 0)
        engine->ReportFileTimes(unsigned(ownStart / 1000), unsigned((ownStart + duration) / 1000));
    // On failure the new engine is dropped and m_engine stays empty after Close, so the module
    // stays closed.
    if (!engine->Start(std::move(source)))
        return 0;
    m_engine = std::move(engine);
    // Indexing starts only once the engine is published.
    StartIndex(path);
    return 1;
}

int CPlayModule::Play(void*)
{
    if (!IsOpen())
        return 0;
    // A readied module stands on its paused clock; exchange clears the flag so the clock is left
    // only once.
    if (m_prerolled.exchange(false))
        m_engine->LeaveClock();
    m_engine->Play();
    return 1;
}

int CPlayModule::Stop()
{
    if (!IsOpen())
        return 0;
    // Unlike Close, Stop keeps the engine object and any group membership.
    m_stopping = true;
    StopIndex();
    CloseAudio();
    m_engine->Shutdown();
    return 1;
}

int CPlayModule::Close()
{
    m_stopping = true;
    StopIndex();
    LeaveGroup();
    StopDataRecord();
    CloseAudio();
    if (!m_engine)
        return 0;
    m_engine->Shutdown();
    m_engine.reset();
    m_pictures.reset();
    return 1;
}

bool CPlayModule::IsStopping() const
{
    return m_stopping.load();
}

int CPlayModule::WaitForFrameRelease(SF_SOFT_BASE::CSFEvent* drawn)
{
    constexpr std::uint32_t kSliceMs = 10;
    if (!drawn)
        return 0;
    // Waiting in 10 ms slices lets Stop or Close end the wait within a slice; 1 only when the
    // event fired, 0 on stop, error or null.
    while (!m_stopping) {
        const int result = drawn->Wait(kSliceMs);
        if (result == SF_SOFT_BASE::CSFEvent::kSignalled)
            return 1;
        if (result != SF_SOFT_BASE::CSFEvent::kTimeout)
            return 0;
    }
    return 0;
}

int CPlayModule::Pause()
{
    if (!IsOpen())
        return 0;
    m_engine->Pause();
    // Sound already handed to the output would otherwise go on playing while the picture stands.
    DropQueuedSound();
    return 1;
}

void CPlayModule::DropQueuedSound()
{
    if (m_audio)
        m_audio->Clear();
}

int CPlayModule::Resume()
{
    if (!IsOpen())
        return 0;
    m_engine->Resume();
    return 1;
}

int CPlayModule::IsPlaying()
{
    return IsOpen() && m_engine->IsPlaying() ? 1 : 0;
}

std::int64_t CPlayModule::ToFileMs(unsigned int time) const
{
    std::lock_guard lock(m_mutex);
    // With times, start 3,600,000 ms and time 3,605 give 5,000 ms; without, time counts as seconds
    // from the file's start.
    return std::int64_t(time) * 1000 - (m_hasTimes ? m_startAbsMs : 0);
}

int CPlayModule::Seek(unsigned int time, int exact)
{
    if (!IsOpen())
        return 0;
    // Times are whole seconds: the file's first second may begin before it.
    const std::int64_t fileMs = ToFileMs(time);
    // One second of slack on each side, so -999 ms to duration + 1000 ms are accepted.
    if (fileMs <= -1000 || fileMs > m_engine->DurationMs() + 1000)
        return 0;
    DropQueuedSound();
    m_engine->Seek(fileMs, exact != 0);
    return 1;
}

int CPlayModule::Seek(float percent)
{
    // The negated test also refuses NaN.
    if (!IsOpen() || !(percent >= 0.0f && percent <= 100.0f))
        return 0;
    DropQueuedSound();
    // 25 percent of 120,000 ms seeks to 30,000 ms, always exactly.
    m_engine->Seek(std::int64_t(double(m_engine->DurationMs()) * percent / 100.0), true);
    return 1;
}

int CPlayModule::SetSpeed(float speed)
{
    if (!IsOpen() || !m_engine->SetSpeed(speed))
        return 0;
    // Readied, it decodes its pictures for the speed it will play at.
    std::lock_guard lock(m_mutex);
    // The paused clock of a readied module takes the new speed too.
    if (m_prerolled && m_standingClock)
        m_standingClock->SetSpeed(speed);
    return 1;
}

float CPlayModule::GetSpeed()
{
    return IsOpen() ? float(m_engine->Speed()) : 1.0f;
}

int CPlayModule::PlayForward()
{
    if (!IsOpen())
        return 0;
    m_engine->SetBackward(false);
    return 1;
}

int CPlayModule::PlayBackward()
{
    if (!IsOpen())
        return 0;
    m_engine->SetBackward(true);
    return 1;
}

int CPlayModule::SetPlayDirection(unsigned long direction)
{
    // Any nonzero direction means backward.
    return direction == 0 ? PlayForward() : PlayBackward();
}

int CPlayModule::GetEndDirection()
{
    return IsOpen() && m_engine->EndedBackward() ? 1 : 0;
}

int CPlayModule::StepForward()
{
    if (!IsOpen())
        return 0;
    DropQueuedSound();
    m_engine->Step(true);
    return 1;
}

int CPlayModule::StepBackward()
{
    if (!IsOpen())
        return 0;
    DropQueuedSound();
    m_engine->Step(false);
    return 1;
}

int CPlayModule::EnableVerticalSync(int enable)
{
    std::lock_guard lock(m_mutex);
    m_verticalSync = enable;
    return 1;
}

int CPlayModule::GetPlayPort()
{
    return m_port;
}

int CPlayModule::SnapPicture(const char* path, PM_IMAGE_TYPE type)
{
    PlanarPicture picture;
    if (!path || !IsOpen() || !m_engine->CopyWholeShownPicture(picture))
        return 0;
    return CSnapshotWriter::WriteNew(picture, path, type) ? 1 : 0;
}

int CPlayModule::GetMediaInfo(MEDIA_INFO* info)
{
    if (!info || !IsOpen())
        return 0;
    *info = MEDIA_INFO{};
    info->nWidth = m_engine->Width();
    info->nHeight = m_engine->Height();
    info->nFrameRate = int(std::lround(m_engine->FrameRate()));
    info->nDurationMs = std::uint32_t(m_engine->DurationMs());
    if (const AVCodecParameters* video = m_engine->VideoParameters())
        info->nVideoCodec = video->codec_id;
    if (const AVCodecParameters* audio = m_engine->AudioParameters()) {
        info->nAudioCodec = audio->codec_id;
        info->nAudioSampleRate = audio->sample_rate;
        info->nAudioChannels = audio->ch_layout.nb_channels;
    }
    return 1;
}

int CPlayModule::GetColor(int* brightness, int* contrast, int* saturation, int* hue)
{
    if (!brightness || !contrast || !saturation || !hue)
        return 0;
    std::lock_guard lock(m_mutex);
    *brightness = m_color[0];
    *contrast = m_color[1];
    *saturation = m_color[2];
    *hue = m_color[3];
    return 1;
}

int CPlayModule::SetColor(int brightness, int contrast, int saturation, int hue)
{
    {
        std::lock_guard lock(m_mutex);
        // Kept clamped for GetColor and for the next Open, which gives them to its new engine.
        m_color[0] = std::clamp(brightness, 0, 128);
        m_color[1] = std::clamp(contrast, 0, 128);
        m_color[2] = std::clamp(saturation, 0, 128);
        m_color[3] = std::clamp(hue, 0, 128);
    }
    if (IsOpen())
        m_engine->SetColor(brightness, contrast, saturation, hue);
    return 1;
}

int CPlayModule::QueryInfo(int kind, char* buffer, int size, int* returned)
{
    // Kind 4: the shown frame's time from the file's start in ms, for the
    // overlay drawer to match overlay blocks with pictures.
    if (kind != 4 || !buffer || size < 4 || !IsOpen())
        return 0;
    // Narrowed to 32 bits and written in host byte order.
    const std::int32_t value = std::int32_t(m_engine->CurrentTimeMs());
    std::memcpy(buffer, &value, 4);
    if (returned)
        *returned = 4;
    return 1;
}

unsigned int CPlayModule::GetFileStartTime()
{
    std::lock_guard lock(m_mutex);
    // 0 when the file has no times.
    return m_hasTimes ? unsigned(m_startAbsMs / 1000) : 0;
}

unsigned int CPlayModule::GetFileEndTime()
{
    std::lock_guard lock(m_mutex);
    return m_hasTimes ? unsigned(m_endAbsMs / 1000) : 0;
}

std::int64_t CPlayModule::GetCurrentPlayTimeMs()
{
    if (!IsOpen())
        return 0;
    std::lock_guard lock(m_mutex);
    return (m_hasTimes ? m_startAbsMs : 0) + m_engine->CurrentTimeMs();
}

unsigned int CPlayModule::GetCurrentPlayTime()
{
    return unsigned(GetCurrentPlayTimeMs() / 1000);
}

unsigned int CPlayModule::GetFilePlayedTime()
{
    return IsOpen() ? unsigned(m_engine->CurrentTimeMs() / 1000) : 0;
}

unsigned int CPlayModule::GetFileLengthOfTime()
{
    // Rounded up: 120,001 ms gives 121.
    return IsOpen() ? unsigned((m_engine->DurationMs() + 999) / 1000) : 0;
}

int CPlayModule::IsGetFileTimeInfo()
{
    std::lock_guard lock(m_mutex);
    return m_hasTimes ? 1 : 0;
}

int CPlayModule::SetFileTimeInfo(unsigned int start, unsigned int end)
{
    // Equal start and end are accepted.
    if (end < start)
        return 0;
    std::lock_guard lock(m_mutex);
    m_hasTimes = true;
    m_startAbsMs = std::int64_t(start) * 1000;
    m_endAbsMs = std::int64_t(end) * 1000;
    // The running engine takes the new start at once.
    if (m_engine)
        m_engine->SetFileStartAbsMs(m_startAbsMs);
    return 1;
}

int CPlayModule::GetCurrentVideoFrameRate()
{
    return IsOpen() ? int(std::lround(m_engine->FrameRate())) : 0;
}

int CPlayModule::GetCurrentPlayingVideoFrameWidth()
{
    std::lock_guard lock(m_mutex);
    return m_shownWidth;
}

int CPlayModule::GetCurrentPlayingVideoFrameHeight()
{
    std::lock_guard lock(m_mutex);
    return m_shownHeight;
}

int CPlayModule::SetCurrentPlayingVideoFrameWidth(int width)
{
    std::lock_guard lock(m_mutex);
    m_shownWidth = width;
    return 1;
}

int CPlayModule::SetCurrentPlayingVideoFrameHeight(int height)
{
    std::lock_guard lock(m_mutex);
    m_shownHeight = height;
    return 1;
}

void CPlayModule::SetTimeSource(std::shared_ptr<ITimeSource> source)
{
    m_timeSource = source;
    if (m_groupPlay)
        m_groupPlay->Clock().SetTimeSource(source);
    if (m_engine)
        m_engine->SetTimeSource(std::move(source));
}

// ---- group play ----

bool CPlayModule::AttachGroup(CGroupPlay* group)
{
    std::lock_guard lock(m_mutex);
    // One group at a time; attaching again to the same group succeeds.
    if (m_group && m_group != group)
        return false;
    m_group = group;
    // The weak reference never keeps the group alive; Group locks it for use outside m_mutex.
    m_groupRef = group->weak_from_this();
    // The group's clock replaces the one a readied module stood on.
    m_prerolled = false;
    return true;
}

void CPlayModule::DetachGroup(CGroupPlay* group)
{
    std::lock_guard lock(m_mutex);
    if (m_group == group) {
        m_group = nullptr;
        m_groupRef.reset();
    }
}

std::shared_ptr<CGroupPlay> CPlayModule::Group() const
{
    std::lock_guard lock(m_mutex);
    return m_groupRef.lock();
}

void CPlayModule::LeaveGroup()
{
    // Leave is called after Group has released m_mutex.
    if (std::shared_ptr<CGroupPlay> group = Group())
        group->Leave(this);
}

int CPlayModule::Preroll()
{
    // Only an open module that is not playing and in no group can be readied.
    if (!IsOpen() || m_engine->IsPlaying())
        return 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_group)
            return 0;
    }
    auto standing = std::make_shared<CPlayClock>();
    standing->Pause();
    standing->SetSpeed(m_engine->Speed());
    // Readied backward, the engine stands at the file's end to play from there.
    if (m_engine->IsBackward())
        m_engine->StandAtEnd();
    // A pace stored by FollowPaceOf is used once, and only when keepsPaceBelow is positive.
    if (const GroupPace pace = TakeFollowedPace(); pace.keepsPaceBelow > 0)
        m_engine->FollowPace(pace);
    m_engine->JoinClock(standing, 0);
    {
        std::lock_guard lock(m_mutex);
        m_standingClock = std::move(standing);
    }
    // Set only after the clock is installed, so PlayIfPrerolled never finds a flag without its
    // clock.
    m_prerolled = true;
    return 1;
}

int CPlayModule::FollowPaceOf(CPlayModule* playing)
{
    if (!playing || !playing->IsOpen())
        return 0;
    const GroupPace pace = playing->Engine()->Pace();
    std::lock_guard lock(m_mutex);
    m_followedPace = pace;
    return 1;
}

GroupPace CPlayModule::TakeFollowedPace()
{
    std::lock_guard lock(m_mutex);
    // Reset on taking, so a stored pace applies to one Preroll.
    return std::exchange(m_followedPace, {});
}

int CPlayModule::PlayIfPrerolled(CPlayModule* after)
{
    // Cleared here; each branch that declines sets it again, so the module stays readied.
    if (!m_prerolled.exchange(false))
        return 0;
    if (const CPlayEngine* ended = after ? after->Engine() : nullptr)
        m_engine->FollowPace(*ended);
    if (std::shared_ptr<CGroupPlay> group = after ? after->Group() : nullptr) {
        // True when the group has handed play to this module.
        if (group->HandOver(after, this))
            return 1;
        // Not this file's turn in the group: the page's change of file decides.
        m_prerolled = true;
        return 0;
    }
    // Alone, a file readied for one direction cannot follow in the other.
    const CPlayEngine* ended = after ? after->Engine() : nullptr;
    // For example a file readied forward is not started after one that ended playing backward.
    if (ended && ended->IsBackward() != m_engine->IsBackward()) {
        m_prerolled = true;
        return 0;
    }
    // Leaves the standing clock before playing on its own.
    m_engine->LeaveClock();
    m_engine->Play();
    return 1;
}

int CPlayModule::HoldGroupAtEnd(int hold)
{
    if (!IsOpen())
        return 0;
    m_engine->SetHoldClockAtEnd(hold != 0);
    return 1;
}

int CPlayModule::GroupPlay_Open()
{
    // Only a module without a listener may own a group.
    if (m_listener)
        return 0;
    if (!m_groupPlay) {
        m_groupPlay = std::make_shared<CGroupPlay>();
        if (m_timeSource)
            m_groupPlay->Clock().SetTimeSource(m_timeSource);
    }
    return 1;
}

int CPlayModule::GroupPlay_Close()
{
    if (!m_groupPlay)
        return 0;
    // Members are removed before the group is dropped.
    m_groupPlay->RemoveAll();
    m_groupPlay.reset();
    return 1;
}

int CPlayModule::GroupPlay_AddToPlayGroup(CPlayModule* member)
{
    // A module cannot join the group it owns.
    return m_groupPlay && member && member != this && m_groupPlay->Add(member) ? 1 : 0;
}

int CPlayModule::GroupPlay_DelFromPlayGroup(CPlayModule* member)
{
    return m_groupPlay && m_groupPlay->Remove(member) ? 1 : 0;
}

int CPlayModule::GroupPlay_PlayForward()
{
    return m_groupPlay && m_groupPlay->PlayForward() ? 1 : 0;
}

int CPlayModule::GroupPlay_PlayBackward()
{
    return m_groupPlay && m_groupPlay->PlayBackward() ? 1 : 0;
}

int CPlayModule::GroupPlay_StepForward()
{
    return m_groupPlay && m_groupPlay->Step(true) ? 1 : 0;
}

int CPlayModule::GroupPlay_StepBackward()
{
    return m_groupPlay && m_groupPlay->Step(false) ? 1 : 0;
}

int CPlayModule::GroupPlay_SetPlaySpeed(float speed)
{
    return m_groupPlay && m_groupPlay->SetSpeed(speed) ? 1 : 0;
}

int CPlayModule::GroupPlay_Pause()
{
    return m_groupPlay && m_groupPlay->Pause() ? 1 : 0;
}

int CPlayModule::GroupPlay_Resume()
{
    return m_groupPlay && m_groupPlay->Resume() ? 1 : 0;
}

int CPlayModule::GroupPlay_Seek(unsigned int time)
{
    return m_groupPlay && m_groupPlay->Seek(std::int64_t(time) * 1000) ? 1 : 0;
}

int CPlayModule::GroupPlay_QueryGroupPlayingTimeMs(std::int64_t* utcMs)
{
    const std::int64_t ms = m_groupPlay ? m_groupPlay->PlayingTimeMs() : -1;
    if (!utcMs || ms < 0)
        return 0;
    *utcMs = ms;
    return 1;
}

int CPlayModule::GroupPlay_QueryGroupPlayingTime(__DATETIME_INFO* time)
{
    std::int64_t ms = 0;
    if (!time || !GroupPlay_QueryGroupPlayingTimeMs(&ms))
        return 0;
    SF_SOFT_BASE::CSFDateTime date;
    // Whole seconds become the date; ms % 1000 fills the milliseconds.
    date.FromTime(std::uint32_t(ms / 1000));
    *time = __DATETIME_INFO{date.year, date.month, date.day, date.hour, date.minute, date.second,
                            std::int32_t(ms % 1000)};
    return 1;
}

// ---- sound ----

void CPlayModule::ApplyGain()
{
    if (m_audio)
    {
        // Volume 0..100 becomes gain 0.0..1.0.
        m_audio->SetGain(double(m_volume) / 100.0);
        m_audio->SetSampleScale(WaveLevelScale(m_waveLevel));
    }
}

int CPlayModule::OpenAudio()
{
    if (!IsOpen())
        return 0;
    const AVCodecParameters* params = m_engine->AudioParameters();
    if (!params)
        return 0;
    auto audio = std::make_shared<CAudioOutput>();
    // The new output opens before the old closes, so a failure leaves the old one in place.
    if (!audio->Open(params->sample_rate, params->ch_layout.nb_channels))
        return 0;
    CloseAudio();
    m_audio = audio;
    ApplyGain();
    // The play thread keeps the output alive while it hands it sound.
    m_engine->SetAudioSink([audio](const AVFrame& frame) { audio->Push(frame); });
    return 1;
}

int CPlayModule::CloseAudio()
{
    if (!m_audio)
        return 0;
    // The sink is cleared before m_audio is dropped.
    if (m_engine)
        m_engine->SetAudioSink(nullptr);
    m_audio.reset();
    return 1;
}

int CPlayModule::SetVolume(int volume)
{
    // Kept with no output open; OpenAudio applies it later through ApplyGain.
    m_volume = std::clamp(volume, 0, 100);
    ApplyGain();
    return 1;
}

int CPlayModule::GetVolume()
{
    return m_volume;
}

int CPlayModule::AdjustWaveAudio(int level)
{
    // Clamped to -100..100 before it is scaled.
    m_waveLevel = std::clamp(level, -100, 100);
    ApplyGain();
    return 1;
}

}  // namespace PLAY_MODULE
