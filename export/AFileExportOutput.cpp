#include "export/AFileExportOutput.h"

#include "kit/core/err.h"
#include "kit/files/file.h"
#include "kit/files/fmgr.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr int kPermissions = 0666;

struct Target {
    std::string folder;
    std::string name;
};

Target SplitTarget(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

}  // namespace

std::string AFileExportOutput::TemporaryPrefix(const std::string& targetName) {
    return std::string(kTemporaryPrefix) + "-" + targetName + "-";
}

template <class Body>
void AFileExportOutput::Guarded(Body&& body) {
    if (fFailed) return;
    std::string reason;
    const bool done = kit::CatchFrame(std::forward<Body>(body), [&] {
        reason = kit::PendingError().args[0];
        return kit::FrameEnd::Recover;
    });
    if (!done) Fail(reason.empty() ? std::string("unknown error") : reason);
}

AFileExportOutput::AFileExportOutput(const std::string& path) : fPath(path) {
    // A name that is a symbolic link writes the file it links to, the link
    // kept: the new file is made beside that file and takes its place.
    std::string reason;
    if (!FMGR_FollowLinks(path, &fPath, &reason)) {
        fPath = path;
        Fail(reason);
        return;
    }
    const Target target = SplitTarget(fPath);
    if (target.name.empty()) {
        Fail(std::strerror(EISDIR));
        return;
    }
    // A folder cannot be replaced by the file: say so before writing it.
    FMGR_NodeInfo info;
    const bool exists = FMGR_QueryNodeInfo(fPath, &info);
    if (exists && info.isFolder) {
        Fail(std::strerror(EISDIR));
        return;
    }
    fFile = FILE_New();
    const std::string prefix = TemporaryPrefix(target.name);
    Guarded([&] {
        // Writes of this file that ended before their rename (a full disk,
        // a killed program) left their temporary files; those no running
        // program still writes go.
        FILE_RemoveUnheldUnique(target.folder, prefix);
        FILE_CreateUnique(fFile, target.folder, prefix, kPermissions);
    });
    if (fFailed) {
        FILE_Dispose(fFile);
        fFile = nullptr;
        return;
    }
    // The new file keeps the old one's permissions.
    if (exists) FILE_SetPermissions(fFile, info.permissions);
    fBuffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
    OfferRoom(fBuffer.get(), fBuffer.get() + kBufferSize);
}

AFileExportOutput::~AFileExportOutput() { Discard(); }

void AFileExportOutput::Fail(const std::string& reason) {
    if (!fFailed) fReason = reason;
    fFailed = true;
    // What is written from now on is lost: through Write, which drops it.
    OfferRoom(nullptr, nullptr);
}

void AFileExportOutput::Write(std::string_view bytes) {
    if (fFile == nullptr || fFailed) return;
    if (Buffered() + bytes.size() > kBufferSize) {
        Flush();
        if (fFailed) return;
        if (bytes.size() >= kBufferSize) {
            Guarded([&] { FILE_WriteNBytes(fFile, bytes.data(), bytes.size()); });
            return;
        }
    }
    PutInRoom(bytes);
}

void AFileExportOutput::Flush() {
    if (fFile == nullptr || fFailed || Buffered() == 0) return;
    Guarded([&] { FILE_WriteNBytes(fFile, fBuffer.get(), Buffered()); });
    if (!fFailed) OfferRoom(fBuffer.get(), fBuffer.get() + kBufferSize);
}

void AFileExportOutput::Close() {
    if (fFile == nullptr) return;
    Flush();
    Guarded([&] {
        FILE_Sync(fFile);
        FILE_Close(fFile);
    });
    if (!fFailed) {
        const std::string temporary = FILE_GetSpecName(fFile);
        errno = 0;
        if (!FMGR_Rename(temporary, fPath)) Fail(std::strerror(errno != 0 ? errno : EIO));
    }
    // Put in place, the file object has nothing more to remove.
    if (!fFailed) {
        OfferRoom(nullptr, nullptr);
        FILE_Dispose(fFile);
        fFile = nullptr;
        return;
    }
    Discard();
}

void AFileExportOutput::Abandon() {
    if (fFile == nullptr) return;
    Fail("the export ended before the file was whole");
    Discard();
}

void AFileExportOutput::Discard() {
    OfferRoom(nullptr, nullptr);
    if (fFile == nullptr) return;
    kit::QuietFrame([this] { FILE_Close(fFile); });
    FMGR_DeleteFile(FILE_GetSpecName(fFile));
    FILE_Dispose(fFile);
    fFile = nullptr;
}

std::unique_ptr<XExportOutput> AFileExportOutputOpener::Open(const std::string& path) {
    return std::make_unique<AFileExportOutput>(path);
}
