/*
 * Finds the first video PES packet in a file's first 64 KiB and reports, as readable text, when
 * its H.264 payload begins with a 4-byte length-prefixed unit rather than a start code; otherwise
 * it returns nothing.
 */
#include "Platform/PlayModule/Source/ProgramStreamVideo.h"

#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "Platform/PlayModule/Format/ReadAt.h"

namespace PLAY_MODULE {

namespace {

constexpr std::size_t kHeadBytes = 64u << 10;
constexpr std::size_t kPesStart = 6;  // start code, stream id, length

// Where the payload of the PES packet at p starts (MPEG-2 or MPEG-1
// headers); 0 when its header runs past end.
std::size_t PayloadStart(const std::uint8_t* p, std::size_t end)
{
    // In an MPEG-2 header, bits '10' mark byte 6, and p[8] counts the optional header bytes that
    // follow, so p[8] = 5 puts the payload at 14.
    if (end > kPesStart + 2 && (p[6] & 0xC0) == 0x80)
        return kPesStart + 3 + p[8];
    std::size_t at = kPesStart;
    while (at < end && p[at] == 0xFF)  // stuffing
        ++at;
    if (at < end && (p[at] & 0xC0) == 0x40)  // buffer size
        at += 2;
    if (at >= end)
        return 0;
    // After stuffing and the 2-byte buffer field, an MPEG-1 header carries a PTS (0x2x, 5 bytes),
    // a PTS and DTS (0x3x, 10 bytes) or a single byte.
    const std::uint8_t stamps = p[at] & 0xF0;
    return at + (stamps == 0x20 ? 5 : stamps == 0x30 ? 10 : 1);
}

// The payload of the first video PES packet in head.
std::span<const std::uint8_t> FirstVideoPayload(std::span<const std::uint8_t> head)
{
    // The scan moves byte by byte, matching 00 00 01 followed by a video stream id 0xE0 to 0xEF.
    for (std::size_t at = 0; at + kPesStart < head.size(); ++at) {
        const std::uint8_t* p = head.data() + at;
        if (p[0] != 0 || p[1] != 0 || p[2] != 1 || (p[3] & 0xF0) != 0xE0)
            continue;
        // The PES length is clamped to what remains of head, so a packet cut at 64 KiB still
        // yields its first bytes.
        const std::size_t end = std::min(head.size() - at, kPesStart + (std::size_t(p[4]) << 8 | p[5]));
        const std::size_t from = PayloadStart(p, end);
        if (from > 0 && from < end)
            return head.subspan(at + from, end - from);
    }
    return {};
}

bool StartsWithStartCode(std::span<const std::uint8_t> payload)
{
    const bool three = payload.size() >= 3 && payload[0] == 0 && payload[1] == 0 && payload[2] == 1;
    const bool four = payload.size() >= 4 && payload[0] == 0 && payload[1] == 0 && payload[2] == 0 && payload[3] == 1;
    return three || four;
}

// A unit behind a 4-byte length that fits the packet, its header sound.
bool StartsWithLengthPrefixedUnit(std::span<const std::uint8_t> payload)
{
    if (payload.size() < 5)
        return false;
    const std::uint32_t length = std::uint32_t(payload[0]) << 24 | std::uint32_t(payload[1]) << 16 |
                                 std::uint32_t(payload[2]) << 8 | payload[3];
    const std::uint8_t type = payload[4] & 0x1F;
    // Bytes 00 00 00 10 65 give length 16 and unit type 5, which passes only when the payload
    // holds 20 bytes; any payload of 2000 bytes or more passes without that fit.
    return length > 0 && (payload[4] & 0x80) == 0 && type >= 1 && type <= 12 &&
           (length + 4 <= payload.size() || payload.size() >= 2000);
}

}  // namespace

std::optional<std::string> UnsoundProgramStreamVideo(std::span<const std::uint8_t> head)
{
    const std::span<const std::uint8_t> payload = FirstVideoPayload(head);
    // A payload starting with a start code is sound, and an empty one or one with no plausible
    // length prefix is not reported either.
    if (payload.empty() || StartsWithStartCode(payload) || !StartsWithLengthPrefixedUnit(payload))
        return std::nullopt;
    return "its H.264 video has no start codes (copied out of an .mp4 as it stands there, each unit behind its "
           "length, the parameter sets left behind): no picture can be found in it";
}

std::optional<std::string> UnsoundProgramStreamVideo(const std::string& path)
{
    // A file that cannot be opened is not reported as unsound.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::vector<std::uint8_t> head(kHeadBytes);
    const ssize_t n = ReadAt(fd, head.data(), head.size(), 0);
    ::close(fd);
    // A failed read leaves head empty, so no payload is found.
    head.resize(n > 0 ? std::size_t(n) : 0);
    return UnsoundProgramStreamVideo(head);
}

}  // namespace PLAY_MODULE
