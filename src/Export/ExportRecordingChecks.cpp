#include "Export/ExportRecordingChecks.h"

#include <limits>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Base/TextCodec.h"
#include "Export/ExportTarget.h"
#include "Platform/PlayModule/Format/KvxContentProbe.h"
#include "Platform/PlayModule/Source/RecordingCut.h"
#include "Platform/PlayModule/Stream/ContainerRangeReader.h"

namespace {

// The first page of a recording, where its format is judged.
constexpr off_t kHeadBytes = 4096;

// The kernel reads the heads of the recordings all at once, rather than one
// after the other as each is judged (a day not in the page cache).
void AskForHeads(const std::vector<std::string>& paths, const std::atomic<bool>& stop)
{
    for (const std::string& path : paths) {
        if (stop)
            return;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        ::posix_fadvise(fd, 0, kHeadBytes, POSIX_FADV_WILLNEED);
        ::close(fd);
    }
}

bool HasFileOf4GiB(const std::vector<std::string>& paths, const std::atomic<bool>& stop)
{
    for (const std::string& path : paths) {
        if (stop)
            return false;
        struct stat status;
        if (::stat(path.c_str(), &status) == 0 &&
            std::uint64_t(status.st_size) > std::numeric_limits<std::uint32_t>::max())
            return true;
    }
    return false;
}

// Why the chosen format cannot be made of a recording (none: it can): a
// raw copy is a byte cut, which must play on its own; the other formats read
// a container's span as records. Files that cannot be read are left to the
// export, which reports them.
std::optional<ExportRefusal> RefusalOf(const std::string& path, std::uint32_t exportType)
{
    const bool isKvx = PLAY_MODULE::FileLooksLikeKvx(path);
    const PLAY_MODULE::ByteCut cut = PLAY_MODULE::ByteCutOf(path, isKvx);
    if (exportType == EXPORT_TYPE_RAW && cut == PLAY_MODULE::ByteCut::NeedsWholeFile)
        return ExportRefusal::WholeFileContainer;
    if (exportType != EXPORT_TYPE_RAW && cut != PLAY_MODULE::ByteCut::Unknown && !isKvx &&
        !PLAY_MODULE::CContainerRangeReader::Reads(path))
        return ExportRefusal::UncutVideo;
    return std::nullopt;
}

std::wstring FileNameOf(const std::wstring& path)
{
    const std::size_t slash = path.rfind(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

ExportCheckVerdict CheckExportRecordings(const std::vector<std::wstring>& paths, std::uint32_t exportType,
                                         const std::atomic<bool>& stop)
{
    std::vector<std::string> utf8;
    for (const std::wstring& path : paths)
        utf8.push_back(SF_SOFT_BASE::WideToUtf8(path));
    ExportCheckVerdict verdict;
    verdict.tooLarge = HasFileOf4GiB(utf8, stop);
    if (verdict.tooLarge || stop)
        return verdict;
    AskForHeads(utf8, stop);
    for (std::size_t i = 0; i < paths.size() && !stop; ++i)
        if (const std::optional<ExportRefusal> reason = RefusalOf(utf8[i], exportType))
            verdict.refused[*reason].push_back(FileNameOf(paths[i]));
    return verdict;
}
