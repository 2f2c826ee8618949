/*
 * Walks a recording record by record with its own loop, then checks the program's reader,
 * scanners, index, key-frame search, end time and cut ends against that walk. FileBytes reads the
 * file lazily up to the footer's table offset, or to the file's end when no footer reads.
 * ReferenceWalk steps from header to header and resyncs over damage. Each Compare function returns
 * one text line per disagreement. FastPathDisagreement walks once and joins every comparison, so
 * an empty string means they all agreed.
 */
#include "Platform/PlayModule/Support/KvxReferenceWalk.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/PlayModule/Format/KvxFileReader.h"
#include "Platform/PlayModule/Format/KvxIndexFooter.h"
#include "Platform/PlayModule/Source/KvxIndexScanner.h"
#include "Platform/PlayModule/Source/KvxMediaSource.h"
#include "Platform/PlayModule/Source/RecordingPictures.h"

using namespace PLAY_MODULE;

namespace PLAY_MODULE_TEST {

namespace {

// The bytes of a file up to where the walk has looked, read as it goes.
class FileBytes {
public:
    explicit FileBytes(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        struct stat st {};
        if (m_fd >= 0 && ::fstat(m_fd, &st) == 0) m_size = std::uint64_t(st.st_size);
        // m_end stops the walk before the footer's table, so the table and trailer are never taken
        // for records.
        const auto footer = m_fd >= 0 ? CKvxIndexFooter::ReadFrom(m_fd, m_size) : std::nullopt;
        m_end = footer ? footer->trailer.tableOffset : m_size;
    }
    ~FileBytes()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    std::uint64_t End() const { return m_end; }

    bool SoundHeaderAt(std::uint64_t pos, KvxRecordHeader& header)
    {
        return pos + kvx::kHeaderSize <= m_end && Load(pos + kvx::kHeaderSize) && header.Decode(&m_bytes[pos]);
    }
    // Whether the record with header that ends at pos is whole, judged on the bytes after it.
    bool EndsWholeAt(const KvxRecordHeader& header, std::uint64_t pos)
    {
        // At most one header's length after the record is examined, fewer near m_end. A failed
        // read counts as whole, so the file's last record is kept.
        const auto after = std::size_t(std::min<std::uint64_t>(m_end - pos, kvx::kHeaderSize));
        return !Load(pos + after) || header.EndsWholeBefore(m_bytes.data() + pos, after);
    }

private:
    bool Load(std::uint64_t upTo)
    {
        // Grows the buffer in 1 MiB reads until upTo bytes are held. A short read trims the buffer
        // and returns false, and a later call tries again from there.
        while (m_bytes.size() < upTo) {
            const std::size_t have = m_bytes.size();
            m_bytes.resize(have + (1u << 20));
            const ssize_t n = ::pread(m_fd, m_bytes.data() + have, 1u << 20, off_t(have));
            m_bytes.resize(have + std::size_t(std::max<ssize_t>(n, 0)));
            if (n <= 0) return false;
        }
        return true;
    }

