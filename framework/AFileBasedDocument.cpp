#include "framework/AFileBasedDocument.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "framework/base/ACountStream.h"
#include "framework/base/AErrorState.h"
#include "framework/AFile.h"
#include "framework/base/AFileStream.h"
#include "framework/base/AMemoryFile.h"
#include "framework/AProgressDialog.h"
#include "framework/AWindow.h"
#include "framework/SystemServices.h"
#include "kit/core/err.h"
#include "kit/files/fmgr.h"
#include "kit/files/fname.h"

namespace {

constexpr int kMessageSave = 3;
constexpr int kMessageSaveAs = 4;
constexpr int kMessageCopy = 5;
constexpr int kMessageNoSpace = 8;
constexpr const char* kMightBeLocked = "(the file might be locked)";

// The bar of a load or a save, and the position at which it moves next.
struct TransferBar {
    AProgressDialog* dialog = nullptr;
    std::int32_t next = 0;
};

// The bar moves every this many bytes: a transfer of a few bytes happens
// millions of times in a large project, far more often than a bar can show.
constexpr std::int32_t kBarStep = 64 * 1024;

// The progress of a load or a save: the bar follows the stream's position.
// An abort requested meanwhile is recorded, but the transfer always goes on
// to its end: half a file is never left behind.
int TransferProgress(std::int32_t position, void* data) {
    auto* bar = static_cast<TransferBar*>(data);
    if (bar != nullptr && bar->dialog != nullptr && (position >= bar->next || position < bar->next - kBarStep)) {
        bar->dialog->SetValue(position, 0);
        bar->next = position + kBarStep;
    }
    if (gAbortRequested != 0) AErrorState::Set(AErrorState::kSilent, AErrorState::kCancelled, 0);
    return 1;
}

// Counts a load or save of the document while it runs.
class TransferScope {
public:
    explicit TransferScope(std::int32_t& transfers) : transfers_(transfers) { ++transfers_; }
    ~TransferScope() { --transfers_; }
    TransferScope(const TransferScope&) = delete;
    TransferScope& operator=(const TransferScope&) = delete;

private:
    std::int32_t& transfers_;
};

}  // namespace

AFileBasedDocument::~AFileBasedDocument() {
    AFile* file = fFile;
    fFile = nullptr;
    delete file;
}

void AFileBasedDocument::InitWithFile(AApplication* owner, AFile* file) {
    SetOwner(owner);
    if (file == nullptr) file = NewFile(0);
    SetFile(file);
}

AFile* AFileBasedDocument::NewFile(std::int32_t) { return new AFile; }

void AFileBasedDocument::SetFile(AFile* file) {
    if (file == fFile) return;
    AFile* old = fFile;
    fFile = file;
    if (old != nullptr) {
        kit::QuietFrame([old] { old->Close(); });
        delete old;
    }
}

void AFileBasedDocument::CloseFile() {
    if (fFile != nullptr) fFile->Close();
}

int AFileBasedDocument::IsForFile(AFile* file) {
    return fFile != nullptr && file != nullptr && fFile->SameFile(file) != 0 ? 1 : 0;
}

void AFileBasedDocument::Open(int) {
    // Loading changes the working folder: a name relative to the present
    // one would later lead saves and reverts to another file.
    if (fFile != nullptr) fFile->ResolveName();
    if (fFile == nullptr || fFile->OpenForReading() == 0) {
        AErrorState::Raise(AErrorState::kSilent, AErrorState::kCancelled, 0);
    }
    ADocument::Rename(fFile->GetFileName());
    Load(fFile);
    SetChangeCount(0);
    // A save of this project that a killed program never finished left its
    // temporary file beside it; the project itself is whole.
    AFile* file = fFile;
    kit::QuietFrame([file] { file->RemoveLeftovers(file->GetPath()); });
}

void AFileBasedDocument::Rename(const std::string& path) {
    if (fFile == nullptr) {
        ADocument::Rename(path);
        return;
    }
    fFile->SetName(path);
    ADocument::Rename(fFile->GetFileName());
}

void AFileBasedDocument::CountSize(AFile*, std::int32_t& total) {
    ACountStream stream;
    Write(stream);
    total = static_cast<std::int32_t>(
        std::min<std::int64_t>(std::int64_t{total} + stream.GetSize(), INT32_MAX));
}

namespace {

// Moves the document through a file stream under a progress dialog titled
// `title` over `size` bytes; loading and saving do not allow breaking.  On
// failure the stream and the dialog go and the error passes on.
void TransferThroughStream(AFile& file, const std::string& title, std::int32_t size, int mode,
                           const std::function<void(AFileStream&)>& body) {
    AProgressDialog* dialog = nullptr;
    AFileStream* stream = nullptr;
    TransferBar bar;
    kit::CatchFrame(
        [&] {
            dialog = new AProgressDialog(title, 0, 0);
            dialog->SetRange(0, size, 100);
            bar.dialog = dialog;
            stream = new AFileStream(file, mode);
            stream->SetProgressCallback(&TransferProgress, &bar);
            body(*stream);
            delete stream;
            stream = nullptr;
            AProgressDialog* done = dialog;
            dialog = nullptr;
            done->Close(0);
        },
        [&] {
            delete stream;
            if (dialog != nullptr) kit::QuietFrame([dialog] { dialog->Close(0); });
            return kit::FrameEnd::Propagate;
        });
}

}  // namespace

