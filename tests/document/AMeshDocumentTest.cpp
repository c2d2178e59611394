// The project document: the default project, its file body (a stored golden
// file, older versions, truncations, a missing document type) and its main
// window.
#include "document/AMeshDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "document/ALayer.h"
#include "document/ALayerManager.h"
#include "document/ALoomwrightFile.h"
#include "document/ALoomwrightWindow.h"
#include "expression/ATimeRecord.h"
#include "framework/base/AErrorState.h"
#include "framework/base/AFileStream.h"
#include "framework/base/XFileAccess.h"
#include "kit/core/err.h"
#include "kit/testing/testing.h"
#include "tests/framework/WindowsTestSupport.h"

namespace {

// Bytes in memory as a file.
class MemoryFile : public XFileAccess {
public:
    MemoryFile() = default;
    explicit MemoryFile(std::vector<char> bytes) : bytes_(std::move(bytes)) {}
    int Write(const void* data, std::int32_t count) override {
        const auto* p = static_cast<const char*>(data);
        bytes_.insert(bytes_.end(), p, p + count);
        return 1;
    }
    int Read(void* data, std::int32_t count) override {
        if (count < 0 || position_ + static_cast<std::size_t>(count) > bytes_.size()) return 0;
        std::memcpy(data, bytes_.data() + position_, static_cast<std::size_t>(count));
        position_ += static_cast<std::size_t>(count);
        return 1;
    }
    std::int32_t GetPosition() override { return static_cast<std::int32_t>(position_); }
    void SetPosition(std::int32_t offset) override { position_ = static_cast<std::size_t>(offset); }
    std::int32_t GetSize() override { return static_cast<std::int32_t>(bytes_.size()); }
    const std::vector<char>& Bytes() const { return bytes_; }

private:
    std::vector<char> bytes_;
    std::size_t position_ = 0;
};

double FixedClock() { return 146097.5; }

std::string GoldenPath() { return testsupport::DataPath("document/DefaultProject.lwb"); }

std::vector<char> ReadBytes(const std::string& path) {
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
    static std::vector<char> Save(AMeshDocument& document) {
        MemoryFile file;
        {
            AFileStream stream(file, AStream::kWriteMode);
            document.Write(stream);
            stream.Flush();
        }
        return file.Bytes();
    }
    // A project read from the bytes and set up; null (with the error
    // pending) when reading failed.
    AMeshDocument* Open(const std::vector<char>& bytes) {
        auto document = std::make_unique<AMeshDocument>();
        document->InitDocument(application.get(), nullptr, nullptr);
        bool ok = false;
        kit::CatchFrame(
            [&] {
                MemoryFile file(bytes);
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

std::string Names(const ALayerManager& manager) {
    std::string names;
    for (std::int32_t i = 0; i < manager.CountLayers(); ++i) {
        names += (i == 0 ? "" : "|") + manager.GetLayer(i)->GetName();
    }
    return names;
}

std::size_t LineCount(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST_F(ProjectTest, NewProjectHasTheSevenDefaultLayers) {
    AMeshDocument* document = NewProject();
    ALayerManager& manager = *document->GetLayerManager();
    EXPECT_EQ(Names(manager), "Domain Outline|Density|TriMesh|QuadMesh|Grid|Data|Maps");
    for (std::int32_t i = 0; i < manager.CountLayers(); ++i) EXPECT_EQ(manager.GetLayer(i)->IsVisible(), 1);
    EXPECT_EQ(manager.GetCurrentLayer(), manager.FindLayerByName("Domain Outline"));
    const struct {
        const char* name;
        std::size_t lines;
    } meshes[] = {{"TriMesh", 33}, {"QuadMesh", 34}, {"Grid", 66}};
    for (const auto& mesh : meshes) {
        const ALayerInfo& info = manager.FindLayerByName(mesh.name)->GetLayerInfoConst();
        EXPECT_EQ(info.GetDomainLayer(), manager.FindLayerByName("Domain Outline")) << mesh.name;
        EXPECT_EQ(info.GetDensityLayer(), manager.FindLayerByName("Density")) << mesh.name;
        EXPECT_EQ(LineCount(info.GetTemplateText()), mesh.lines) << mesh.name;
    }
    const std::string& tri = manager.FindLayerByName("TriMesh")->GetLayerInfoConst().GetTemplateText();
    EXPECT_NE(tri.find("\n\tEnd file\n\n"), std::string::npos);
    EXPECT_NE(tri.find("\nLoop: Elements\n"), std::string::npos);
    EXPECT_EQ(manager.FindLayerByName("Grid")->GetLayerInfoConst().GetTemplateText().substr(0, 3), "# \n");
}

TEST_F(ProjectTest, DefaultProjectSavesAsTheStoredFileAndReadsBackToTheSameBytes) {
    AMeshDocument* document = NewProject();
    const std::vector<char> bytes = Save(*document);
    if (std::getenv("VELMO_WRITE_GOLDEN") != nullptr) {
        std::ofstream(GoldenPath(), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ASSERT_EQ(bytes, ReadBytes(GoldenPath())) << "the default project's bytes changed";
    // The tail: no global variables (int 0), no document type (one empty
    // string), the layers window asked for with no frame, no page record,
    // the drawing option on.
    const std::string tail(bytes.end() - 19, bytes.end());
    EXPECT_EQ(tail, std::string("\0\0\0\0\0\0\0\0T\0\0\0\0\0\0\0\0FT", 19));
    AMeshDocument* reopened = Open(bytes);
    ASSERT_NE(reopened, nullptr) << AErrorState::Code();
    EXPECT_EQ(Names(*reopened->GetLayerManager()), "Domain Outline|Density|TriMesh|QuadMesh|Grid|Data|Maps");
    EXPECT_EQ(Save(*reopened), bytes);
}

}  // namespace
