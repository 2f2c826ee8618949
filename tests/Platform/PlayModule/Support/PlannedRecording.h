#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace PLAY_MODULE_TEST {

inline constexpr std::int64_t kPlanStartMs = 1700000000000;

// A recording of our writer: pictures of random bytes, with sound and the
// device text when asked.
struct Plan {
    std::size_t pictureBytes = 10000;
    int frames = 50;
    int fps = 25;
    int gop = 25;  // frames from key frame to key frame
    bool sound = false;
    std::int64_t startMs = kPlanStartMs;
};

inline std::int64_t FrameTime(const Plan& plan, int frame) { return plan.startMs + frame * 1000 / plan.fps; }

// False when the writer failed. shiftMs(frame), when given, is added to a
// frame's time (the clock set back or forward).
bool WriteRecording(const std::string& path, const Plan& plan,
                    const std::function<std::int64_t(int frame)>& shiftMs = {});

}  // namespace PLAY_MODULE_TEST
