/*
 * Writes points, rectangles and polygons to an in-memory file and reads them back, once as text
 * (parameter 0) and once as binary (parameter 1). Each test passes a lambda to Write and then one
 * to Read on the same file, and the reads must follow the order of the writes. A second test
 * writes a bad vertex count by hand and expects the read to throw. Error state is cleared before
 * and after each test.
 */
#include <gtest/gtest.h>

#include <limits>

#include "framework/base/AFileStream.h"
#include "geometry/APolygon.h"
#include "kit/core/err.h"
#include "tests/framework/base/MemoryFile.h"
#include "tests/framework/base/StreamTestSupport.h"

namespace {

class GeometryStreamTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override { ERR_Clear(); }
    void TearDown() override { ERR_Clear(); }

    template <class Body>
    void Write(MemoryFile& file, Body body) {
        headerSize_ = streamtest::WriteThrough(file, GetParam(), body);
    }
    template <class Body>
    void Read(MemoryFile& file, Body body) {
        streamtest::ReadThrough(file, GetParam(), body);
    }

    // Set by Write and subtracted from the file size, so that only the bytes of the body are
    // counted.
    std::int32_t headerSize_ = 0;
};

TEST_P(GeometryStreamTest, PointsRectanglesAndPolygonsRoundTrip) {
    const ARealPoint point(-1.25, 1e-300);
    const ARealRect rect(3.5, -7, 0.1, -1);  // an empty rectangle keeps its extent
    const APolygon polygon{{0, 0}, {1, 0}, {1, 1}, {1.0 / 3.0, 2.0 / 3.0}, {0, 0}};
    MemoryFile file;
    Write(file, [&](AStream& s) {
        WriteRealPoint(s, point);
        WriteRealRect(s, rect);
        WritePolygon(s, polygon);
        WritePolygon(s, APolygon());
    });
    // Binary only: 48 + 84 + 4 = 136 bytes.
    if (GetParam() != 0) {
        // Widths of the binary fields: 2 + 4 doubles, then the count and the vertices.
        EXPECT_EQ(file.bytes.size() - static_cast<std::size_t>(headerSize_),
                  8u * 6 + (4 + 16 * 5) + 4);
    }
    ARealPoint p;
    ARealRect r;
    // Both targets start with vertices, so a read that appended or skipped the empty polygon would
    // show.
    APolygon q{{9, 9}, {8, 8}};
    APolygon empty{{5, 5}};
    Read(file, [&](AStream& s) {
        ReadRealPoint(s, p);
        ReadRealRect(s, r);
        // Asking before the read makes the open polygon work out its answer, so a stale 0 would
        // fail the check after it.
        ASSERT_EQ(q.IsClosed(), 0);
        ReadPolygon(s, q);
        ReadPolygon(s, empty);
    });
    EXPECT_EQ(p, point);
    EXPECT_EQ(r, rect);
    ASSERT_EQ(q.VertexCount(), 5);
    for (int i = 0; i < 5; ++i) {
        if (GetParam() != 0) {
            EXPECT_EQ(q.GetVertex(i), polygon.GetVertex(i)) << i;
        } else {
            // The text fields round thirds to their printed precision.
            EXPECT_NEAR(q.GetVertex(i).x, polygon.GetVertex(i).x, 1e-9) << i;
            EXPECT_NEAR(q.GetVertex(i).y, polygon.GetVertex(i).y, 1e-9) << i;
        }
    }
    EXPECT_EQ(q.IsClosed(), 1);  // caches rebuilt for the new vertices
    EXPECT_NEAR(q.Area(), polygon.Area(), 1e-9);
    EXPECT_EQ(empty.VertexCount(), 0);
}

TEST_P(GeometryStreamTest, APolygonCountTheStreamCannotHoldIsRefused) {
    // 1000 vertices would take 16000 bytes in binary, but only one vertex follows the count.
    for (std::int32_t count : {-1, 1000}) {
        MemoryFile file;
        Write(file, [&](AStream& s) {
            s.WriteInt(count);
            s.WriteDouble(1).WriteDouble(2);
        });
        APolygon q{{1, 1}};
        kit::ErrorRecord error;
        try {
            Read(file, [&](AStream& s) { ReadPolygon(s, q); });
            ADD_FAILURE() << "count " << count << " was accepted";
        } catch (const kit::Failure& failure) {
            ERR_Catched();
            // Copied here because the checks run after the handler has ended.
            error = failure.Record();
            ERR_Recover();
        }
        EXPECT_EQ(error.code, -996) << count;
        EXPECT_EQ(error.messageId, 7) << count;
    }
}

INSTANTIATE_TEST_SUITE_P(SubModes, GeometryStreamTest, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param != 0 ? "Binary" : "Text";
                         });

}  // namespace
