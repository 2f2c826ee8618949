/*
 * Opens a local file as an FFmpeg demuxer context, holding FFmpeg to the recorder's media through
 * LimitToRecorderMedia and, when the file's first bytes are a pack header, to the MPEG program
 * stream demuxer; with readStreamFacts it also probes the streams, and the caller owns the context
 * returned.
 */
#include "Platform/PlayModule/Source/LocalMediaInput.h"

#include "Platform/PlayModule/Format/KvxContentProbe.h"
#include "Platform/PlayModule/Source/RecorderMedia.h"

#include <cstdint>
#include <cstdio>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace PLAY_MODULE {
namespace {

bool FileStartsWithPackHeader(const std::string& path)
{
    // A file shorter than four bytes passes only the bytes read, and one that cannot be opened
    // counts as having no pack header.
    std::uint8_t head[4] = {};
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return StartsWithPackHeader({head, got});
}

}  // namespace

AVFormatContext* OpenLocalMediaInput(const std::string& path, bool readStreamFacts)
{
    const AVInputFormat* forced =
        FileStartsWithPackHeader(path) ? av_find_input_format("mpeg") : nullptr;
    AVDictionary* options = nullptr;
    LimitToRecorderMedia(&options);
    // The "file:" prefix keeps a path holding a colon from being taken for another protocol.
    const std::string url = "file:" + path;
    AVFormatContext* format = nullptr;
    const int opened = avformat_open_input(&format, url.c_str(), forced, &options);
    av_dict_free(&options);
    if (opened < 0)
        return nullptr;
    // A failed probe closes the context, so the caller receives null and owns nothing.
    if (readStreamFacts && avformat_find_stream_info(format, nullptr) < 0) {
        avformat_close_input(&format);
        return nullptr;
    }
    return format;
}

}  // namespace PLAY_MODULE
