#include "export/AMemoryExportOutput.h"

class AMemoryExportOutput::Output : public XExportOutput {
public:
    Output(AMemoryExportOutput& owner, std::string& text) : fOwner(owner), fText(text) {}

    void Write(std::string_view bytes) override {
        if (fFailed) return;
        if (bytes.size() > fOwner.fLimit - fOwner.fTotal) {
            fFailed = true;
            return;
        }
        fOwner.fTotal += bytes.size();
        fText.append(bytes);
    }
    void Close() override {}
    bool Failed() const override { return fFailed; }

private:
    AMemoryExportOutput& fOwner;
    std::string& fText;
    bool fFailed = false;
};

std::unique_ptr<XExportOutput> AMemoryExportOutput::Open(const std::string& path) {
    auto [entry, added] = fTexts.try_emplace(path);
    if (added) fPaths.push_back(path);
    fTotal -= entry->second.size();
    entry->second.clear();
    return std::make_unique<Output>(*this, entry->second);
}

const std::string& AMemoryExportOutput::Text(const std::string& path) const {
    static const std::string kNone;
    auto found = fTexts.find(path);
    return found != fTexts.end() ? found->second : kNone;
}
