/*
 * Passes source bytes to a record parser and re-encodes each whole record it yields into a pending
 * copy, noting each record in the key-frame footer at its copy offset. TakeCopy hands out the
 * pending bytes and shifts the boundary history that LastBoundary falls back on.
 */
#include "Export/KvxCutPoint.h"

#include "Platform/PlayModule/Format/KvxRecordHeader.h"

using PLAY_MODULE::CKvxRecordParser;
using PLAY_MODULE::KvxRecord;
using PLAY_MODULE::kvx::kHeaderSize;

void CKvxCutPoint::Reset()
{
    *this = CKvxCutPoint();
}

void CKvxCutPoint::Feed(const std::uint8_t* data, std::size_t size)
{
    m_parser.SetMoreComing(true);
    m_parser.Feed({data, size});
    TakeRecords();
}

void CKvxCutPoint::Finish()
{
    m_parser.SetMoreComing(false);
    // After each cut-off record is skipped, the records behind it are taken as well.
    do
        TakeRecords();
    while (m_parser.SkipCutOffRecord());
    m_parser.DiscardPending();
}

std::vector<std::uint8_t> CKvxCutPoint::TakeCopy()
{
    std::vector<std::uint8_t> copy;
    copy.swap(m_copy);
    m_boundaryBefore = m_boundaryTaken;
    m_boundaryTaken = m_boundary;
    return copy;
}

void CKvxCutPoint::TakeRecords()
{
    KvxRecord record;
    while (m_parser.Next(record) == CKvxRecordParser::Status::Record) {
        m_footer.Note(record.header, m_copied);
        // A key frame at copy offset 0 is no boundary: cutting there would keep nothing.
        if (record.header.IsKeyFrame() && m_copied > 0)
            m_boundary = m_copied;
        const std::size_t at = m_copy.size();
        m_copy.resize(at + kHeaderSize);
        record.header.Encode(&m_copy[at]);
        m_copy.insert(m_copy.end(), record.payload.begin(), record.payload.end());
        m_copied += record.TotalSize();
    }
}

std::vector<std::uint8_t> CKvxCutPoint::Footer(std::uint64_t end) const
{
    return m_footer.Encode(end);
}
