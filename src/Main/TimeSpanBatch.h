#pragma once

#include <map>
#include <string>
#include <vector>

#include "FileIndex/FileIndexTypes.h"
#include "Widgets/PlayProgressTypes.h"

class CMainTimeLineEventImp;
class CWindowFiles;

// The spans of answered files, gathered for the time line: a day's thousands
// of answers change each row a few times only.
class CTimeSpanBatch {
public:
    // True for the first span of a batch: the caller has it shown once.
    bool Add(const _QUERY_FILE_INFO& record);
    void DropWindow(int window) { m_spans.erase(window); }
    // Puts the gathered spans of the windows still shown on the time line.
    void Show(CMainTimeLineEventImp* timeLine, CWindowFiles& files);

private:
    std::map<int, std::vector<UISF_TimeSegment>> m_spans;  // by window
    std::map<int, std::wstring> m_labels;
};
