// A model file written by a template, through a buffer of its own: a run
// over a large mesh writes millions of short values.  The buffer's free part
// is the room that writers may copy into in place.
//
// The file is written the way a project is saved: into a new temporary file
// beside the target, synced to disk and renamed over the target only when
// every byte is there.  A write that fails, and a run that ends before the
// file is whole, leave the old file as it was and no temporary file behind.
// A path that is a symbolic link writes the file the link names, beside it,
// and the link stays.
#pragma once

#include "export/XExportOutput.h"

#include <memory>
#include <string>

struct FILE_File;

class AFileExportOutput : public XExportOutput {
public:
    static constexpr std::size_t kBufferSize = 1 << 16;
    // The name with which the temporary files begin.
    static constexpr const char* kTemporaryPrefix = "Velmo";

    // Opens a temporary file beside the path (removing those that earlier
    // writes of the same file left behind); failed when it cannot.
    explicit AFileExportOutput(const std::string& path);
    // Abandons the file unless Close put it in place.
    ~AFileExportOutput() override;
    AFileExportOutput(const AFileExportOutput&) = delete;
    AFileExportOutput& operator=(const AFileExportOutput&) = delete;

    void Write(std::string_view bytes) override;
    // Writes what is buffered, syncs and puts the file in place.
    void Close() override;
    void Abandon() override;
    bool Failed() const override { return fFailed; }
    std::string FailureReason() const override { return fReason; }

    // The prefix of the temporary files of the target's name.
    static std::string TemporaryPrefix(const std::string& targetName);

private:
    // Runs a kit file call; a failure marks the output failed with the
    // system's reason.
    template <class Body>
    void Guarded(Body&& body);
    void Flush();
    void Fail(const std::string& reason);
    void Discard();
    // Bytes in the buffer: those before the room.
    std::size_t Buffered() const { return static_cast<std::size_t>(Room() - fBuffer.get()); }

    std::string fPath;
    FILE_File* fFile = nullptr;
    std::unique_ptr<char[]> fBuffer;
    std::string fReason;
    bool fFailed = false;
};

// Opens each output as a file.
class AFileExportOutputOpener : public XExportOutputOpener {
public:
    std::unique_ptr<XExportOutput> Open(const std::string& path) override;
};
