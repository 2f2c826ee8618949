/*
 * Commands get rising numbers from Issue. Done records the highest finished one and wakes every
 * waiter. Wait blocks until that number is reached, Quit is called, or the deadline passes.
 */
#include "Platform/PlayModule/Engine/CommandTickets.h"

#include <algorithm>

namespace PLAY_MODULE {

namespace {

constexpr auto kCommandWait = std::chrono::milliseconds(1000);

}  // namespace

CCommandTickets::Deadline CCommandTickets::DeadlineFromNow()
{
    return std::chrono::steady_clock::now() + kCommandWait;
}

void CCommandTickets::ServedBy(std::thread::id thread)
{
    std::lock_guard lock(m_mutex);
    m_server = thread;
    m_quit = false;
}

std::uint64_t CCommandTickets::Issue()
{
    std::lock_guard lock(m_mutex);
    return ++m_issued;
}

void CCommandTickets::Done(std::uint64_t number)
{
    {
        std::lock_guard lock(m_mutex);
        // max keeps m_done from moving back when a lower number is reported late.
        m_done = std::max(m_done, number);
    }
    m_changed.notify_all();
}

void CCommandTickets::Wait(std::uint64_t number, Deadline deadline)
{
    std::unique_lock lock(m_mutex);
    // With no serving thread, or when called from the server itself, nothing would finish the
    // command during the wait, so it returns at once.
    if (m_server == std::thread::id() || m_server == std::this_thread::get_id())
        return;
    m_changed.wait_until(lock, deadline, [&] { return m_quit || m_done >= number; });
}

void CCommandTickets::Quit()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
}

}  // namespace PLAY_MODULE