void AFileBasedDocument::Load(AFile* file) {
    const TransferScope transfer(fTransfers);
    TransferThroughStream(*file, "Loading " + file->GetFileName(), file->GetSize(),
                          AStream::kReadMode, [this](AFileStream& stream) { Read(stream); });
    const std::string folder = FNAME_SplitFile(file->GetPath()).folder;
    if (!folder.empty()) ChangeCurrentFolder(folder);
}

void AFileBasedDocument::Save(AFile* file, const std::string& name) {
    const TransferScope transfer(fTransfers);
    TransferThroughStream(*file, "Saving " + name, fExpectedSize, AStream::kWriteMode,
                          [this](AFileStream& stream) {
                              Write(stream);
                              // The stream's own flush on deletion cannot report a failure.
                              stream.Flush();
                          });
}

void AFileBasedDocument::SavedAs(const std::string& path) {
    SetChangeCount(0);
    Rename(path);
}

void AFileBasedDocument::SaveWithRetry(std::int32_t, int copy, AFile* file) {
    const std::string chosen = file->GetPath();
    std::string path = chosen;
    const std::string name = file->GetFileName();
    bool temporary = false;
    kit::CatchFrame(
        [&] {
            // A name that is a symbolic link saves into the file it links
            // to, the link kept: the new file is made beside that file and
            // takes its place.
            std::string reason;
            if (!FMGR_FollowLinks(chosen, &path, &reason)) {
                AErrorState::Raise(AErrorState::kCritical, -999, 0, reason, "", chosen);
            }
            file->SetName(path);
            // Room for the new file beside the old one, before anything is
            // written.
            if (std::int64_t{file->FreeDiskSpace()} < std::int64_t{fExpectedSize} + AFile::kSpareBytes) {
                AErrorState::Raise(AErrorState::kCritical, -999, kMessageNoSpace, "", "", path);
            }
            file->CreateTemporary(path);
            temporary = true;
            Save(file, name);
            file->Sync();
            file->Close();
            if (copy == 0) CloseFile();
            // The message follows the kind of save.
            if (file->MoveTo(path) == 0) {
                const std::string& cause = file->MoveFailure();
                AErrorState::Raise(AErrorState::kCritical, -999, 0, cause.empty() ? kMightBeLocked : cause, "", path);
            }
        },
        [&] {
            if (AErrorState::Severity() < AErrorState::kCritical) {
                AErrorState::Set(AErrorState::kCritical, -999, kMessageSave, kMightBeLocked, "", path);
            }
            if (temporary) kit::QuietFrame([file] { file->Delete(); });
            file->SetName(chosen);
            return kit::FrameEnd::Propagate;
        });
}

void AFileBasedDocument::SaveAs(std::int32_t number) {
    const std::int32_t n = number & 0xFFFF;
    const int copy = n == kSaveCopy ? 1 : 0;
    const bool ask = !(fFile != nullptr && fFile->HasFile() != 0 && (n == kSave || n == kSaveOnClose));
    if (copy == 0) CommitLastCommand();
    AFile* file = nullptr;
    kit::CatchFrame(
        [&] {
            file = NewFile(number);
            if (ask) {
                if (file->ChooseNewFile("Save as:", GetName()) == 0) {
                    AErrorState::Raise(AErrorState::kSilent, AErrorState::kCancelled, 0);
                }
            } else {
                file->CopySpec(fFile);
            }
            std::int32_t total = 0;
            CountSize(file, total);
            fExpectedSize = total;
            SaveWithRetry(number, copy, file);
            if (copy == 0) {
                if (fFile == nullptr) fFile = NewFile(number);
                fFile->CopySpec(file);
                SavedAs(file->GetPath());
            }
        },
        [&] {
            if (file != nullptr) {
                AErrorState::SetArgument(3, file->GetPath());
                delete file;
            }
            if (AErrorState::MessageId() == 0) {
                AErrorState::SetMessageId(copy != 0 ? kMessageCopy : n == kSaveAs ? kMessageSaveAs : kMessageSave);
            }
            return kit::FrameEnd::Propagate;
        });
    delete file;
}

int AFileBasedDocument::CanRevert() { return fFile != nullptr && fFile->HasFile() != 0 ? 1 : 0; }

void AFileBasedDocument::Revert() {
    if (CanRevert() == 0) return;
    // Undo must not reach back into what is about to be replaced.
    CommitLastCommand();
    kit::QuietFrame([this] { fFile->Close(); });
    if (fFile->OpenForReading() == 0) {
        AErrorState::Raise(AErrorState::kSilent, AErrorState::kCancelled, 0);
    }
    // What a revert gives back when reading the file fails.
    AMemoryFile backup;
    {
        AFileStream out(backup, AStream::kWriteMode);
        Write(out);
        out.Flush();
    }
    kit::CatchFrame(
        [&] {
            ClearContent();
            Load(fFile);
            ContentReloaded();
        },
        [&] {
            const std::string path = fFile->GetPath();
            kit::QuietFrame([this, &backup] {
                ClearContent();
                backup.SetPosition(0);
                {
                    AFileStream in(backup, AStream::kReadMode);
                    Read(in);
                }
                ContentReloaded();
            });
            if (AErrorState::Argument(3).empty()) AErrorState::SetArgument(3, path);
            return kit::FrameEnd::Propagate;
        });
    SetChangeCount(0);
    for (AWindow* window : fWindows) {
        if (window != nullptr) window->Invalidate(nullptr);
    }
}
