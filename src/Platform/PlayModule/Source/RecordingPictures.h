#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace PLAY_MODULE {

// The pictures of one ".kvx" recording, in file order, each with the time it
// was recorded: the one model every road reads (the length, seeks either
// way, the index, exports).
//
// - A stamp is damage when the pictures around it do not bear it out
//   (CFrameTimeline::IsLoneStamp inside the file, IsFarEdgeStamp at its
//   first and last picture); such a picture stays in the file order,
//   untimed, and counts for no time.
// - The recording spans its earliest to its latest timed picture (a clock
//   set back puts the earliest in a later run).
// - A time shows the latest picture recorded at or before it; of pictures
//   recorded at the same time (the clock stepped back over it), the first
//   in file order. Before every picture: the earliest, first in file order.
// - The key frame of a time is that of the group of the picture it shows
//   (key seeks, exact seeks and exports start there); the group ends at the
//   next key frame in file order.
class CRecordingPictures {
public:
    struct Picture {
        // As recorded; for a damaged stamp, the time of the picture before
        // it (after it, for the file's first).
        std::int64_t timeMs = 0;
        std::uint64_t position = 0;  // byte position of its record
        std::uint32_t keyIndex = 0;  // index of its group's key frame (itself for a key frame)
        bool key = false;
        bool timed = true;  // false: its stamp is damage
    };
    // A byte range [from, to) of whole groups.
    using Range = std::pair<std::uint64_t, std::uint64_t>;

    // Builds the model: the video records in file order, then Finish.
    void Add(std::int64_t timeMs, std::uint64_t position, bool key);
    void Finish();
    // Walks the file's records by the reader's rules (headers only); nothing
    // when it holds no picture or the cancel flag is set, and with cheapOnly
    // for a file whose walk would read much (CKvxIndexScanner::WalkPictures).
    static std::optional<CRecordingPictures> Read(const std::string& path,
                                                  const std::atomic<bool>* cancel = nullptr,
                                                  bool cheapOnly = false, std::uint64_t recordsEnd = 0);
    // The pictures where a road tells them by their times: a file cheap to
    // walk read so; a longer one walked whole (WalkedWhole) unless its times
    // are taken to rise: a footer that holds names key frames rising in
    // time, or it has none and stepBackSeen is false. Nothing then, or when
    // cancelled: its key frames answer.
    static std::optional<CRecordingPictures> ReadByTimes(const std::string& path, const std::atomic<bool>* cancel,
                                                         std::uint64_t recordsEnd, bool stepBackSeen);
    // Read by a walk of a file too long to walk cheaply.
    bool WalkedWhole() const { return m_walkedWhole; }

    const std::vector<Picture>& InFileOrder() const { return m_pictures; }
    bool Empty() const { return !m_earliest; }
    std::int64_t EarliestMs() const { return m_earliest.value_or(0); }
    std::int64_t LatestMs() const { return m_latest.value_or(0); }
    // The picture a seek to timeMs shows (null when there is none).
    const Picture* ShownAt(std::int64_t timeMs) const;
    // The key frame of that picture's group; with next, the key frame after
    // it in file order, where its group ends (null when none). Before every
    // picture, the earliest picture's key frame either way.
    const Picture* KeyFrameAt(std::int64_t timeMs, bool next) const;
    const Picture& KeyOf(const Picture& picture) const { return m_pictures[picture.keyIndex]; }
    // The picture whose record starts at position (null when none does).
    const Picture* AtPosition(std::uint64_t position) const;
    // The bytes of a span [fromMs, toMs] as the export takes them: the
    // groups holding pictures recorded in it, as byte ranges in file order
    // (neighbouring groups joined; none when no picture was recorded in it);
    // the last group ends where the records end.
    std::vector<Range> GroupsIn(std::int64_t fromMs, std::int64_t toMs) const;
    // Every picture is timed and none was recorded before the one ahead of
    // it in the file: its key frames' times alone bound any span.
    bool TimesRise() const;
    // Where the records end (set by the walk that read the pictures).
    void SetRecordsEnd(std::uint64_t end) { m_recordsEnd = end; }

private:
    bool Damaged(std::size_t i) const;
    std::uint64_t GroupEnd(std::size_t keyIndex) const;

    std::vector<Picture> m_pictures;
    std::optional<std::int64_t> m_earliest;
    std::optional<std::int64_t> m_latest;
    std::uint64_t m_recordsEnd = 0;
    bool m_walkedWhole = false;
};

}  // namespace PLAY_MODULE
