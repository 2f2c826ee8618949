#include "Platform/PlayModule/Engine/GroupPlay.h"

#include "Platform/PlayModule/Engine/PlayEngine.h"
#include "Platform/PlayModule/PlayModule.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace PLAY_MODULE {

CGroupPlay::CGroupPlay() : m_clock(std::make_shared<CPlayClock>())
{
    m_clock->Pause();
}

CGroupPlay::~CGroupPlay()
{
    RemoveAll();
}

std::vector<CPlayModule*> CGroupPlay::Members() const
{
    std::lock_guard lock(m_mutex);
    return m_members;
}

bool CGroupPlay::IsMember(CPlayModule* module) const
{
    std::lock_guard lock(m_mutex);
    return std::find(m_members.begin(), m_members.end(), module) != m_members.end();
}

bool CGroupPlay::Add(CPlayModule* member)
{
    std::shared_lock use(m_inUse);
    return Join(member, true);
}

bool CGroupPlay::Join(CPlayModule* member, bool toMoment)
{
    CPlayEngine* engine = member->Engine();
    if (!engine)
        return false;
    std::int64_t groupMs;
    std::vector<CPlayModule*> moved;
    {
        std::lock_guard lock(m_mutex);
        if (std::find(m_members.begin(), m_members.end(), member) != m_members.end())
            return true;
        // A module plays in one group at a time: closing, it leaves only that one.
        if (!member->AttachGroup(this))
            return false;
        if (m_members.empty()) {
            m_clock->Set(member->GetCurrentPlayTimeMs());
            m_clock->SetBackward(engine->IsBackward());
            // The group runs as its first member does: paused ones keep it paused.
            if (engine->IsPaused())
                m_clock->Pause();
            else
                m_clock->Resume();
        }
        engine->SetBackward(m_clock->IsBackward());
        engine->SetSpeed(m_clock->Speed());
        engine->JoinClock(m_clock, engine->FileStartAbsMs());
        m_members.push_back(member);
        if (StartAtEarliest())
            moved = m_members;
        groupMs = m_clock->NowMs();
    }
    for (CPlayModule* other : moved)
        if (other != member && !ShowsPictureOf(*other->Engine(), groupMs))
            other->Engine()->Seek(groupMs - other->Engine()->FileStartAbsMs(), true);
    // A member that stands elsewhere joins at the group's moment instead of
    // racing through the frames in between; one whose file leaves time
    // order, at its picture of the moment.
    const std::int64_t frameMs = std::int64_t(1000.0 / std::max(1.0, engine->FrameRate()));
    if ((toMoment && std::llabs(member->GetCurrentPlayTimeMs() - groupMs) > frameMs) || !ShowsPictureOf(*engine, groupMs))
        engine->SeekToJoin(groupMs - engine->FileStartAbsMs());
    return true;
}

// With m_mutex held. Every member standing at its start, forward, the group
// starts at the earliest picture of them all (one whose clock was set back
// starts at a later picture in its file).
bool CGroupPlay::StartAtEarliest()
{
    std::int64_t earliest = INT64_MAX;
    for (CPlayModule* member : m_members) {
        const CPlayEngine* engine = member->Engine();
        if (!engine || !engine->Runs()->AtStart(engine->ShownPictureMs()))
            return false;
        earliest = std::min(earliest, engine->FileStartAbsMs());
    }
    if (m_clock->IsBackward() || earliest >= m_clock->NowMs())
        return false;
    m_clock->Set(earliest);
    return true;
}

// Where its file leaves time order, whether a member shows its picture of
// the group's moment; elsewhere it plays on to it in file order.
bool CGroupPlay::ShowsPictureOf(const CPlayEngine& engine, std::int64_t groupMs)
{
    const auto runs = engine.Runs();
    return !runs->Active() ||
           runs->PictureAt(groupMs - engine.FileStartAbsMs(), engine.IsBackward()) == engine.ShownPictureMs();
}

bool CGroupPlay::Remove(CPlayModule* member)
{
    std::lock_guard lock(m_mutex);
    auto it = std::find(m_members.begin(), m_members.end(), member);
    if (it == m_members.end())
        return false;
    m_members.erase(it);
    // Off the clock before detached: a member closing meanwhile on another
    // thread waits in its own Remove until this one is done with its engine.
    if (CPlayEngine* engine = member->Engine())
        engine->LeaveClock();
    member->DetachGroup(this);
    return true;
}

void CGroupPlay::Leave(CPlayModule* member)
{
    std::unique_lock closing(m_inUse);
    Remove(member);
}

bool CGroupPlay::HandOver(CPlayModule* ended, CPlayModule* next)
{
    std::shared_lock use(m_inUse);
    // A file readied for one direction cannot follow in the other.
    const CPlayEngine* engine = next->Engine();
    if (!engine || engine->IsBackward() != m_clock->IsBackward() || !IsMember(ended))
        return false;
    // Its first frame shows at once; behind the group's moment it catches
    // up as a late member does, instead of holding the others for a seek.
    if (!Join(next, false))
        return false;
    Remove(ended);
    return true;
}

void CGroupPlay::RemoveAll()
{
    std::shared_lock use(m_inUse);
    for (CPlayModule* member : Members())
        Remove(member);
}

// Past the members' files (their start reached backward, their end forward)
// the clock runs on alone: a turn goes on from the frames they show.
void CGroupPlay::KeepClockWithinMembers()
{
    std::int64_t first = INT64_MAX;
    std::int64_t last = INT64_MIN;
    for (CPlayModule* member : Members())
        if (CPlayEngine* engine = member->Engine()) {
            first = std::min(first, engine->FileStartAbsMs());
            last = std::max(last, engine->FileStartAbsMs() + engine->DurationMs());
        }
    const std::int64_t now = m_clock->NowMs();
    if (first <= last && (now < first || now > last))
        m_clock->Set(std::clamp(now, first, last));
}

