// The stored default project, compared where the program's every library
// and so every layer kind is linked: a kind that replaces its stand-in shows
// here as it does in the program.  scripts/store-default-project stores the
// file again on purpose.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/base/AErrorState.h"
#include "tests/document/ProjectTestSupport.h"
#include "tests/support/ExpectedFiles.h"

namespace {

using projecttest::ProjectTest;

TEST_F(ProjectTest, TheDefaultProjectSavesAsTheStoredFile) {
    AMeshDocument* document = NewProject();
    const std::vector<char> bytes = Save(*document);
    ::testsupport::ExpectBytesLikeStored(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), projecttest::GoldenPath());
    ASSERT_FALSE(HasFatalFailure());
    AMeshDocument* reopened = Open(bytes);
    ASSERT_NE(reopened, nullptr) << AErrorState::Code();
    EXPECT_EQ(Save(*reopened), bytes);
}

}  // namespace
