#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Export/IExportView.h"

// What keeps an export from starting, found before anything is written: a
// recording past 4 GiB, or recordings the chosen format cannot be made of.
// It reads the disk, so it runs off the GUI thread.
struct ExportCheckVerdict {
    bool tooLarge = false;
    std::map<ExportRefusal, std::vector<std::wstring>> refused;  // file names by reason

    bool Passes() const { return !tooLarge && refused.empty(); }
};

// stop ends the checks early (the verdict is then of no use).
ExportCheckVerdict CheckExportRecordings(const std::vector<std::wstring>& paths, std::uint32_t exportType,
                                         const std::atomic<bool>& stop);
