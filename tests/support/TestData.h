// Where the tests' data files lie: VELMO_TEST_DATA when set (CTest sets it),
// else the source tree's tests/data.
#pragma once

#include <cstdlib>
#include <string>

namespace testsupport {

inline std::string DataPath(const std::string& relative) {
    const char* data = std::getenv("VELMO_TEST_DATA");
    const std::string root = data != nullptr && *data != '\0' ? data : VELMO_SOURCE_DIR "/tests/data";
    return root + "/" + relative;
}

}  // namespace testsupport
