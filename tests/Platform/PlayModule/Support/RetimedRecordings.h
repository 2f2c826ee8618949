#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Platform/PlayModule/Support/SampleFolder.h"

namespace PLAY_MODULE_TEST {

// A new time for a record: its offset from the start, and the index of its
// picture in file order among count (a record other than a picture: npos).
using Retime = std::function<std::int64_t(std::int64_t offsetMs, std::size_t picture, std::size_t count)>;

// A recording of the writer re-timed: a clock set back, groups swapped, a
// far-off stamp at an edge or on a key frame, jittering stamps.
struct TimesCase {
    const char* name;
    int fps;
    Retime retime;
    int damaged = 0;  // pictures whose stamps are damage (-1: not told)
};

inline void PrintTo(const TimesCase& times, std::ostream* out)
{
    *out << times.name;
}

// The set the tests of recorded times run over.
const std::vector<TimesCase>& RetimedCases();

// A 20-s recording of 2-s groups (started at the writer's default) whose
// records carry the case's times; unsigned, no footer.
std::vector<std::uint8_t> RetimedRecording(const CSampleFolder& folder, const TimesCase& times);

// The records of the ".kvx" at from written anew by our writer at to: their
// times kept, signed with the test key and closed with the writer's footer.
bool WriteSigned(const std::string& from, const std::string& to);

}  // namespace PLAY_MODULE_TEST
