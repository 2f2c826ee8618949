#pragma once

#include <ctime>
#include <optional>

#include "Support/ScopedEnv.h"

// Runs in a time zone (a TZ value) for the lifetime of the object.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) { m_env.emplace("TZ", zone), ::tzset(); }
    ~ScopedTimeZone()
    {
        m_env.reset();
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<ScopedEnv> m_env;
};
