// A model file written by a template, through a buffer of its own: a run
// over a large mesh writes millions of short values.
#pragma once

#include "export/XExportOutput.h"

#include <cstdio>
#include <string>

class AFileExportOutput : public XExportOutput {
public:
    static constexpr std::size_t kBufferSize = 1 << 16;

    // Opens the file for writing, truncating it; failed when it cannot.
    explicit AFileExportOutput(const std::string& path);
    ~AFileExportOutput() override;
    AFileExportOutput(const AFileExportOutput&) = delete;
    AFileExportOutput& operator=(const AFileExportOutput&) = delete;

    void Write(std::string_view bytes) override;
    void Close() override;
    bool Failed() const override { return fFailed; }

private:
    void Flush();

    std::FILE* fFile = nullptr;
    std::string fBuffer;
    bool fFailed = false;
};

// Opens each output as a file.
class AFileExportOutputOpener : public XExportOutputOpener {
public:
    std::unique_ptr<XExportOutput> Open(const std::string& path) override;
};
