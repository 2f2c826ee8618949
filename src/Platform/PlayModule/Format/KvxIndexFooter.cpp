/*
 * Builds and reads the key-frame footer. On the writing side, Note, NoteRecords and NoteApart
 * record key frames, start and latest times, and where the last record ends; any record that
 * breaks file order spoils the footer. Encode then writes the table and a 48-byte trailer carrying
 * a CRC. On the reading side, ReadFrom decodes the trailer, checks a sample of entries against the
 * records they name, streams the table in parts and checks the CRC. FromBytes checks a footer held
 * in memory. Describes and DescribesPart compare a footer with the records noted.
 */
#include "Platform/PlayModule/Format/KvxIndexFooter.h"

#include <algorithm>
#include <cstring>

#include "Platform/PlayModule/Format/ByteOrder.h"
#include "Platform/PlayModule/Format/Crc32.h"
#include "Platform/PlayModule/Format/ReadAt.h"

namespace PLAY_MODULE {

namespace {
// Trailer layout: table offset u64 at 0, count u32 at 8, reserved u32 at 12, start and end times
// u64 at 16 and 24, checksum u32 at 32, reserved u32 at 36, magic at 40, 48 bytes in all.
constexpr char kMagic[8] = {'K', 'V', 'X', 'I', 'N', 'D', 'E', 'X'};
constexpr std::size_t kChecksumAt = 32;
constexpr std::size_t kMagicAt = 40;
constexpr std::size_t kReservedAt[] = {12, 36};
constexpr std::uint32_t kMaxCount = CKvxIndexFooter::kMaxKeyFrames;

}  // namespace

std::uint32_t CKvxIndexFooter::Checksum(std::span<const std::uint8_t> table, std::span<const std::uint8_t> trailer)
{
    // The trailer's first 32 bytes end just before the checksum field, so the sum covers the table
    // and every trailer field except the checksum, the second reserved word and the magic.
    return Crc32Continue(Crc32(table.data(), table.size()), trailer.data(), kChecksumAt);
}

void CKvxIndexFooter::NoteRecords(std::span<const std::uint8_t> bytes, std::uint64_t position)
{
    KvxRecordHeader header;
    std::size_t at = 0;
    // Walks whole records back to back and stops once the footer is spoilt.
    while (m_sound && at < bytes.size()) {
        // The header must fit and its payload must fit in what is left. The size test runs first,
        // so the subtraction after it cannot wrap.
        if (bytes.size() - at < kvx::kHeaderSize || !header.Decode(bytes.data() + at) ||
            header.payloadSize > bytes.size() - at - kvx::kHeaderSize) {
            Spoil();
            break;
        }
        Note(header, position + at);
        at += kvx::kHeaderSize + header.payloadSize;
    }
}

void CKvxIndexFooter::Note(const KvxRecordHeader& header, std::uint64_t position)
{
    // Every record after the first must start exactly where the one before ended; any gap or
    // overlap spoils the footer.
    if (m_any && position != m_recordsEnd) Spoil();
    if (!m_sound) return;
    // A key frame beyond kMaxKeyFrames (2^24) could not be named, so the footer is spoilt instead.
    if (header.IsKeyFrame() && m_keyFrames.size() == kMaxCount) {
        Spoil();  // more than any footer may name
        return;
    }
    if (header.IsKeyFrame()) {
        m_keyFrames.push_back({header.timeMs, position});
        // Keeps the latest time seen before this key frame, so a footer cut at this key frame can
        // carry the end time of only the records before it.
        m_endTimesBefore.push_back(m_endTimeMs);
    }
    m_startTimeMs = m_any ? m_startTimeMs : header.timeMs;
    // The end time is the maximum seen, because record times may go back.
    m_endTimeMs = m_any ? std::max(m_endTimeMs, header.timeMs) : header.timeMs;
    m_any = true;
    m_recordsEnd = position + kvx::kHeaderSize + header.payloadSize;
}

void CKvxIndexFooter::NoteApart(const KvxRecordHeader& header, std::uint64_t position)
{
    // A gap is allowed but no step backwards. Setting m_recordsEnd to position lets Note's
    // contiguity test pass for this record.
    if (m_any && position < m_recordsEnd) Spoil();
    m_recordsEnd = position;
    Note(header, position);
}

std::vector<std::uint8_t> CKvxIndexFooter::Encode(std::uint64_t tableOffset) const
{
    // lower_bound finds the first key frame at or after tableOffset, and count is the number of
    // key frames before it. Example: keys at 0, 500 and 900 with tableOffset 900 give count 2,
    // atKeyFrame true, and the end time m_endTimesBefore[2].
    const auto cut = std::lower_bound(m_keyFrames.begin(), m_keyFrames.end(), tableOffset,
                                      [](const KeyFrame& key, std::uint64_t at) { return key.position < at; });
    const std::size_t count = static_cast<std::size_t>(cut - m_keyFrames.begin());
    const bool atKeyFrame = cut != m_keyFrames.end() && cut->position == tableOffset;
    // Encodes only at the end of the last record or at a key frame's position, and only with at
    // least one key frame before that point.
    if (!m_sound || count == 0 || count > kMaxCount || (tableOffset != m_recordsEnd && !atKeyFrame)) return {};
    // Zero-filled, so the reserved words at 12 and 36 stay 0 as DecodeTrailer demands.
    std::vector<std::uint8_t> out(count * kEntrySize + kTrailerSize, 0);
    std::uint8_t* p = out.data();
    for (std::size_t i = 0; i < count; ++i, p += kEntrySize) {
        StoreU64(p, static_cast<std::uint64_t>(m_keyFrames[i].timeMs));
        StoreU64(p + 8, m_keyFrames[i].position);
    }
    StoreU64(p, tableOffset);
    StoreU32(p + 8, static_cast<std::uint32_t>(count));
    StoreU64(p + 16, static_cast<std::uint64_t>(m_startTimeMs));
    StoreU64(p + 24, static_cast<std::uint64_t>(atKeyFrame ? m_endTimesBefore[count] : m_endTimeMs));
    const std::span<const std::uint8_t> trailer(p, kTrailerSize);
    // The checksum is stored after the fields it covers; the magic written next is not covered.
    StoreU32(p + kChecksumAt, Checksum({out.data(), count * kEntrySize}, trailer));
    std::memcpy(p + kMagicAt, kMagic, sizeof kMagic);
    return out;
}

std::uint64_t CKvxIndexFooter::EncodedSize() const
{
    // The size Encode gives at the end of the last record, with every key frame counted; 0 when
    // spoilt or when no key frame was noted.
    return m_sound && !m_keyFrames.empty() ? m_keyFrames.size() * kEntrySize + kTrailerSize : 0;
}

bool CKvxIndexFooter::Describes(const Contents& footer) const
{
    return DescribesPart(footer) && footer.keyFrames == m_keyFrames;
}

bool CKvxIndexFooter::DescribesPart(const Contents& footer) const
{
    const Trailer& trailer = footer.trailer;
    // The records noted must begin with a key frame at 0, and the table offset and both times must
    // match exactly.
    if (!m_sound || m_keyFrames.empty() || m_keyFrames.front().position != 0 || trailer.tableOffset != m_recordsEnd ||
        trailer.startTimeMs != m_startTimeMs || trailer.endTimeMs != m_endTimeMs)
        return false;
    auto noted = m_keyFrames.begin();
    // Each named key frame must appear among the noted ones in order, searched on from the last
    // match. For noted 0, 500, 900: names 0, 900 pass, while 900, 500 fail.
    for (const KeyFrame& named : footer.keyFrames)
        if ((noted = std::find(noted, m_keyFrames.end(), named)) == m_keyFrames.end()) return false;
    return true;
}

std::optional<CKvxIndexFooter::Trailer> CKvxIndexFooter::DecodeTrailer(std::span<const std::uint8_t> last,
                                                                      std::uint64_t fileSize)
{
    if (last.size() != kTrailerSize || std::memcmp(last.data() + kMagicAt, kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    Trailer trailer;
    trailer.tableOffset = LoadU64(last.data());
    trailer.count = LoadU32(last.data() + 8);
    trailer.startTimeMs = static_cast<std::int64_t>(LoadU64(last.data() + 16));
    trailer.endTimeMs = static_cast<std::int64_t>(LoadU64(last.data() + 24));
    trailer.checksum = LoadU32(last.data() + kChecksumAt);
    // Every key frame named is a record of its own before the table.
    const bool fits = trailer.count > 0 && trailer.count <= kMaxCount &&
                      std::uint64_t(trailer.count) <= trailer.tableOffset / kvx::kHeaderSize &&
                      trailer.tableOffset < fileSize &&
                      fileSize - trailer.tableOffset == std::uint64_t(trailer.count) * kEntrySize + kTrailerSize;
    const bool inTimes = kvx::TimeInRange(trailer.startTimeMs) && kvx::TimeInRange(trailer.endTimeMs) &&
                         trailer.startTimeMs <= trailer.endTimeMs;
    // The words at 12 and 36 must be 0.
    const bool reservedClear = std::all_of(std::begin(kReservedAt), std::end(kReservedAt),
                                           [&](std::size_t at) { return LoadU32(last.data() + at) == 0; });
    if (!fits || !inTimes || !reservedClear) return std::nullopt;
    return trailer;
}

std::optional<std::vector<CKvxIndexFooter::KeyFrame>> CKvxIndexFooter::DecodeTable(
    const Trailer& trailer, std::span<const std::uint8_t> table, std::span<const std::uint8_t> last)
{
    // Size and checksum are checked before any entry is decoded.
    if (table.size() != std::size_t(trailer.count) * kEntrySize || Checksum(table, last) != trailer.checksum)
        return std::nullopt;
    std::vector<KeyFrame> keyFrames;
    keyFrames.reserve(trailer.count);
    if (!DecodeEntries(trailer, table, keyFrames)) return std::nullopt;
    return keyFrames;
}

// Appends the entries in table to out, checked as DecodeTable checks them.
bool CKvxIndexFooter::DecodeEntries(const Trailer& trailer, std::span<const std::uint8_t> table,
                                    std::vector<KeyFrame>& out)
{
    for (std::size_t at = 0; at + kEntrySize <= table.size(); at += kEntrySize) {
        const KeyFrame key{static_cast<std::int64_t>(LoadU64(table.data() + at)), LoadU64(table.data() + at + 8)};
        // Compared with out.back(), so ascending order also holds across the parts that ReadFrom
        // appends one after another.
        const bool ascending = out.empty() || key.position > out.back().position;
        const bool inRecords = key.position + kvx::kHeaderSize <= trailer.tableOffset;
        // Times may go back: a key frame may lie before the first record's time.
        const bool inTimes = kvx::TimeInRange(key.timeMs) && key.timeMs <= trailer.endTimeMs;
        if (!ascending || !inRecords || !inTimes) return false;
        out.push_back(key);
    }
    return true;
}

// Entries spread over the table, the first and the last among them.
bool CKvxIndexFooter::SampleLands(int fd, const Trailer& trailer)
{
    const std::uint64_t samples = std::min<std::uint64_t>(trailer.count, kSampledEntries);
    for (std::uint64_t k = 0; k < samples; ++k) {
        // Spreads the samples evenly over the table: with count 1000, k = 0 reads entry 0 and k =
        // 63 reads entry 999. A table with one entry samples only entry 0.
        const std::uint64_t i = samples < 2 ? 0 : (std::uint64_t(trailer.count) - 1) * k / (samples - 1);
        std::uint8_t entry[kEntrySize];
        std::uint8_t bytes[kvx::kHeaderSize];
        if (!ReadFullyAt(fd, entry, sizeof entry, trailer.tableOffset + i * kEntrySize)) return false;
        const std::uint64_t position = LoadU64(entry + 8);
        KvxRecordHeader header;
        // The entry's position must leave a whole header before the table before anything is read
        // there.
        const bool read = position < trailer.tableOffset && trailer.tableOffset - position >= sizeof bytes &&
                          ReadFullyAt(fd, bytes, sizeof bytes, position) && header.Decode(bytes);
        // The entry must point at a key-frame record with the entry's own time.
        if (!read || !header.IsKeyFrame() || header.timeMs != static_cast<std::int64_t>(LoadU64(entry))) return false;
    }
    return true;
}

std::optional<CKvxIndexFooter::Contents> CKvxIndexFooter::ReadFrom(int fd, std::uint64_t size)
{
    if (size < kTrailerSize) return std::nullopt;
    std::vector<std::uint8_t> last(kTrailerSize);
    if (!ReadFullyAt(fd, last.data(), last.size(), size - kTrailerSize)) return std::nullopt;
    const auto trailer = DecodeTrailer(last, size);
    // Sampling runs before the whole table is read, so a table that names other bytes fails after
    // at most 64 entry reads.
    if (!trailer || !SampleLands(fd, *trailer)) return std::nullopt;
    // Read in parts: the memory held is the entries' own.
    Contents contents{*trailer, {}};
    contents.keyFrames.reserve(trailer->count);
    // A part of 65,536 entries, which is 1 MiB.
    std::vector<std::uint8_t> part(kEntriesPerRead * kEntrySize);
    std::uint32_t crc = 0;
    for (std::uint64_t done = 0; done < trailer->count;) {
        const std::size_t bytes = std::size_t(std::min<std::uint64_t>(kEntriesPerRead, trailer->count - done)) * kEntrySize;
        if (!ReadFullyAt(fd, part.data(), bytes, trailer->tableOffset + done * kEntrySize) ||
            !DecodeEntries(*trailer, {part.data(), bytes}, contents.keyFrames))
            return std::nullopt;
        // Starting from 0 and continuing part by part gives the same CRC as Crc32 over the whole
        // table.
        crc = Crc32Continue(crc, part.data(), bytes);
        done += bytes / kEntrySize;
    }
    // Finishes with the trailer's first 32 bytes, as Checksum does.
    if (Crc32Continue(crc, last.data(), kChecksumAt) != trailer->checksum) return std::nullopt;
    return contents;
}

std::optional<CKvxIndexFooter::Contents> CKvxIndexFooter::FromBytes(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kTrailerSize) return std::nullopt;
    const auto last = bytes.last(kTrailerSize);
    const std::uint64_t tableOffset = LoadU64(last.data());
    // The file is taken to end tableOffset + bytes.size() bytes in, which would wrap for a very
    // large offset. With that file size, DecodeTrailer's size test holds only when the table fills
    // every byte before the trailer.
    if (tableOffset > UINT64_MAX - bytes.size()) return std::nullopt;
    const auto trailer = DecodeTrailer(last, tableOffset + bytes.size());
    if (!trailer) return std::nullopt;
    auto keyFrames = DecodeTable(*trailer, bytes.first(bytes.size() - kTrailerSize), last);
    if (!keyFrames) return std::nullopt;
    return Contents{*trailer, std::move(*keyFrames)};
}

bool CKvxIndexFooter::MaySpanRecordsEnd(const Contents& footer)
{
    // The first gap is measured from the start of the file, and the last one from the last key
    // frame to the table.
    std::uint64_t before = 0;
    for (const KeyFrame& key : footer.keyFrames) {
        if (kvx::PastRecordsEnd(before, key.position)) return true;
        before = key.position;
    }
    return kvx::PastRecordsEnd(before, footer.trailer.tableOffset);
}

}  // namespace PLAY_MODULE
