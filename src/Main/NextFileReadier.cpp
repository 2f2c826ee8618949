/*
 * Opens the next file of each window ahead of time on a small pool of worker threads, and keeps it
 * prerolled in a map keyed by play handle until the play loop takes or drops it. Ready builds the
 * play object on the calling thread and queues an open job whose shared future records success.
 * The workers in Run pop jobs under the mutex and run OpenAhead outside it. The workers never
 * touch m_readied: they see only the object, path and speed captured in each job, and the mutex
 * guards just the job queue and the quit flag. The destructor sets quit, discards queued jobs and
 * joins every worker.
 */
#include "Main/NextFileReadier.h"

#include <chrono>
#include <vector>

#include "Base/SFSignalStack.h"
#include "Base/TextCodec.h"
#include "Common/IndexFileStore.h"
#include "PlayManager/PlayManager.h"
#include "PlayManager/PlayObject.h"

namespace {

// Four workers let several windows open their next files at the same moment; each blocks in Run
// until a job or quit arrives.
constexpr int kOpeningThreads = 4;

}  // namespace

CNextFileReadier::CNextFileReadier(boost::shared_ptr<CPlayManager> manager) : m_manager(std::move(manager))
{
    // Each worker captures this, so the destructor must join them all before any member is
    // destroyed.
    for (int i = 0; i < kOpeningThreads; ++i)
        m_threads.emplace_back([this] { Run(); });
}

CNextFileReadier::~CNextFileReadier()
{
    {
        std::lock_guard lock(m_mutex);
        // Once quit is set, no worker pops another job; a job already running finishes before its
        // thread is joined.
        m_quit = true;
        // Queued jobs are discarded rather than run.
        m_jobs.clear();
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void CNextFileReadier::Run()
{
    SF_SOFT_BASE::SFEnsureSignalStack();
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            // Wakes on quit or a queued job; quit is checked first, so a worker leaves even if
            // jobs remain.
            m_wake.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
            if (m_quit)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs outside the lock, so other workers can take jobs while this open is slow.
        job();
    }
}

bool CNextFileReadier::OpenAhead(const boost::shared_ptr<CPlayObject>& object, const std::wstring& path,
                                 bool forward, const std::atomic<float>& speed)
{
    std::vector<unsigned char> index;
    // An index read for this path is handed to the object before Open; when none is read, the
    // object opens without one.
    if (ReadIndexFile(path, &index))
        object->SetRefValue(index.data(), unsigned(index.size()));
    // A failed open makes the future false, so Take and Opened return null for this file.
    if (!object->Open(SF_SOFT_BASE::WideToUtf8(path).c_str()))
        return false;
    // Played fast backward, its last group keeps the pictures that speed shows.
    object->SetSpeed(speed.load());
    // Backward it stands at its end, its last group decoded.
    if (!forward)
        object->PlayBackward();
    // Preroll's result is not checked: an object that opened counts as readied.
    object->Preroll();
    return true;
}

void CNextFileReadier::Ready(void* handle, const _QUERY_FILE_INFO& record, bool forward,
                             const boost::shared_ptr<IPlayObjectListener>& listener,
                             const boost::shared_ptr<CPlayObject>& playing)
{
    // Drops the window's earlier file in this direction (unless it took over) and any entry under
    // this handle, so each window keeps at most one per direction.
    DropWindow(record.window, forward);
    Drop(handle);
    Readied& readied = m_readied[handle];
    readied.window = record.window;
    readied.forward = forward;
    // Made on the calling thread, so Readying can return it before its open finishes.
    readied.object = m_manager->MakeFreePlayObject(PlayTypeOfFileType(record.fileType), handle);
    readied.object->SetListener(listener);
    if (playing)
        readied.object->FollowPaceOf(*playing);
    // The packaged_task sits in a shared_ptr because the queued std::function must be copyable;
    // the job and the future share its state.
    auto task = std::make_shared<std::packaged_task<bool()>>(
        [this, object = readied.object, path = record.path, forward] {
            // m_speed is read when the job runs, so a SetSpeed call between Ready and the open
            // still reaches it.
            return OpenAhead(object, path, forward, m_speed);
        });
    readied.opened = task->get_future().share();
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back([task] { (*task)(); });
    }
    m_wake.notify_all();
}

boost::shared_ptr<CPlayObject> CNextFileReadier::Take(void* handle, int waitMs)
{
    auto it = m_readied.find(handle);
    if (it == m_readied.end())
        return {};
    // Removed before waiting, so a handle is taken at most once. On a timeout the entry is gone,
    // while the queued or running job still holds the object.
    Readied readied = std::move(it->second);
    m_readied.erase(it);
    if (readied.opened.wait_for(std::chrono::milliseconds(waitMs)) != std::future_status::ready)
        return {};
    return readied.opened.get() ? readied.object : boost::shared_ptr<CPlayObject>();
}

boost::shared_ptr<CPlayObject> CNextFileReadier::Opened(void* handle)
{
    auto it = m_readied.find(handle);
    if (it == m_readied.end())
        return {};
    const Readied& readied = it->second;
    // wait_for zero polls without blocking, and get on a shared future may be called again, so the
    // entry stays.
    const bool opened = readied.opened.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready &&
                        readied.opened.get();
    return opened ? readied.object : boost::shared_ptr<CPlayObject>();
}

void CNextFileReadier::SetSpeed(float speed)
{
    // Stored first so that opens still queued pick it up; only objects already opened are set
    // directly here.
    m_speed = speed;
    for (const auto& entry : m_readied)
        if (boost::shared_ptr<CPlayObject> opened = Opened(entry.first))
            opened->SetSpeed(speed);
}

boost::shared_ptr<CPlayObject> CNextFileReadier::Readying(void* handle) const
{
    auto it = m_readied.find(handle);
    return it == m_readied.end() ? boost::shared_ptr<CPlayObject>() : it->second.object;
}

bool CNextFileReadier::ReadiedBackward(void* handle) const
{
    auto it = m_readied.find(handle);
    return it != m_readied.end() && !it->second.forward;
}

// One that took over plays in its window's group already: it is no longer
// readied, and stays until its window's change of file takes it.
void* CNextFileReadier::HandleOfWindow(int window, bool forward) const
{
    for (const auto& [handle, readied] : m_readied)
        if (readied.window == window && readied.forward == forward && !readied.object->TookOver())
            return handle;
    return nullptr;
}

void CNextFileReadier::DropWindow(int window, bool forward)
{
    if (void* handle = HandleOfWindow(window, forward))
        Drop(handle);
}

void CNextFileReadier::Drop(void* handle)
{
    // Erasing drops the map's reference; a job still opening keeps the object alive until it
    // finishes.
    m_readied.erase(handle);
}
