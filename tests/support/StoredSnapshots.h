// Snapshots compared with the pictures stored under tests/data: a test
// writes its snapshot to a file, and the stored picture of that name must
// match it pixel for pixel.  A test never stores a picture: one that differs
// is left for scripts/store-expected (tests/support/ExpectedFiles.h).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/draw/CairoSurface.h"
#include "tests/support/ExpectedFiles.h"
#include "tests/support/TestData.h"

namespace testsupport {

inline kit::CairoSurface ReadPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.empty() ? kit::CairoSurface() : kit::CairoSurface::DecodePng(bytes.data(), bytes.size());
}

// The snapshot file against the stored picture at `relative` below the
// tests' data folder.
inline void ExpectLikeStored(const std::string& shot, const std::string& relative) {
    const kit::CairoSurface actual = ReadPng(shot);
    ASSERT_FALSE(actual.IsNull()) << shot;
    ExpectPictureLikeStored(actual, DataPath(relative));
}

}  // namespace testsupport
