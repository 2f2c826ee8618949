#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "FileIndex/FileIndexTypes.h"

class CPlayManager;
class CPlayObject;
class IPlayObjectListener;

// The next file of each shown window, opened ahead of its boundary on a
// few threads of its own (all windows change file at once, at 16X a file
// plays in well under a second) and prerolled (forward its first frame decoded, backward
// its last group from its end), so the change of file costs what a frame does. At most one file
// a window in each direction. Used on the play loop; the opening thread owns nothing else.
class CNextFileReadier {
public:
    explicit CNextFileReadier(boost::shared_ptr<CPlayManager> manager);
    ~CNextFileReadier();
    CNextFileReadier(const CNextFileReadier&) = delete;
    CNextFileReadier& operator=(const CNextFileReadier&) = delete;

    // Starts readying the file under handle for its window, in place of the
    // one readied there before in that direction; at the pace of playing,
    // the window's file (null: none).
    void Ready(void* handle, const _QUERY_FILE_INFO& record, bool forward,
               const boost::shared_ptr<IPlayObjectListener>& listener, const boost::shared_ptr<CPlayObject>& playing);
    // The readied file of handle once opened (waiting for it at most
    // waitMs), no longer kept here; null when none or its open failed.
    boost::shared_ptr<CPlayObject> Take(void* handle, int waitMs);
    // The readied file of handle, kept here, once its open succeeded; null otherwise.
    boost::shared_ptr<CPlayObject> Opened(void* handle);
    // The readied file of handle in whatever state, null when none.
    boost::shared_ptr<CPlayObject> Readying(void* handle) const;
    // Whether the file of handle is readied to play backward from its end.
    bool ReadiedBackward(void* handle) const;
    // The speed files readied from now on play at; the readied ones follow.
    void SetSpeed(float speed);
    // The handle readied for window in the direction, null when none. A
    // file that took its window's place at the end of the one before is
    // readied no longer: it stays until taken or dropped by its handle.
    void* HandleOfWindow(int window, bool forward) const;
    void DropWindow(int window, bool forward);
    void Drop(void* handle);

private:
    struct Readied {
        int window = -1;
        bool forward = true;
        boost::shared_ptr<CPlayObject> object;
        std::shared_future<bool> opened;
    };
    using Job = std::function<void()>;

    static bool OpenAhead(const boost::shared_ptr<CPlayObject>& object, const std::wstring& path, bool forward,
                          const std::atomic<float>& speed);
    void Run();

    boost::shared_ptr<CPlayManager> m_manager;
    std::map<void*, Readied> m_readied;  // by handle
    std::atomic<float> m_speed{1.0f};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_quit = false;
    std::vector<std::thread> m_threads;
};
