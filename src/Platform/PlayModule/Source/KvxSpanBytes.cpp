#include "Platform/PlayModule/Source/KvxSpanBytes.h"

#include "Platform/PlayModule/Format/KvxContentProbe.h"
#include "Platform/PlayModule/Source/KvxFooterKeyFrames.h"
#include "Platform/PlayModule/Source/RecordingPictures.h"

namespace PLAY_MODULE {

std::optional<ByteRanges> KvxSpanBytes(const std::string& path, std::int64_t startMs, std::int64_t endMs,
                                       const std::atomic<bool>* stop, bool footer)
{
    if (!FileLooksLikeKvx(path))
        return std::nullopt;
    if (const auto pictures = CRecordingPictures::Read(path, stop, true); pictures && !pictures->TimesRise())
        return pictures->GroupsIn(startMs, endMs);
    if (!footer || (stop && stop->load()))
        return std::nullopt;
    const auto span = KvxFooterKeyFrames(path, startMs, endMs, stop);
    if (!span || span->next < span->first)
        return std::nullopt;
    return span->next == span->first ? ByteRanges{} : ByteRanges{{span->first, span->next}};
}

}  // namespace PLAY_MODULE
