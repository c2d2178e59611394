// Files that a test compares with what it makes (pictures, a project's
// bytes) are never rewritten by the test.  When what it made differs from
// the stored file, or the stored file is missing, the test fails and leaves
// what it made under the build folder's "expected-changes", at the stored
// file's path below the source tree; a picture gets beside it a review
// picture "<name>.review.png": the stored picture, the new one and their
// differences in red.  scripts/store-expected runs the tests and stores the
// changes on purpose, for the person who commits them to look at.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/draw/CairoSurface.h"

namespace testsupport {

// Where a test leaves what it made in place of the stored file `stored`.
inline std::filesystem::path ChangedPath(const std::string& stored) {
    namespace fs = std::filesystem;
    const fs::path file = fs::weakly_canonical(stored);
    const fs::path source = fs::weakly_canonical(VELMO_SOURCE_DIR);
    fs::path relative = file.lexically_relative(source);
    if (relative.empty() || *relative.begin() == "..") relative = fs::path("outside-source") / file.relative_path();
    return fs::path(VELMO_BINARY_DIR) / "expected-changes" / relative;
}

// Leaves `bytes` as the change of `stored` (or, when `bytes` is null, takes a
// change left before away: the test found the stored file right).
inline void LeaveChange(const std::string& stored, const std::vector<std::uint8_t>* bytes) {
    namespace fs = std::filesystem;
    const fs::path changed = ChangedPath(stored);
    std::error_code ignored;
    fs::remove(changed, ignored);
    fs::remove(changed.string() + ".review.png", ignored);
    if (bytes == nullptr) return;
    fs::create_directories(changed.parent_path());
    std::ofstream(changed, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
}

inline std::vector<std::uint8_t> ReadStoredBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The review picture: the stored picture, the new one and, when both are of
// one size, the stored one faded with every differing pixel in red.
inline kit::CairoSurface ReviewPicture(const kit::CairoSurface& stored, const kit::CairoSurface& made) {
    const bool comparable = !stored.IsNull() && stored.Width() == made.Width() && stored.Height() == made.Height();
    const int gap = 8;
    const int storedWidth = stored.IsNull() ? 0 : stored.Width();
    const int width = storedWidth + gap + made.Width() + (comparable ? gap + made.Width() : 0);
    const int height = std::max(stored.IsNull() ? 0 : stored.Height(), made.Height());
    kit::CairoSurface review(width, height);
    review.Fill(0xFF808080);
    const auto copy = [&](const kit::CairoSurface& from, int left) {
        for (int y = 0; y < from.Height(); ++y)
            for (int x = 0; x < from.Width(); ++x) review.SetPixel(left + x, y, from.Pixel(x, y));
    };
    if (!stored.IsNull()) copy(stored, 0);
    copy(made, storedWidth + gap);
    if (comparable) {
        const int left = storedWidth + gap + made.Width() + gap;
        for (int y = 0; y < made.Height(); ++y) {
            for (int x = 0; x < made.Width(); ++x) {
                const std::uint32_t was = stored.Pixel(x, y);
                if (was != made.Pixel(x, y)) {
                    review.SetPixel(left + x, y, 0xFFFF0000);
                } else {
                    // A quarter of the stored grey level on white.
                    const std::uint32_t grey =
                        (((was >> 16) & 0xFF) + ((was >> 8) & 0xFF) + (was & 0xFF)) / 3;
                    const std::uint32_t faded = 0xFF - (0xFF - grey) / 4;
                    review.SetPixel(left + x, y, 0xFF000000 | faded << 16 | faded << 8 | faded);
                }
            }
        }
    }
    return review;
}

// Bytes that a test made against the stored file `stored`.
inline void ExpectBytesLikeStored(const std::vector<std::uint8_t>& made, const std::string& stored) {
    const std::vector<std::uint8_t> expected = ReadStoredBytes(stored);
    const bool same = !expected.empty() && expected == made;
    LeaveChange(stored, same ? nullptr : &made);
    ASSERT_FALSE(expected.empty()) << stored << " is missing; the test left what it made at " << ChangedPath(stored)
                                   << " (scripts/store-expected stores it)";
    EXPECT_TRUE(same) << stored << " differs from what the test made; the test left that at " << ChangedPath(stored)
                      << " (scripts/store-expected stores it)";
}

// A picture that a test made against the stored picture `stored`, pixel for
// pixel.
inline void ExpectPictureLikeStored(const kit::CairoSurface& made, const std::string& stored) {
    ASSERT_FALSE(made.IsNull()) << "no picture was made for " << stored;
    const std::vector<std::uint8_t> bytes = ReadStoredBytes(stored);
    const kit::CairoSurface expected =
        bytes.empty() ? kit::CairoSurface() : kit::CairoSurface::DecodePng(bytes.data(), bytes.size());
    const bool same = !expected.IsNull() && made.CountDifferences(expected) == 0;
    if (same) {
        LeaveChange(stored, nullptr);
    } else {
        const std::vector<std::uint8_t> png = made.EncodePng();
        LeaveChange(stored, &png);
        ReviewPicture(expected, made).WritePng(ChangedPath(stored).string() + ".review.png");
    }
    ASSERT_FALSE(expected.IsNull()) << stored << " is missing; the test left its picture at " << ChangedPath(stored)
                                    << " (scripts/store-expected stores it)";
    ASSERT_EQ(made.Width(), expected.Width()) << stored;
    ASSERT_EQ(made.Height(), expected.Height()) << stored;
    EXPECT_EQ(made.CountDifferences(expected), 0)
        << stored << " differs from the picture made; compare them in " << ChangedPath(stored).string()
        << ".review.png (scripts/store-expected stores the new one)";
}

}  // namespace testsupport
