// The stored default project, compared where the program's every library
// and so every layer kind is linked: a kind that replaces its stand-in shows
// here as it does in the program.  scripts/store-default-project stores the
// file again on purpose.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "framework/base/AErrorState.h"
#include "tests/document/ProjectTestSupport.h"

namespace {

using projecttest::ProjectTest;

TEST_F(ProjectTest, TheDefaultProjectSavesAsTheStoredFile) {
    AMeshDocument* document = NewProject();
    const std::vector<char> bytes = Save(*document);
    if (std::getenv("VELMO_WRITE_GOLDEN") != nullptr) {
        std::ofstream(projecttest::GoldenPath(), std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ASSERT_EQ(bytes, projecttest::ReadBytes(projecttest::GoldenPath())) << "the default project's bytes changed";
    AMeshDocument* reopened = Open(bytes);
    ASSERT_NE(reopened, nullptr) << AErrorState::Code();
    EXPECT_EQ(Save(*reopened), bytes);
}

}  // namespace
