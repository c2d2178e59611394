// Where a running template writes: one output per open FILE, made by the
// template's opener.  Model files go through buffered file streams
// (AFileExportOutput); tests, dry runs and benchmarks collect the text in
// memory (AMemoryExportOutput).
#pragma once

#include <memory>
#include <string>
#include <string_view>

class XExportOutput {
public:
    virtual ~XExportOutput() = default;
    // Appends the bytes as they are (a line feed stays one line feed).
    virtual void Write(std::string_view bytes) = 0;
    // Writes what is buffered and ends the output.
    virtual void Close() = 0;
    // Ends an output that a run stopped before it was whole: a file is not
    // put in place.  Collected text is simply closed.
    virtual void Abandon() { Close(); }
    // True when the output could not be opened or a write failed; what is
    // written to it is lost.
    virtual bool Failed() const = 0;
    // Why it failed, in the system's words ("" when not told).
    virtual std::string FailureReason() const { return {}; }
};

class XExportOutputOpener {
public:
    virtual ~XExportOutputOpener() = default;
    // A new output for the path, replacing what a file of that path held.
    // An output that cannot be opened is answered failed, never null.
    virtual std::unique_ptr<XExportOutput> Open(const std::string& path) = 0;
};
