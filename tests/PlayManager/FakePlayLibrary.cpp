/*
 * Implements the fake library's call log, its callbacks for frames, overlays and file events, its
 * group time queries, and the factory that tracks each fake it makes. Logging appends under a
 * mutex and returns 1, and Calls hands out a copy, so a test can read the log while the play
 * thread writes to it. The factory keeps each library's pointer by creation index and, through
 * onDestroy, swaps it for null and saves the final call list when the library object is destroyed.
 */
#include "PlayManager/FakePlayLibrary.h"

#include <algorithm>
#include <cstring>

#include "Base/SFDateTime.h"

namespace PlayManagerTest {

FakePlayLibrary::~FakePlayLibrary()
{
    // The factory sets onDestroy so that the log survives the library object.
    if (onDestroy)
        onDestroy(Calls());
}

int FakePlayLibrary::Log(const std::string& call)
{
    // Calls arrive from the manager's threads while the test reads the log.
    std::lock_guard lock(m_mutex);
    m_calls.push_back(call);
    return 1;
}

std::vector<std::string> FakePlayLibrary::Calls() const
{
    std::lock_guard lock(m_mutex);
    // A copy, so callers can search it without holding the lock.
    return m_calls;
}

bool FakePlayLibrary::Called(const std::string& call) const
{
    const auto calls = Calls();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

void FakePlayLibrary::FireFrame(int renderKind, int width, int height, int infoKind,
                                unsigned char luma)
{
    // Frames are width*height luma bytes plus half that again; 16×16 gives 256 bytes of luma plus
    // 128 more, 384 in all.
    const std::size_t area = std::size_t(width) * std::size_t(height);
    m_frame.assign(area + area / 2, 128);
    // The extra half keeps the value 128, and only the luma part takes the requested value.
    std::fill(m_frame.begin(), m_frame.begin() + std::ptrdiff_t(area), luma);
    PLAY_MODULE::PM_FRAME_INFO info;
    info.nWidth = width;
    info.nHeight = height;
    info.nType = infoKind;
    // The buffer is reused, so its contents hold only until the next frame is fired from this
    // fake.
    m_listener->OnFrameVisible(nullptr, renderKind, m_frame.data(), int(m_frame.size()), &info);
}

void FakePlayLibrary::FireSharedFrame(int renderKind, const std::shared_ptr<const unsigned char>& frame, int width,
                                      int height)
{
    PLAY_MODULE::PM_FRAME_INFO info;
    info.nWidth = width;
    info.nHeight = height;
    info.nType = 3;
    // The byte count is worked out from the size, not taken from the buffer.
    m_listener->OnSharedFrameVisible(nullptr, renderKind, frame, width * height * 3 / 2, &info);
}

void FakePlayLibrary::FireShortFrame(int renderKind, int width, int height)
{
    // Only width*height bytes, less than FireFrame sends: 256 instead of 384 for 16×16.
    m_frame.assign(std::size_t(width) * std::size_t(height), 16);
    PLAY_MODULE::PM_FRAME_INFO info;
    info.nWidth = width;
    info.nHeight = height;
    info.nType = 3;
    m_listener->OnFrameVisible(nullptr, renderKind, m_frame.data(), int(m_frame.size()), &info);
}

int FakePlayLibrary::FireOverlay(int kind)
{
    static const unsigned char block[] = {1, 0, 0, 0};
    // const_cast only because the listener takes a non-const pointer to the static block.
    return m_listener->OnOverlayData(nullptr, const_cast<unsigned char*>(block), kind, 4, 0, 0);
}

int FakePlayLibrary::QueryInfo(int kind, char* buffer, int size, int* returned)
{
    // Only kind 4 with room for 4 bytes is answered; otherwise the buffer is left untouched.
    if (kind != 4 || size < 4)
        return 0;
    const int value = overlayValue;
    std::memcpy(buffer, &value, 4);
    if (returned)
        *returned = 4;
    return 1;
}

int FakePlayLibrary::GroupPlay_QueryGroupPlayingTime(PLAY_MODULE::__DATETIME_INFO* time)
{
    Log("GroupPlay_QueryGroupPlayingTime");
    if (!groupQueryResult) {
        time->nYear = 2021;  // what a failing library may leave behind
        time->nMonth = 1;
        time->nDay = 1;
        return 0;
    }
    SF_SOFT_BASE::CSFDateTime date;
    // The whole seconds go through CSFDateTime and the remainder fills the last field;
    // 1588748889250 gives second 1588748889 and 250 ms.
    date.FromTime(std::uint32_t(groupTimeMs / 1000));
    *time = PLAY_MODULE::__DATETIME_INFO{date.year, date.month, date.day, date.hour, date.minute,
                                         date.second, std::int32_t(groupTimeMs % 1000)};
    return 1;
}

int FakePlayLibrary::GroupPlay_QueryGroupPlayingTimeMs(std::int64_t* utcMs)
{
    // Logged under the same name as the date version, so a test's count covers whichever query the
    // manager uses.
    Log("GroupPlay_QueryGroupPlayingTime");
    if (!groupQueryResult)
        return 0;
    *utcMs = groupTimeMs;
    return 1;
}

PlayLibraryFactory FakeLibraries::Factory()
{
    // The lambda captures this, so the FakeLibraries object must outlive every library it makes.
    return [this](PLAY_MODULE::IPlayModuleListener* listener) -> std::unique_ptr<IPlayLibrary> {
        auto library = std::make_unique<FakePlayLibrary>(listener);
        std::lock_guard lock(m_mutex);
        // The index is taken before the push, so onDestroy clears the slot of this library.
        const std::size_t index = m_made.size();
        m_made.push_back(library.get());
        m_finalCalls.emplace_back();
        library->onDestroy = [this, index](const std::vector<std::string>& calls) {
            std::lock_guard lock(m_mutex);
            m_made[index] = nullptr;
            m_finalCalls[index] = calls;
        };
        return library;
    };
}

FakePlayLibrary* FakeLibraries::At(std::size_t index) const
{
    std::lock_guard lock(m_mutex);
    // Out-of-range indexes give null, as destroyed libraries do.
    return index < m_made.size() ? m_made[index] : nullptr;
}

std::size_t FakeLibraries::Count() const
{
    std::lock_guard lock(m_mutex);
    return m_made.size();
}

}  // namespace PlayManagerTest

namespace PlayManagerTest {

std::vector<std::string> FakeLibraries::FinalCalls(std::size_t index) const
{
    std::lock_guard lock(m_mutex);
    // An empty list both for an unknown index and for a library not yet destroyed, since each slot
    // starts out empty.
    return index < m_finalCalls.size() ? m_finalCalls[index] : std::vector<std::string>{};
}

}  // namespace PlayManagerTest
