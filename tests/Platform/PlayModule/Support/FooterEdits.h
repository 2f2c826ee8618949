#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "Platform/PlayModule/Format/KvxRecordHeader.h"

namespace PLAY_MODULE_TEST {

// Changes to the key-frame footer that ends a recording, each left with its
// checksum redone, as someone who meant them would leave them.
enum class FooterEdit {
    FromOtherRecording,  // another recording's footer, its table offset made to fit
    PositionsMoved,      // every key-frame position 48 bytes further
    TableMovedToo,       // the same, and the table offset with them
    TimesMoved,          // first time an hour earlier, latest an hour later
    ReservedSet,         // the trailer's reserved bytes not 0
    MadeUpTable,         // ten made-up key frames in place of the real table
    FirstLeftOut,        // the first key frame left out of the table
    InnerLeftOut,        // every key frame between the first and the last left out
    MoreThanRecordsHold, // a made-up table of one key frame more than 48 bytes each before it hold
    AsManyAsRecordsHold, // a made-up table as long as that bound lets, rising through the records
    FirstAlone,          // the first key frame alone
    UnsampledMoved,      // one key frame that the footer's sample passes over named 48 bytes further
};

// bytes end in a footer; other (FromOtherRecording) too.
std::vector<std::uint8_t> WithFooterEdit(std::vector<std::uint8_t> bytes, FooterEdit edit,
                                         std::span<const std::uint8_t> other = {});
// The footer at the end of bytes made to claim a front cut: its table offset
// and positions moved further by shift, its entries below cutOff replaced by
// invented ones (time, position; the first at 0) and its first time the
// first invented one's.
std::vector<std::uint8_t> WithClaimedFrontCut(const std::vector<std::uint8_t>& bytes, std::uint64_t shift,
                                              std::uint64_t cutOff,
                                              const std::vector<std::pair<std::int64_t, std::uint64_t>>& invented);
// Bytes of the footer naming the key frames among records (in file order,
// gaps allowed) that a file holds when its table starts at tableOffset;
// firstAlone: naming the first key frame alone.
std::vector<std::uint8_t> FooterAt(const std::vector<std::pair<PLAY_MODULE::KvxRecordHeader, std::uint64_t>>& records,
                                   std::uint64_t tableOffset, bool firstAlone);
// The footer at the end of bytes gets the checksum of what it now holds.
void ResealFooter(std::vector<std::uint8_t>& bytes);
// Whole records starting at a key frame, ended with the footer of their own
// that the program's export gives a clip.
std::vector<std::uint8_t> WithOwnFooter(std::span<const std::uint8_t> records);

}  // namespace PLAY_MODULE_TEST
