#include "Platform/PlayModule/Source/KvxIndexScanner.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/PlayModule/Format/KvxIndexFooter.h"
#include "Platform/PlayModule/Format/ReadAt.h"
#include "Platform/PlayModule/Source/KeyFrameLookup.h"
#include "Platform/PlayModule/Source/RecordingPictures.h"

namespace PLAY_MODULE {

namespace {
constexpr std::size_t kHeaderRead = 1024;
constexpr std::size_t kPage = 4096;
constexpr std::size_t kSearchRead = 64u << 10;
// Below this mean record size, reading whole blocks beats reading headers.
constexpr std::uint64_t kSmallRecord = 64u << 10;
constexpr std::uint64_t kRecordsToJudge = 16;
constexpr std::size_t kBlockRead = 1u << 20;
constexpr int kMaxSlices = 32;
constexpr std::uint64_t kCancelEvery = 64;
// Where the records are small, a search for where they end follows this
// many records, then goes on from the first sound header in a window a
// stride ahead, so that it costs a few reads per stride. A gap of
// kvx::kMaxGapBytes holds a whole window, which holds no sound header:
// there the records are followed one by one again.
constexpr int kHopsPerStride = 1;
constexpr std::uint64_t kGapStride = 16u << 20;
constexpr std::uint64_t kGapWindow = kvx::kMaxGapBytes - kGapStride;

int OpenForHeaders(const std::string& path, std::uint64_t& size)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return -1;
    }
    size = static_cast<std::uint64_t>(st.st_size);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    return fd;
}
}  // namespace

bool CKvxIndexScanner::Scan(const std::string& path, CKeyFrameIndex& out,
                            const std::atomic<bool>* cancel, std::uint64_t sliceBytes)
{
    std::uint64_t size = 0;
    const int fd = OpenForHeaders(path, size);
    if (fd < 0) return false;
    const bool ok = CKvxIndexScanner(fd, size).Run(out, cancel, sliceBytes);
    ::close(fd);
    return ok;
}

bool CKvxIndexScanner::WalkPictures(const std::string& path, CRecordingPictures& out,
                                    const std::atomic<bool>* cancel, bool cheapOnly, std::uint64_t recordsEnd)
{
    std::uint64_t size = 0;
    const int fd = OpenForHeaders(path, size);
    if (fd < 0) return false;
    CKvxIndexScanner scanner(fd, size);
    scanner.EndAtFooter();
    if (recordsEnd > 0) scanner.m_end = std::min(scanner.m_end, recordsEnd);
    scanner.m_blockReads = !cheapOnly && scanner.SmallRecords();
    scanner.m_recordLimit = cheapOnly ? kCheapWalkRecords : 0;
    ::posix_fadvise(fd, 0, 0, scanner.m_blockReads ? POSIX_FADV_SEQUENTIAL : POSIX_FADV_RANDOM);
    Slice whole;
    const bool walked = scanner.Walk(0, scanner.m_end, whole, cancel);
    ::close(fd);
    if (!walked) return false;
    out = CRecordingPictures();
    for (const Picture& picture : whole.pictures) out.Add(picture.timeMs, picture.position, picture.key);
    out.Finish();
    out.SetRecordsEnd(whole.recordsEnd);
    return !out.Empty();
}

void CKvxIndexScanner::JudgeKeyTimes(const std::vector<Picture>& pictures,
                                     std::vector<CKeyFrameIndex::Entry>& entries)
{
    CRecordingPictures model;
    for (const Picture& picture : pictures) model.Add(picture.timeMs, picture.position, picture.key);
    model.Finish();
    for (CKeyFrameIndex::Entry& entry : entries)
        if (const auto* key = model.AtPosition(entry.position)) entry.timeMs = key->timeMs;
}

