/*
 * Keeps each grid window's shown file record, its handle-to-window map, and the hidden records
 * waiting behind windows, keyed by handle. Swap exchanges a shown record and a hidden one.
 * RemoveWindow and RemoveAll hand back every handle they drop so the caller can close them. Per
 * window, it also tracks the handle readied to play next and every handle readied since the
 * window's last change. It also keeps the set of handles that left their window while still
 * playing, which WindowReadiedWith consults.
 */
#include "Main/WindowFiles.h"

#include <algorithm>

// Inclusive at both ends: a file of 100 to 200 covers both 100 and 200.
bool CWindowFiles::Covers(const _QUERY_FILE_INFO& entry, unsigned int time)
{
    return unsigned(entry.startTime) <= time && time <= unsigned(entry.endTime);
}

bool CWindowFiles::HasTimes(const _QUERY_FILE_INFO& entry)
{
    // A negative start or end means the record carries no times yet.
    return entry.startTime >= 0 && entry.endTime >= 0;
}

_QUERY_FILE_INFO* CWindowFiles::ShownEntry(int window)
{
    auto it = m_shown.find(window);
    return it == m_shown.end() ? nullptr : &it->second;
}

const _QUERY_FILE_INFO* CWindowFiles::ShownEntry(int window) const
{
    auto it = m_shown.find(window);
    return it == m_shown.end() ? nullptr : &it->second;
}

_QUERY_FILE_INFO* CWindowFiles::HiddenEntry(void* handle)
{
    auto it = m_hidden.find(handle);
    return it == m_hidden.end() ? nullptr : &it->second;
}

_QUERY_FILE_INFO* CWindowFiles::ShownEntryOf(void* handle)
{
    const int window = WindowOf(handle);
    return window >= 0 ? ShownEntry(window) : nullptr;
}

_QUERY_FILE_INFO* CWindowFiles::EntryOf(void* handle)
{
    // A handle's shown record is preferred over its hidden one.
    _QUERY_FILE_INFO* shown = ShownEntryOf(handle);
    return shown ? shown : HiddenEntry(handle);
}

int CWindowFiles::WindowOf(void* handle) const
{
    auto it = m_handleToWindow.find(handle);
    return it == m_handleToWindow.end() ? -1 : it->second;
}

void* CWindowFiles::HandleOf(int window) const
{
    // Linear scan over the handle map; returns the first handle in map order that maps to window.
    for (const auto& [handle, shownWindow] : m_handleToWindow)
        if (shownWindow == window)
            return handle;
    return nullptr;
}

void CWindowFiles::Show(void* handle, const _QUERY_FILE_INFO& record)
{
    // The record's own window field decides where it shows.
    m_handleToWindow[handle] = record.window;
    m_shown[record.window] = record;
}

void CWindowFiles::Hide(void* handle, const _QUERY_FILE_INFO& record)
{
    // Keyed only by handle; the record's window field tells which window the file waits behind.
    m_hidden[handle] = record;
}

void CWindowFiles::Swap(int window, void* shown, void* hidden)
{
    // The hidden handle takes the window first, then the records cross over. The shown record
    // moves into hidden under the old shown handle, and the hidden record becomes the window's
    // shown one. Only then is the hidden entry erased.
    m_handleToWindow[hidden] = window;
    m_hidden[shown] = m_shown[window];
    m_shown[window] = m_hidden[hidden];
    m_handleToWindow.erase(shown);
    m_hidden.erase(hidden);
    // The handle that left the window is marked as still playing, and the newly shown one loses
    // that mark.
    m_leftPlaying.insert(shown);
    m_leftPlaying.erase(hidden);
    // A window change starts its readied-since-change set afresh.
    m_readiedSinceChange.erase(window);
}

void CWindowFiles::RemoveWindow(int window, std::list<void*>& removed)
{
    // The shown handle goes into removed first, then each hidden handle of the window.
    if (void* shown = HandleOf(window)) {
        removed.push_back(shown);
        m_handleToWindow.erase(shown);
    }
    m_shown.erase(window);
    m_readyFor.erase(window);
    m_readiedSinceChange.erase(window);
    for (auto it = m_hidden.begin(); it != m_hidden.end();) {
        if (it->second.window == window) {
            removed.push_back(it->first);
            it = m_hidden.erase(it);
        } else {
            ++it;
        }
    }
}

void CWindowFiles::RemoveAll(std::list<void*>& removed)
{
    for (const auto& shown : m_handleToWindow)
        removed.push_back(shown.first);
    for (const auto& hidden : m_hidden)
        removed.push_back(hidden.first);
    m_handleToWindow.clear();
    m_shown.clear();
    m_hidden.clear();
    m_readyFor.clear();
    m_readiedSinceChange.clear();
}

