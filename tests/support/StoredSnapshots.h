// Snapshots compared with the pictures stored under tests/data: a test
// writes its snapshot to a file, and the stored picture of that name must
// match it pixel for pixel.  VELMO_UPDATE_SNAPSHOTS=1 stores the snapshot
// instead.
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
    const std::string stored = DataPath(relative);
    if (std::getenv("VELMO_UPDATE_SNAPSHOTS") != nullptr) {
        std::filesystem::create_directories(std::filesystem::path(stored).parent_path());
        std::filesystem::copy_file(shot, stored, std::filesystem::copy_options::overwrite_existing);
    }
    const kit::CairoSurface expected = ReadPng(stored);
    const kit::CairoSurface actual = ReadPng(shot);
    ASSERT_FALSE(expected.IsNull()) << stored << " is missing: run with VELMO_UPDATE_SNAPSHOTS=1 to store it";
    ASSERT_FALSE(actual.IsNull()) << shot;
    ASSERT_EQ(actual.Width(), expected.Width());
    ASSERT_EQ(actual.Height(), expected.Height());
    EXPECT_EQ(actual.CountDifferences(expected), 0) << relative << " differs from the stored picture";
}

}  // namespace testsupport