CKvxIndexScanner::FooterOrder CKvxIndexScanner::FooterKeyFrameOrder(const std::string& path)
{
    std::uint64_t size = 0;
    const int fd = OpenForHeaders(path, size);
    if (fd < 0) return FooterOrder::NoFooter;
    const auto footer = CKvxIndexFooter::ReadFrom(fd, size);
    ::close(fd);
    if (!footer || CKvxIndexFooter::MaySpanRecordsEnd(*footer)) return FooterOrder::NoFooter;
    const auto wentBack = [](const auto& a, const auto& b) { return b.timeMs < a.timeMs; };
    const auto& keys = footer->keyFrames;
    return std::adjacent_find(keys.begin(), keys.end(), wentBack) == keys.end() ? FooterOrder::Rising
                                                                                 : FooterOrder::NotRising;
}

bool CKvxIndexScanner::Index(const std::string& path, CKeyFrameIndex& out, const std::atomic<bool>* cancel)
{
    std::uint64_t size = 0;
    const int fd = OpenForHeaders(path, size);
    if (fd < 0) return false;
    CKvxIndexScanner scanner(fd, size);
    const bool cancelled = cancel && cancel->load();
    const bool ok = !cancelled && (scanner.ReadFooter(out) || scanner.Run(out, cancel, 0));
    ::close(fd);
    return ok;
}

bool CKvxIndexScanner::FooterIndex(const std::string& path, CKeyFrameIndex& out, std::uint64_t& recordsEnd,
                                   const std::atomic<bool>* stop)
{
    std::uint64_t size = 0;
    const int fd = OpenForHeaders(path, size);
    if (fd < 0) return false;
    CKvxIndexScanner scanner(fd, size);
    scanner.m_cancel = stop;
    const bool ok = scanner.ReadFooter(out);
    ::close(fd);
    if (ok) recordsEnd = scanner.m_end;
    return ok;
}

std::optional<std::uint64_t> CKvxIndexScanner::GapBefore(const std::string& path, std::uint64_t pos)
{
    std::uint64_t size = 0;
    const int fd = OpenForHeaders(path, size);
    if (fd < 0) return std::nullopt;
    CKvxIndexScanner scanner(fd, size);
    scanner.EndAtFooter();
    const auto end = scanner.RecordsEndBefore(0, pos);
    ::close(fd);
    return end;
}

std::uint64_t CKvxIndexScanner::CutEnd(const std::string& path, std::uint64_t from, std::uint64_t to,
                                      const std::atomic<bool>* cancel)
{
    std::uint64_t size = 0;
    const int fd = OpenForHeaders(path, size);
    if (fd < 0) return to;
    CKvxIndexScanner scanner(fd, size);
    scanner.m_cancel = cancel;
    scanner.EndAtFooter();
    // A range past the end of the file (it was cut since) is left to fail.
    const auto end = scanner.RecordsEndBefore(from, to, to <= size);
    ::close(fd);
    return end ? std::max(from, *end) : to;
}

std::optional<std::uint64_t> CKvxIndexScanner::FindKeyFrame(const std::string& path, std::int64_t timeMs)
{
    std::uint64_t size = 0;
    const int fd = OpenForHeaders(path, size);
    if (fd < 0) return std::nullopt;
    CKvxIndexScanner scanner(fd, size);
    std::optional<std::uint64_t> found;
    CKeyFrameIndex index;
    if (scanner.ReadFooter(index)) {
        const auto* key = KeyFrameAt(index.entries, timeMs, false);
        found = scanner.WalkKeyFrames(*key, NextPosition(index.entries, key, scanner.m_end), timeMs)
                    .atOrBefore.position;
    } else if (scanner.Run(index, nullptr, kSliceBytes) && !index.entries.empty()) {
        // Any group may hold the time, wherever the clock put it: every key
        // frame is read, as the index's walk reads them, in slices at once
        // whatever the records' size (a seek waits on it).
        found = KeyFrameAt(index.entries, timeMs, false)->position;
    }
    ::close(fd);
    return found;
}