// Without wrap, this picks the closest hidden file beyond fileId in the direction of next. With
// wrap, it picks the farthest file that is not beyond, and clears its end mark. For example, with
// hidden ids 3, 5 and 8 and a shown id of 6: next gives 8, next with wrap gives 3, previous gives
// 5, and previous with wrap gives 8.
void* CWindowFiles::Neighbour(int window, std::int32_t fileId, bool next, bool wrap)
{
    void* found = nullptr;
    std::int32_t foundId = 0;
    for (auto& [handle, entry] : m_hidden) {
        if (entry.window != window)
            continue;
        const bool beyond = next ? entry.fileId > fileId : entry.fileId < fileId;
        // Not being beyond includes an equal id, so with wrap a hidden file of the same id counts
        // too.
        if (beyond == wrap)
            continue;
        if (wrap)
            entry.endMark = 0;
        // Forward: the smallest id past the shown file; backward: the largest before it.
        const bool better = !found || (next ? entry.fileId <= foundId : entry.fileId >= foundId);
        if (better) {
            found = handle;
            foundId = entry.fileId;
        }
    }
    return found;
}

void* CWindowFiles::HiddenCovering(int window, unsigned int time) const
{
    // The first match in handle order wins when several hidden files cover time.
    for (const auto& [hiddenHandle, entry] : m_hidden)
        if (entry.window == window && Covers(entry, time))
            return hiddenHandle;
    return nullptr;
}

bool CWindowFiles::AllShownEnded() const
{
    // A window whose file ended shows its next one while there is one: the
    // files it does not show are behind it or ahead of a shown file still playing.
    return std::all_of(m_shown.begin(), m_shown.end(), [](const auto& shown) { return shown.second.endMark != 0; });
}

bool CWindowFiles::AllHaveTimes() const
{
    return std::all_of(m_shown.begin(), m_shown.end(), [](const auto& e) { return HasTimes(e.second); }) &&
           std::all_of(m_hidden.begin(), m_hidden.end(), [](const auto& e) { return HasTimes(e.second); });
}

// Clamps time between the earliest start and the latest end of the shown files. For spans of 100
// to 200 and 150 to 300, 50 becomes 100 and 400 becomes 300.
unsigned int CWindowFiles::ClampToShownTimes(unsigned int time) const
{
    unsigned int first = 0;
    unsigned int last = 0;
    for (const auto& [window, entry] : m_shown) {
        // If any shown file lacks times, or none is shown, time passes unchanged.
        if (!HasTimes(entry))
            return time;
        first = first ? std::min(first, unsigned(entry.startTime)) : unsigned(entry.startTime);
        last = std::max(last, unsigned(entry.endTime));
    }
    // std::max keeps the upper bound no lower than the lower one, as std::clamp requires.
    return m_shown.empty() ? time : std::clamp(time, first, std::max(first, last));
}

bool CWindowFiles::SetReadied(int window, void* handle)
{
    auto readied = m_readyFor.find(window);
    // Returns false when nothing changes: the same handle is already readied, or null is given
    // while none is recorded.
    if (readied == m_readyFor.end() ? !handle : readied->second == handle)
        return false;
    // A null handle is stored too, but only non-null handles join the readied-since-change set.
    m_readyFor[window] = handle;
    if (handle)
        m_readiedSinceChange[window].insert(handle);
    return true;
}

// True when hidden lies after its window's shown file in that file's direction, and before the
// readied file, or when none is readied. Going forward from shown id 4 with id 9 readied, hidden
// id 6 gives true and id 10 gives false.
bool CWindowFiles::ComesBeforeReadied(void* hidden)
{
    const _QUERY_FILE_INFO* entry = HiddenEntry(hidden);
    const _QUERY_FILE_INFO* shown = entry ? ShownEntry(entry->window) : nullptr;
    if (!shown)
        return false;
    const bool forward = shown->directionMark != 0;
    auto before = [forward](std::int32_t a, std::int32_t b) { return forward ? a < b : a > b; };
    if (!before(shown->fileId, entry->fileId))
        return false;
    auto readied = m_readyFor.find(entry->window);
    const _QUERY_FILE_INFO* current = readied == m_readyFor.end() ? nullptr : HiddenEntry(readied->second);
    return !current || before(entry->fileId, current->fileId);
}

// Returns the window whose readied set holds handle, unless handle has left its window playing;
// otherwise -1.
int CWindowFiles::WindowReadiedWith(void* handle) const
{
    for (const auto& [window, readied] : m_readiedSinceChange)
        if (readied.count(handle) && !m_leftPlaying.count(handle))
            return window;
    return -1;
}
