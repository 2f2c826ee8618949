/*
 * Builds one ".kvx" recording's picture model and answers seeks and exports from it. Add takes
 * video records in file order and ties each to its group's key frame. Finish must run before any
 * query: it marks stamps that neighbours contradict as untimed and fixes the earliest and latest
 * times. Byte ranges come from key-frame positions and the records' end.
 */
#include "Platform/PlayModule/Source/RecordingPictures.h"

#include "Platform/PlayModule/Engine/FrameTimeline.h"
#include "Platform/PlayModule/Source/KvxIndexScanner.h"

#include <algorithm>

namespace PLAY_MODULE {

void CRecordingPictures::Add(std::int64_t timeMs, std::uint64_t position, bool key)
{
    // Pictures before the first key frame are never shown.
    if (m_pictures.empty() && !key)
        return;
    // A key frame points to its own slot, and other pictures inherit the slot from the picture
    // before: keys at 0 and 3 give pictures 1 and 2 a keyIndex of 0.
    const auto keyIndex = key ? std::uint32_t(m_pictures.size()) : m_pictures.back().keyIndex;
    m_pictures.push_back({timeMs, position, keyIndex, key, true});
}

void CRecordingPictures::Finish()
{
    m_earliest.reset();
    m_latest.reset();
    std::optional<std::int64_t> lastTimed;
    for (std::size_t i = 0; i < m_pictures.size(); ++i) {
        Picture& picture = m_pictures[i];
        // Damaged reads earlier pictures' timed flags, which this loop has already set, so the
        // pass must run front to back.
        picture.timed = !Damaged(i);
        if (!picture.timed) {
            // It goes on at the time of its neighbour (the one after, for the first).
            picture.timeMs = lastTimed ? *lastTimed : m_pictures[i + 1].timeMs;
            continue;
        }
        lastTimed = picture.timeMs;
        m_earliest = std::min(m_earliest.value_or(picture.timeMs), picture.timeMs);
        m_latest = std::max(m_latest.value_or(picture.timeMs), picture.timeMs);
    }
}

// Judged against the timed picture before it (judged already) and the one
// after it; at the file's edges against the two pictures next to it.
bool CRecordingPictures::Damaged(std::size_t i) const
{
    const std::size_t count = m_pictures.size();
    if (count < 3)
        return false;
    const auto time = [&](std::size_t at) { return m_pictures[at].timeMs; };
    if (i == 0)
        return CFrameTimeline::IsFarEdgeStamp(time(0), time(1), time(2));
    std::size_t before = i - 1;
    // The walk stops at 0 without testing it, so the first picture serves as a neighbour even when
    // it is untimed.
    while (before > 0 && !m_pictures[before].timed)
        --before;
    if (i + 1 == count) {
        std::size_t beforeThat = before > 0 ? before - 1 : 0;
        while (beforeThat > 0 && !m_pictures[beforeThat].timed)
            --beforeThat;
        // If both walks ended at 0, there are no two distinct neighbours, and the last picture
        // stays timed.
        return before != beforeThat && CFrameTimeline::IsFarEdgeStamp(time(i), time(before), time(beforeThat));
    }
    return CFrameTimeline::IsLoneStamp(time(before), time(i), time(i + 1));
}

std::optional<CRecordingPictures> CRecordingPictures::Read(const std::string& path, const std::atomic<bool>* cancel,
                                                           bool cheapOnly, std::uint64_t recordsEnd)
{
    CRecordingPictures pictures;
    // Empty tests m_earliest, so a model with no timed picture is refused like a failed walk.
    if (!CKvxIndexScanner::WalkPictures(path, pictures, cancel, cheapOnly, recordsEnd) || pictures.Empty())
        return std::nullopt;
    return pictures;
}

std::optional<CRecordingPictures> CRecordingPictures::ReadByTimes(const std::string& path,
                                                                  const std::atomic<bool>* cancel,
                                                                  std::uint64_t recordsEnd, bool stepBackSeen)
{
    if (auto cheap = Read(path, cancel, true, recordsEnd))
        return cheap;
    if (cancel && cancel->load())
        return std::nullopt;
    using Order = CKvxIndexScanner::FooterOrder;
    const Order order = CKvxIndexScanner::FooterKeyFrameOrder(path);
    // Either case leaves the times to the key frames, and the costly whole walk is skipped.
    if (order == Order::Rising || (order == Order::NoFooter && !stepBackSeen))
        return std::nullopt;
    auto whole = Read(path, cancel, false, recordsEnd);
    if (whole)
        whole->m_walkedWhole = true;
    return whole;
}

const CRecordingPictures::Picture* CRecordingPictures::ShownAt(std::int64_t timeMs) const
{
    const Picture* found = nullptr;
    const Picture* earliest = nullptr;
    for (const Picture& picture : m_pictures) {
        if (!picture.timed)
            continue;
        // The strict > keeps the first picture in file order among equal times. With timed
        // pictures at 100, 200 and 150, a seek to 180 shows 150, and a seek to 50 shows 100.
        if (picture.timeMs <= timeMs && (!found || picture.timeMs > found->timeMs))
            found = &picture;
        if (!earliest || picture.timeMs < earliest->timeMs)
            earliest = &picture;
    }
    return found ? found : earliest;
}

const CRecordingPictures::Picture* CRecordingPictures::KeyFrameAt(std::int64_t timeMs, bool next) const
{
    const Picture* shown = ShownAt(timeMs);
    if (!shown)
        return nullptr;
    const std::size_t key = shown->keyIndex;
    // Before every picture, its group holds nothing up to timeMs: with next
    // too, its own key frame (an empty span).
    if (!next || shown->timeMs > timeMs)
        return &m_pictures[key];
    for (std::size_t i = key + 1; i < m_pictures.size(); ++i)
        if (m_pictures[i].key)
            return &m_pictures[i];
    return nullptr;
}

bool CRecordingPictures::TimesRise() const
{
    const auto wentBack = [](const Picture& a, const Picture& b) { return b.timeMs < a.timeMs; };
    // adjacent_find stops at the first pair whose second picture has the earlier time.
    return std::all_of(m_pictures.begin(), m_pictures.end(), [](const Picture& picture) { return picture.timed; }) &&
           std::adjacent_find(m_pictures.begin(), m_pictures.end(), wentBack) == m_pictures.end();
}

const CRecordingPictures::Picture* CRecordingPictures::AtPosition(std::uint64_t position) const
{
    // The binary search relies on positions rising along m_pictures, which is the file order Add
    // is fed in.
    const auto it = std::lower_bound(m_pictures.begin(), m_pictures.end(), position,
                                     [](const Picture& picture, std::uint64_t at) { return picture.position < at; });
    return it != m_pictures.end() && it->position == position ? &*it : nullptr;
}

std::uint64_t CRecordingPictures::GroupEnd(std::size_t keyIndex) const
{
    for (std::size_t i = keyIndex + 1; i < m_pictures.size(); ++i)
        if (m_pictures[i].key)
            return m_pictures[i].position;
    // If the records' end is unset (0) or lies earlier, the last group ends one byte past its last
    // picture's start.
    return std::max(m_recordsEnd, m_pictures.back().position + 1);
}

std::vector<CRecordingPictures::Range> CRecordingPictures::GroupsIn(std::int64_t fromMs, std::int64_t toMs) const
{
    std::vector<Range> ranges;
    std::size_t lastGroup = SIZE_MAX;
    for (const Picture& picture : m_pictures) {
        // A group's pictures lie together in file order, so comparing with the last group taken
        // adds each group once.
        if (!picture.timed || picture.timeMs < fromMs || picture.timeMs > toMs || picture.keyIndex == lastGroup)
            continue;
        lastGroup = picture.keyIndex;
        const Range group{m_pictures[lastGroup].position, GroupEnd(lastGroup)};
        // Touching groups merge: with groups at 0, 500 and 900 and pictures in the first two, the
        // result is the single range [0, 900).
        if (!ranges.empty() && ranges.back().second == group.first)
            ranges.back().second = group.second;
        else
            ranges.push_back(group);
    }
    return ranges;
}

}  // namespace PLAY_MODULE