std::optional<CKeyFrameIndex::Entry> CKvxIndexScanner::KeyFrameOnTheWay(const std::string& path,
                                                                       const std::vector<CKeyFrameIndex::Entry>& entries,
                                                                       std::int64_t timeMs, bool next,
                                                                       std::uint64_t recordsEnd,
                                                                       const std::atomic<bool>* stop)
{
    const CKeyFrameIndex::Entry* key = KeyFrameAt(entries, timeMs, false);
    if (!key) return std::nullopt;
    if (key->timeMs > timeMs) return *key;  // every key frame is later
    const CKeyFrameIndex::Entry* following = KeyFrameAt(entries, timeMs, true);
    KeyFramesNear near{*key, following ? std::optional(*following) : std::nullopt};
    std::uint64_t size = 0;
    if (const int fd = OpenForHeaders(path, size); fd >= 0) {
        CKvxIndexScanner scanner(fd, size);
        scanner.m_cancel = stop;
        const KeyFramesNear read = scanner.WalkKeyFrames(*key, NextPosition(entries, key, recordsEnd), timeMs);
        ::close(fd);
        near.atOrBefore = read.atOrBefore;
        near.after = read.after ? read.after : near.after;
    }
    return next ? near.after : near.atOrBefore;
}

// Follows the records from the key frame `from` by the reader's rules up to
// `before`, or up to the first key frame after timeMs.
CKvxIndexScanner::KeyFramesNear CKvxIndexScanner::WalkKeyFrames(const CKeyFrameIndex::Entry& from,
                                                                std::uint64_t before, std::int64_t timeMs)
{
    KeyFramesNear near{from, std::nullopt};
    KvxRecordHeader header;
    std::uint64_t pos = from.position;
    std::uint64_t lastEnd = pos;
    for (std::uint64_t step = 0; pos < std::min(before, m_end) && !Cancelled(step); ++step) {
        const auto next = NextRecord(pos, lastEnd, header);
        if (!next) break;
        if (*next != pos) {
            pos = *next;
            continue;
        }
        if (header.IsKeyFrame() && pos != from.position) {
            if (header.timeMs > timeMs) {
                near.after = CKeyFrameIndex::Entry{header.timeMs, pos};
                break;
            }
            near.atOrBefore = {header.timeMs, pos};
        }
        pos = lastEnd = pos + kvx::kHeaderSize + header.payloadSize;
    }
    return near;
}

// The index in the footer, when its checks hold and it names the records
// of this file as they are, and its key frames stand close enough that
// the records cannot end between two of them; with the key frames of its
// last group that it left out, read on the way.
bool CKvxIndexScanner::ReadFooter(CKeyFrameIndex& out)
{
    const auto footer = CKvxIndexFooter::ReadFrom(m_fd, m_size);
    if (!footer || CKvxIndexFooter::MaySpanRecordsEnd(*footer)) return false;
    CKeyFrameIndex index;
    index.container = CKeyFrameIndex::Container::Kvx;
    index.absoluteTimes = true;
    index.fileSize = m_size;
    index.startTimeMs = footer->trailer.startTimeMs;
    index.endTimeMs = footer->trailer.endTimeMs;
    index.entries.reserve(footer->keyFrames.size());
    for (const auto& key : footer->keyFrames) index.entries.push_back({key.timeMs, key.position});
    if (!index.IsSound()) return false;
    AskForFooterRecords(*footer);
    const auto read = ReadNamedRecords(*footer);
    if (!read || !read->DescribesPart(*footer)) return false;
    // Key frames of its last group that it left out were read: no walk reads them again.
    index.entries.clear();
    for (const auto& key : read->KeyFrames()) index.entries.push_back({key.timeMs, key.position});
    m_end = footer->trailer.tableOffset;
    out = std::move(index);
    return true;
}

