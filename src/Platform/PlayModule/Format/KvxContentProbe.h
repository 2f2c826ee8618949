#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace PLAY_MODULE {

// Recognises ".kvx" content: the bytes begin with a sound record header.
bool LooksLikeKvx(std::span<const std::uint8_t> head);
// Where the file reader takes its first record: the first sound header that
// starts before kvx::kMaxGapBytes (kvx::PastRecordsEnd from the start);
// nothing when none does. Reads at most that many bytes and a header more.
std::optional<std::uint64_t> FirstSoundHeader(int fd);
// Whether the first bytes of a file name a container the program plays
// (kRecorderFormats), as libavformat tells it from them: a program stream's
// pack header, or a probe score at which libavformat reads no further.
bool StartsWithPackHeader(std::span<const std::uint8_t> head);
bool NamesRecorderContainer(std::span<const std::uint8_t> head);
// The one rule for whether a file takes the ".kvx" road: the file reader
// finds a record in it (any bytes may come before the first one). A file
// that begins with a record, or whose first 4 KiB name a container the
// program plays, is told from them; only other files are searched. Each
// road asks once per file and keeps the answer for its steps.
bool FileLooksLikeKvx(const std::string& path);

}  // namespace PLAY_MODULE
