/*
 * Decides whether a file is read as ".kvx" records. FileLooksLikeKvx reads the first 4 KiB and
 * accepts them when a record header starts at byte 0. Otherwise it asks libavformat whether those
 * bytes name one of the program's containers. Only a non-empty file that is neither is searched
 * with FirstSoundHeader. That search reads the file in overlapping 1 MiB blocks, skips sparse
 * holes, and stops where kvx::PastRecordsEnd says the records have ended.
 */
#include "Platform/PlayModule/Format/KvxContentProbe.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "Platform/PlayModule/Format/KvxRecordHeader.h"
#include "Platform/PlayModule/Format/ReadAt.h"
#include "Platform/PlayModule/Source/RecorderMedia.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace PLAY_MODULE {

namespace {
// FirstSoundHeader reads this many bytes per block, and FileLooksLikeKvx reads kContainerProbe
// bytes from the start of the file.
constexpr std::size_t kProbeBlock = 1u << 20;
constexpr std::size_t kContainerProbe = 4096;

// Whether the demuxer's first name ("mov" of "mov,mp4,...") is one of ours.
bool IsRecorderFormat(const AVInputFormat& format)
{
    const std::string_view names(format.name);
    // With no comma, find gives npos, and substr then takes the whole name.
    const std::string_view first = names.substr(0, names.find(','));
    // Walks the comma-separated kRecorderFormats in place; when the last item has been compared,
    // the remaining view becomes empty and the loop ends.
    for (std::string_view ours = kRecorderFormats; !ours.empty();) {
        const std::size_t comma = ours.find(',');
        if (ours.substr(0, comma) == first) return true;
        ours = comma == std::string_view::npos ? std::string_view() : ours.substr(comma + 1);
    }
    return false;
}
}  // namespace

bool StartsWithPackHeader(std::span<const std::uint8_t> head)
{
    static constexpr std::uint8_t kPack[4] = {0, 0, 1, 0xBA};
    return head.size() >= sizeof kPack && std::equal(std::begin(kPack), std::end(kPack), head.begin());
}

// Scored as libavformat scores the first bytes of a file it opens: above
// AVPROBE_SCORE_RETRY it reads no further.
bool NamesRecorderContainer(std::span<const std::uint8_t> head)
{
    if (StartsWithPackHeader(head)) return true;
    std::vector<std::uint8_t> padded(head.begin(), head.end());
    // libavformat reads past buf_size into zeroed padding, so the copy is AVPROBE_PADDING_SIZE
    // bytes longer than the buf_size it reports.
    padded.resize(head.size() + AVPROBE_PADDING_SIZE, 0);
    AVProbeData probe{};
    probe.filename = "";
    probe.buf = padded.data();
    probe.buf_size = int(head.size());
    int score = 0;
    const AVInputFormat* format = av_probe_input_format3(&probe, 1, &score);
    // A format scored at or below AVPROBE_SCORE_RETRY does not count, because libavformat would
    // read further before choosing it.
    return format && score > AVPROBE_SCORE_RETRY && IsRecorderFormat(*format);
}

bool LooksLikeKvx(std::span<const std::uint8_t> head)
{
    KvxRecordHeader header;
    // The size test comes first because Decode reads a whole header from the pointer.
    return head.size() >= kvx::kHeaderSize && header.Decode(head.data());
}

std::optional<std::uint64_t> FirstSoundHeader(int fd)
{
    // Blocks overlap by a header, so a header across two is seen whole;
    // holes of a sparse file are not read.
    std::vector<std::uint8_t> block(kProbeBlock + kvx::kHeaderSize);
    // Each block starts at the first data DataFrom finds at or after the planned start. The loop
    // ends once that start lies past the records end as measured from byte 0.
    for (std::uint64_t from = DataFrom(fd, 0, kvx::kMaxGapBytes); !kvx::PastRecordsEnd(0, from);
         from = DataFrom(fd, from + kProbeBlock, kvx::kMaxGapBytes)) {
        const ssize_t n = ReadAt(fd, block.data(), block.size(), from);
        // A read too short to hold one header leaves nothing to search, so the search ends there.
        if (n < static_cast<ssize_t>(kvx::kHeaderSize)) return std::nullopt;
        // Counts the offsets where a whole header fits: n = 1 MiB + header size gives 1 MiB + 1.
        // The limit caps this at kProbeBlock, so the last header-long tail is searched again as
        // the head of the next block. It also keeps every start below kMaxGapBytes.
        const std::size_t starts = static_cast<std::size_t>(n) - kvx::kHeaderSize + 1;
        const std::size_t limit = static_cast<std::size_t>(std::min<std::uint64_t>(
            std::min<std::uint64_t>(starts, kProbeBlock), kvx::kMaxGapBytes - from));
        for (std::size_t i = 0; i < limit; ++i) {
            const void* hit = std::memchr(block.data() + i, kvx::kMarker[0], limit - i);
            if (!hit) break;
            // Jumps to the byte memchr found; if no header starts there, ++i moves one byte past
            // it.
            i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - block.data());
            KvxRecordHeader header;
            // The cheap marker test runs before the full decode.
            if (KvxRecordHeader::StartsWithMarker(block.data() + i) && header.Decode(block.data() + i))
                return from + i;
        }
    }
    return std::nullopt;
}

bool FileLooksLikeKvx(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::vector<std::uint8_t> head(kContainerProbe);
    const ssize_t n = ReadAt(fd, head.data(), head.size(), 0);
    // A failed read or an empty file leaves an empty head, which no test below accepts.
    head.resize(n > 0 ? std::size_t(n) : 0);
    bool found = LooksLikeKvx(head);
    // Only a non-empty head that is no record and no recorder container is searched; fd stays open
    // until the search has used it.
    if (!found && !head.empty() && !NamesRecorderContainer(head)) found = FirstSoundHeader(fd).has_value();
    ::close(fd);
    return found;
}

}  // namespace PLAY_MODULE