// The kernel starts reading the pages the footer's checks read, all at
// once, instead of one after the other as they are asked for.
void CKvxIndexScanner::AskForFooterRecords(const CKvxIndexFooter::Contents& footer) const
{
    for (const auto& key : footer.keyFrames)
        ::posix_fadvise(m_fd, off_t(key.position), off_t(kvx::kHeaderSize), POSIX_FADV_WILLNEED);
    const std::uint64_t lastKey = footer.keyFrames.back().position;
    ::posix_fadvise(m_fd, off_t(lastKey), off_t(footer.trailer.tableOffset - lastKey), POSIX_FADV_WILLNEED);
}

// Reads the records the footer names (its key frames, and the records of
// the last group up to the table) and notes them, to judge the footer on
// them as the watermark check does on all: a footer that leaves out a key
// frame read, the first included, or whose latest time lies in an earlier
// group, does not describe them. Nothing when a key frame named is no key
// frame with a marker after it (the reader may find it cut off), or the
// chain of the last group does not reach the table. A last group of small
// records is read in blocks.
std::optional<CKvxIndexFooter> CKvxIndexScanner::ReadNamedRecords(const CKvxIndexFooter::Contents& footer)
{
    CKvxIndexFooter read;
    KvxRecordHeader header;
    const std::uint64_t table = footer.trailer.tableOffset;
    std::vector<std::pair<KvxRecordHeader, std::uint64_t>> keys;
    keys.reserve(footer.keyFrames.size());
    for (std::size_t i = 0; i + 1 < footer.keyFrames.size(); ++i) {
        const std::uint64_t pos = footer.keyFrames[i].position;
        if (Cancelled(i) || !HeaderAt(pos, header)) return std::nullopt;
        read.NoteApart(header, pos);
        keys.emplace_back(header, pos + kvx::kHeaderSize + header.payloadSize);
    }
    // The pages after the key frames are asked for at once, as their headers were.
    for (const auto& key : keys)
        ::posix_fadvise(m_fd, off_t(key.second), off_t(kvx::kHeaderSize), POSIX_FADV_WILLNEED);
    for (const auto& [key, end] : keys)
        if (!EndsWhole(key, end, table)) return std::nullopt;
    const std::uint64_t lastKey = footer.keyFrames.back().position;
    std::uint64_t records = 0;
    for (std::uint64_t pos = lastKey; pos < table; pos += kvx::kHeaderSize + header.payloadSize) {
        if (records == kRecordsToJudge) m_blockReads = (pos - lastKey) / records < kSmallRecord;
        if (Cancelled(records++) || table - pos < kvx::kHeaderSize || !HeaderAt(pos, header) ||
            header.payloadSize > table - pos - kvx::kHeaderSize)
            return std::nullopt;
        read.NoteApart(header, pos);
    }
    return read;
}

// Whether the record with header that ends at end is whole for the reader
// (not cut off by one inside it), judged on the bytes after it as the
// reader judges them (KvxRecordHeader::EndsWholeBefore).
bool CKvxIndexScanner::EndsWhole(const KvxRecordHeader& header, std::uint64_t end, std::uint64_t recordsEnd)
{
    if (end > recordsEnd) return false;
    const auto after = static_cast<std::size_t>(std::min<std::uint64_t>(recordsEnd - end, kvx::kHeaderSize));
    if (after == 0) return true;
    if (!Window(end, after)) return false;
    return header.EndsWholeBefore(m_window.data() + (end - m_windowStart), after);
}

// Looked at every kCancelEvery steps of a walk.
bool CKvxIndexScanner::Cancelled(std::uint64_t step) const
{
    return m_cancel && step % kCancelEvery == 0 && m_cancel->load(std::memory_order_relaxed);
}

// Records end at the table of a footer that holds, as for the reader, so
// that a walk never takes the footer's bytes for damage after a record.
void CKvxIndexScanner::EndAtFooter()
{
    const auto footer = CKvxIndexFooter::ReadFrom(m_fd, m_size);
    m_end = footer ? footer->trailer.tableOffset : m_size;
}

