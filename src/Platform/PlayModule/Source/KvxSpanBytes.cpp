#include "Platform/PlayModule/Source/KvxSpanBytes.h"

#include "Platform/PlayModule/Format/KvxContentProbe.h"
#include "Platform/PlayModule/Source/KvxFooterKeyFrames.h"
#include "Platform/PlayModule/Source/KvxIndexScanner.h"
#include "Platform/PlayModule/Source/RecordingPictures.h"

#include <climits>

namespace PLAY_MODULE {

namespace {

// Every key frame the footer names recorded in the span, in time order: each
// group holds a picture of the span (its key frame), so all the records
// are its bytes, read without walking them (a day's export takes most of
// its files whole).
std::optional<ByteRanges> WholeByFooter(const std::string& path, std::int64_t startMs, std::int64_t endMs,
                                        const std::atomic<bool>* stop)
{
    CKeyFrameIndex index;
    std::uint64_t recordsEnd = 0;
    if (!CKvxIndexScanner::FooterIndex(path, index, recordsEnd, stop) || !index.absoluteTimes ||
        index.entries.empty())
        return std::nullopt;
    std::int64_t before = LLONG_MIN;
    for (const CKeyFrameIndex::Entry& entry : index.entries) {
        if (entry.timeMs < std::max(startMs, before) || entry.timeMs > endMs)
            return std::nullopt;
        before = entry.timeMs;
    }
    return ByteRanges{{index.entries.front().position, recordsEnd}};
}

}  // namespace

std::optional<ByteRanges> KvxSpanBytes(const std::string& path, std::int64_t startMs, std::int64_t endMs,
                                       const std::atomic<bool>* stop, bool footer)
{
    if (!FileLooksLikeKvx(path))
        return std::nullopt;
    if (const auto whole = footer ? WholeByFooter(path, startMs, endMs, stop) : std::nullopt)
        return whole;
    const auto pictures = CRecordingPictures::ReadByTimes(path, stop, 0, true);
    if (pictures && (pictures->WalkedWhole() || !pictures->TimesRise()))
        return pictures->GroupsIn(startMs, endMs);
    if (!footer || (stop && stop->load()))
        return std::nullopt;
    const auto span = KvxFooterKeyFrames(path, startMs, endMs, stop);
    if (!span || span->next < span->first)
        return std::nullopt;
    return span->next == span->first ? ByteRanges{} : ByteRanges{{span->first, span->next}};
}

}  // namespace PLAY_MODULE
