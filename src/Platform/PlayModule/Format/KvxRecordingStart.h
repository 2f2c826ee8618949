#pragma once

#include <cstdint>
#include <string>

namespace PLAY_MODULE {

// Seconds since 1970 of the first record of a ".kvx" recording, read from
// its first header alone; -1 when no header holds there.
std::int64_t ReadKvxStartSeconds(const std::string& path);

}  // namespace PLAY_MODULE
