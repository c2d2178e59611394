// The project tests' fixture: new projects and projects read from bytes,
// with a fixed clock, headless, and the stored default project.
#pragma once

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "document/project/AMeshDocument.h"
#include "expression/ATimeRecord.h"
#include "framework/base/AFileStream.h"
#include "framework/base/AMemoryFile.h"
#include "kit/core/err.h"
#include "tests/framework/WindowsTestSupport.h"
#include "tests/support/TestData.h"

namespace projecttest {

// The project as its file holds it.
inline std::vector<char> SavedBytes(AMeshDocument& project) {
    AMemoryFile file;
    {
        AFileStream stream(file, AStream::kWriteMode);
        project.Write(stream);
        stream.Flush();
    }
    return file.Bytes();
}

// A project read back from its file's bytes, not yet set up.
inline std::unique_ptr<AMeshDocument> ReadProject(AApplication* application, const std::vector<char>& bytes) {
    auto project = std::make_unique<AMeshDocument>();
    project->InitDocument(application, nullptr, nullptr);
    AMemoryFile file(bytes);
    AFileStream stream(file, AStream::kReadMode);
    project->Read(stream);
    return project;
}

inline double FixedClock() { return 146097.5; }

inline std::string GoldenPath() { return testsupport::DataPath("document/DefaultProject.lwb"); }

inline std::vector<char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ProjectTest : public windows_test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        ABaseTimeRecord::SetClock(&FixedClock);
    }
    void TearDown() override {
        documents.clear();
        while (!application->QueueIsEmpty()) delete application->NextEvent();
        ABaseTimeRecord::SetClock(nullptr);
        WindowsTest::TearDown();
    }

    AMeshDocument* NewProject() {
        auto* document = new AMeshDocument;
        documents.emplace_back(document);
        document->InitDocument(application.get(), nullptr, nullptr);
        document->SetUpNewDocument(0);
        return document;
    }
    static std::vector<char> Save(AMeshDocument& document) { return SavedBytes(document); }
    // A project read from the bytes and set up; null (with the error
    // pending) when reading failed.
    AMeshDocument* Open(const std::vector<char>& bytes) {
        auto document = std::make_unique<AMeshDocument>();
        document->InitDocument(application.get(), nullptr, nullptr);
        bool ok = false;
        kit::CatchFrame(
            [&] {
                AMemoryFile file(bytes);
                AFileStream stream(file, AStream::kReadMode);
                document->Read(stream);
                document->SetUpNewDocument(0);
                ok = true;
            },
            [] { return kit::FrameEnd::Recover; });
        if (!ok) return nullptr;
        documents.push_back(std::move(document));
        return documents.back().get();
    }

    std::vector<std::unique_ptr<AMeshDocument>> documents;
};

}  // namespace projecttest
