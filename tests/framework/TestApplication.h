// Stand-ins for the program's document, file and application classes, so
// that the framework's application, commands and menus can be driven in
// tests.  They record what the framework asked of them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/AApplication.h"
#include "framework/ADocument.h"
#include "framework/base/AErrorState.h"
#include "framework/AFile.h"
#include "kit/dialogs/answers.h"

namespace velmo_test {

class TestFile : public AFile {
public:
    explicit TestFile(std::string path = {}) : path_(std::move(path)) {}
    int ChooseExistingFile(const std::string& prompt, const std::string&) override {
        prompts.push_back(prompt);
        if (chooseAnswer.empty()) return 0;
        path_ = chooseAnswer;
        return 1;
    }
    void SetName(const std::string& path) override { path_ = path; }
    std::string GetPath() override { return path_; }

    std::string chooseAnswer;  // empty: the user cancels
    std::vector<std::string> prompts;

private:
    std::string path_;
};

// How the next document the application makes behaves.
struct DocumentScript {
    // Raise this error from the set-up (severity -1: succeed).
    int setUpSeverity = -1;
    int setUpCode = 0;
    int setUpMessage = 0;
    // Raise from Open (reading the file).
    int openSeverity = -1;
    int openCode = 0;
    int openMessage = 0;
    // Refuse to close with the silent cancellation.
    bool refuseClose = false;
};

class TestDocument : public ADocument {
public:
    TestDocument(AApplication* owner, AFile* file, DocumentScript script,
                 std::vector<std::string>& log)
        : file_(file), script_(script), log_(log) {
        SetOwner(owner);
    }
    ~TestDocument() override {
        log_.push_back("delete " + name_);
        delete file_;
    }

    int IsForFile(AFile* file) override {
        return file_ != nullptr && file != nullptr && file_->GetPath() == file->GetPath();
    }
    void SetUpNewDocument(int) override {
        log_.push_back("setup");
        if (script_.setUpSeverity >= 0) {
            AErrorState::Raise(script_.setUpSeverity, script_.setUpCode, script_.setUpMessage);
        }
    }
    void Open(int) override {
        log_.push_back("open " + (file_ ? file_->GetPath() : std::string()));
        if (script_.openSeverity >= 0) {
            AErrorState::Raise(script_.openSeverity, script_.openCode, script_.openMessage);
        }
        name_ = file_ ? file_->GetPath() : std::string();
    }
    void ShowWindows(int all) override { log_.push_back("show " + std::to_string(all)); }
    void BringToFront() override { log_.push_back("front " + name_); }
    std::string MakeDefaultName() override { return "untitled"; }
    void Rename(const std::string& name) override { name_ = name; }
    void CloseAndDelete(AWindow*, int) override {
        log_.push_back("close " + name_);
        if (script_.refuseClose) AErrorState::Raise(0, AErrorState::kCancelled, 0);
        delete this;
    }

    const std::string& Name() const { return name_; }

private:
    AFile* file_;
    DocumentScript script_;
    std::vector<std::string>& log_;
    std::string name_;
};

// The texts of the alerts shown since the last call, oldest first.
inline std::vector<std::string> TakeAlertTexts() {
    std::vector<std::string> texts;
    for (const kit::dialogs::AlertRecord& r : kit::dialogs::Alerts()) texts.push_back(r.text);
    kit::dialogs::ClearRecords();
    return texts;
}

class TestApplication : public AApplication {
public:
    TestApplication() { gApplication = this; }

    AFile* NewFile(std::int32_t kind) override {
        fileKinds.push_back(kind);
        auto* file = new TestFile;
        file->chooseAnswer = chooseAnswer;
        return file;
    }
    ADocument* NewDocument(std::int32_t kind, AFile* file) override {
        documentKinds.push_back(kind);
        if (refuseDocuments) return nullptr;
        return new TestDocument(this, file, nextScript, log);
    }
    void Beep() override { ++beeps; }
    std::vector<std::string> PlugInDocumentTypes() const override { return plugInTypes; }

    // Runs every waiting command the way the main loop does, reporting
    // failures, without waiting for input.
    void Drain() {
        while (!QueueIsEmpty()) {
            if (RunNextEvent() == 0) {
                const kit::ErrorRecord& e = AErrorState::Record();
                ReportError(e.severity, e.code, e.messageId);
                AErrorState::Clear();
                MarkMenusDirty();
            }
        }
    }

    std::string chooseAnswer;
    bool refuseDocuments = false;
    DocumentScript nextScript;
    std::vector<std::string> plugInTypes;
    std::vector<std::int32_t> fileKinds;
    std::vector<std::int32_t> documentKinds;
    std::vector<std::string> log;
    int beeps = 0;
};

}  // namespace velmo_test
