#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/PlayModule/Source/KeyFrameIndex.h"
#include "Platform/PlayModule/Format/KvxIndexFooter.h"
#include "Platform/PlayModule/Format/KvxRecordHeader.h"

namespace PLAY_MODULE {

class CRecordingPictures;

// Builds the key-frame index of a ".kvx" file: from the key-frame footer
// its writer left, or else from its record headers. A file of small records
// is read in large blocks, in order (reading ahead beats reading headers
// alone there). In a file of large records, payloads are stepped over, never
// read (the kernel is told not to read ahead), and large files are scanned in
// slices at once, joined where their record chains meet. Records are found
// as the file reader finds them: damage is stepped over to the next sound
// header after it, a record cut off (its end followed by no marker, a sound
// header inside its length) gives way to the records inside it, a header
// inside a whole record taken is never read, and the records end where none
// starts within kvx::kMaxGapBytes after the last one.
class CKvxIndexScanner {
public:
    // Files of large records, of two slices or more, are scanned in slices at once.
    static constexpr std::uint64_t kSliceBytes = 8u << 20;

    // The footer's index when it holds, else Scan's.
    static bool Index(const std::string& path, CKeyFrameIndex& out, const std::atomic<bool>* cancel = nullptr);
    // The pictures of the file in order (CRecordingPictures), from a walk
    // of its record headers; false when cancelled or nothing was read, and
    // with cheapOnly, for a file of more than kCheapWalkRecords records, or
    // whose first 64 records' bytes bear out twice as many (then read header
    // by header, no more than each header, and bytes that are no record
    // searched as the reader searches them).
    // recordsEnd (0: unknown) bounds the walk where a reader found the records end.
    static bool WalkPictures(const std::string& path, CRecordingPictures& out,
                             const std::atomic<bool>* cancel = nullptr, bool cheapOnly = false,
                             std::uint64_t recordsEnd = 0);
    static constexpr std::uint64_t kCheapWalkRecords = 4096;
    // Whether a footer that holds names key frames whose times rise in file
    // order (read from the footer alone).
    enum class FooterOrder { NoFooter, Rising, NotRising };
    static FooterOrder FooterKeyFrameOrder(const std::string& path);
    // The index the footer names, when it holds, without walking the file;
    // recordsEnd: where the records end (the footer's table). A set stop
    // flag ends the footer's checks early (false).
    static bool FooterIndex(const std::string& path, CKeyFrameIndex& out, std::uint64_t& recordsEnd,
                            const std::atomic<bool>* stop = nullptr);
    // False when the file cannot be opened or holds no record; a set
    // cancel flag ends the scan early (false). sliceBytes 0: a file of small
    // records is read whole, in order; others in slices of kSliceBytes.
    static bool Scan(const std::string& path, CKeyFrameIndex& out,
                     const std::atomic<bool>* cancel = nullptr, std::uint64_t sliceBytes = 0);
    // Where the records read from the start end, when they end before pos
    // (a gap the reader does not pass, kvx::PastRecordsEnd); nothing when
    // they reach it.
    static std::optional<std::uint64_t> GapBefore(const std::string& path, std::uint64_t pos);
    // The end of a cut [from, to) of the file's records: to, or where the
    // last whole record read from `from` ends before it (a gap, damage or
    // a record cut off at the end follows it; for a range past the end of
    // the file, only a gap). A set cancel flag ends the read early (to).
    static std::uint64_t CutEnd(const std::string& path, std::uint64_t from, std::uint64_t to,
                                const std::atomic<bool>* cancel = nullptr);
    // Position of the key frame of timeMs (UTC ms) as the index names it
    // (KeyFrameAt), from the footer or else from the walk of every record
    // that builds the index (in slices at once): the clock may have put any
    // group at any time.
    static std::optional<std::uint64_t> FindKeyFrame(const std::string& path, std::int64_t timeMs);

