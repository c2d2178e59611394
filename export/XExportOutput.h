// Where a running template writes: one output per open FILE, made by the
// template's opener.  Model files go through buffered file streams
// (AFileExportOutput); tests, dry runs and benchmarks collect the text in
// memory (AMemoryExportOutput).
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

class XExportOutput {
public:
    virtual ~XExportOutput() = default;
    // Appends the bytes as they are (a line feed stays one line feed).
    virtual void Write(std::string_view bytes) = 0;

    // The free room of the output's own buffer, where a writer may copy the
    // next bytes in place of a Write (an output without such a buffer
    // offers none).  Bytes put there and taken with Take are written, in
    // order, before anything written later.  An output that fails offers
    // no more room, so that its failure is seen at the next Write.
    char* Room() const { return fRoom; }
    std::size_t RoomSize() const { return static_cast<std::size_t>(fRoomEnd - fRoom); }
    void Take(std::size_t bytes) { fRoom += bytes; }
    // Puts the bytes in the room when they fit; false when they do not (the
    // writer then calls Write).
    bool PutInRoom(std::string_view bytes) {
        if (bytes.size() > RoomSize()) return false;
        if (!bytes.empty()) std::memcpy(fRoom, bytes.data(), bytes.size());
        fRoom += bytes.size();
        return true;
    }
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

protected:
    // The room offered from now on (none: both null).
    void OfferRoom(char* begin, char* end) {
        fRoom = begin;
        fRoomEnd = end;
    }

private:
    char* fRoom = nullptr;
    char* fRoomEnd = nullptr;
};

class XExportOutputOpener {
public:
    virtual ~XExportOutputOpener() = default;
    // A new output for the path, replacing what a file of that path held.
    // An output that cannot be opened is answered failed, never null.
    virtual std::unique_ptr<XExportOutput> Open(const std::string& path) = 0;
};
