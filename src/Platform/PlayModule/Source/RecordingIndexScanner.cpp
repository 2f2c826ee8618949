/*
 * Routes an index scan by content: ".kvx" data goes to the record-header scanner and anything else
 * to the libavformat scanner, passing the cancel flag through to either.
 */
#include "Platform/PlayModule/Source/RecordingIndexScanner.h"

#include "Platform/PlayModule/Source/AvIndexScanner.h"
#include "Platform/PlayModule/Format/KvxContentProbe.h"
#include "Platform/PlayModule/Source/KvxIndexScanner.h"

namespace PLAY_MODULE {

bool ScanRecordingIndex(const std::string& path, CKeyFrameIndex& out,
                        const std::atomic<bool>* cancel)
{
    return ScanRecordingIndex(path, FileLooksLikeKvx(path), out, cancel);
}

bool ScanRecordingIndex(const std::string& path, bool isKvx, CKeyFrameIndex& out,
                        const std::atomic<bool>* cancel)
{
    // The flag alone decides, so a wrong isKvx sends the file to the other scanner.
    if (isKvx) return CKvxIndexScanner::Index(path, out, cancel);
    return CAvIndexScanner::Scan(path, out, cancel);
}

}  // namespace PLAY_MODULE
