#include "TestClocks.h"

#include "Platform/PlayModule/Engine/FollowedClock.h"
#include "Platform/PlayModule/Engine/PlayClock.h"
#include "Platform/PlayModule/Engine/PlayWaits.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using namespace PLAY_MODULE;
using namespace PlayModuleTest;

namespace {

// What happens while the play thread waits for a picture to come due.
// GroupTurnedFirst: the group's clock goes the other way already, and the
// member follows it while waiting.
enum class Meanwhile { Nothing, ClockMovesOn, Request, Turn, SpeedSet, GroupTurnedFirst };

struct WaitCase {
    const char* name;
    bool backward;  // the picture is for play backward, the clock turned so
    bool standsReadied;
    std::int64_t dueMs;  // the clock stands at 1000
    bool turnedBefore;  // the clock turned the other way before the wait
    Meanwhile meanwhile;
    CPlayWaits::Due expected;
};

CPlayWaits::Due WaitFor(const WaitCase& c)
{
    auto time = std::make_shared<ManualTimeSource>();
    CPlayClock clock(time);
    clock.Set(1000);
    clock.SetBackward(c.backward != (c.meanwhile == Meanwhile::GroupTurnedFirst));
    std::mutex mutex;
    std::condition_variable wake;
    CPlayWaits::Facts facts;
    facts.backward = c.backward != c.turnedBefore;
    bool first = true;
    const auto factsNow = [&] {
        if (!std::exchange(first, false)) {
            // The clock runs on but for a request: the picture comes due.
            time->AdvanceMs(c.meanwhile == Meanwhile::Request || c.meanwhile == Meanwhile::Nothing ? 0 : 100);
            facts.stopped = c.meanwhile == Meanwhile::Request;
            const bool turns = c.meanwhile == Meanwhile::Turn || c.meanwhile == Meanwhile::GroupTurnedFirst;
            facts.backward = turns ? !c.backward : facts.backward;
            facts.speed = c.meanwhile == Meanwhile::SpeedSet ? 4.0 : facts.speed;
        }
        return facts;
    };
    std::unique_lock lock(mutex);
    return CPlayWaits::UntilDue(lock, wake, c.backward, c.standsReadied, factsNow, [&] {
        return FollowedClock{clock, false, 0, facts.backward}.UsUntil(c.dueMs);
    });
}

}  // namespace

// A picture comes due on the clock, or a turn, a request or (readied) a new
// speed ends the wait for it, whichever way play goes; one ahead is never
// due on a group's clock turned before its member.
TEST(PlayWaits, APictureComesDueOrATurnARequestOrANewSpeedEndsTheWait)
{
    using Due = CPlayWaits::Due;
    const WaitCase cases[] = {
        // Forward.
        {"due already", false, false, 1000, false, Meanwhile::Nothing, Due::AtOnce},
        {"due once the clock moves on", false, false, 1100, false, Meanwhile::ClockMovesOn, Due::AfterWait},
        {"speed set while playing", false, false, 1100, false, Meanwhile::SpeedSet, Due::AfterWait},
        {"request while waiting", false, false, 1100, false, Meanwhile::Request, Due::Left},
        {"turned back while waiting", false, false, 1100, false, Meanwhile::Turn, Due::Left},
        {"turned back before the wait", false, false, 1000, true, Meanwhile::Nothing, Due::Left},
        {"the group turned back first", false, false, 1100, false, Meanwhile::GroupTurnedFirst, Due::Left},
        {"speed set while readied", false, true, 1100, false, Meanwhile::SpeedSet, Due::Left},
        // Backward.
        {"back: due already", true, false, 1000, false, Meanwhile::Nothing, Due::AtOnce},
        {"back: due once the clock moves on", true, false, 900, false, Meanwhile::ClockMovesOn, Due::AfterWait},
        {"back: turned forward while waiting", true, false, 900, false, Meanwhile::Turn, Due::Left},
        {"back: turned forward before the wait", true, false, 1000, true, Meanwhile::Nothing, Due::Left},
        {"back: the group turned forward first", true, false, 900, false, Meanwhile::GroupTurnedFirst, Due::Left},
    };
    for (const WaitCase& c : cases)
        EXPECT_EQ(c.expected, WaitFor(c)) << c.name;
}
