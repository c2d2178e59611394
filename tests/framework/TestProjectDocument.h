// A small file-based document and its file and application classes, standing
// in for the project document until it exists: a list of texts and a number,
// written and read through the object stream.  The file class takes faults
// from a plan (a write that fails after some bytes, a failing sync or rename,
// a given amount of free space, a change on disk before the rename), and the document notes what it saw of the
// progress dialog while it was written and read.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/AApplication.h"
#include "framework/ACommandHandler.h"
#include "framework/base/AErrorState.h"
#include "framework/AFile.h"
#include "framework/AFileBasedDocument.h"
#include "framework/AProgressDialog.h"
#include "framework/base/AStream.h"
#include "kit/core/err.h"
#include "kit/core/keys.h"
#include "kit/objects/win.h"
#include "kit/testing/testing.h"

namespace velmo_test {

// Faults that the next files made by the document take.
struct FaultPlan {
    // Writes fail (as a full disk does) once this many bytes were written.
    std::optional<std::int64_t> failAfterBytes;
    bool failSync = false;
    bool failRename = false;
    // Called before the rename that puts a saved file in place.
    std::function<void()> beforeRename;
    // The free space the file reports; the real one when not set.
    std::function<std::int32_t()> freeSpace;
};

inline FaultPlan& Faults() {
    static FaultPlan plan;
    return plan;
}

// The project file kind: its filters and default extension.
class TestProjectFile : public AFile {
public:
    TestProjectFile() : plan_(Faults()) {
        SetFileKind(AFourCharCode("LWKr"), AFourCharCode("LWkd"));
        AddFilter("*.lwb", "Velmo Projects (*.lwb)", AFourCharCode("LWkd"), 1);
        SetDefaultExtension("lwb");
    }

    int Write(const void* data, std::int32_t count) override {
        if (plan_.failAfterBytes && written_ + count > *plan_.failAfterBytes) {
            kit::Raise(3, -999, 0, "No space left on device", "", GetPath());
        }
        written_ += count;
        return AFile::Write(data, count);
    }
    void Sync() override {
        if (plan_.failSync) kit::Raise(3, -999, 0, "Input/output error", "", GetPath());
        AFile::Sync();
    }
    int MoveTo(const std::string& newPath) override {
        if (plan_.failRename) {
            Close();
            return 0;
        }
        if (plan_.beforeRename) plan_.beforeRename();
        return AFile::MoveTo(newPath);
    }
    std::int32_t FreeDiskSpace() override {
        return plan_.freeSpace ? plan_.freeSpace() : AFile::FreeDiskSpace();
    }

private:
    FaultPlan plan_;
    std::int64_t written_ = 0;
};

// What the document saw of the progress dialog while it was written or read.
struct TransferView {
    std::string title;
    int breakAllowed = -1;
    int abortAfterCtrlC = -1;
};

class TestProjectDocument : public AFileBasedDocument {
public:
    TestProjectDocument(AApplication* owner, AFile* file) { InitWithFile(owner, file); }

    AFile* NewFile(std::int32_t) override { return new TestProjectFile; }
    AStreamTag StreamTag() const override { return AStreamTag("tdoc"); }

    void Write(AStream& stream) override {
        lastWrite = Observe();
        stream.SetBinary(1);
        stream.WriteInt(static_cast<std::int32_t>(texts.size()));
        for (const std::string& text : texts) stream.WriteString(text);
        stream.WriteInt(number);
    }
    void Read(AStream& stream) override {
        lastRead = Observe();
        stream.SetBinary(1);
        std::int32_t count = 0;
        stream.ReadCount(count);
        texts.clear();
        for (std::int32_t i = 0; i < count; ++i) {
            std::string text;
            stream.ReadString(text);
            texts.push_back(text);
        }
        stream.ReadInt(number);
    }
    void ClearContent() override {
        texts.clear();
        number = 0;
    }

    // An edit, told to the document as commands tell it.
    void Edit(const std::string& text) {
        texts.push_back(text);
        Changed(7000);
    }

    std::vector<std::string> texts;
    std::int32_t number = 0;
    TransferView lastWrite;
    TransferView lastRead;
    // Run once while the document is written to or read from a file.
    std::function<void()> duringTransfer;

private:
    // The progress dialog on the screen, if any, and what Ctrl-C in it does
    // while a command runs.
    TransferView Observe() {
        TransferView view;
        view.breakAllowed = gBreakAllowed;
        for (int i = 0; i < WIN_GetNumOpen(); ++i) {
            auto* dialog = dynamic_cast<AProgressDialog*>(WrapperOf(WIN_GetNthOpen(i)));
            if (dialog == nullptr) continue;
            dialog->GetAreaText("Title", view.title);
            const std::int32_t running = gCommandRunning;
            gCommandRunning = 1;
            kit::testing::Key(dialog->GetKitWindow(), 1, 'c', kit::kModControl);
            kit::testing::Drain();
            view.abortAfterCtrlC = gAbortRequested;
            gCommandRunning = running;
            if (duringTransfer) std::exchange(duringTransfer, nullptr)();
        }
        return view;
    }
};

// The application of the test project: its documents and files.
class TestProjectApplication : public AApplication {
public:
    TestProjectApplication() { gApplication = this; }
    ~TestProjectApplication() override {
        if (gApplication == this) gApplication = nullptr;
    }

    AFile* NewFile(std::int32_t) override { return new TestProjectFile; }
    ADocument* NewDocument(std::int32_t, AFile* file) override {
        ++documentsMade;
        return new TestProjectDocument(this, file);
    }
    void Beep() override {}

    // Runs every waiting command the way the main loop does, reporting
    // failures, without waiting for input.
    void Drain() {
        while (!QueueIsEmpty()) {
            if (RunNextEvent() == 0) {
                const kit::ErrorRecord& e = AErrorState::Record();
                lastError = e;
                ReportError(e.severity, e.code, e.messageId);
                AErrorState::Clear();
            }
        }
    }

    int documentsMade = 0;
    std::optional<kit::ErrorRecord> lastError;
};

}  // namespace velmo_test
