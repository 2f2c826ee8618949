#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <set>

#include "FileIndex/FileIndexTypes.h"

// The main page's record of its files: the one each grid window shows, the
// files kept hidden behind it, the hidden file readied as its next one, and
// the files a window left whose old play may still hand over pictures.
class CWindowFiles {
public:
    static bool Covers(const _QUERY_FILE_INFO& entry, unsigned int time);
    static bool HasTimes(const _QUERY_FILE_INFO& entry);

    _QUERY_FILE_INFO* ShownEntry(int window);
    const _QUERY_FILE_INFO* ShownEntry(int window) const;
    _QUERY_FILE_INFO* HiddenEntry(void* handle);
    // The shown entry of a handle (null for a hidden or unknown one).
    _QUERY_FILE_INFO* ShownEntryOf(void* handle);
    // The shown or hidden entry of a handle, or null.
    _QUERY_FILE_INFO* EntryOf(void* handle);
    // The window of a shown file, -1 for any other handle.
    int WindowOf(void* handle) const;
    // The handle shown in a window, null when none.
    void* HandleOf(int window) const;

    std::map<int, _QUERY_FILE_INFO>& Shown() { return m_shown; }
    const std::map<int, _QUERY_FILE_INFO>& Shown() const { return m_shown; }
    std::map<void*, _QUERY_FILE_INFO>& Hidden() { return m_hidden; }
    // Shown handles and their windows.
    const std::map<void*, int>& ShownHandles() const { return m_handleToWindow; }
    bool NoneShown() const { return m_handleToWindow.empty(); }
    bool Empty() const { return m_handleToWindow.empty() && m_hidden.empty(); }

    void Show(void* handle, const _QUERY_FILE_INFO& record);
    void Hide(void* handle, const _QUERY_FILE_INFO& record);
    // window shows hidden in place of shown, which is kept hidden as a file
    // the window left.
    void Swap(int window, void* shown, void* hidden);
    // Forgets a window's files, appending their handles to removed (the shown one first).
    void RemoveWindow(int window, std::list<void*>& removed);
    void RemoveAll(std::list<void*>& removed);

    // The hidden file of window next to fileId (next: after it). With wrap,
    // the one at the far end instead, its end mark cleared.
    void* Neighbour(int window, std::int32_t fileId, bool next, bool wrap);
    void* HiddenCovering(int window, unsigned int time) const;
    bool AllShownEnded() const;
    bool AllHaveTimes() const;
    // time within the span of the shown files.
    unsigned int ClampToShownTimes(unsigned int time) const;

    // Notes handle as window's readied file; false when it already was.
    bool SetReadied(int window, void* handle);
    // A newly hidden file that lies between its window's shown file and the
    // readied one, in the window's direction.
    bool ComesBeforeReadied(void* hidden);
    // The window handle was readied for since it last changed file (one
    // readied before a turn may have taken over already: drawn until the
    // window's change of file catches up), -1 for any other or for a file
    // whose left play has not stopped.
    int WindowReadiedWith(void* handle) const;
    void LeftPlayStopped(void* handle) { m_leftPlaying.erase(handle); }

private:
    std::map<void*, int> m_handleToWindow;
    std::map<int, _QUERY_FILE_INFO> m_shown;
    std::map<void*, _QUERY_FILE_INFO> m_hidden;
    std::map<int, void*> m_readyFor;
    std::map<int, std::set<void*>> m_readiedSinceChange;
    std::set<void*> m_leftPlaying;
};
