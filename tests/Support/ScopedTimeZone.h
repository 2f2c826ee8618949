#pragma once

#include <ctime>

#include "Support/ScopedEnv.h"

// Runs in a time zone (a TZ value) for the lifetime of the object.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : m_env("TZ", zone) { ::tzset(); }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    // Destroyed after m_env: the zone is read again once TZ is back.
    struct ZoneReadAgain {
        ~ZoneReadAgain() { ::tzset(); }
    };
    ZoneReadAgain m_readAgain;
    ScopedEnv m_env;
};
