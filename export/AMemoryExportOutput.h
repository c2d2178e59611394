// Outputs kept in memory, by path: what a run would have written to its
// files, for tests, dry runs and benchmarks.
#pragma once

#include "export/XExportOutput.h"

#include <map>
#include <string>
#include <vector>

class AMemoryExportOutput : public XExportOutputOpener {
public:
    // Opening a path empties its text, as truncating a file would.
    std::unique_ptr<XExportOutput> Open(const std::string& path) override;

    // The text written to the path; empty when it was never opened.
    const std::string& Text(const std::string& path) const;
    bool WasOpened(const std::string& path) const { return fTexts.count(path) != 0; }
    // Every path opened, in the order of their first opening.
    const std::vector<std::string>& Paths() const { return fPaths; }
    // Outputs refuse writes beyond this many bytes in all (they turn
    // failed), so that a dry run of any template stays bounded.
    void SetLimit(std::size_t bytes) { fLimit = bytes; }
    std::size_t TotalBytes() const { return fTotal; }

private:
    class Output;

    std::map<std::string, std::string> fTexts;
    std::vector<std::string> fPaths;
    std::size_t fLimit = static_cast<std::size_t>(-1);
    std::size_t fTotal = 0;
};
