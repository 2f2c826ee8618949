/*
 * Decides whether a byte range of a recording can play on its own. A ".kvx" answer settles it
 * first. Otherwise the first 64 KiB are read and checked for a pack header, then probed by
 * libavformat. Only an MPEG transport or program stream counts as Plays, and an unreadable or
 * unrecognised file counts as Unknown.
 */
#include "Platform/PlayModule/Source/RecordingCut.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Platform/PlayModule/Format/KvxContentProbe.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace PLAY_MODULE {

namespace {

constexpr std::size_t kProbeSize = 64 * 1024;

std::vector<std::uint8_t> ReadHead(const std::string& path)
{
    // The buffer keeps AVPROBE_PADDING_SIZE zero bytes past the data, as the probe requires, and
    // the resize after a short read leaves them zero.
    std::vector<std::uint8_t> head(kProbeSize + AVPROBE_PADDING_SIZE, 0);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return {};
    const std::size_t got = std::fread(head.data(), 1, kProbeSize, file);
    std::fclose(file);
    head.resize(got + AVPROBE_PADDING_SIZE, 0);
    return got > 0 ? head : std::vector<std::uint8_t>{};
}

}  // namespace

ByteCut ByteCutOf(const std::string& path)
{
    return ByteCutOf(path, FileLooksLikeKvx(path));
}

ByteCut ByteCutOf(const std::string& path, bool isKvx)
{
    if (isKvx)
        return ByteCut::Plays;
    std::vector<std::uint8_t> head = ReadHead(path);
    if (head.empty())
        return ByteCut::Unknown;
    if (StartsWithPackHeader(head))
        return ByteCut::Plays;
    AVProbeData probe{};
    // An empty filename leaves the file's extension out, so only content decides.
    probe.filename = "";
    probe.buf = head.data();
    probe.buf_size = int(head.size() - AVPROBE_PADDING_SIZE);
    const AVInputFormat* format = av_probe_input_format(&probe, 1);
    if (!format)
        return ByteCut::Unknown;
    const bool stream = std::strcmp(format->name, "mpegts") == 0 || std::strcmp(format->name, "mpeg") == 0;
    return stream ? ByteCut::Plays : ByteCut::NeedsWholeFile;
}

}  // namespace PLAY_MODULE
