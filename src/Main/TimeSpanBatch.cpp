/*
 * Gathers the time spans of answered files by window and hands each window's spans to the time
 * line in one update. Add only collects, and Show empties the batch before it hands anything on.
 * Show also refreshes a shown file's span from that window's current record.
 */
#include "Main/TimeSpanBatch.h"

#include "Main/MainPlayListener.h"
#include "Main/MainTimeLineEventImp.h"
#include "Main/WindowFiles.h"

bool CTimeSpanBatch::Add(const _QUERY_FILE_INFO& record)
{
    // True only when the batch was empty before this add.
    const bool first = m_spans.empty();
    m_spans[record.window].push_back({record.fileId, record.startTime, record.endTime, 1});
    // Later records overwrite the label, so the last record added sets each window's label.
    m_labels[record.window] = CMainPlayListener::MakeRecordLabel(record);
    return first;
}

void CTimeSpanBatch::Show(CMainTimeLineEventImp* timeLine, CWindowFiles& files)
{
    std::map<int, std::vector<UISF_TimeSegment>> spans;
    // Swapping empties the members before the time line is called, so the next Add starts a new
    // batch and reports itself first.
    spans.swap(m_spans);
    std::map<int, std::wstring> labels;
    labels.swap(m_labels);
    for (auto& [window, windowSpans] : spans) {
        const _QUERY_FILE_INFO* shown = files.ShownEntry(window);
        // Spans of a window with no shown file, or all spans when there is no time line, are
        // dropped for good with the local maps.
        if (!timeLine || !shown)
            continue;
        // The shown file's span may have come from its library meanwhile.
        for (UISF_TimeSegment& span : windowSpans)
            if (span.id == shown->fileId && CWindowFiles::HasTimes(*shown)) {
                span.start = shown->startTime;
                span.end = shown->endTime;
            }
        timeLine->UpdateTimeRecords(window, labels[window], windowSpans);
    }
}