    int m_fd;
    std::uint64_t m_size = 0;
    std::uint64_t m_end = 0;
    std::vector<std::uint8_t> m_bytes;
};

// The first position in [from, before) where a sound header starts; before when none does.
std::uint64_t FirstSoundHeader(FileBytes& bytes, std::uint64_t from, std::uint64_t before)
{
    KvxRecordHeader header;
    for (std::uint64_t pos = from; pos < before; ++pos)
        if (bytes.SoundHeaderAt(pos, header)) return pos;
    return before;
}

std::string Describe(const char* what, std::uint64_t got, std::uint64_t want)
{
    std::ostringstream text;
    text << what << ": " << std::int64_t(got) << " instead of " << std::int64_t(want) << "\n";
    return text.str();
}

// A walk names a key frame whose stamp is damage by the time of the picture
// before it, as the pictures' model judges it; a footer names it as written.
std::string CompareIndex(const char* what, bool ok, const CKeyFrameIndex& index,
                         const std::vector<ReferenceRecord>& records, std::optional<std::int64_t> latestNamed = {},
                         bool fromFooter = false)
{
    // When the scan failed or the walk found nothing, the two agree only if both did; a mismatch
    // is printed as 0 or 1.
    if (!ok || records.empty())
        return ok == !records.empty() ? "" : Describe(what, ok, !records.empty());
    CRecordingPictures judged;
    for (const auto& record : records)
        if (record.header.kind == kvx::RecordKind::Video)
            judged.Add(record.header.timeMs, record.position, record.header.IsKeyFrame());
    judged.Finish();
    std::vector<CKeyFrameIndex::Entry> keys;
    std::int64_t latest = records.front().header.timeMs;
    for (const auto& record : records) {
        latest = std::max(latest, record.header.timeMs);
        // Key-frame times come from the picture model's judgement of each video record, which can
        // differ from a damaged header stamp. An index taken from a footer keeps the written
        // stamps.
        const auto* picture = fromFooter ? nullptr : judged.AtPosition(record.position);
        if (record.header.IsKeyFrame())
            keys.push_back({picture ? picture->timeMs : record.header.timeMs, record.position});
    }
    std::string out;
    if (index.entries.size() != keys.size())
        out += Describe(what, index.entries.size(), keys.size());
    // The loop stops at the first differing entry and does not run when the counts differ, so
    // neither list is indexed past its end.
    for (std::size_t i = 0; out.empty() && i < keys.size(); ++i) {
        if (index.entries[i].position != keys[i].position)
            out += Describe(what, index.entries[i].position, keys[i].position);
        else if (index.entries[i].timeMs != keys[i].timeMs)
            out += Describe("time of a key frame by the", std::uint64_t(index.entries[i].timeMs),
                            std::uint64_t(keys[i].timeMs));
    }
    if (index.startTimeMs != records.front().header.timeMs)
        out += Describe(what, index.startTimeMs, records.front().header.timeMs);
    // The expected end is the latest stamp of any record kind, unless the footer named another.
    latest = latestNamed.value_or(latest);
    if (index.endTimeMs != latest) out += Describe(what, index.endTimeMs, latest);
    return out;
}

// The index is the one the file's footer gives.
bool TakenFromFooter(const std::string& path, const CKeyFrameIndex& index)
{
    CKeyFrameIndex footer;
    std::uint64_t recordsEnd = 0;
    return CKvxIndexScanner::FooterIndex(path, footer, recordsEnd) && footer.entries == index.entries;
}

// The latest time a footer names, when the index came from it: a record of
// an earlier group with a later time is seen by a walk only (docs/kvx-format.md).
std::optional<std::int64_t> FooterLatestTime(const std::string& path, const CKeyFrameIndex& index)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    const auto footer = ::fstat(fd, &st) == 0 ? CKvxIndexFooter::ReadFrom(fd, std::uint64_t(st.st_size)) : std::nullopt;
    ::close(fd);
    // The footer's end time is given only when its key-frame positions and end time match the
    // index; otherwise the walk's latest time is used.
    if (!footer || footer->keyFrames.size() != index.entries.size() ||
        footer->trailer.endTimeMs != index.endTimeMs)
        return std::nullopt;
    for (std::size_t i = 0; i < index.entries.size(); ++i)
        if (footer->keyFrames[i].position != index.entries[i].position) return std::nullopt;
    return footer->trailer.endTimeMs;
}

std::string CompareReader(const std::string& path, const std::vector<ReferenceRecord>& records)
{
    CKvxFileReader reader;
    KvxRecord record;
    std::size_t count = 0;
    // Each record read must sit at the walk's position of the same rank. Reading more records than
    // were walked, or fewer, is reported.
    for (bool open = reader.Open(path); open && reader.ReadNext(record); ++count)
        if (count >= records.size() || record.offset != records[count].position)
            return Describe("record read at", record.offset, count < records.size() ? records[count].position : 0);
    return count == records.size() ? "" : Describe("records read", count, records.size());
}

template <typename Key>
bool Rising(const std::vector<ReferenceRecord>& records, Key key)
{
    std::int64_t last = INT64_MIN;
    for (const auto& record : records) {
        if (!key(record)) continue;
        if (record.header.timeMs <= last) return false;
        last = record.header.timeMs;
    }
    return true;
}

bool IsVideo(const ReferenceRecord& record) { return record.header.kind == kvx::RecordKind::Video; }
bool IsKey(const ReferenceRecord& record) { return record.header.IsKeyFrame(); }

// The key frame found without an index, at and just before the first,
// a middle and the last key frame.
std::string CompareFoundKeyFrames(const std::string& path, const std::vector<ReferenceRecord>& records)
{
    std::vector<const ReferenceRecord*> keys;
    for (const auto& record : records)
        if (IsKey(record)) keys.push_back(&record);
    if (keys.empty() || !Rising(records, IsKey)) return {};
    std::string out;
    for (const std::size_t i : {std::size_t(0), keys.size() / 2, keys.size() - 1}) {
        for (const std::int64_t delta : {-1, 0}) {
            const std::int64_t time = keys[i]->header.timeMs + delta;
            // Just before a key frame, the previous one is expected; before the first, the first
            // itself is still expected. With keys at 0, 1000 and 2000, a search for the middle one
            // at 999 wants the key at 0, and at 1000 it wants itself.
            const std::size_t want = delta < 0 && i > 0 ? i - 1 : i;
            const auto found = CKvxIndexScanner::FindKeyFrame(path, time);
            if (found != keys[want]->position)
                out += Describe("key frame found", found.value_or(UINT64_MAX), keys[want]->position);
        }
    }
    return out;
}

// The end the open reads: one frame after the latest picture.
std::string CompareEndTime(const std::string& path, const std::vector<ReferenceRecord>& records)
{
    CKvxMediaSource source(nullptr);
    if (!Rising(records, IsVideo) || !source.Open(path)) return {};
    std::int64_t latest = source.OwnStartTimeMs();
    for (const auto& record : records)
        if (IsVideo(record)) latest = std::max(latest, record.header.timeMs);
    const std::int64_t end = source.OwnStartTimeMs() + source.DurationMs();
    // The end is one frame past the latest video stamp, with the frame length truncated to whole
    // ms. At 25 fps that is 1000 / 25 = 40, so a latest stamp of 3960 wants 4000.
    const std::int64_t want = latest + std::int64_t(1000.0 / source.FrameRate());
    return end == want ? "" : Describe("end time", std::uint64_t(end), std::uint64_t(want));
}

// Where an export's cut ends, from the start and from the middle key frame
// to the end of the file: where the last record ends when bytes that are no
// records follow it, else the end of the file (a footer included).
std::string CompareCutEnds(const std::string& path, const std::vector<ReferenceRecord>& records)
{
    std::uint64_t size = 0;
    const FileBytes bytes(path);
    if (struct stat st {}; ::stat(path.c_str(), &st) == 0) size = std::uint64_t(st.st_size);
    const std::uint64_t last = records.empty() ? 0 : records.back().position + kvx::kHeaderSize +
                                                         records.back().header.payloadSize;
    // A last record ending before the walk's end means non-record bytes follow it, so the cut
    // stops at the record. Otherwise the cut runs to the file's end, footer included.
    const std::uint64_t want = last < bytes.End() ? last : size;
    std::vector<std::uint64_t> froms{0};
    // The second start is the first key frame at or after the middle record, if there is one. A
    // start past want is expected to end where it starts.
    for (std::size_t i = records.size() / 2; i < records.size(); ++i)
        if (IsKey(records[i])) {
            froms.push_back(records[i].position);
            break;
        }
    std::string out;
    for (const std::uint64_t from : froms)
        if (const std::uint64_t end = CKvxIndexScanner::CutEnd(path, from, size); end != std::max(want, from))
            out += Describe("cut end", end, want);
    return out;
}

}  // namespace

