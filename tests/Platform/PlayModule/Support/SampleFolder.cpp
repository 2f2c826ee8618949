/*
 * Manages a temporary folder per test object, together with file helpers. The constructor first
 * removes folders left by ended test processes, then makes a unique "kvxtest-<pid>-XXXXXX" folder
 * with mkdtemp. The destructor removes that folder and everything in it. MakeKvx writes synthetic
 * recordings into the folder under the recorders' file name, while ReadAllRecords, AppendRecord
 * and the byte helpers let tests take files apart and rebuild them record by record.
 */
#include "Platform/PlayModule/Support/SampleFolder.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

#include "KvxWriter/RecordingName.h"
#include "KvxWriter/TestRecorderKey.h"
#include "Platform/PlayModule/Format/KvxFileReader.h"

namespace PLAY_MODULE_TEST {

namespace {

// Folders "kvxtest-<pid>-..." of this user whose test program has ended
// without removing them (halted or killed).
void RemoveLeftOverFolders(const std::filesystem::path& base)
{
    std::error_code ec;
    // The error_code overloads keep an unreadable temporary folder from throwing.
    for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
        const std::string name = entry.path().filename().string();
        struct stat info {};
        // lstat does not follow symbolic links, and only directories owned by this effective user
        // qualify.
        if (name.rfind("kvxtest-", 0) != 0 || ::lstat(entry.path().c_str(), &info) != 0 ||
            !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        char* end = nullptr;
        // Offset 8 skips "kvxtest-". The pid digits must be followed directly by '-'.
        const long pid = std::strtol(name.c_str() + 8, &end, 10);
        // Signal 0 only checks whether the process exists, and ESRCH means it does not. A live
        // process, including this one, or a denied check keeps the folder.
        if (pid > 0 && *end == '-' && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            std::filesystem::remove_all(entry.path(), ec);
    }
}

}  // namespace

CSampleFolder::CSampleFolder()
{
    const auto base = std::filesystem::temp_directory_path();
    RemoveLeftOverFolders(base);
    std::string pattern = (base / ("kvxtest-" + std::to_string(::getpid()) + "-XXXXXX")).string();
    // mkdtemp fills in the XXXXXX in place. On failure m_path stays empty and the destructor
    // removes nothing.
    if (::mkdtemp(pattern.data())) m_path = pattern;
}

CSampleFolder::~CSampleFolder()
{
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
}

std::string CSampleFolder::MakeKvx(KVX_WRITER::SyntheticOptions options, bool signedFile,
                                   const std::string& recorder, int channel) const
{
    // signedFile with no signer set gets the test key, and an unsigned file drops any signer
    // given.
    if (signedFile && !options.signer) options.signer = KVX_WRITER::TestRecorderSigner();
    if (!signedFile) options.signer = nullptr;
    // The end time only feeds the file name; 20 s from the start gives start + 20000 ms.
    const auto endMs = options.startUtcMs + static_cast<std::int64_t>(options.seconds * 1000);
    const auto path = File(KVX_WRITER::RecordingFileName(recorder, channel, 0, options.startUtcMs, endMs));
    // An empty string reports a failed write.
    return KVX_WRITER::WriteSyntheticRecording(options, path) ? path : std::string();
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream state reports both a failed open and a failed write.
    return static_cast<bool>(out);
}

std::vector<PLAY_MODULE::KvxRecord> ReadAllRecords(const std::string& path)
{
    std::vector<PLAY_MODULE::KvxRecord> records;
    PLAY_MODULE::CKvxFileReader reader;
    // A file the reader cannot open gives no records.
    if (!reader.Open(path)) return records;
    PLAY_MODULE::KvxRecord record;
    while (reader.ReadNext(record)) records.push_back(record);
    return records;
}

void AppendRecord(std::vector<std::uint8_t>& bytes, const PLAY_MODULE::KvxRecord& record, std::size_t payloadBytes)
{
    const std::size_t at = bytes.size();
    // The header is encoded in place into kHeaderSize bytes added at the end.
    bytes.resize(at + PLAY_MODULE::kvx::kHeaderSize);
    record.header.Encode(&bytes[at]);
    // With the default SIZE_MAX the whole payload is kept; a limit of 100 on a 300-byte payload
    // keeps its first 100 bytes.
    const std::size_t kept = std::min(payloadBytes, record.payload.size());
    bytes.insert(bytes.end(), record.payload.begin(), record.payload.begin() + std::ptrdiff_t(kept));
}

}  // namespace PLAY_MODULE_TEST
