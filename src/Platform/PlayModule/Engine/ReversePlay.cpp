#include "Platform/PlayModule/Engine/ReversePlay.h"

#include <algorithm>

extern "C" {
#include <libavutil/frame.h>
}

namespace PLAY_MODULE {

namespace {

constexpr std::size_t kMaxBlockFrames = 64;
// Steps a held key may run ahead of the decoding of the block ahead.
constexpr std::size_t kStepsAheadOfDecoding = 1;
// A group before whose times lie further from the block's end than this (or
// after it) is not timed by them: its frames are all converted.
constexpr std::int64_t kLongestGroupMs = 60'000;

FramePlace PlaceOfPicture(const PlanarPicture& picture)
{
    return {picture.groupPos, picture.number, picture.timeMs};
}

// Where the pictures before a picture end: right after it.
FramePlace JustAfter(const PlanarPicture& picture)
{
    return {picture.groupPos, picture.number + 1, picture.timeMs + 1};
}

// A place at the file's start, where places are not known.
bool AtFileStart(const FramePlace& place)
{
    return !place.Known() && place.timeMs <= 0;
}

const FramePlace& Earlier(const FramePlace& a, const FramePlace& b)
{
    return b.Before(a) ? b : a;
}

// The number of the block's pictures before place (the block goes in
// forward play's order).
std::size_t CountBefore(const std::deque<PlanarPicture>& block, const FramePlace& place)
{
    return std::size_t(std::partition_point(block.begin(), block.end(),
                                            [&](const PlanarPicture& p) { return PlaceOfPicture(p).Before(place); }) -
                       block.begin());
}

// The block's last picture before place.
const PlanarPicture* LastBefore(const std::deque<PlanarPicture>& block, const FramePlace& place)
{
    const std::size_t count = CountBefore(block, place);
    return count > 0 ? &block[count - 1] : nullptr;
}

std::size_t BytesOf(const std::deque<PlanarPicture>& block)
{
    std::size_t bytes = 0;
    for (const PlanarPicture& picture : block)
        bytes += picture.bytes.capacity();
    return bytes;
}

}  // namespace

void CReversePlay::Repositioned()
{
    m_needReposition = false;
    Recycle(m_blockAhead);
    m_aheadKey.reset();
}

void CReversePlay::Clear()
{
    m_forwardFromBlock = false;
    Recycle(m_block);
    Recycle(m_blockAhead);
    m_aheadKey.reset();
    m_noBlockBefore.reset();
    m_needReposition = false;
}

void CReversePlay::ForgetShownBlock()
{
    m_forwardFromBlock = false;
    Recycle(m_block);
    m_needReposition = false;
}

void CReversePlay::Release()
{
    std::deque<PlanarPicture>().swap(m_block);
    std::deque<PlanarPicture>().swap(m_blockAhead);
    std::deque<PlanarPicture>().swap(m_shownBlock);
    m_aheadKey.reset();
    m_spare = PlanarPicture();
    std::vector<PlanarPicture>().swap(m_recycled);
    m_noBlockBefore.reset();
    m_blocksDecoded = 0;
    m_forwardFromBlock = false;
    m_budget.Leave();
}

std::optional<FramePlace> CReversePlay::GoesOnForwardFrom(const FramePlace& shown, int keepEvery)
{
    const bool holdsShown = BlockHolds(shown);
    // Where places are not known, the key frame at or before the end's time.
    const bool endsAtNextGroup = !m_blockEnd.Known() || m_blockEnd.number == 0;
    m_forwardFromBlock = holdsShown && endsAtNextGroup && m_blockKept.toEnd && m_blockKept.every == keepEvery;
    return m_forwardFromBlock ? std::optional(m_blockEnd) : std::nullopt;
}

bool CReversePlay::StoodOnKeyAlone(const FramePlace& shown) const
{
    return m_block.size() == 1 && m_block.front().key && !m_blockKept.toEnd && PlaceOfPicture(m_block.front()) == shown;
}

std::optional<std::int64_t> CReversePlay::TimeIntoGroupMs(const FramePlace& shown, std::int64_t frameMs) const
{
    if (shown.Known())
        return shown.number * frameMs;
    if (!BlockHolds(shown) || !m_block.front().key)
        return std::nullopt;
    return shown.timeMs - PlaceOfPicture(m_block.front()).timeMs;
}

bool CReversePlay::BlockHolds(const FramePlace& shown) const
{
    return !m_block.empty() && !shown.Before(PlaceOfPicture(m_block.front())) && shown.Before(m_blockEnd);
}

const PlanarPicture* CReversePlay::NextPictureForward(const FramePlace& shown)
{
    if (!m_forwardFromBlock)
        return nullptr;
    const std::size_t upToShown = CountBefore(m_block, {shown.groupPos, shown.number + 1, shown.timeMs + 1});
    m_forwardFromBlock = upToShown < m_block.size();
    return m_forwardFromBlock ? &m_block[upToShown] : nullptr;
}

std::size_t CReversePlay::HeldBytes() const
{
    std::size_t recycled = 0;
    for (const PlanarPicture& picture : m_recycled)
        recycled += picture.bytes.capacity();
    return BytesOf(m_block) + BytesOf(m_blockAhead) + BytesOf(m_shownBlock) + m_spare.bytes.capacity() + recycled;
}

// Fresh buffers cost a page fault per page on the first write: a dropped
// block's pictures are kept for the next block's while all that is held
// stays within the module's share.
void CReversePlay::Recycle(std::deque<PlanarPicture>& block)
{
    std::size_t held = HeldBytes();
    for (PlanarPicture& picture : block) {
        if (held <= m_budget.Bytes())
            m_recycled.push_back(std::move(picture));
        else
            held -= picture.bytes.capacity();
    }
    block.clear();
}

// A recycled picture with a buffer of about the size asked for; those of
// another size are let go.
PlanarPicture CReversePlay::RecycledPicture(std::size_t bytes)
{
    while (!m_recycled.empty()) {
        PlanarPicture picture = std::move(m_recycled.back());
        m_recycled.pop_back();
        const std::size_t capacity = picture.bytes.capacity();
        if (capacity >= bytes && capacity - bytes <= bytes / 4)
            return picture;
    }
    return {};
}

// The block holds every frame from its first to m_blockEnd (one cut at the
// clock, up to where the cut came, the rest lying behind play); it answers
// only while the shown frame lies inside that span.
const PlanarPicture* CReversePlay::PreviousInBlock(const FramePlace& current) const
{
    const bool serves = !m_block.empty() && !m_blockEnd.Before(current) && ServesSpeed(m_blockKept.every);
    return serves ? LastBefore(m_block, current) : nullptr;
}

// Where the group before the shown frame ends.
FramePlace CReversePlay::EndOfGroupBefore(const FramePlace& current) const
{
    const bool inside = !m_block.empty() && !m_blockEnd.Before(current) && ServesSpeed(m_blockKept.every);
    return inside ? Earlier(current, PlaceOfPicture(m_block.front())) : current;
}

bool CReversePlay::AheadBlockEndsAt(const FramePlace& end) const
{
    return !m_blockAhead.empty() && m_blockAheadEnd == end && ServesSpeed(m_blockAheadKept.every);
}

bool CReversePlay::ServesSpeed(int keptEvery) const
{
    return keptEvery <= std::max(1, m_host.KeepsEvery());
}

bool CReversePlay::DecodesForPreviousPicture() const
{
    const FramePlace current = m_host.ShownPlace();
    return !PreviousInBlock(current) && !AheadBlockEndsAt(EndOfGroupBefore(current));
}

const PlanarPicture* CReversePlay::PreviousPicture()
{
    m_forwardFromBlock = false;
    m_cutByTurn = false;
    const PlanarPicture* picture = PictureBefore(m_host.ShownPlace());
    m_needReposition = true;
    if (picture)
        m_handedOut = PlaceOfPicture(*picture);
    return picture;
}

const PlanarPicture* CReversePlay::PictureBefore(const FramePlace& current)
{
    if (const PlanarPicture* picture = PreviousInBlock(current))
        return picture;
    const FramePlace end = EndOfGroupBefore(current);
    if (AheadBlockEndsAt(end)) {
        Recycle(m_block);
        m_block = std::move(m_blockAhead);
        m_blockAhead.clear();
        m_blockEnd = end;
        m_blockKept = m_blockAheadKept;
        return PreviousInBlock(current);
    }
    Recycle(m_blockAhead);
    const bool loaded = LoadBlockBefore(end, m_budget.Bytes());
    // A block of a key frame alone ends right after it, before the shown frame.
    return loaded ? LastBefore(m_block, end) : nullptr;
}

const PlanarPicture* CReversePlay::ShownBlockPictureBefore(const FramePlace& place) const
{
    const std::size_t before = CountBefore(m_shownBlock, place);
    return before > 0 && StepsOnPace(before) ? &m_shownBlock[before - 1] : nullptr;
}

const PlanarPicture* CReversePlay::ShownBlockPictureFrom(std::int64_t timeMs) const
{
    const std::size_t shown = CountBefore(m_shownBlock, m_host.ShownPlace());
    for (std::size_t i = 0; i < shown; ++i)
        if (m_shownBlock[i].timeMs >= timeMs)
            return &m_shownBlock[i];
    return nullptr;
}

// Stepping back as fast as it is served, the steps keep pace with the
// decoding ahead: what is left of the one may not outrun what is left of
// the other, so no step waits for much of a group.
bool CReversePlay::StepsOnPace(std::size_t stepsLeft) const
{
    if (!m_readingAhead || m_progress.steps == 0)
        return true;
    return double(stepsLeft - 1 + kStepsAheadOfDecoding) >= AheadShareLeft() * double(m_progress.steps);
}

bool CReversePlay::CutAheadAt(std::int64_t momentMs)
{
    // Kept from the group's first frame on: the block has no gap.
    const bool whole = !m_block.empty() && m_block.front().timeMs == m_progress.firstMs;
    if (!m_readingAhead || m_progress.steps > 0 || m_keysOnly || !whole || m_block.back().timeMs < momentMs)
        return false;
    return m_cutAtClock = true;
}

double CReversePlay::AheadShareLeft() const
{
    if (!m_progress.started)
        return 1.0;
    const double span = double(std::max<std::int64_t>(1, m_blockEnd.timeMs - m_progress.firstMs));
    return std::clamp(double(m_blockEnd.timeMs - m_progress.decodedMs) / span, 0.0, 1.0);
}

std::int64_t CReversePlay::ShownBlockSpanBeforeMs(std::int64_t timeMs) const
{
    return m_shownBlock.empty() ? 0 : std::max<std::int64_t>(0, timeMs - m_shownBlock.front().timeMs);
}

bool CReversePlay::LoadBlockBefore(const FramePlace& end, std::size_t limitBytes)
{
    if (AtFileStart(end))
        return false;
    m_needReposition = false;
    m_forwardFromBlock = false;
    m_readingBlock = true;
    m_budget.Join();
    m_blockEnd = end;
    m_endsAtShown = end == m_host.ShownPlace();
    m_cutAtClock = false;
    m_loadKept = Kept();
    const bool loaded = TakeAheadKey(end, limitBytes) || DecodeBlockBefore(end, limitBytes);
    m_blockKept = m_loadKept;
    m_readingBlock = false;
    m_blocksDecoded += loaded ? 1 : 0;
    // Kept only while its block is not.
    if (loaded)
        m_aheadKey.reset();
    return loaded;
}

// Steps inside the shown block are served meanwhile (or, playing, its
// pictures shown as they fall due); any other request ends the decoding.
bool CReversePlay::DecodeBlockAhead(bool playing)
{
    if (m_block.empty() && !LoadShownBlock())
        return false;
    if (!m_blockAhead.empty() || AtFileStart(PlaceOfPicture(m_block.front())))
        return false;
    TrimShownBlock(playing);
    m_shownBlock = std::move(m_block);
    m_block.clear();
    const FramePlace shownEnd = m_blockEnd;
    const Kept shownKept = m_blockKept;
    const FramePlace end = PlaceOfPicture(m_shownBlock.front());
    m_progress = AheadProgress();
    // Play shows the pictures as they fall due, not at the pace of steps.
    m_progress.steps = playing ? 0 : CountBefore(m_shownBlock, m_host.ShownPlace());
    m_readingAhead = true;
    m_aheadInterrupted = false;
    const std::size_t budget = m_budget.Bytes();
    const std::size_t room = budget - std::min(budget, BytesOf(m_shownBlock));
    // Playing, a group as large as the shown one always fits: the pictures
    // were kept small enough for two when the share was larger.
    const std::size_t limit = playing ? std::max(room, BytesOf(m_shownBlock)) : std::min(room, budget / 2);
    const bool loaded = LoadBlockBefore(end, limit) && !m_aheadInterrupted;
    m_readingAhead = false;
    if (loaded) {
        m_blockAhead = std::move(m_block);
        m_blockAheadEnd = end;
        m_blockAheadKept = m_blockKept;
    } else if (!m_aheadInterrupted) {
        m_noBlockBefore = end;
    }
    m_block = std::move(m_shownBlock);
    m_shownBlock.clear();
    m_blockEnd = shownEnd;
    m_blockKept = shownKept;
    m_needReposition = true;
    return loaded;
}

// Key frames alone, the block before end is the group's key frame: the one
// a decoding ahead of that group began with, when it was cut short.
bool CReversePlay::TakeAheadKey(const FramePlace& end, std::size_t limitBytes)
{
    const AVFramePtr key = std::move(m_aheadKey);
    if (!m_keysOnly || !key || !(m_aheadKeyEnd == end))
        return false;
    Recycle(m_block);
    m_keptWidth = 0;
    m_keptHeight = 0;
    KeepPicture(*key, limitBytes);
    if (m_block.empty())
        return false;
    m_blockEnd = JustAfter(m_block.back());
    return true;
}

// Only faster than 1X (showing every other frame or fewer), where key
// frames alone may take over from a decoding ahead cut short.
void CReversePlay::KeepAheadKey(const AVFrame& frame, const FramePlace& end)
{
    if (m_progress.started || !frame.key_frame || !m_readingAhead || m_host.KeepsEvery() <= 1)
        return;
    m_aheadKey.reset(av_frame_clone(&frame));
    m_aheadKeyEnd = end;
}

bool CReversePlay::AheadWanted(std::int64_t leadMs) const
{
    if (m_keysOnly || !m_blockAhead.empty() || m_block.empty())
        return false;
    const FramePlace shown = m_host.ShownPlace();
    const FramePlace first = PlaceOfPicture(m_block.front());
    return !AtFileStart(first) && m_noBlockBefore != first && !m_blockEnd.Before(shown) &&
           shown.timeMs - first.timeMs <= leadMs;
}

// Playing faster than 1X, the pictures after the shown one stay while the
// block keeps within half the share: forward after a turn shows them again.
void CReversePlay::TrimShownBlock(bool playing)
{
    const FramePlace shown = m_host.ShownPlace();
    const bool keepsAfterShown = playing && m_host.KeepsEvery() > 1;
    while (m_block.size() > 1 && shown.Before(PlaceOfPicture(m_block.back())) &&
           (!keepsAfterShown || BytesOf(m_block) > m_budget.Bytes() / 2)) {
        m_blockEnd = PlaceOfPicture(m_block.back());
        m_block.pop_back();
    }
    // Playing, the block's pictures were kept small enough for two groups.
    while (!playing && m_block.size() > 1 && BytesOf(m_block) > m_budget.Bytes() / 2)
        m_block.pop_front();
}

// After a seek: the pictures before the shown one, back to its key frame.
// A step back meanwhile waits for them.
bool CReversePlay::LoadShownBlock()
{
    const FramePlace shown = m_host.ShownPlace();
    if (AtFileStart(shown))
        return false;
    m_progress = AheadProgress();
    m_readingAhead = true;
    m_aheadInterrupted = false;
    const bool loaded = LoadBlockBefore(shown, m_budget.Bytes() / 2) && !m_aheadInterrupted;
    m_readingAhead = false;
    if (!loaded)
        Recycle(m_block);
    m_needReposition = true;
    return loaded;
}

bool CReversePlay::DecodeBlockBefore(const FramePlace& end, std::size_t limitBytes)
{
    std::int64_t target = end.timeMs - 1;
    for (int attempt = 0; attempt < 6 && !m_host.Quitting(); ++attempt) {
        Recycle(m_block);
        m_aheadKey.reset();
        m_converting = false;
        m_frameSpacingMs = 0;
        m_keptWidth = 0;
        m_keptHeight = 0;
        m_progress.started = false;
        if (!m_host.RestartDecodingBefore(end, std::max<std::int64_t>(0, target)))
            return false;
        AVFramePtr skipped;
        for (;;) {
            if (m_readingAhead && m_host.AheadInterrupted()) {
                m_aheadInterrupted = !m_cutAtClock;
                return m_cutAtClock;
            }
            if (!m_readingAhead && m_host.TurnedForwardWhilePlaying()) {
                Recycle(m_block);
                m_cutByTurn = true;
                return false;
            }
            AVFramePtr frame = m_host.NextFrame();
            if (!frame || !PlaceOf(*frame).Before(end) || m_host.Quitting())
                break;
            KeepAheadKey(*frame, end);
            NoteDecoded(m_host.FrameTimeMs(*frame));
            if (m_keptWidth == 0 && m_frameSpacingMs > 0)
                DecideKeptSize(*frame, end);
            // The block's first frame is always kept: the block before ends there.
            bool first = false;
            if (!m_converting) {
                m_converting = m_keysOnly || InLastPart(*frame, end, limitBytes);
                // The frame before, decided on only now (the first one).
                const bool keepSkipped = m_converting && skipped && InLastPart(*skipped, end, limitBytes);
                if (keepSkipped)
                    KeepPicture(*skipped, limitBytes);
                if (!m_converting) {
                    skipped = std::move(frame);
                    continue;
                }
                first = !keepSkipped;
            }
            if (first || ToShow(*frame, end))
                KeepPicture(*frame, limitBytes);
            if (m_keysOnly && !m_block.empty() && (m_block.back().key || m_block.front().key)) {
                // The block then holds its key frame alone; asked for while
                // the group was decoded, the frames after it go.
                if (!m_block.back().key)
                    m_block.erase(m_block.begin() + 1, m_block.end());
                m_blockEnd = JustAfter(m_block.back());
                return true;
            }
        }
        // Frames far apart (a gap in the recording): the last one before
        // the end was taken for one that would not fit.
        if (m_block.empty() && skipped && !m_host.Quitting())
            KeepPicture(*skipped, limitBytes);
        if (!m_block.empty()) {
            m_loadKept.toEnd = !m_host.Quitting();
            return true;
        }
        if (target <= 0)
            return false;
        target = std::max<std::int64_t>(0, target - 1000 * (attempt + 1));
    }
    return false;
}

void CReversePlay::NoteDecoded(std::int64_t timeMs)
{
    if (m_progress.started)
        m_frameSpacingMs = timeMs - m_lastDecodedMs;
    else
        m_progress.firstMs = timeMs;
    m_progress.started = true;
    m_progress.decodedMs = timeMs;
    m_lastDecodedMs = timeMs;
}

// A group larger than the budget is handed out in parts of about equal size
// (a small part would leave few steps to decode the next one behind): the
// block converts the frames of the last part before end alone. Undecided
// until the frames' spacing is known; where the times do not tell how many
// frames lie before the end (a clock set back or a pause before it), every
// frame is converted and the block keeps the latest that fit.
bool CReversePlay::InLastPart(const AVFrame& frame, const FramePlace& end, std::size_t limitBytes) const
{
    if (m_frameSpacingMs <= 0)
        return false;
    const FramePlace place = PlaceOf(frame);
    const bool sameGroup = place.Known() && place.groupPos == end.groupPos;
    const std::int64_t spanMs = end.timeMs - m_progress.firstMs;
    if (!sameGroup && (spanMs <= 0 || spanMs > kLongestGroupMs))
        return true;
    const std::size_t pictureBytes = std::max<std::size_t>(
        1, m_keptWidth > 0 ? PlanarPicture::SizeFor(m_keptWidth, m_keptHeight)
                           : PlanarPicture::SizeFor(frame.width, frame.height));
    const auto fits = std::int64_t(std::min(kMaxBlockFrames, std::max<std::size_t>(1, limitBytes / pictureBytes)));
    const std::int64_t frames = FramesBefore(end);
    const std::int64_t parts = (frames + fits - 1) / fits;
    const std::int64_t part = (frames + parts - 1) / parts;
    if (sameGroup)
        return place.number >= end.number - part;
    return m_host.FrameTimeMs(frame) >= end.timeMs - part * m_frameSpacingMs;
}

// Faster than normal speed, play shows the frames forward play shows at
// that speed: the others are decoded but not kept. Turned or stepped back
// onto a picture reverse did not show, the one just before it comes first.
bool CReversePlay::ToShow(const AVFrame& frame, const FramePlace& end)
{
    const int keepEvery = m_host.KeepsEvery();
    if (m_keysOnly || keepEvery <= 1 || m_frameSpacingMs <= 0)
        return true;
    m_loadKept.every = std::max(m_loadKept.every, keepEvery);
    const std::int64_t timeMs = m_host.FrameTimeMs(frame);
    const std::int64_t beforeEndMs = end.timeMs - timeMs;
    const bool turnedHere = m_endsAtShown && !m_readingAhead && m_handedOut != end;
    if (turnedHere && beforeEndMs > 0 && beforeEndMs <= m_frameSpacingMs)
        return true;
    return m_host.ShownAtSpeed(frame, keepEvery);
}

// The frames from the block's first one up to (not at) end: in end's own
// group its number, else as many as the times tell (a block's most where
// they tell nothing).
std::int64_t CReversePlay::FramesBefore(const FramePlace& end) const
{
    const std::int64_t spanMs = end.timeMs - m_progress.firstMs;
    if (end.Known() && end.number > 0)
        return end.number;
    if (spanMs <= 0 || spanMs > kLongestGroupMs)
        return std::int64_t(kMaxBlockFrames);
    return std::max<std::int64_t>(1, (spanMs - 1) / m_frameSpacingMs + 1);
}

FramePlace CReversePlay::PlaceOf(const AVFrame& frame) const
{
    return PlaceOfFrame(frame, m_host.FrameTimeMs(frame));
}

// Playing back, the block's pictures are kept at a size at which the group
// and the one before it fit the module's share.
void CReversePlay::DecideKeptSize(const AVFrame& frame, const FramePlace& end)
{
    const CReverseBudget::Size whole{frame.width, frame.height};
    const CReverseBudget::Size size =
        m_mayReduce ? CReverseBudget::FittingSize(whole, 2 * FramesBefore(end), m_budget.Bytes()) : whole;
    m_keptWidth = size.width;
    m_keptHeight = size.height;
}

void CReversePlay::KeepPicture(const AVFrame& frame, std::size_t limitBytes)
{
    const int width = m_keptWidth > 0 ? m_keptWidth : frame.width;
    const int height = m_keptHeight > 0 ? m_keptHeight : frame.height;
    // The picture dropped from the block's front lends its buffer, else one
    // of a dropped block.
    PlanarPicture picture = m_spare.bytes.capacity() > 0
                                ? std::move(m_spare)
                                : RecycledPicture(PlanarPicture::SizeFor(width, height));
    if (!m_host.ConvertFrame(frame, width, height, picture)) {
        m_spare = std::move(picture);
        return;
    }
    const FramePlace place = PlaceOf(frame);
    picture.timeMs = place.timeMs;
    picture.groupPos = place.groupPos;
    picture.number = place.number;
    picture.key = frame.key_frame != 0;
    m_block.push_back(std::move(picture));
    // The spare counts: it is the next picture's buffer.
    while (m_block.size() > 1 &&
           (m_block.size() > kMaxBlockFrames || BytesOf(m_block) + m_spare.bytes.capacity() > limitBytes)) {
        m_spare = std::move(m_block.front());
        m_block.pop_front();
    }
}

}  // namespace PLAY_MODULE
