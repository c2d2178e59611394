// The framework tests' stored pictures, under tests/data/framework/snapshots.
#pragma once

#include <string>

#include "tests/support/StoredSnapshots.h"

namespace snapshot_test {

inline void ExpectLikeStored(const std::string& shot, const std::string& name) {
    testsupport::ExpectLikeStored(shot, "framework/snapshots/" + name);
}

}  // namespace snapshot_test

namespace windows_test {
using snapshot_test::ExpectLikeStored;
}  // namespace windows_test
