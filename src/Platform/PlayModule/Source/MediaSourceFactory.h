#pragma once

#include "Platform/PlayModule/Source/MediaSource.h"
#include "Platform/PlayModule/Source/SharedKeyFrameIndex.h"

#include <atomic>
#include <memory>
#include <string>

namespace PLAY_MODULE {

// Opens a recording by its content (not its name); empty when unreadable.
// The index, when given, serves seeks in ".kvx" recordings; one whose key
// frames go back in time has the open read every picture's time.
std::unique_ptr<IMediaSource> OpenMediaSource(const std::string& path,
                                              std::shared_ptr<CSharedKeyFrameIndex> index = nullptr);
// The same, for a file already told ".kvx" or not (FileLooksLikeKvx).
// cancel stops a walk of its pictures: it then opens without them.
std::unique_ptr<IMediaSource> OpenMediaSource(const std::string& path, bool isKvx,
                                              std::shared_ptr<CSharedKeyFrameIndex> index,
                                              const std::atomic<bool>* cancel = nullptr);

}  // namespace PLAY_MODULE
