/*
 * Builds re-timed recordings for tests of recorded times. RetimedCases lists named cases, each a
 * Retime taking a record's offset from the start, its picture index and the picture count.
 * RetimedRecording makes an unsigned synthetic recording and passes every record's time through a
 * case before re-encoding the records as raw bytes. WriteSigned reads a file back and writes each
 * record again through a signing writer. WriteRecord carries the last key frame's description
 * across the records it is given in order.
 */
#include "Platform/PlayModule/Support/RetimedRecordings.h"

#include <algorithm>
#include <random>

#include "KvxWriter/TestRecorderKey.h"
#include "Platform/PlayModule/Format/KvxFileWriter.h"
#include "Platform/PlayModule/Format/KvxVideoPayload.h"

namespace PLAY_MODULE_TEST {

using namespace PLAY_MODULE;

namespace {

constexpr std::int64_t kMinuteMs = 60'000;
constexpr std::int64_t kHourMs = 60 * kMinuteMs;
constexpr std::int64_t kDayMs = 24 * kHourMs;

TimesCase StepBack(const char* name, std::int64_t atMs, std::int64_t backMs)
{
    // Every record at or after atMs moves back by backMs; in Back5sAt10s the record at 10000 ms
    // goes to 5000 ms. These cases run at 10 fps.
    return {name, 10, [=](std::int64_t ms, std::size_t, std::size_t) { return ms >= atMs ? ms - backMs : ms; }};
}

// One picture's stamp moved by offMs (the first, the last, or at a time).
TimesCase FarStamp(const char* name, int fps, std::function<bool(std::int64_t, std::size_t, std::size_t)> which,
                   std::int64_t offMs)
{
    return {name, fps, [=](std::int64_t ms, std::size_t picture, std::size_t count) {
                // A record that is not a picture arrives with npos and keeps its time. The
                // trailing 1 is the damaged count, since only one picture is moved.
                return picture != std::string::npos && which(ms, picture, count) ? ms + offMs : ms;
            },
            1};
}

// First matches picture index 0, and Last matches index count - 1.
bool First(std::int64_t, std::size_t picture, std::size_t) { return picture == 0; }
bool Last(std::int64_t, std::size_t picture, std::size_t count) { return picture + 1 == count; }

// description: of the last key frame written (its codec, size and rate).
bool WriteRecord(CKvxFileWriter& writer, const KvxRecord& record, KvxVideoPayload& description)
{
    const std::int64_t time = record.header.timeMs;
    switch (record.header.kind) {
    case kvx::RecordKind::Video: {
        // A key frame's payload replaces description. Each later frame is written with that codec,
        // size and rate, together with its own parameter sets and frame data.
        const bool key = record.header.IsKeyFrame();
        KvxVideoPayload payload;
        // A video payload that fails to decode stops the copy.
        if (!payload.Decode(record.payload, key))
            return false;
        if (key)
            description = payload;
        return writer.WriteVideo({description.codec, key, description.width, description.height,
                                  description.frameRateMilli, time, payload.parameterSets, payload.frame});
    }
    case kvx::RecordKind::Audio: {
        KvxAudioPayload audio;
        return audio.Decode(record.payload) && writer.WriteAudio(audio, time);
    }
    case kvx::RecordKind::Watermark:
        // The watermark's payload bytes are written back as its text.
        return writer.WriteWatermark(time, std::string(record.payload.begin(), record.payload.end()));
    case kvx::RecordKind::Signature: return true;  // the writer signs anew
    // Any other kind goes to WriteOverlay with its kind and payload unchanged.
    default: return writer.WriteOverlay(record.header.kind, time, record.payload);
    }
}

}  // namespace

const std::vector<TimesCase>& RetimedCases()
{
    // The static is built on the first call, so the returned reference stays valid for the rest of
    // the program.
    static const std::vector<TimesCase> cases = {
        StepBack("Back50msAt2s", 2000, 50),
        StepBack("Back2500msAt10s", 10'000, 2500),
        StepBack("Back5sAt10s", 10'000, 5000),
        StepBack("Back60sAt5s", 5000, kMinuteMs),
        StepBack("Back5minAt3s", 3000, 5 * kMinuteMs),
        StepBack("Back5minAt10s", 10'000, 5 * kMinuteMs),
        StepBack("Back10minAt8s", 8000, 10 * kMinuteMs),
        StepBack("Back1hAt10s", 10'000, kHourMs),
        {"GroupsSwapped", 10,
         [](std::int64_t ms, std::size_t, std::size_t) {
             // Pictures from 10 s to 12 s move 2 s later and those from 12 s to 14 s move 2 s
             // earlier. The two 2-s groups trade places in time while the file order stays the
             // same.
             return ms >= 10'000 && ms < 12'000 ? ms + 2000 : ms >= 12'000 && ms < 14'000 ? ms - 2000 : ms;
         }},
        FarStamp("FirstADayLate", 25, First, kDayMs),
        FarStamp("First5sLate", 25, First, 5000),
        FarStamp("LastADayLate", 25, Last, kDayMs),
        FarStamp("KeyFrameAt10sAnHourLate", 25,
                 [](std::int64_t ms, std::size_t, std::size_t) { return ms == 10'000; }, kHourMs),
        {"Jitter600ms", 10,
         [](std::int64_t ms, std::size_t picture, std::size_t) {
             // Each picture's offset comes from an mt19937 seeded with its index, so it repeats
             // from run to run. A draw modulo 1201, minus 600, gives -600 to +600 ms. The -1 marks
             // the damaged count as not told.
             return picture == std::string::npos ? ms
                                                 : ms + std::int64_t(std::mt19937(unsigned(picture))() % 1201) - 600;
         },
         -1},
    };
    return cases;
}

std::vector<std::uint8_t> RetimedRecording(const CSampleFolder& folder, const TimesCase& times)
{
    KVX_WRITER::SyntheticOptions options;
    options.seconds = 20;
    options.fps = times.fps;
    options.width = 160;
    options.height = 120;
    options.gopSeconds = 2;
    options.bitrateKbps = 128;
    const auto records = ReadAllRecords(folder.MakeKvx(options, false));
    // The number of video records is the count passed to every retime call.
    const auto count = std::size_t(std::count_if(records.begin(), records.end(), [](const KvxRecord& record) {
        return record.header.kind == kvx::RecordKind::Video;
    }));
    std::vector<std::uint8_t> bytes;
    std::size_t picture = 0;
    for (const KvxRecord& record : records) {
        KvxRecord retimed = record;
        const bool video = record.header.kind == kvx::RecordKind::Video;
        // Times go to the case as offsets from options.startUtcMs and come back as absolute times.
        // picture++ runs only for video records, so pictures are numbered 0 to count - 1 in file
        // order.
        retimed.header.timeMs = options.startUtcMs + times.retime(record.header.timeMs - options.startUtcMs,
                                                                  video ? picture++ : std::string::npos, count);
        AppendRecord(bytes, retimed);
    }
    return bytes;
}

bool WriteSigned(const std::string& from, const std::string& to)
{
    CKvxFileWriter writer(KVX_WRITER::TestRecorderSigner());
    if (!writer.Open(to))
        return false;
    // description is shared across all records in file order, so non-key frames take the latest
    // key frame's values.
    KvxVideoPayload description;
    for (const KvxRecord& record : ReadAllRecords(from))
        if (!WriteRecord(writer, record, description))
            return false;
    // The result is Close's own success.
    return writer.Close();
}

}  // namespace PLAY_MODULE_TEST