std::vector<ReferenceRecord> ReferenceWalk(const std::string& path)
{
    FileBytes bytes(path);
    const std::uint64_t end = bytes.End();
    std::vector<ReferenceRecord> records;
    std::uint64_t lastEnd = 0;
    std::uint64_t pos = 0;
    // The walk stops at its end, or where kvx::PastRecordsEnd judges pos too far past the last
    // whole record.
    while (pos < end && !kvx::PastRecordsEnd(lastEnd, pos)) {
        // Resync searches never reach more than kMaxGapBytes past the last accepted record's end,
        // nor past the walk's end.
        const std::uint64_t before = std::min(end, lastEnd + kvx::kMaxGapBytes);
        KvxRecordHeader header;
        if (!bytes.SoundHeaderAt(pos, header) || header.payloadSize > end - pos - kvx::kHeaderSize) {
            // When no valid header is here, or its payload would run past the end, the walk moves
            // to the next header start in range. When there is none, it moves to before, which can
            // end the loop.
            pos = FirstSoundHeader(bytes, pos + 1, before);
            continue;
        }
        const std::uint64_t recordEnd = pos + kvx::kHeaderSize + header.payloadSize;
        // When the record does not end cleanly and a header starts inside its payload, the record
        // is taken as cut short and the walk resumes at that inner header. With no inner header,
        // the record is kept.
        if (!bytes.EndsWholeAt(header, recordEnd)) {
            const std::uint64_t inner = FirstSoundHeader(bytes, pos + kvx::kHeaderSize, recordEnd);
            if (inner < recordEnd) {
                pos = inner;
                continue;
            }
        }
        records.push_back({pos, header});
        // lastEnd moves only on accepted records, so resync bounds count from the last good one.
        pos = lastEnd = recordEnd;
    }
    return records;
}

std::string WalkDisagreement(const std::string& path, const std::vector<ReferenceRecord>& records)
{
    std::string out = CompareReader(path, records);
    CKeyFrameIndex index;
    bool ok = CKvxIndexScanner::Scan(path, index);
    out += CompareIndex("walk", ok, index, records);
    // The same scan runs again with 1u << 20 as its last argument and is reported as the walk in
    // slices; both scans must match the walk.
    ok = CKvxIndexScanner::Scan(path, index, nullptr, 1u << 20);
    out += CompareIndex("walk in slices", ok, index, records);
    return out;
}

std::string FastPathDisagreement(const std::string& path)
{
    const auto records = ReferenceWalk(path);
    std::string out = WalkDisagreement(path, records);
    CKeyFrameIndex index;
    const bool ok = CKvxIndexScanner::Index(path, index);
    // The index may come from the footer, so its end time and key-frame times are checked against
    // what the footer names, not against the walk's judgement.
    out += CompareIndex("index", ok, index, records, FooterLatestTime(path, index), TakenFromFooter(path, index));
    out += CompareFoundKeyFrames(path, records);
    out += CompareEndTime(path, records);
    out += CompareCutEnds(path, records);
    return out;
}

}  // namespace PLAY_MODULE_TEST
