#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/PlayModule/FFmpegLog.h"
#include "Platform/PlayModule/Source/MediaSourceFactory.h"
#include "Platform/PlayModule/Source/ProgramStreamVideo.h"
#include "Platform/PlayModule/Support/SampleFolder.h"

using namespace PLAY_MODULE;
using namespace PLAY_MODULE_TEST;

namespace {

bool RunFFmpeg(const std::string& arguments)
{
    return std::system(("ffmpeg -v error -y " + arguments).c_str()) == 0;
}

int PicturesRead(IMediaSource& source)
{
    int pictures = 0;
    MediaPacket packet;
    while (source.ReadPacket(packet) == 1)
        pictures += packet.kind == PacketKind::Video;
    return pictures;
}

}  // namespace

// Program streams FFmpeg writes without a stream map: from coded H.264 (or
// copied from a ".ts") they open and play whole; copied out of an ".mp4" the
// H.264 has no start codes, and the program says so.
TEST(ProgramStream, OneFFmpegWritesOpensOrItsFaultIsTold)
{
    RouteFFmpegMessages();  // the decoder of what FFmpeg takes for sound talks
    CSampleFolder folder;
    const std::string ts = folder.File("source.ts");
    const std::string mp4 = folder.File("source.mp4");
    const std::string code = "-f lavfi -i testsrc2=size=320x240:rate=25 -t 4 -c:v libx264 -g 25 -pix_fmt yuv420p ";
    ASSERT_TRUE(RunFFmpeg(code + "'" + ts + "'"));
    ASSERT_TRUE(RunFFmpeg(code + "'" + mp4 + "'"));
    struct Case {
        std::string name;
        std::string arguments;
        bool sound;
    };
    const std::vector<Case> cases = {
        {"coded, vob", code + "-f vob", true},
        {"coded, mpeg", code + "-f mpeg", true},
        {"from .ts, vob", "-i '" + ts + "' -c copy -f vob", true},
        {"from .mp4, vob", "-i '" + mp4 + "' -c copy -f vob", false},
        {"from .mp4, mpeg", "-i '" + mp4 + "' -c copy -f mpeg", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File("written.ps");
        ASSERT_TRUE(RunFFmpeg(c.arguments + " '" + path + "'"));
        EXPECT_EQ(!c.sound, UnsoundProgramStreamVideo(path).has_value());
        const std::unique_ptr<IMediaSource> source = OpenMediaSource(path, nullptr);
        ASSERT_EQ(c.sound, source != nullptr);
        if (source) {
            EXPECT_EQ(100, PicturesRead(*source));
        }
    }
}