// Makes [pos, pos + size) readable from m_window, as far as the file goes.
// Reads stop at a page end, so a header costs one page of the file.
bool CKvxIndexScanner::Window(std::uint64_t pos, std::size_t size)
{
    if (pos >= m_windowStart && pos + size <= m_windowStart + m_windowSize) return true;
    const std::size_t toPageEnd = kPage - static_cast<std::size_t>(pos % kPage);
    const std::size_t headerRead = m_recordLimit ? size : std::min(kHeaderRead, toPageEnd);
    const std::size_t want = std::max(size, m_blockReads ? kBlockRead : headerRead);
    if (m_window.size() < want) m_window.resize(std::max(want, kHeaderRead));
    const ssize_t n = ReadAt(m_fd, m_window.data(), want, pos);
    m_windowStart = pos;
    m_windowSize = n > 0 ? static_cast<std::size_t>(n) : 0;
    return m_windowSize >= size;
}
bool CKvxIndexScanner::HeaderAt(std::uint64_t pos, KvxRecordHeader& header)
{
    if (pos + kvx::kHeaderSize > m_end || !Window(pos, kvx::kHeaderSize)) return false;
    return header.Decode(m_window.data() + (pos - m_windowStart));
}

// The first sound header that starts in [from, before); its bytes may run
// past before, up to where the records end. Holes of the file are not read.
std::optional<std::uint64_t> CKvxIndexScanner::FindHeaderFrom(std::uint64_t from, std::uint64_t before)
{
    before = std::min(before, m_end);
    std::vector<std::uint8_t> block(kSearchRead);
    while ((from = DataFrom(m_fd, from, before)) < before && from + kvx::kHeaderSize <= m_end) {
        const ssize_t n = ReadAt(m_fd, block.data(), kSearchRead, from);
        if (n < 4) return std::nullopt;
        const std::size_t starts =
            static_cast<std::size_t>(std::min<std::uint64_t>(std::uint64_t(n) - 3, before - from));
        for (std::size_t i = 0; i < starts; ++i) {
            const void* hit = std::memchr(block.data() + i, kvx::kMarker[0], starts - i);
            if (!hit) break;
            i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - block.data());
            KvxRecordHeader header;
            if (KvxRecordHeader::StartsWithMarker(block.data() + i) && HeaderAt(from + i, header)) return from + i;
        }
        from += starts;
    }
    return std::nullopt;
}

// Where reading goes on after the record at pos (sound, within the records)
// when another record cut it off: at the first sound header inside its
// claimed length, when it does not end whole. As the reader.
std::optional<std::uint64_t> CKvxIndexScanner::CutOffBy(std::uint64_t pos, const KvxRecordHeader& header)
{
    const std::uint64_t end = pos + kvx::kHeaderSize + header.payloadSize;
    if (EndsWhole(header, end, m_end)) return std::nullopt;
    return FindHeaderFrom(pos + kvx::kHeaderSize, end);
}

bool CKvxIndexScanner::Run(CKeyFrameIndex& out, const std::atomic<bool>* cancel, std::uint64_t sliceBytes)
{
    out = CKeyFrameIndex{};
    out.container = CKeyFrameIndex::Container::Kvx;
    out.absoluteTimes = true;
    out.fileSize = m_size;
    EndAtFooter();
    m_blockReads = SmallRecords();
    ::posix_fadvise(m_fd, 0, 0, m_blockReads ? POSIX_FADV_SEQUENTIAL : POSIX_FADV_RANDOM);
    if (sliceBytes == 0) sliceBytes = m_blockReads ? m_end + 1 : kSliceBytes;
    int slices = static_cast<int>(std::min<std::uint64_t>(kMaxSlices, m_end / sliceBytes));
    // Slices of a damaged tail would each search it for a record: walk alone.
    if (slices > 1 && !FindHeaderFrom(m_end - std::min(m_end, kvx::kMaxGapBytes), m_end)) slices = 0;
    bool joined = false;
    if (slices > 1) {
        const bool any = RunSlices(out, slices, cancel, joined);
        if (joined || (cancel && cancel->load())) return any && joined;
        out.entries.clear();
    }
    Slice whole;
    if (!Walk(0, m_end, whole, cancel)) return false;
    JudgeKeyTimes(whole.pictures, whole.entries);
    out.entries = std::move(whole.entries);
    out.startTimeMs = whole.startTimeMs;
    out.endTimeMs = whole.endTimeMs;
    return whole.any;
}

