// Damaged project files: one object named by two owners, non-finite times,
// files cut short or with a byte changed.  Each is refused with "Bad file
// format." or opens; nothing is freed twice and nothing is left behind (the
// sanitizers of the test build watch both).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "ProjectTestSupport.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/ASearchRequest.h"
#include "framework/base/AErrorState.h"
#include "tests/framework/base/AliasingStream.h"

namespace projecttest {
namespace {

class DamagedProjectTest : public ProjectTest {
protected:
    // Opens the bytes: true when the project opened, false when it was
    // refused as a bad file format (anything else fails the test).
    bool Opens(const std::vector<char>& bytes) {
        if (Open(bytes) != nullptr) return true;
        EXPECT_EQ(AErrorState::Code(), -996);
        // "Bad file format" without the period: a wrong end mark.
        EXPECT_TRUE(AErrorState::Argument(2).starts_with("Bad file format")) << AErrorState::Argument(2);
        ERR_Clear();
        return false;
    }
    // The offset of the first occurrence of the text in the bytes.
    static std::size_t Find(const std::vector<char>& bytes, std::string_view text) {
        const std::string_view all(bytes.data(), bytes.size());
        const std::size_t at = all.find(text);
        EXPECT_NE(at, std::string_view::npos) << text;
        return at;
    }
};

TEST_F(DamagedProjectTest, ASearchRequestOfTwoLayersIsRefused) {
    AMeshDocument* document = NewProject();
    ALayer* first = document->GetLayerManager()->GetLayer(0);
    ALayer* second = document->GetLayerManager()->GetLayer(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->GetLayerInfo().SetSearchRequest(ASearchRequest());
    second->GetLayerInfo().SetSearchRequest(ASearchRequest());
    AMemoryFile file;
    {
        AliasingStream stream(file, second->GetLayerInfo().GetSearchRequest(),
                              first->GetLayerInfo().GetSearchRequest());
        document->Write(stream);
        stream.Flush();
    }
    EXPECT_FALSE(Opens(file.Bytes()));
    // Written as it is, the project opens.
    EXPECT_TRUE(Opens(Save(*document)));
}

TEST_F(DamagedProjectTest, ALayerInTwoPlacesOfTheTreeIsRefused) {
    AMeshDocument* document = NewProject();
    ALayerManager* manager = document->GetLayerManager();
    ASSERT_GE(manager->CountLayers(), 2);
    AMemoryFile file;
    {
        AliasingStream stream(file, manager->GetLayer(1)->Saveable(), manager->GetLayer(0)->Saveable());
        document->Write(stream);
        stream.Flush();
    }
    EXPECT_FALSE(Opens(file.Bytes()));
}

// Writes `target` in place of `alias` at the alias's second reference
// only (the first is its place in the tree, a later one only names it),
// and keeps where that reference began.
class SecondReferenceStream : public AFileStream {
public:
    SecondReferenceStream(XFileAccess& file, const XSaveable* alias, const XSaveable* target)
        : AFileStream(file, kWriteMode), alias_(alias), target_(target) {}
    int WriteObjectRef(const XSaveable* object) override {
        if (object == alias_ && ++seen_ == 2) {
            at_ = static_cast<std::size_t>(GetPosition());
            object = target_;
        }
        return AFileStream::WriteObjectRef(object);
    }
    std::size_t At() const { return at_; }

private:
    const XSaveable* alias_;
    const XSaveable* target_;
    int seen_ = 0;
    std::size_t at_ = 0;
};

TEST_F(DamagedProjectTest, ALayerThatOnlyAReferenceBringsInIsRefusedAndFreed) {
    AMeshDocument* document = NewProject();
    ALayer* named = document->GetLayerManager()->GetLayer(0);
    ASSERT_NE(named, nullptr);
    ALayer loose;
    AMemoryFile file;
    std::size_t at = 0;
    {
        SecondReferenceStream stream(file, named->Saveable(), loose.Saveable());
        document->Write(stream);
        stream.Flush();
        at = stream.At();
    }
    ASSERT_GT(at, 0u);
    const std::vector<char> bytes = file.Bytes();
    // Whole, the layer belongs to no tree; cut inside its body, it is half
    // read.  Either way the stream frees it once (the sanitizers watch).
    EXPECT_FALSE(Opens(bytes));
    EXPECT_FALSE(Opens(std::vector<char>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at + 24))));
}

TEST_F(DamagedProjectTest, ANonFiniteTimeIsRefused) {
    const std::vector<char> saved = Save(*NewProject());
    // The time manager comes first: its tag, its periods (name, length,
    // repeat count, kind, steps, factor), the time unit, the start, the
    // selection, the enabled flag and the current time.
    const std::size_t tag = Find(saved, "TMgr");
    const auto intAt = [&](std::size_t at) {
        std::int32_t value = 0;
        std::memcpy(&value, saved.data() + at, sizeof value);
        return value;
    };
    std::size_t at = tag + 4 + 4;
    for (std::int32_t i = 0; i < intAt(tag + 4); ++i) at += 4 + static_cast<std::size_t>(intAt(at)) + 8 + 4 + 4 + 4 + 8;
    const std::size_t start = at + 4;
    const std::size_t current = start + 8 + 4 + 1;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& [offset, value] : {std::pair{current, nan}, std::pair{current, inf}, std::pair{current, -inf},
                                        std::pair{start, nan}, std::pair{start, inf}}) {
        std::vector<char> bytes = saved;
        std::memcpy(bytes.data() + offset, &value, sizeof value);
        EXPECT_FALSE(Opens(bytes)) << offset << " " << value;
    }
    // A far but finite time opens and shows.
    std::vector<char> bytes = saved;
    const double far = 1e300;
    std::memcpy(bytes.data() + current, &far, sizeof far);
    EXPECT_TRUE(Opens(bytes));
}

TEST_F(DamagedProjectTest, FilesCutShortOrWithAByteChangedAreRefusedOrOpenWithoutLeaks) {
    const std::vector<char> saved = Save(*NewProject());
    ASSERT_GT(saved.size(), 1000u);
    const std::size_t step = saved.size() / 97 + 1;
    int refused = 0;
    for (std::size_t cut = 0; cut < saved.size(); cut += step) {
        refused += Opens(std::vector<char>(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(cut))) ? 0 : 1;
        std::vector<char> changed = saved;
        changed[cut] = static_cast<char>(changed[cut] ^ 0x5A);
        Opens(changed);
        documents.clear();
    }
    EXPECT_GE(refused, 90);
}

}  // namespace
}  // namespace projecttest
