#include "Platform/PlayModule/Format/KvxContentProbe.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "Platform/PlayModule/Format/KvxRecordHeader.h"
#include "Platform/PlayModule/Format/ReadAt.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace PLAY_MODULE {

namespace {
constexpr std::size_t kProbeBlock = 1u << 20;
constexpr std::size_t kContainerProbe = 4096;

// Whether the first bytes name another container beyond doubt (an ".mp4"
// box, an AVI header, transport packets): such a file is not searched.
bool NamesOtherContainer(int fd)
{
    std::vector<std::uint8_t> head(kContainerProbe + AVPROBE_PADDING_SIZE, 0);
    const ssize_t n = ReadAt(fd, head.data(), kContainerProbe, 0);
    if (n <= 0) return false;
    AVProbeData probe{};
    probe.filename = "";
    probe.buf = head.data();
    probe.buf_size = int(n);
    int score = 0;
    return av_probe_input_format3(&probe, 1, &score) && score >= AVPROBE_SCORE_MAX;
}
}  // namespace

bool LooksLikeKvx(std::span<const std::uint8_t> head)
{
    KvxRecordHeader header;
    return head.size() >= kvx::kHeaderSize && header.Decode(head.data());
}

std::optional<std::uint64_t> FirstSoundHeader(int fd)
{
    // Blocks overlap by a header, so a header across two is seen whole.
    std::vector<std::uint8_t> block(kProbeBlock + kvx::kHeaderSize);
    for (std::uint64_t from = 0; !kvx::PastRecordsEnd(0, from); from += kProbeBlock) {
        const ssize_t n = ReadAt(fd, block.data(), block.size(), from);
        if (n < static_cast<ssize_t>(kvx::kHeaderSize)) return std::nullopt;
        const std::size_t starts = static_cast<std::size_t>(n) - kvx::kHeaderSize + 1;
        const std::size_t limit = static_cast<std::size_t>(std::min<std::uint64_t>(
            std::min<std::uint64_t>(starts, kProbeBlock), kvx::kMaxGapBytes - from));
        for (std::size_t i = 0; i < limit; ++i) {
            const void* hit = std::memchr(block.data() + i, kvx::kMarker[0], limit - i);
            if (!hit) break;
            i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - block.data());
            KvxRecordHeader header;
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
    std::uint8_t head[kvx::kHeaderSize];
    const bool atStart = ReadFullyAt(fd, head, sizeof head, 0) && LooksLikeKvx(head);
    const bool found = atStart || (!NamesOtherContainer(fd) && FirstSoundHeader(fd).has_value());
    ::close(fd);
    return found;
}

}  // namespace PLAY_MODULE
