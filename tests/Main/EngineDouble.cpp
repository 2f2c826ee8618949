/*
 * Implements the engine double. Each call of the factory's closure makes one answering library,
 * registers it under the mutex at the next index, and records which earlier libraries were still
 * alive. When a library is destroyed, its onDestroy hook clears its live slot and keeps its last
 * call list, so Calls works both before and after destruction. Each library answers from the
 * shared answers the test sets: refused opens, seek, backward and snapshot results, held stops,
 * and ending a file when it plays backward from its start.
 */
#include "EngineDouble.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace MainPageTest {

namespace {

// Tracks whether the position is at the start, whether Play was called and whether the direction
// is backward, so it can end a file as a backward play from the start does.
class AnsweringLibrary : public PlayManagerTest::FakePlayLibrary {
public:
    AnsweringLibrary(PLAY_MODULE::IPlayModuleListener* listener, EngineDouble& engine)
        : FakePlayLibrary(listener), m_engine(engine)
    {
    }
    int Open(const char* path) override
    {
        FakePlayLibrary::Open(path);
        const std::string& refused = m_engine.answers.refuseOpenOf;
        // Returns 1 unless refuseOpenOf is set and appears in the path; with "b.kvx", "/rec/b.kvx"
        // gets 0. The base Open runs in either case.
        return refused.empty() || std::string(path).find(refused) == std::string::npos ? 1 : 0;
    }
    int Seek(float percent) override
    {
        FakePlayLibrary::Seek(percent);
        // Only a percent seek to 0 or below counts as the start; a seek by time always leaves it.
        m_atStart = percent <= 0.0f;
        return m_engine.answers.seekResult;
    }
    int Seek(unsigned int time, int exact) override
    {
        m_atStart = false;
        return FakePlayLibrary::Seek(time, exact);
    }
    int Play(void* window) override
    {
        m_played = true;
        EndWhenBackwardAtStart();
        return FakePlayLibrary::Play(window);
    }
    int PlayForward() override
    {
        m_backward = false;
        return FakePlayLibrary::PlayForward();
    }
    int PlayBackward() override
    {
        FakePlayLibrary::PlayBackward();
        m_backward = true;
        EndWhenBackwardAtStart();
        return m_engine.answers.backwardResult;
    }
    // Readied to play backward, a file stands at its end.
    int Preroll() override
    {
        // A backward preroll leaves the file at its end, so the start flag is cleared; a forward
        // preroll keeps it.
        m_atStart = m_atStart && !m_backward;
        return FakePlayLibrary::Preroll();
    }
    int Stop() override
    {
        // Waits in 1 ms steps while holdStops is set, so a test can keep a close hanging on
        // another thread.
        while (m_engine.answers.holdStops)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return FakePlayLibrary::Stop();
    }
    int SnapPicture(const char* path, PLAY_MODULE::PM_IMAGE_TYPE type) override
    {
        m_engine.NoteSnapshot(path);
        FakePlayLibrary::SnapPicture(path, type);
        return m_engine.answers.snapResult;
    }

private:
    void EndWhenBackwardAtStart()
    {
        // All four must hold: the option is on, Play was called, the direction is backward and the
        // position is at the start.
        if (m_engine.answers.backwardStartEnds && m_played && m_backward && m_atStart)
            FireFileEnd(true);
    }

    EngineDouble& m_engine;
    bool m_atStart = true;
    bool m_played = false;
    bool m_backward = false;
};

}  // namespace

PlayLibraryFactory EngineDouble::Factory()
{
    // The closure and each onDestroy hook capture this, so the double must outlive every factory
    // and library it made.
    return [this](PLAY_MODULE::IPlayModuleListener* listener) -> std::unique_ptr<IPlayLibrary> {
        auto library = std::make_unique<AnsweringLibrary>(listener, *this);
        std::lock_guard lock(m_mutex);
        const std::size_t index = m_live.size();
        // Records, for each earlier index, whether that library is still alive at this moment.
        std::vector<bool>& lived = m_livedWhenMade.emplace_back();
        for (const auto* live : m_live)
            lived.push_back(live != nullptr);
        m_live.push_back(library.get());
        m_final.emplace_back();
        // The index is fixed at creation and slots are never removed, so indices stay valid after
        // a library is gone.
        library->onDestroy = [this, index](const std::vector<std::string>& calls) {
            std::lock_guard lock(m_mutex);
            m_live[index] = nullptr;
            m_final[index] = calls;
        };
        return library;
    };
}

std::size_t EngineDouble::Count() const
{
    std::lock_guard lock(m_mutex);
    return m_live.size();
}

PlayManagerTest::FakePlayLibrary* EngineDouble::At(std::size_t index) const
{
    std::lock_guard lock(m_mutex);
    return index < m_live.size() ? m_live[index] : nullptr;
}

std::vector<std::string> EngineDouble::Calls(std::size_t index) const
{
    std::lock_guard lock(m_mutex);
    if (index >= m_live.size())
        return {};
    // A live library reports its current calls; a destroyed one reports the list saved by its
    // hook.
    return m_live[index] ? m_live[index]->Calls() : m_final[index];
}

bool EngineDouble::LivedWhenMade(std::size_t first, std::size_t index) const
{
    std::lock_guard lock(m_mutex);
    // Out-of-range indices give false instead of failing.
    return index < m_livedWhenMade.size() && first < m_livedWhenMade[index].size() && m_livedWhenMade[index][first];
}

int EngineDouble::Total(const std::string& call) const
{
    int total = 0;
    // Count and Calls each take the lock on their own, so the lock is not held across the loop,
    // and a library made in the meantime is counted once Count grows.
    for (std::size_t i = 0; i < Count(); ++i) {
        const auto calls = Calls(i);
        total += int(std::count(calls.begin(), calls.end(), call));
    }
    return total;
}

std::vector<std::string> EngineDouble::Snapshots() const
{
    std::lock_guard lock(m_mutex);
    return m_snapshots;
}

void EngineDouble::NoteSnapshot(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    m_snapshots.push_back(path);
}

}  // namespace MainPageTest
