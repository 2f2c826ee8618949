#pragma once

#include <cstdint>
#include <optional>

namespace PLAY_MODULE {

// The earliest and latest of the video record times read in file order,
// lone stamps (damage by the picture-time rule) left out.
class CVideoTimeSpan {
public:
    void Add(std::int64_t timeMs);
    // Takes the last time added, which no record after it can contradict.
    void Finish();
    std::optional<std::int64_t> Earliest() const { return m_earliest; }
    std::optional<std::int64_t> Latest() const { return m_latest; }

private:
    void Take(std::int64_t timeMs);

    std::optional<std::int64_t> m_before;
    std::optional<std::int64_t> m_pending;
    std::optional<std::int64_t> m_earliest;
    std::optional<std::int64_t> m_latest;
};

}  // namespace PLAY_MODULE