void CGroupPlay::SetDirection(bool backward)
{
    KeepClockWithinMembers();
    m_clock->SetBackward(backward);
    for (CPlayModule* member : Members())
        if (CPlayEngine* engine = member->Engine())
            engine->SetBackward(backward);
}

bool CGroupPlay::PlayForward()
{
    std::shared_lock use(m_inUse);
    SetDirection(false);
    return true;
}

bool CGroupPlay::PlayBackward()
{
    std::shared_lock use(m_inUse);
    SetDirection(true);
    return true;
}

// A step goes by the group's moment: to the next picture of any member
// (the one before, backward), each member showing its picture recorded at or
// just before it. Without their pictures' times, members step in file order.
bool CGroupPlay::Step(bool forward)
{
    std::shared_lock use(m_inUse);
    m_clock->Pause();
    const auto members = Members();
    const std::optional<std::int64_t> moment = NextMoment(members, forward);
    if (moment)
        m_clock->Set(*moment);
    for (CPlayModule* member : members)
        if (CPlayEngine* engine = member->Engine()) {
            if (moment && !engine->Runs()->Empty())
                StepTo(*engine, *moment);
            else
                engine->Step(forward);
        }
    // The paused moment moves with the step, so a later pause keeps it.
    if (!moment)
        AlignClockToFirst();
    return !members.empty();
}

// Forward the first picture of any member after the moment; backward the
// last before the latest one shown at it.
std::optional<std::int64_t> CGroupPlay::NextMoment(const std::vector<CPlayModule*>& members, bool forward) const
{
    const std::int64_t nowMs = m_clock->NowMs();
    std::optional<std::int64_t> shownMs;
    if (!forward)
        for (const std::int64_t ms : PicturesNextTo(members, nowMs + 1, true))
            shownMs = std::max(shownMs.value_or(ms), ms);
    std::optional<std::int64_t> next;
    for (const std::int64_t ms : PicturesNextTo(members, shownMs.value_or(nowMs), !forward))
        next = forward ? std::min(next.value_or(ms), ms) : std::max(next.value_or(ms), ms);
    return next;
}

// Each member's picture after groupMs (before it, backward), in group time.
std::vector<std::int64_t> CGroupPlay::PicturesNextTo(const std::vector<CPlayModule*>& members,
                                                     std::int64_t groupMs, bool backward)
{
    std::vector<std::int64_t> times;
    for (CPlayModule* member : members)
        if (const CPlayEngine* engine = member->Engine()) {
            const std::int64_t startMs = engine->FileStartAbsMs();
            if (const auto ms = engine->Runs()->PictureNextTo(groupMs - startMs, backward))
                times.push_back(*ms + startMs);
        }
    return times;
}

// A member whose picture of the moment is not the one it shows goes to it
// by an exact seek, whatever its decoder holds ahead.
void CGroupPlay::StepTo(CPlayEngine& engine, std::int64_t groupMs)
{
    const std::int64_t momentMs = groupMs - engine.FileStartAbsMs();
    if (engine.Runs()->PictureAt(momentMs, false) == engine.ShownPictureMs())
        return;
    engine.Pause();
    engine.Seek(momentMs, true);
}

bool CGroupPlay::SetSpeed(float speed)
{
    std::shared_lock use(m_inUse);
    if (!(speed >= 1.0f / 64 && speed <= 64.0f))
        return false;
    m_clock->SetSpeed(speed);
    for (CPlayModule* member : Members())
        if (CPlayEngine* engine = member->Engine())
            engine->SetSpeed(speed);
    return true;
}

// The clock stops first: every member then settles on the frame of the one
// paused moment (a member that lagged catches up on its own thread).
bool CGroupPlay::Pause()
{
    std::shared_lock use(m_inUse);
    m_clock->Pause();
    for (CPlayModule* member : Members())
        if (CPlayEngine* engine = member->Engine())
            engine->Pause();
    return true;
}

void CGroupPlay::AlignClockToFirst()
{
    const auto members = Members();
    if (!members.empty())
        m_clock->Set(members.front()->GetCurrentPlayTimeMs());
}

bool CGroupPlay::Resume()
{
    std::shared_lock use(m_inUse);
    for (CPlayModule* member : Members())
        if (CPlayEngine* engine = member->Engine())
            engine->Resume();
    m_clock->Resume();
    return true;
}

bool CGroupPlay::Seek(std::int64_t absMs)
{
    std::shared_lock use(m_inUse);
    m_clock->Set(absMs);
    const auto members = Members();
    // Every member decodes its picture at once; the seek ends when all show theirs.
    std::vector<std::pair<CPlayEngine*, std::uint64_t>> seeks;
    for (CPlayModule* member : members)
        if (CPlayEngine* engine = member->Engine())
            seeks.emplace_back(engine, engine->SeekUnwaited(absMs - engine->FileStartAbsMs(), true));
    const auto deadline = CCommandTickets::DeadlineFromNow();
    for (const auto& [engine, seek] : seeks)
        engine->WaitShown(seek, deadline);
    return !members.empty();
}

std::int64_t CGroupPlay::PlayingTimeMs() const
{
    std::lock_guard lock(m_mutex);
    return m_members.empty() ? -1 : m_clock->NowMs();
}

}  // namespace PLAY_MODULE
