#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/PlayModule/Format/KvxIndexFooter.h"
#include "Platform/PlayModule/Format/KvxRecordParser.h"

// Takes the records of ".kvx" bytes as they are copied, by the reader's
// rules: the copy holds only the whole records read (bytes between them,
// zeros, junk or a record cut off by a recording resumed after a crash, are
// left out), so that it ends with the footer of its own records, and a copy
// cut short can end where a group of pictures (and the signature closing
// it) ends: just before the last key frame copied.
class CKvxCutPoint {
public:
    // The copy starts anew (at a record head).
    void Reset();
    // The next bytes of the source.
    void Feed(const std::uint8_t* data, std::size_t size);
    // The source's bytes have all been fed: the records still held go out.
    void Finish();
    // The bytes of the whole records read since the last call, to be copied.
    std::vector<std::uint8_t> TakeCopy();

    // Bytes of the copy, of the written ones, that end at a signed boundary
    // (0 when none); the copy taken before the last was written whole.
    std::uint64_t LastBoundary(std::uint64_t written) const
    {
        return m_boundary <= written ? m_boundary : m_boundaryBefore;
    }
    // The key-frame footer for the copy kept up to end (the whole copy or a
    // boundary); empty when no record was copied.
    std::vector<std::uint8_t> Footer(std::uint64_t end) const;

private:
    void TakeRecords();

    PLAY_MODULE::CKvxRecordParser m_parser;
    PLAY_MODULE::CKvxIndexFooter m_footer;
    std::vector<std::uint8_t> m_copy;  // records not yet taken by TakeCopy
    std::uint64_t m_copied = 0;        // copy offset of the next record
    std::uint64_t m_boundary = 0;
    std::uint64_t m_boundaryTaken = 0;   // m_boundary at the last TakeCopy
    std::uint64_t m_boundaryBefore = 0;  // and at the one before
};
