/*
 * Reads the record header at offset 0 and gives its millisecond time as whole seconds, or -1 on
 * failure or negative time.
 */
#include "Platform/PlayModule/Format/KvxRecordingStart.h"

#include "Platform/PlayModule/Format/KvxFileReader.h"

namespace PLAY_MODULE {

std::int64_t ReadKvxStartSeconds(const std::string& path)
{
    CKvxFileReader reader;
    KvxRecordHeader header;
    if (!reader.Open(path) || !reader.ReadHeaderAt(0, header) || header.timeMs < 0)
        return -1;
    return header.timeMs / 1000;
}

}  // namespace PLAY_MODULE
