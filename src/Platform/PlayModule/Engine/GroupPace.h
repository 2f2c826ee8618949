#pragma once

#include <cstdint>

namespace PLAY_MODULE {

// Up to which speed whole groups played back kept pace (0: not known), when
// that was found (wall µs), and the span of the groups timed.
struct GroupPace {
    double keepsPaceBelow = 0;
    std::int64_t foundUs = 0;
    std::int64_t groupSpanMs = 0;
};

}  // namespace PLAY_MODULE
