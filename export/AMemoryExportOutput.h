// Outputs kept in memory, by path: what a run would have written to its
// files, for tests, dry runs and benchmarks.  The text is kept in blocks,
// so that a long output is never copied while it grows.
#pragma once

#include "export/XExportOutput.h"

#include <map>
#include <string>
#include <vector>

class AMemoryExportOutput : public XExportOutputOpener {
public:
    static constexpr std::size_t kBlockSize = 1 << 20;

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
    struct Blocks {
        std::vector<std::string> blocks;
        std::size_t size = 0;
        // The blocks joined, made when asked for.
        mutable std::string joined;
        mutable bool joinedValid = true;
    };

    std::map<std::string, Blocks> fTexts;
    std::vector<std::string> fPaths;
    std::size_t fLimit = static_cast<std::size_t>(-1);
    std::size_t fTotal = 0;
};
