// The project files that the repository keeps (the README's example project,
// the default project, the fuzz seeds) are what the program writes, and
// each reads back with every layer of the kind its type names.
// scripts/store-examples writes the example project and the seeds again on
// purpose.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "framework/base/AErrorState.h"
#include "fuzz/ProjectSeeds.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "tests/document/ProjectTestSupport.h"
#include "tests/support/ExpectedFiles.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Two tests build projects afresh and compare their bytes with the stored copies; the third works
// from the stored side, opening each project file found in the source tree and checking the class
// of every layer. The base fixture supplies the calls that create, open and save projects, so
// nothing is added here.
class StoredProjectsTest : public projecttest::ProjectTest {};

// Converts each char modulo 256, so a byte held as the signed value -23 becomes 233 and its bit
// pattern is kept.
Bytes AsBytes(const std::vector<char>& bytes) { return Bytes(bytes.begin(), bytes.end()); }

TEST_F(StoredProjectsTest, TheExampleProjectIsWhatTheProgramWritesAndSavesUnchanged) {
    // A new project whose "Density" holds a lake, a river and a well, each
    // with its own density.
    AMeshDocument* document = NewProject();
    auto* density = dynamic_cast<AContourLayer*>(document->GetLayerManager()->FindLayerByName("Density"));
    ASSERT_NE(density, nullptr);
    // One expression serves as the key for all three contours; each gets its own value under it in
    // the loop below.
    AExpression* value = density->GetParameterExpression(ALayer::kLayerParameters, 0);
    ASSERT_NE(value, nullptr);
    // The names, points and densities end up in the compared file, so changing one here means
    // writing the stored example again. The densities are exact in binary, which keeps rounding
    // out of the comparison.
    const struct {
        APolygon polygon;
        const char* name;
        double density;
    } contours[] = {{fuzzseeds::Square(3, 9, 5), "Lake", 1.5},
                    {APolygon{ARealPoint(2, 6), ARealPoint(7, 7), ARealPoint(12, 5), ARealPoint(17, 8)}, "River", 2.25},
                    {APolygon{ARealPoint(15, 15)}, "Well", 7}};
    for (const auto& c : contours) {
        AGraphicContour* contour = density->NewContour(c.polygon);
        contour->SetName(c.name);
        density->AddContour(contour, true);
        density->GetContourFamily()->SetContourValue(value, contour, GeneralValue::Real(c.density));
    }
    const std::string stored = std::string(VELMO_SOURCE_DIR) + "/docs/example/Density.lwb";
    testsupport::ExpectBytesLikeStored(AsBytes(Save(*document)), stored);
    // A fatal failure inside a helper returns only from that helper, so the test has to stop
    // itself here.
    ASSERT_FALSE(HasFatalFailure());
    // Opened and saved, it keeps every byte.
    const std::vector<char> bytes = projecttest::ReadBytes(stored);
    // Starts from the bytes on disk, not from the document built above, so this checks reading as
    // well as writing.
    AMeshDocument* reopened = Open(bytes);
    ASSERT_NE(reopened, nullptr) << AErrorState::Code();
    EXPECT_EQ(Save(*reopened), bytes);
}

TEST_F(StoredProjectsTest, TheProjectSeedsAreWhatTheProgramWrites) {
    // Files left by an interrupted run would otherwise be walked and compared as if just written.
    const fs::path folder = fs::path(testing::TempDir()) / "stored-project-seeds";
    fs::remove_all(folder);
    fuzzseeds::WriteProjectSeeds(application.get(), folder.string());
    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        // The path below the temporary folder picks the stored counterpart: a/b.lwb is compared
        // with fuzz/corpus/a/b.lwb.
        const fs::path relative = entry.path().lexically_relative(folder);
        testsupport::ExpectBytesLikeStored(AsBytes(projecttest::ReadBytes(entry.path().string())),
                                           (fs::path(VELMO_SOURCE_DIR) / "fuzz/corpus" / relative).string());
        ++compared;
    }
    // Without a lower bound, a run that wrote no seeds would compare nothing and pass.
    EXPECT_GE(compared, 8);
    fs::remove_all(folder);
}

TEST_F(StoredProjectsTest, EveryStoredProjectReadsBackAsTheKindsItsLayersName) {
    std::vector<fs::path> projects;
    const fs::path source(VELMO_SOURCE_DIR);
    // The iterator is kept by name because stopping the descent into a folder is a call on the
    // iterator, not on its entry.
    for (auto it = fs::recursive_directory_iterator(source); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        // Matches by prefix, so build-debug is skipped along with build.
        if (it->is_directory() && (name == ".git" || name.rfind("build", 0) == 0)) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && it->path().extension() == ".lwb") projects.push_back(it->path());
    }
    ASSERT_GE(projects.size(), 5u);
    // The class of each kind, as a new project's layers have it.
    std::map<std::string, std::string> classOf;
    {
        ALayerManager* layers = NewProject()->GetLayerManager();
        for (std::int32_t i = 0; i < layers->CountLayers(); ++i) {
            ALayer* layer = layers->GetLayer(i);
            // Dereferencing gives typeid the layer's dynamic class. Layers sharing a type name
            // fill one entry, so the count checked below is of distinct types.
            classOf[layer->GetLayerInfoConst().GetTypeName()] = typeid(*layer).name();
        }
    }
    ASSERT_GE(classOf.size(), 7u);
    for (const fs::path& path : projects) {
        AMeshDocument* document = Open(projecttest::ReadBytes(path.string()));
        ASSERT_NE(document, nullptr) << path << " " << AErrorState::Code();
        ALayerManager* layers = document->GetLayerManager();
        for (std::int32_t i = 0; i < layers->CountLayers(); ++i) {
            ALayer* layer = layers->GetLayer(i);
            const std::string type = layer->GetLayerInfoConst().GetTypeName();
            const auto known = classOf.find(type);
            // Must be fatal, since the next check dereferences the iterator; a wrong class only
            // records a failure and the loop goes on.
            ASSERT_NE(known, classOf.end()) << path << ": " << layer->GetName() << " of the unknown type " << type;
            EXPECT_EQ(std::string(typeid(*layer).name()), known->second)
                << path << ": " << layer->GetName() << " (" << type << ")";
        }
    }
}

}  // namespace
