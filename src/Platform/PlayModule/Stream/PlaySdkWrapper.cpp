/*
 * Feeds a live byte stream to playback. Callers push bytes into a bounded queue through OpenStream
 * and InputData, and a worker thread started by Play drains that queue in Run. The first bytes are
 * held in m_head until a probe tells a ".kvx" record stream from a container. Records then pass
 * through the parser, the optional watermark checker and the unpacker, while container bytes go
 * through a demuxer; both end as packets for HandlePacket. Each packet goes to the AVI writer and,
 * while display is wanted, to the decoder, whose pictures reach the snapshot listener. A Finish
 * from the queue ends the current input: its leftovers are parsed, decoded and checked, and the
 * pipeline is reset for the next input. Stop may be called from a listener callback on the worker,
 * so the calling thread decides whether the worker is joined.
 */
#include "Platform/PlayModule/Stream/PlaySdkWrapper.h"

#include <algorithm>
#include <ctime>

#include "Base/SFSignalStack.h"
#include "Platform/PlayModule/FFmpegLog.h"
#include "Platform/PlayModule/Output/SnapshotWriter.h"
#include "Platform/PlayModule/Stream/StreamDemuxer.h"

namespace PLAY_MODULE {

namespace {

// Largest width or height PictureOf accepts; ConvertToBmpFile also clamps to it so the long sides
// fit the int that PlanarPicture::SizeFor takes.
constexpr long kMaxPictureSide = 8192;
// Room for the largest key-frame footer after a record the parser holds;
// what is held is bounded by the footer of the records checked (TakeRecordBytes).
constexpr std::size_t kFooterRoom = CKvxIndexFooter::kMaxBytes + 2 * (kvx::kHeaderSize + kvx::kMaxPayloadSize);

std::int64_t FloorSeconds(std::int64_t timeMs)
{
    // Rounds toward minus infinity where plain division truncates toward zero: -1500 gives (-1500
    // - 999) / 1000 = -2, not -1, so the milliseconds left over (500) stay non-negative.
    return timeMs >= 0 ? timeMs / 1000 : (timeMs - 999) / 1000;
}

// Wraps a caller's frame in a picture; false when its description is unsound.
bool PictureOf(const char* frame, long width, long height, long format, PlanarPicture& out)
{
    // Only YUV 4:2:0 frames with each side from 2 to kMaxPictureSide are taken; anything else, or
    // a null frame, returns before out is touched.
    if (!frame || format != kSnapshotFormatYuv420 || width < 2 || height < 2 ||
        width > kMaxPictureSide || height > kMaxPictureSide)
        return false;
    out.width = int(width);
    out.height = int(height);
    out.vFirst = false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(frame);
    // Copies exactly the planar size for these sides from the caller's frame, so the caller must
    // supply at least that many bytes; the picture owns the copy afterwards.
    out.bytes.assign(bytes, bytes + PlanarPicture::SizeFor(out.width, out.height));
    return true;
}

// 1: written under the name asked for; 2: under the next free one; 0: not.
int PlacedResult(const std::string& placed, const char* asked)
{
    // An empty name from the writer means nothing was written; a name different from the one asked
    // for is the free name the writer chose instead.
    return placed.empty() ? 0 : placed == asked ? 1 : 2;
}

}  // namespace

CPlaySdkWrapper::CPlaySdkWrapper()
    : m_tail(kFooterRoom), m_avi([this](unsigned part, std::string& name) { return NextAviName(part, name); })
{
    RouteFFmpegMessages();
    // Records end where a file reader's end (kvx::PastRecordsEnd): bytes
    // after that are judged as bytes after the records.
    m_parser.SetGapBound(true);
    // The listener is read once into a local, so a concurrent SetAVIConvertListener cannot swap it
    // between the test and the call; failures with no listener set are dropped.
    m_avi.SetFailureReport([this](const std::string& keptPath, std::int64_t keptMs) {
        if (IAVIConvertListener* listener = m_aviListener)
            listener->OnAVIConvertFailed(keptPath.c_str(), keptMs);
    });
}

// Ends the AVI conversion, then playback and the worker, and closes the queue last.
CPlaySdkWrapper::~CPlaySdkWrapper()
{
    m_avi.Stop();
    Stop();
    EndWorker();
    m_queue.Close();
}

void CPlaySdkWrapper::SetImageSnapShotListener(IImageSnapshotListener* listener)
{
    m_snapshotListener = listener;
}

void CPlaySdkWrapper::SetAVIConvertListener(IAVIConvertListener* listener)
{
    m_aviListener = listener;
}

void CPlaySdkWrapper::SetWatermarkListener(IWatermarkCheckListener* listener)
{
    m_watermarkListener = listener;
}

int CPlaySdkWrapper::SetStreamOpenMode(unsigned long mode)
{
    // Only kStreamMode is accepted; the mode is not stored.
    return mode == kStreamMode ? 1 : 0;
}

int CPlaySdkWrapper::OpenStream(unsigned long bufferSize)
{
    // A zero size is refused. An open stream is closed first, which also stops playback, before
    // the queue opens again with the new size.
    if (bufferSize == 0)
        return 0;
    if (m_queue.IsOpen())
        CloseStream();
    m_queue.Open(bufferSize);
    return 1;
}

int CPlaySdkWrapper::CloseStream()
{
    Stop();
    m_queue.Close();
    return 1;
}

int CPlaySdkWrapper::InputData(unsigned char* data, unsigned long size)
{
    // A null pointer is refused only with a non-zero size; an empty push still goes to the queue,
    // and a push the queue refuses returns 0.
    if (!data && size > 0)
        return 0;
    return m_queue.Push(data, size) ? 1 : 0;
}

unsigned long CPlaySdkWrapper::GetBufferValue(unsigned long kind)
{
    // Only kBufferOutstanding is answered; any other kind reads as 0.
    return kind == kBufferOutstanding ? m_queue.Outstanding() : 0;
}

unsigned long CPlaySdkWrapper::GetSourceBufferRemain()
{
    return m_queue.Queued();
}

bool CPlaySdkWrapper::OnWorkerThread() const
{
    // Compares against the id that Play and Run store and EndWorker clears, so it is false once
    // the worker has ended.
    return std::this_thread::get_id() == m_workerId.load();
}

int CPlaySdkWrapper::Play(void* /*window*/)
{
    if (!m_queue.IsOpen())
        return 0;
    // Already playing counts as success, and no second worker is started.
    if (m_running)
        return 1;
    // Stopped from its own callback, the worker is still running this call:
    // a second one beside it would share its pipeline.
    if (OnWorkerThread())
        return 0;
    EndWorker();  // a worker stopped from its own callback
    ResetPipeline();
    m_decoder.Reset();
    m_checker.Reset();
    m_queue.ClearStop();
    m_stopSeen = false;
    m_running = true;
    m_worker = std::thread([this] { Run(); });
    m_workerId = m_worker.get_id();
    return 1;
}

void CPlaySdkWrapper::EndWorker()
{
    if (!m_worker.joinable())
        return;
    if (OnWorkerThread())
        m_worker.detach();  // only the destructor called from a callback gets here
    else
        m_worker.join();
    // An ended thread's id may be given to another thread.
    m_workerId = std::thread::id();
}

int CPlaySdkWrapper::Stop()
{
    if (!m_running)
        return 1;
    m_running = false;
    m_stopSeen = true;  // no further callbacks, also for the block being handled
    // Wakes the worker from Wait and drops the queued bytes, so it reaches m_stopSeen without
    // handling the rest of the input.
    m_queue.RequestStop();
    m_queue.Discard();
    if (OnWorkerThread())
        return 1;  // the worker ends when the callback returns
    // Off the worker, the thread is joined before the pipeline and decoder are reset, so nothing
    // still runs in them; for a worker stopped from its own callback, Play does this reset
    // instead.
    EndWorker();
    ResetPipeline();
    m_decoder.Reset();
    m_checker.Reset();
    return 1;
}

int CPlaySdkWrapper::SetSpeed(float speed)
{
    // Written as a negated test so that NaN is refused along with zero and negative speeds.
    if (!(speed > 0.0f))
        return 0;
    m_speed = speed;
    return 1;
}

int CPlaySdkWrapper::StartAVIConvert(char* path)
{
    // A null path fails without touching the converter.
    return path && m_avi.Start(path) ? 1 : 0;
}

int CPlaySdkWrapper::StopAVIConvert()
{
    return m_avi.Stop() ? 1 : 0;
}

bool CPlaySdkWrapper::AVIConvertFoundNothing() const
{
    return m_avi.FoundNothing();
}

void CPlaySdkWrapper::SetAVISplitSize(std::uint64_t bytes)
{
    m_avi.SetSplitSize(bytes);
}

void CPlaySdkWrapper::SetAVIWriteInPlace(int inPlace)
{
    m_avi.SetWriteInPlace(inPlace != 0);
}

int CPlaySdkWrapper::EnableDisplayCallBack(int enable)
{
    // Enabling needs a snapshot listener that is already set.
    if (enable && !m_snapshotListener.load())
        return 0;
    std::unique_lock lock(m_displayMutex);
    m_displayEnabled = enable != 0;
    // HandlePacket reads m_displayWanted; once it is false, the decoder is reset on the next
    // packet.
    m_displayWanted = m_displayEnabled;
    // Disabling from any thread but the worker waits until an OnSnapshot in progress returns, so
    // the caller can free what the listener uses. On the worker, the callback is itself the call
    // in progress, and waiting would never end.
    if (!enable && !OnWorkerThread())
        m_displayIdle.wait(lock, [this] { return !m_inSnapshot; });
    return 1;
}

int CPlaySdkWrapper::GetPlayedAbsoluteTime(__DATETIME_INFO* time)
{
    const std::int64_t timeMs = m_playedTimeMs;
    // INT64_MIN means no played time is known yet.
    if (!time || timeMs == INT64_MIN)
        return 0;
    // The local calendar fields come from the floored second and the milliseconds are the
    // remainder: 12345 ms gives second 12 and 345 ms.
    const std::time_t seconds = std::time_t(FloorSeconds(timeMs));
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        return 0;
    time->nYear = local.tm_year + 1900;
    time->nMonth = local.tm_mon + 1;
    time->nDay = local.tm_mday;
    time->nHour = local.tm_hour;
    time->nMinute = local.tm_min;
    time->nSecond = local.tm_sec;
    time->nMillisecond = int(timeMs - FloorSeconds(timeMs) * 1000);
    return 1;
}

int CPlaySdkWrapper::ConvertToJpegFile(char* frame, long width, long height, int format,
                                       int quality, char* path)
{
    PlanarPicture picture;
    if (!path || !PictureOf(frame, width, height, format, picture))
        return 0;
    // Quality is clamped to 1..100 before writing; the result is mapped by PlacedResult.
    return PlacedResult(CSnapshotWriter::WriteToFreeName(picture, path, PM_IMAGE_JPEG, std::clamp(quality, 1, 100)),
                        path);
}

int CPlaySdkWrapper::ConvertToBmpFile(char* frame, long size, long width, long height, long format,
                                      char* path)
{
    PlanarPicture picture;
    // The declared size must cover the planar frame for the given sides. The sides are clamped
    // first so this check can be computed before PictureOf rejects out-of-range sides.
    if (!path || size < 0 ||
        std::size_t(size) < PlanarPicture::SizeFor(int(std::clamp(width, 0L, kMaxPictureSide)),
                                                    int(std::clamp(height, 0L, kMaxPictureSide))) ||
        !PictureOf(frame, width, height, format, picture))
        return 0;
    return PlacedResult(CSnapshotWriter::WriteToFreeName(picture, path, PM_IMAGE_BMP, 0), path);
}

int CPlaySdkWrapper::EnableWaterMarkCallBackEx()
{
    // m_tail gathers bytes only while this is set, so checking covers the bytes taken from then
    // on.
    m_watermarkEnabled = true;
    return 1;
}

void CPlaySdkWrapper::Run()
{
    SF_SOFT_BASE::SFEnsureSignalStack();
    m_workerId = std::this_thread::get_id();  // before Play has stored it
    std::vector<std::uint8_t> chunk;
    // Runs until a stop is seen, whether it comes from the queue, from Stop, or from a callback
    // calling Stop.
    while (!m_stopSeen) {
        switch (m_queue.Wait(chunk)) {
        case CStreamInputQueue::Pull::Stop:
            m_stopSeen = true;
            break;
        case CStreamInputQueue::Pull::Finish:
            m_finishPending = true;
            break;
        case CStreamInputQueue::Pull::Data:
            Consume(chunk);
            break;
        }
        // Checked after every pull, not just after Finish, because the demuxer pulls from the
        // queue itself inside Consume and may be the one that met the Finish; a stop seen first
        // drops the finish.
        if (m_finishPending && !m_stopSeen) {
            m_finishPending = false;
            FinishInput();
            // Tells the queue the end of this input has been handled, after all its leftovers have
            // gone out.
            m_queue.FinishDone();
        }
    }
}

void CPlaySdkWrapper::Consume(std::vector<std::uint8_t>& chunk)
{
    // Once the probe has chosen records, bytes skip m_head and the probe.
    if (m_inputKind == InputKind::Kvx) {
        TakeRecordBytes(chunk);
        return;
    }
    // Bytes accumulate until the probe can tell the kind; undecided input stays held and is judged
    // again with the next chunk, or forced to a verdict in FinishInput.
    m_head.insert(m_head.end(), chunk.begin(), chunk.end());
    switch (m_probe.Inspect(m_head)) {
    case CKvxStreamProbe::Verdict::Kvx: TakeKvxBytes(m_head); break;
    // The demuxer then takes over pulling from the queue until this input ends.
    case CKvxStreamProbe::Verdict::Other: RunContainer(false); break;
    case CKvxStreamProbe::Verdict::Undecided: break;
    }
}

void CPlaySdkWrapper::TakeKvxBytes(std::vector<std::uint8_t>& bytes)
{
    m_inputKind = InputKind::Kvx;
    TakeRecordBytes(bytes);
    // Clearing after feeding empties m_head when it is the source, so those bytes are not fed
    // again.
    bytes.clear();
}

void CPlaySdkWrapper::TakeRecordBytes(std::span<const std::uint8_t> bytes)
{
    m_parser.Feed(bytes);
    // As the file reader: a record is judged whole once the bytes after it are here.
    m_parser.SetMoreComing(true);
    // The checker judges the bytes after the last record when the input ends.
    if (m_watermarkEnabled)
        m_tail.Append(bytes);
    ParseRecords();
    // The check reads on past damage at the start that held no record: what
    // follows is reported (after changed data), not a stream without any.
    while (m_parser.GapExceeded() && m_watermarkEnabled && m_checker.RecordsEnd() == 0 && !m_stopSeen) {
        m_parser.RestartGapBound();
        ParseRecords();
    }
    // Past the gap bound, the bytes the parser holds are dropped rather than kept for a record.
    if (m_parser.GapExceeded())
        m_parser.DiscardPending();
    // Tail bytes up to the end of the last checked record are no longer needed for the final
    // check.
    m_tail.DropBefore(m_checker.RecordsEnd());
    // Bytes the parser holds, and after them as many as a footer of the
    // records checked may have: more cannot be that footer.
    m_tail.KeepLast(m_parser.PendingBytes() + m_checker.FooterSize());
}

bool CPlaySdkWrapper::PullForDemuxer(std::vector<std::uint8_t>& chunk)
{
    // Finish and Stop are only recorded here for Run, since this runs inside the demuxer's own
    // loop.
    switch (m_queue.Wait(chunk)) {
    case CStreamInputQueue::Pull::Data: return true;
    case CStreamInputQueue::Pull::Finish: m_finishPending = true; return false;
    case CStreamInputQueue::Pull::Stop: m_stopSeen = true; return false;
    }
    return false;
}

void CPlaySdkWrapper::RunContainer(bool inputEnded)
{
    m_inputKind = InputKind::Container;
    // When the input has already ended, the demuxer gets no bytes beyond those in m_head.
    CStreamDemuxer demuxer([this, inputEnded](std::vector<std::uint8_t>& chunk) {
        return !inputEnded && PullForDemuxer(chunk);
    });
    // m_head is moved in; the demuxer keeps the bytes it saw as History for the fallback below.
    const bool demuxed =
        demuxer.Run(std::move(m_head), [this](const StreamPacket& packet) { HandlePacket(packet); });
    m_head.clear();
    if (!demuxed && !m_stopSeen) {
        // Not a container: read it as ".kvx" bytes that begin with damage.
        TakeKvxBytes(demuxer.History());
        return;
    }
    // The demuxer gave up early: the rest of this input is dropped.
    std::vector<std::uint8_t> rest;
    // Drains the remaining chunks of this input until the demuxer's input ends, the queue gives
    // Finish, or a Stop arrives.
    while (!inputEnded && !demuxer.InputEnded() && PullForDemuxer(rest))
        rest.clear();
}

void CPlaySdkWrapper::ParseRecords()
{
    KvxRecord record;
    // Stops between records once m_stopSeen is set, leaving the rest in the parser.
    while (!m_stopSeen && m_parser.Next(record) == CKvxRecordParser::Status::Record)
        HandleRecord(record);
}

void CPlaySdkWrapper::HandleRecord(const KvxRecord& record)
{
    // The check runs on every record, before unpacking, whether or not the record unpacks into a
    // packet.
    if (m_watermarkEnabled) {
        m_reports.clear();
        m_checker.Check(record, m_reports);
        Report(m_reports);
    }
    StreamPacket packet;
    if (m_unpacker.Unpack(record, packet))
        HandlePacket(packet);
}

void CPlaySdkWrapper::HandlePacket(const StreamPacket& packet)
{
    // Packets without a format are dropped, and none is passed on after a stop.
    if (!packet.format || m_stopSeen)
        return;
    // Only video moves the played time; DeliverPicture later sets it again from the decoded
    // pictures.
    if (packet.format->IsVideo())
        m_playedTimeMs = packet.timeMs;
    // The AVI writer takes every packet, whether or not pictures are wanted.
    m_avi.Write(packet);
    if (!m_displayWanted) {
        // With display off, the decoder is reset once, only if it was in use, so decoding restarts
        // from a fresh state after display is turned back on.
        if (m_decoding)
            m_decoder.Reset();
        m_decoding = false;
        return;
    }
    m_decoding = true;
    m_decoder.Decode(packet, [this](const PlanarPicture& picture) { DeliverPicture(picture); });
}

void CPlaySdkWrapper::DeliverPicture(const PlanarPicture& picture)
{
    // The listener is read once, so it cannot change between the test and the call.
    IImageSnapshotListener* listener = m_snapshotListener;
    {
        std::lock_guard lock(m_displayMutex);
        if (!m_displayEnabled || !listener || m_stopSeen)
            return;
        // Marked under the lock so EnableDisplayCallBack(0) can wait for the call to end. The
        // listener itself is called without the lock, so it may call back into this object.
        m_inSnapshot = true;
    }
    m_playedTimeMs = picture.timeMs;
    auto* frame = reinterpret_cast<char*>(const_cast<std::uint8_t*>(picture.bytes.data()));
    // The time passed is whole seconds, floored the same way as in GetPlayedAbsoluteTime.
    listener->OnSnapshot(frame, long(picture.bytes.size()), picture.width, picture.height,
                         long(FloorSeconds(picture.timeMs)), kSnapshotFormatYuv420);
    {
        std::lock_guard lock(m_displayMutex);
        m_inSnapshot = false;
    }
    m_displayIdle.notify_all();
}

void CPlaySdkWrapper::Report(const std::vector<WatermarkReport>& reports)
{
    IWatermarkCheckListener* listener = m_watermarkListener;
    if (!listener)
        return;
    // m_stopSeen is tested before each report, so a listener that stops playback ends the
    // remaining reports.
    for (const WatermarkReport& report : reports)
        if (!m_stopSeen)
            listener->OnWatermarkCheckInfo(this, report.text.c_str(), report.time, report.kind, 0, 0,
                                       report.result);
}

void CPlaySdkWrapper::FinishInput()
{
    // Input that ended before the probe decided is forced to a verdict now, so a short stream is
    // still played.
    if (m_inputKind == InputKind::Unknown && !m_head.empty()) {
        if (m_probe.Decide(m_head) == CKvxStreamProbe::Verdict::Kvx)
            TakeKvxBytes(m_head);
        else
            RunContainer(true);
    }
    // No more bytes will come, so the last record is judged without waiting for bytes after it.
    m_parser.SetMoreComing(false);
    do {
        ParseRecords();
    } while (m_parser.SkipCutOffRecord());
    m_parser.DiscardPending();
    if (m_decoding)
        m_decoder.Drain([this](const PlanarPicture& picture) { DeliverPicture(picture); });
    m_avi.Flush();
    if (m_watermarkEnabled) {
        m_reports.clear();
        // The final check gets the parser's offset and the tail bytes after the last checked
        // record, where its footer may lie.
        m_checker.Finish(m_reports, m_parser.Offset(), m_tail.From(m_checker.RecordsEnd()));
        Report(m_reports);
    } else {
        m_checker.Reset();
    }
    // Leaves the probe undecided and the input kind Unknown for the next input in the queue.
    ResetPipeline();
}

void CPlaySdkWrapper::ResetPipeline()
{
    m_parser.Reset();
    m_tail.Reset();
    m_unpacker.Reset();
    m_inputKind = InputKind::Unknown;
    m_head.clear();
    m_probe.Reset();
    m_finishPending = false;
}

bool CPlaySdkWrapper::NextAviName(unsigned part, std::string& name)
{
    IAVIConvertListener* listener = m_aviListener;
    if (!listener)
        return false;
    // The buffer is zeroed and force-terminated after the call, so a listener that fills all
    // kAviNameBufferSize bytes still yields a bounded name.
    char buffer[kAviNameBufferSize] = {};
    int goOn = 0;
    listener->OnAVINextFile(part, &goOn, buffer);
    buffer[kAviNameBufferSize - 1] = '\0';
    name = buffer;
    // The name is returned either way; the listener's goOn alone decides the result.
    return goOn != 0;
}

}  // namespace PLAY_MODULE