    // KeyFrameAt over the entries (UTC ms) and the key frames the records
    // between two of them name; recordsEnd bounds the last one's group. A
    // set stop flag ends the walk of the group early (the entries' answer).
    static std::optional<CKeyFrameIndex::Entry> KeyFrameOnTheWay(const std::string& path,
                                                                 const std::vector<CKeyFrameIndex::Entry>& entries,
                                                                 std::int64_t timeMs, bool next,
                                                                 std::uint64_t recordsEnd,
                                                                 const std::atomic<bool>* stop = nullptr);

private:
    // The key frames near timeMs that the records from the key frame `from`
    // up to `before` name (a footer may leave some out): the last at or
    // before timeMs (from, when none later is), and the first after it.
    struct KeyFramesNear {
        CKeyFrameIndex::Entry atOrBefore;
        std::optional<CKeyFrameIndex::Entry> after;
    };
    struct Picture {
        std::int64_t timeMs;
        std::uint64_t position;
        bool key;
    };
    struct Slice {
        std::vector<CKeyFrameIndex::Entry> entries;
        std::vector<Picture> pictures;
        bool any = false;
        std::int64_t startTimeMs = 0;
        std::int64_t endTimeMs = 0;
        std::uint64_t firstPos = 0;  // first sound header of the slice
        std::uint64_t exitPos = 0;   // where its chain left the slice
        bool exitClean = false;      // right after a record it took, or at the end
        std::uint64_t recordsEnd = 0;  // where the last record it took ends
    };

    explicit CKvxIndexScanner(int fd, std::uint64_t size) : m_fd(fd), m_size(size), m_end(size) {}
    bool ReadFooter(CKeyFrameIndex& out);
    void AskForFooterRecords(const CKvxIndexFooter::Contents& footer) const;
    std::optional<CKvxIndexFooter> ReadNamedRecords(const CKvxIndexFooter::Contents& footer);
    void EndAtFooter();
    bool SmallRecords();
    bool Run(CKeyFrameIndex& out, const std::atomic<bool>* cancel, std::uint64_t sliceBytes);
    bool RunSlices(CKeyFrameIndex& out, int slices, const std::atomic<bool>* cancel, bool& joined);
    // The key frames' times by the pictures' model: a damaged stamp gives way.
    static void JudgeKeyTimes(const std::vector<Picture>& pictures, std::vector<CKeyFrameIndex::Entry>& entries);
    bool Walk(std::uint64_t pos, std::uint64_t stop, Slice& out, const std::atomic<bool>* cancel);
    bool PastRecordLimit(std::uint64_t records, std::uint64_t from, std::uint64_t pos) const;
    KeyFramesNear WalkKeyFrames(const CKeyFrameIndex::Entry& from, std::uint64_t before, std::int64_t timeMs);
    std::optional<std::uint64_t> RecordsEndBefore(std::uint64_t from, std::uint64_t to, bool wholeRecords = false);
    bool HeaderAt(std::uint64_t pos, KvxRecordHeader& header);
    std::optional<std::uint64_t> FindHeaderFrom(std::uint64_t from, std::uint64_t before);
    bool EndsWhole(const KvxRecordHeader& header, std::uint64_t end, std::uint64_t recordsEnd);
    std::optional<std::uint64_t> CutOffBy(std::uint64_t pos, const KvxRecordHeader& header);
    std::optional<std::uint64_t> NextRecord(std::uint64_t pos, std::uint64_t lastEnd, KvxRecordHeader& header);
    bool Window(std::uint64_t pos, std::size_t size);

    int m_fd;
    std::uint64_t m_size;
    std::uint64_t m_end;  // where the records end
    std::vector<std::uint8_t> m_window;
    std::uint64_t m_windowStart = 0;
    std::size_t m_windowSize = 0;
    bool m_blockReads = false;  // whole blocks, not headers alone
    const std::atomic<bool>* m_cancel = nullptr;  // ends RecordsEndBefore and the footer's checks early
    bool Cancelled(std::uint64_t step) const;
    std::uint64_t m_recordLimit = 0;  // a walk ends (false) past so many records, reading headers alone; 0: none
};

}  // namespace PLAY_MODULE
