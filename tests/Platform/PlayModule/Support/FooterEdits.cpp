/*
 * Builds key-frame footers for tests and rewrites existing ones inside byte buffers. The trailer
 * fills the last kTrailer bytes, holding the table offset at 0, the entry count at 8, the first
 * and latest times at 16 and 24, and the checksum at 32. The table sits just before the trailer,
 * and each of its entries is a time followed by a position. Most edits go through WithTable, which
 * keeps the records and swaps in a new table. Every public function ends with ResealFooter.
 */
#include "Platform/PlayModule/Support/FooterEdits.h"

#include <algorithm>

#include "Platform/PlayModule/Format/ByteOrder.h"
#include "Platform/PlayModule/Format/KvxIndexFooter.h"

using namespace PLAY_MODULE;

namespace PLAY_MODULE_TEST {

namespace {

constexpr std::int64_t kHourMs = 3600000;
constexpr std::size_t kTrailer = CKvxIndexFooter::kTrailerSize;
constexpr std::size_t kEntry = CKvxIndexFooter::kEntrySize;

std::uint8_t* TrailerOf(std::vector<std::uint8_t>& bytes)
{
    return bytes.data() + bytes.size() - kTrailer;
}

std::size_t TableAt(const std::vector<std::uint8_t>& bytes)
{
    // The table start is found by counting back count entries from the trailer, not from the
    // stored offset, so it stays right after edits that change that offset.
    const std::uint32_t count = LoadU32(bytes.data() + bytes.size() - kTrailer + 8);
    return bytes.size() - kTrailer - std::size_t(count) * kEntry;
}

void AddToU64(std::uint8_t* at, std::int64_t delta)
{
    // The addition is unsigned, so a negative delta wraps to the smaller value: -3600000 lowers a
    // stored time by one hour.
    StoreU64(at, LoadU64(at) + std::uint64_t(delta));
}

// The records of bytes followed by a footer of count entries made by fill.
template <typename Fill>
std::vector<std::uint8_t> WithTable(const std::vector<std::uint8_t>& bytes, std::uint32_t count, Fill fill)
{
    const std::size_t recordsEnd = TableAt(bytes);
    std::vector<std::uint8_t> out(bytes.begin(), bytes.begin() + std::ptrdiff_t(recordsEnd));
    out.resize(recordsEnd + count * kEntry);
    for (std::uint32_t i = 0; i < count; ++i)
        fill(i, out.data() + recordsEnd + i * kEntry);
    // The old trailer is copied unchanged, so its table offset still names recordsEnd, which holds
    // because the records keep their length. Only the count is rewritten here; the caller redoes
    // the checksum.
    out.insert(out.end(), bytes.end() - kTrailer, bytes.end());
    StoreU32(TrailerOf(out) + 8, count);
    return out;
}

// The first of count entries that a sample of CKvxIndexFooter::kSampledEntries
// spread over them (the first and the last among them) passes over.
std::size_t Unsampled(std::size_t count)
{
    const std::size_t last = CKvxIndexFooter::kSampledEntries - 1;
    // The sampled indices are (count-1)*k/last for k from 0 to last, and entry steps past each one
    // it meets in order. With last at 2 and count 5, the sample is 0, 2 and 4; at k = 1 the index
    // 2 already exceeds entry 1, so 1 is returned.
    std::size_t entry = 1;
    for (std::size_t k = 1; k <= last && (count - 1) * k / last <= entry; ++k)
        if ((count - 1) * k / last == entry) ++entry;
    return entry;
}

}  // namespace

void ResealFooter(std::vector<std::uint8_t>& bytes)
{
    const std::uint8_t* trailer = TrailerOf(bytes);
    const std::span<const std::uint8_t> table(bytes.data() + TableAt(bytes), trailer);
    StoreU32(TrailerOf(bytes) + 32, CKvxIndexFooter::Checksum(table, {trailer, kTrailer}));
}

std::vector<std::uint8_t> WithFooterEdit(std::vector<std::uint8_t> bytes, FooterEdit edit,
                                         std::span<const std::uint8_t> other)
{
    const std::size_t table = TableAt(bytes);
    const std::size_t count = (bytes.size() - kTrailer - table) / kEntry;
    switch (edit) {
    case FooterEdit::FromOtherRecording: {
        // The other footer is copied into a vector so that TableAt can find where its table
        // begins. Everything from there to its end replaces this file's footer, and the offset is
        // then set to this file's own records end.
        const std::vector<std::uint8_t> theirs(other.begin(), other.end());
        bytes.resize(table);
        bytes.insert(bytes.end(), theirs.begin() + std::ptrdiff_t(TableAt(theirs)), theirs.end());
        StoreU64(TrailerOf(bytes), table);
        break;
    }
    case FooterEdit::TableMovedToo:
        // Raises the table offset by 48 and falls through, so every position moves by 48 as well.
        AddToU64(TrailerOf(bytes), 48);
        [[fallthrough]];
    case FooterEdit::PositionsMoved:
        for (std::size_t i = 0; i < count; ++i)
            AddToU64(bytes.data() + table + i * kEntry + 8, 48);
        break;
    case FooterEdit::TimesMoved:
        AddToU64(TrailerOf(bytes) + 16, -kHourMs);
        AddToU64(TrailerOf(bytes) + 24, kHourMs);
        break;
    case FooterEdit::ReservedSet:
        TrailerOf(bytes)[12] = 1;
        TrailerOf(bytes)[36] = 1;
        break;
    case FooterEdit::FirstLeftOut: {
        const std::vector<std::uint8_t> whole = bytes;
        bytes = WithTable(whole, std::uint32_t(count - 1), [&](std::uint32_t i, std::uint8_t* entry) {
            std::copy_n(whole.data() + table + (i + 1) * kEntry, kEntry, entry);
        });
        break;
    }
    case FooterEdit::InnerLeftOut: {
        const std::vector<std::uint8_t> whole = bytes;
        bytes = WithTable(whole, 2, [&](std::uint32_t i, std::uint8_t* entry) {
            std::copy_n(whole.data() + table + (i == 0 ? 0 : count - 1) * kEntry, kEntry, entry);
        });
        break;
    }
    case FooterEdit::MoreThanRecordsHold: {
        const std::int64_t start = std::int64_t(LoadU64(TrailerOf(bytes) + 16));
        // With the table at 480, for example, 480 / 48 + 1 = 11 entries are written, at positions
        // 0 to 10 and all at the first time.
        bytes = WithTable(bytes, std::uint32_t(table / 48 + 1), [start](std::uint32_t i, std::uint8_t* entry) {
            StoreU64(entry, std::uint64_t(start));
            StoreU64(entry + 8, i);
        });
        break;
    }
    case FooterEdit::AsManyAsRecordsHold: {
        const std::int64_t start = std::int64_t(LoadU64(TrailerOf(bytes) + 16));
        // With the table at 480, this writes 10 entries at positions 0, 48, up to 432.
        bytes = WithTable(bytes, std::uint32_t(table / 48), [start](std::uint32_t i, std::uint8_t* entry) {
            StoreU64(entry, std::uint64_t(start));
            StoreU64(entry + 8, std::uint64_t(i) * 48);
        });
        break;
    }
    case FooterEdit::FirstAlone: {
        const std::vector<std::uint8_t> whole = bytes;
        bytes = WithTable(whole, 1, [&](std::uint32_t, std::uint8_t* entry) {
            std::copy_n(whole.data() + table, kEntry, entry);
        });
        break;
    }
    case FooterEdit::UnsampledMoved:
        AddToU64(bytes.data() + table + Unsampled(count) * kEntry + 8, 48);
        break;
    case FooterEdit::MadeUpTable: {
        const std::int64_t start = std::int64_t(LoadU64(TrailerOf(bytes) + 16));
        bytes = WithTable(bytes, 10, [start](std::uint32_t i, std::uint8_t* entry) {
            StoreU64(entry, std::uint64_t(start + i * 100));
            StoreU64(entry + 8, i * 64);
        });
        break;
    }
    }
    // Every edit is resealed here, so only the contents differ from a well-formed footer, never
    // the checksum.
    ResealFooter(bytes);
    return bytes;
}

std::vector<std::uint8_t> WithClaimedFrontCut(const std::vector<std::uint8_t>& bytes, std::uint64_t shift,
                                              std::uint64_t cutOff,
                                              const std::vector<std::pair<std::int64_t, std::uint64_t>>& invented)
{
    const std::size_t table = TableAt(bytes);
    std::vector<std::pair<std::int64_t, std::uint64_t>> entries = invented;
    // Entries whose shifted position falls below cutOff are dropped. With shift 1000 and cutOff
    // 1500, an entry at 400 (now 1400) goes, while one at 600 (now 1600) stays. The invented
    // entries come first, in the order given.
    for (std::size_t at = table; at + kTrailer < bytes.size(); at += kEntry) {
        const std::uint64_t position = LoadU64(bytes.data() + at + 8) + shift;
        if (position >= cutOff) entries.emplace_back(std::int64_t(LoadU64(bytes.data() + at)), position);
    }
    auto out = WithTable(bytes, std::uint32_t(entries.size()), [&](std::uint32_t i, std::uint8_t* entry) {
        StoreU64(entry, std::uint64_t(entries[i].first));
        StoreU64(entry + 8, entries[i].second);
    });
    // Only the footer moves; the records keep their place. The first time is taken from the first
    // entry, whether invented or kept.
    AddToU64(TrailerOf(out), std::int64_t(shift));
    StoreU64(TrailerOf(out) + 16, std::uint64_t(entries.front().first));
    ResealFooter(out);
    return out;
}

std::vector<std::uint8_t> FooterAt(const std::vector<std::pair<KvxRecordHeader, std::uint64_t>>& records,
                                   std::uint64_t tableOffset, bool firstAlone)
{
    CKvxIndexFooter footer;
    for (const auto& [header, position] : records) footer.NoteApart(header, position);
    const auto& last = records.back();
    // The records end passed to Encode is where the last record's payload ends. records must not
    // be empty, since back() is read.
    auto bytes = footer.Encode(last.second + kvx::kHeaderSize + last.first.payloadSize);
    if (firstAlone) bytes = WithFooterEdit(bytes, FooterEdit::FirstAlone);
    // This overwrites any offset the FirstAlone edit left and reseals again, so the footer claims
    // tableOffset whatever the records' true end.
    StoreU64(TrailerOf(bytes), tableOffset);
    ResealFooter(bytes);
    return bytes;
}

std::vector<std::uint8_t> WithOwnFooter(std::span<const std::uint8_t> records)
{
    CKvxIndexFooter footer;
    // Records are noted from offset 0, so the footer's positions count from the start of the
    // returned buffer.
    footer.NoteRecords(records, 0);
    std::vector<std::uint8_t> out(records.begin(), records.end());
    const auto bytes = footer.Encode(records.size());
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

}  // namespace PLAY_MODULE_TEST