// Each slice walks from its first sound header on its own thread; the
// slices make one scan when each chain leaves its slice at the next one's
// first header. Otherwise (damage at a seam) joined stays false.
bool CKvxIndexScanner::RunSlices(CKeyFrameIndex& out, int count, const std::atomic<bool>* cancel,
                                 bool& joined)
{
    std::vector<Slice> slices(static_cast<std::size_t>(count));
    std::vector<char> walked(slices.size(), 0);
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < slices.size(); ++i) {
            threads.emplace_back([&, i] {
                CKvxIndexScanner scanner(m_fd, m_size);
                scanner.m_end = m_end;
                scanner.m_blockReads = m_blockReads;
                const std::uint64_t begin = m_end / slices.size() * i;
                const std::uint64_t end = i + 1 == slices.size() ? m_end : begin + m_end / slices.size();
                const auto first = i == 0 ? std::optional<std::uint64_t>(0)
                                          : scanner.FindHeaderFrom(begin, begin + kvx::kMaxGapBytes);
                slices[i].firstPos = slices[i].exitPos = first ? *first : m_end;
                walked[i] = slices[i].firstPos >= end || scanner.Walk(slices[i].firstPos, end, slices[i], cancel);
            });
        }
    }
    joined = std::all_of(walked.begin(), walked.end(), [](char w) { return w != 0; });
    for (std::size_t i = 0; joined && i + 1 < slices.size(); ++i)
        joined = slices[i].exitClean && slices[i].exitPos == slices[i + 1].firstPos;
    if (!joined) return false;
    bool any = false;
    std::vector<Picture> pictures;
    for (Slice& slice : slices) {
        if (!slice.any) continue;
        if (!any) out.startTimeMs = slice.startTimeMs;
        out.endTimeMs = any ? std::max(out.endTimeMs, slice.endTimeMs) : slice.endTimeMs;
        out.entries.insert(out.entries.end(), slice.entries.begin(), slice.entries.end());
        pictures.insert(pictures.end(), slice.pictures.begin(), slice.pictures.end());
        any = true;
    }
    JudgeKeyTimes(pictures, out.entries);
    return any;
}

// Follows the record chain from pos until it reaches stop, record by
// record, by the reader's rules; false when cancelled.
bool CKvxIndexScanner::Walk(std::uint64_t pos, std::uint64_t stop, Slice& out,
                            const std::atomic<bool>* cancel)
{
    KvxRecordHeader header;
    const std::uint64_t from = pos;
    std::uint64_t lastEnd = pos;
    for (std::uint64_t records = 1; pos < m_end && pos < stop; ++records) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return false;
        if (m_recordLimit && PastRecordLimit(records, from, pos))
            return false;
        const auto next = NextRecord(pos, lastEnd, header);
        if (!next) {
            pos = m_end;
            break;
        }
        if (*next != pos) {
            pos = *next;
            continue;
        }
        if (header.IsKeyFrame()) out.entries.push_back({header.timeMs, pos});
        if (header.kind == kvx::RecordKind::Video) out.pictures.push_back({header.timeMs, pos, header.IsKeyFrame()});
        if (!out.any) out.startTimeMs = header.timeMs;
        out.endTimeMs = out.any ? std::max(out.endTimeMs, header.timeMs) : header.timeMs;
        out.any = true;
        pos = lastEnd = pos + kvx::kHeaderSize + header.payloadSize;
    }
    out.exitPos = pos;
    out.exitClean = pos == lastEnd || pos >= m_end;
    out.recordsEnd = lastEnd;
    return true;
}

