/*
 * Splits a byte stream into records. Fed bytes are appended to a buffer; m_pos is the cursor and
 * m_base is the stream offset of the buffer's first byte. Next skips to a marker, decodes the
 * header, and waits for the whole record, plus the next header while more is coming. It jumps into
 * a record whose claimed length hides another sound header, and otherwise hands the record out.
 * Bytes passed over count in m_skipped. Compact and SkipAbsent drop consumed or absent bytes while
 * keeping stream offsets right.
 */
#include "Platform/PlayModule/Format/KvxRecordParser.h"

#include <algorithm>
#include <cstring>

namespace PLAY_MODULE {

namespace {
// Compact drops the consumed prefix once it reaches 1 MiB.
constexpr std::size_t kCompactThreshold = 1u << 20;
}

void CKvxRecordParser::Feed(std::span<const std::uint8_t> bytes)
{
    // Compacting before each append keeps the buffer from growing with bytes already consumed.
    Compact();
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
}

void CKvxRecordParser::Compact()
{
    // Erasing moves the unread bytes, so it waits until the prefix reaches 1 MiB or half the
    // buffer. Example: a 100 KiB prefix of a 500 KiB buffer stays, while a 300 KiB prefix is
    // dropped.
    if (m_pos < kCompactThreshold && m_pos * 2 < m_buffer.size()) return;
    if (m_pos == 0) return;
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_pos));
    // Advancing the base by the bytes erased keeps the stream offsets of the remaining bytes
    // unchanged.
    m_base += m_pos;
    m_pos = 0;
}

void CKvxRecordParser::Skip(std::size_t count)
{
    m_pos += count;
    m_skipped += count;
}

bool CKvxRecordParser::SkipToMarker()
{
    const std::uint8_t* begin = m_buffer.data() + m_pos;
    const std::size_t avail = PendingBytes();
    const std::uint8_t first = kvx::kMarker[0];
    // A marker test reads 4 bytes, so starts with fewer bytes after them are not tried.
    for (std::size_t i = 0; i + 4 <= avail;) {
        const void* hit = std::memchr(begin + i, first, avail - i);
        if (!hit) break;
        i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - begin);
        if (i + 4 > avail) break;
        if (KvxRecordHeader::StartsWithMarker(begin + i)) {
            Skip(i);
            return true;
        }
        ++i;
    }
    // Keep a tail that may be the start of a marker.
    if (avail > 3) Skip(avail - 3);
    return false;
}

bool CKvxRecordParser::IsSoundHeaderAt(std::size_t at) const
{
    // The whole header must lie in the buffer.
    if (at + kvx::kHeaderSize > m_buffer.size()) return false;
    KvxRecordHeader header;
    return header.Decode(m_buffer.data() + at);
}

bool CKvxRecordParser::FindSoundHeader(std::size_t from, std::size_t to, std::size_t& found) const
{
    const std::size_t limit = std::min(to, m_buffer.size());
    // A candidate must start before to, but IsSoundHeaderAt only checks it against the buffer end,
    // so the header found may run past to.
    for (std::size_t at = from; at + 4 <= limit; ++at) {
        const void* hit = std::memchr(m_buffer.data() + at, kvx::kMarker[0], limit - at);
        if (!hit) return false;
        at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - m_buffer.data());
        if (IsSoundHeaderAt(at)) {
            found = at;
            return true;
        }
    }
    return false;
}

CKvxRecordParser::Status CKvxRecordParser::Next(KvxRecord& out)
{
    for (;;) {
        if (!SkipToMarker() || GapExceeded()) return Status::NeedMore;
        if (PendingBytes() < kvx::kHeaderSize) return Status::NeedMore;
        KvxRecordHeader header;
        if (!header.Decode(m_buffer.data() + m_pos)) {
            // A marker without a valid header is stepped over one byte at a time.
            Skip(1);
            continue;
        }
        const std::size_t total = kvx::kHeaderSize + header.payloadSize;
        if (PendingBytes() < total) return Status::NeedMore;
        // A record not followed by the one written after it may have been
        // cut off by the record that sits inside its claimed length.
        const std::size_t end = m_pos + total;
        // While more bytes are coming, the header after the record must be buffered too, so
        // EndsWholeBefore can judge it.
        if (m_moreComing && m_buffer.size() < end + kvx::kHeaderSize) return Status::NeedMore;
        // Fewer than a header's bytes may follow at the end of what has been fed.
        const std::size_t after = std::min(m_buffer.size() - end, kvx::kHeaderSize);
        std::size_t inner = 0;
        // When the record is not followed as expected and a sound header starts inside its claimed
        // length, the outer record counts as cut off: the cursor moves to that inner header and
        // the bytes before it count as skipped.
        if (!header.EndsWholeBefore(m_buffer.data() + end, after) &&
            FindSoundHeader(m_pos + kvx::kHeaderSize, end, inner)) {
            Skip(inner - m_pos);
            continue;
        }
        out.header = header;
        out.offset = Offset();
        const auto* payload = m_buffer.data() + m_pos + kvx::kHeaderSize;
        out.payload.assign(payload, payload + header.payloadSize);
        m_pos = end;
        // Stream offset of the end of the record just handed out.
        m_lastEnd = Offset();
        return Status::Record;
    }
}

bool CKvxRecordParser::SkipCutOffRecord()
{
    if (PendingBytes() < kvx::kHeaderSize) return false;
    std::size_t inner = 0;
    // Starting at m_pos + 1 passes over the header at the cursor and searches for another header
    // up to the end of what is buffered.
    if (!FindSoundHeader(m_pos + 1, m_buffer.size(), inner)) return false;
    Skip(inner - m_pos);
    return true;
}

void CKvxRecordParser::DiscardPending()
{
    Skip(PendingBytes());
    Compact();
}

void CKvxRecordParser::SkipAbsent(std::uint64_t count)
{
    DiscardPending();
    // The buffered bytes are dropped as skipped, then the base moves past the absent bytes, which
    // count as skipped too.
    m_base = Offset() + count;
    m_buffer.clear();
    m_pos = 0;
    m_skipped += count;
}

void CKvxRecordParser::Reset(std::uint64_t streamOffset)
{
    m_buffer.clear();
    m_pos = 0;
    m_base = streamOffset;
    m_skipped = 0;
    // The last record end starts at the new offset.
    m_lastEnd = streamOffset;
}

std::optional<std::uint64_t> CKvxRecordParser::PendingRecordEnd() const
{
    KvxRecordHeader header;
    // Only the header needs to be buffered; the end follows from its payload size.
    if (PendingBytes() < kvx::kHeaderSize || !header.Decode(m_buffer.data() + m_pos)) return std::nullopt;
    return Offset() + kvx::kHeaderSize + header.payloadSize;
}

}  // namespace PLAY_MODULE
