#pragma once

#include <cstdint>

struct AVFormatContext;
struct AVPacket;
struct AVStream;
struct AVRational;

namespace PLAY_MODULE {

// One time base for containers, whether played as files or as streams:
// times count in ms from the video stream's first time, on top of the
// creation time the container carries (UTC; an AVI date chunk's is local).

// The creation time in ms since 1970 (the container's, else the video
// stream's); -1 when there is none or it cannot be read.
std::int64_t ContainerCreationTimeMs(const AVFormatContext& format, int videoStream);
// The video stream's first time in its own time base (0 when unknown).
std::int64_t VideoStartPts(const AVStream& video);
// A stamp of a clock that wraps at 2^wrapBits (MPEG's 33 bits) taken as the
// value nearest `near`: a clock set back reads as a step back, not as a wrap
// forward, and stamps past the wrap go on from those before it. Stamps of a
// clock that does not wrap (wrapBits 0 or 63 and more) stay as they are.
std::int64_t NearestStamp(std::int64_t stamp, std::int64_t near, int wrapBits);
// A presentation time further from the decoding time than any reordering
// goes is damage: the packet then keeps its decoding time alone.
bool PtsIsDamaged(const AVPacket& packet, AVRational timeBase);

}  // namespace PLAY_MODULE