// Past the limit, or the first records' bytes bear out a file of more
// than twice as many records: a large file is given up early.
bool CKvxIndexScanner::PastRecordLimit(std::uint64_t records, std::uint64_t from, std::uint64_t pos) const
{
    constexpr std::uint64_t kSampleRecords = 64;
    if (records == kSampleRecords + 1)
        return (m_end - from) / 2 / m_recordLimit > (pos - from) / kSampleRecords;
    return records > m_recordLimit;
}

// pos when a whole record starts there (its header in header); else where
// to look next: the next sound header after damage at pos, or, in a record
// that was cut off, the one inside it; nothing when the records end (no
// record starts within kvx::kMaxGapBytes after lastEnd).
std::optional<std::uint64_t> CKvxIndexScanner::NextRecord(std::uint64_t pos, std::uint64_t lastEnd,
                                                          KvxRecordHeader& header)
{
    if (kvx::PastRecordsEnd(lastEnd, pos)) return std::nullopt;
    const std::uint64_t before = lastEnd + kvx::kMaxGapBytes;
    if (!HeaderAt(pos, header) || header.payloadSize > m_end - pos - kvx::kHeaderSize)
        return FindHeaderFrom(pos + 1, before);
    if (const auto inner = CutOffBy(pos, header)) return inner;
    return pos;
}

// Where the records read from `from` end (kvx::PastRecordsEnd) when they
// end before `to`; nothing when they reach it or the end of the file. With
// wholeRecords, also the end of the last record read when bytes that are no
// whole record follow it up to `to` (damage, a record cut off at the end).
// Large records are followed one by one; small ones are
// followed kHopsPerStride at a time, then taken up again at the first sound
// header a stride ahead, as long as its window holds one.
std::optional<std::uint64_t> CKvxIndexScanner::RecordsEndBefore(std::uint64_t from, std::uint64_t to,
                                                                bool wholeRecords)
{
    to = std::min(to, m_end);
    std::uint64_t pos = from;
    std::uint64_t lastEnd = from;
    std::uint64_t closeUntil = from;  // records are followed one by one up to here
    KvxRecordHeader header;
    for (int hops = 0; pos < to; ++hops) {
        if (m_cancel && hops % kHopsPerStride == 0 && m_cancel->load()) return std::nullopt;
        if (hops >= kHopsPerStride && pos >= closeUntil && to - pos > kGapStride + kGapWindow) {
            hops = 0;
            const std::uint64_t window = pos + kGapStride;
            // A record found there lies within kMaxGapBytes of any end before it.
            if (const auto ahead = FindHeaderFrom(window, window + kGapWindow)) {
                pos = lastEnd = *ahead;
                continue;
            }
            closeUntil = window + kGapWindow;
        }
        const auto next = NextRecord(pos, lastEnd, header);
        if (!next) return wholeRecords || kvx::PastRecordsEnd(lastEnd, m_end) ? std::optional(lastEnd) : std::nullopt;
        if (*next != pos) pos = *next;
        else pos = lastEnd = pos + kvx::kHeaderSize + header.payloadSize;
    }
    return wholeRecords && lastEnd < to ? std::optional(lastEnd) : std::nullopt;
}

// Judged on the first records of the file.
bool CKvxIndexScanner::SmallRecords()
{
    std::uint64_t pos = 0;
    std::uint64_t records = 0;
    KvxRecordHeader header;
    while (records < kRecordsToJudge && HeaderAt(pos, header) &&
           header.payloadSize <= m_end - pos - kvx::kHeaderSize) {
        pos += kvx::kHeaderSize + header.payloadSize;
        ++records;
    }
    return records == 0 || pos / records < kSmallRecord;
}

}  // namespace PLAY_MODULE
