// Tests on a real display or of printed files need programs that
// `scripts/install-deps test` installs (Xvfb, xdotool, xwd, poppler's
// pdfinfo and pdftoppm, libXtst, the German locale, scipy).  Without one such
// a test skips on a developer's machine, but under CI (CI=true) it fails, so
// that a claim about the real display never silently vanishes:
//     if (!HaveProgram("Xvfb")) VELMO_SKIP_WITHOUT_TOOL() << "Xvfb is not installed";
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace testsupport {

inline bool UnderCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && (std::string(ci) == "true" || std::string(ci) == "1");
}

}  // namespace testsupport

// Skips the test, or fails it under CI; a message may follow with <<.
#define VELMO_SKIP_WITHOUT_TOOL()                                                                          \
    return ::testing::internal::AssertHelper(                                                              \
               ::testsupport::UnderCi() ? ::testing::TestPartResult::kFatalFailure                           \
                                      : ::testing::TestPartResult::kSkip,                                  \
               __FILE__, __LINE__,                                                                         \
               ::testsupport::UnderCi() ? "CI=true, yet a tool that this test needs is missing "             \
                                        "(scripts/install-deps test installs it): "                        \
                                      : "") = ::testing::Message()
