#include "export/AFileExportOutput.h"

AFileExportOutput::AFileExportOutput(const std::string& path) {
    // Binary mode: a line feed is written as the one byte it is.
    fFile = std::fopen(path.c_str(), "wb");
    fFailed = fFile == nullptr;
    if (!fFailed) fBuffer.reserve(kBufferSize);
}

AFileExportOutput::~AFileExportOutput() { Close(); }

void AFileExportOutput::Write(std::string_view bytes) {
    if (fFile == nullptr) return;
    if (fBuffer.size() + bytes.size() > kBufferSize) {
        Flush();
        if (bytes.size() >= kBufferSize) {
            if (std::fwrite(bytes.data(), 1, bytes.size(), fFile) != bytes.size()) fFailed = true;
            return;
        }
    }
    fBuffer.append(bytes);
}

void AFileExportOutput::Flush() {
    if (fFile == nullptr || fBuffer.empty()) return;
    if (std::fwrite(fBuffer.data(), 1, fBuffer.size(), fFile) != fBuffer.size()) fFailed = true;
    fBuffer.clear();
}

void AFileExportOutput::Close() {
    if (fFile == nullptr) return;
    Flush();
    if (std::fclose(fFile) != 0) fFailed = true;
    fFile = nullptr;
}

std::unique_ptr<XExportOutput> AFileExportOutputOpener::Open(const std::string& path) {
    return std::make_unique<AFileExportOutput>(path);
}
