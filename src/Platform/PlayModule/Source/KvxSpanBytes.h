#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace PLAY_MODULE {

// Byte ranges [from, to) of a recording, in file order.
using ByteRanges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// The bytes of a span [startMs, endMs] (UTC ms) of a ".kvx" as the export
// copies them. Where the footer names key frames all recorded in the span,
// in time order: all the records. Else, where the file is cheap to walk and its pictures do not rise
// in time (a clock set back, damaged stamps), or it is longer and was walked
// whole (CRecordingPictures::ReadByTimes: it has no footer, or one whose key
// frames do not rise): the groups holding the pictures recorded in the span
// (CRecordingPictures::GroupsIn; none when none was). Else, with footer, the one range its footer gives
// (KvxFooterKeyFrames), none when it starts and ends at one key frame (every
// picture after the span). Nothing when neither answers (the opened recording
// does), for a file of another container, or when a set stop flag ended
// the reads.
std::optional<ByteRanges> KvxSpanBytes(const std::string& path, std::int64_t startMs, std::int64_t endMs,
                                       const std::atomic<bool>* stop = nullptr, bool footer = true);

}  // namespace PLAY_MODULE
