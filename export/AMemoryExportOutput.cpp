/*
 * Keeps the bytes written to each path in a list of blocks and joins them only when the text is
 * read. A writer refers to its owner and to the path's map entry, so the owner must outlive it;
 * map entries keep their addresses when others are added. All writers draw on the owner's one byte
 * total.
 */
#include "export/AMemoryExportOutput.h"

#include <algorithm>

class AMemoryExportOutput::Output : public XExportOutput {
public:
    Output(AMemoryExportOutput& owner, Blocks& text) : fOwner(owner), fText(text) {}

    void Write(std::string_view bytes) override {
        if (fFailed || bytes.empty()) return;
        if (bytes.size() > fOwner.fLimit - fOwner.fTotal) {
            fFailed = true;
            return;
        }
        fOwner.fTotal += bytes.size();
        std::vector<std::string>& blocks = fText.blocks;
        // A block is filled only up to its reserved capacity, so appending never moves its bytes.
        if (blocks.empty() || blocks.back().size() + bytes.size() > blocks.back().capacity()) {
            blocks.emplace_back();
            blocks.back().reserve(std::max(kBlockSize, bytes.size()));
        }
        blocks.back().append(bytes);
        fText.size += bytes.size();
        fText.joinedValid = false;
    }
    void Close() override {}
    bool Failed() const override { return fFailed; }

private:
    AMemoryExportOutput& fOwner;
    Blocks& fText;
    bool fFailed = false;
};

std::unique_ptr<XExportOutput> AMemoryExportOutput::Open(const std::string& path) {
    auto [entry, added] = fTexts.try_emplace(path);
    if (added) fPaths.push_back(path);
    // The old text leaves the total before its size is lost.
    fTotal -= entry->second.size;
    entry->second = Blocks{};
    return std::make_unique<Output>(*this, entry->second);
}

const std::string& AMemoryExportOutput::Text(const std::string& path) const {
    static const std::string kNone;
    auto found = fTexts.find(path);
    if (found == fTexts.end()) return kNone;
    const Blocks& text = found->second;
    if (!text.joinedValid) {
        text.joined.clear();
        text.joined.reserve(text.size);
        for (const std::string& block : text.blocks) text.joined += block;
        text.joinedValid = true;
    }
    return text.joined;
}
