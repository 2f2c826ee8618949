/*
 * Chooses the demuxer for a path: ".kvx" content goes to CKvxMediaSource, which keeps the shared
 * key-frame index, and anything else goes to CFFmpegMediaSource; a failed open gives null.
 */
#include "Platform/PlayModule/Source/MediaSourceFactory.h"

#include "Platform/PlayModule/Source/FFmpegMediaSource.h"
#include "Platform/PlayModule/Format/KvxContentProbe.h"
#include "Platform/PlayModule/Source/KvxMediaSource.h"

namespace PLAY_MODULE {

std::unique_ptr<IMediaSource> OpenMediaSource(const std::string& path,
                                              std::shared_ptr<CSharedKeyFrameIndex> index)
{
    return OpenMediaSource(path, FileLooksLikeKvx(path), std::move(index));
}

std::unique_ptr<IMediaSource> OpenMediaSource(const std::string& path, bool isKvx,
                                              std::shared_ptr<CSharedKeyFrameIndex> index,
                                              const std::atomic<bool>* cancel)
{
    if (isKvx) {
        auto source = std::make_unique<CKvxMediaSource>(std::move(index));
        if (!source->Open(path, cancel))
            return nullptr;
        return source;
    }
    // Other containers only read the index; a null index, or one with no contents yet, opens
    // without the times-go-back flag.
    const auto given = index ? index->Get() : nullptr;
    auto source = std::make_unique<CFFmpegMediaSource>();
    if (!source->Open(path, given && given->TimesGoBack(), cancel))
        return nullptr;
    return source;
}

}  // namespace PLAY_MODULE
