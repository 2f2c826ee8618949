#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace PLAY_MODULE {

// The first video packet of a program stream (stream ids 0xE0-0xEF): why
// its video cannot be decoded, or nothing. FFmpeg copies H.264 out of an
// ".mp4" into a program stream as it stands there (each unit behind its
// length, the parameter sets left in the ".mp4"'s header): no reader finds
// its pictures, and libavformat then takes the stream for audio.
std::optional<std::string> UnsoundProgramStreamVideo(std::span<const std::uint8_t> head);
// The same, of the first 64 KiB of the file at path.
std::optional<std::string> UnsoundProgramStreamVideo(const std::string& path);

}  // namespace PLAY_MODULE
