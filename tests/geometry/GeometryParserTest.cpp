#include <gtest/gtest.h>

#include <string>

#include "framework/base/AResourceParser.h"
#include "geometry/APolygonParser.h"
#include "geometry/ARealPointParser.h"
#include "geometry/ARealRectParser.h"

namespace {

TEST(GeometryParserTest, RealsAsTheRealHandlerReadsThem) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {{"1", 1.0}, {"-0.125", -0.125}, {"2.5e3", 2500.0}, {"+7", 7.0}};
    for (const Case& c : cases) EXPECT_EQ(ParseKeywordReal(c.text), c.value) << c.text;
    // Not available, and text that does not convert, store the payload of the
    // not-available value.
    double na = ParseKeywordReal("$N/A");
    EXPECT_EQ(ParseKeywordReal("$na"), na);
    EXPECT_EQ(ParseKeywordReal("abc"), na);
}

TEST(GeometryParserTest, PointBlockSetsOnlyTheCoordinatesItGives) {
    ARealPoint p(5, 7);
    ParseKeywordText<ARealPointParser>("X: 1", p);
    EXPECT_EQ(p, ARealPoint(1, 7));
    ParseKeywordText<ARealPointParser>("\r\n\ty: -2.5\r\n\tx: 3\r\n", p);
    EXPECT_EQ(p, ARealPoint(3, -2.5));
}

TEST(GeometryParserTest, RectangleBlockPointsStartAtZero) {
    ARealRect r(9, 9, 9, 9);
    ParseKeywordText<ARealRectParser>("Origin: { X: 1 }\nExtent:\n{\n\tX: 3\n\tY: 4\n}\n", r);
    EXPECT_EQ(r, ARealRect(1, 0, 3, 4));
    ARealRect only(9, 9, 9, 9);
    ParseKeywordText<ARealRectParser>("Extent: { Y: 2 }", only);
    EXPECT_EQ(only, ARealRect(9, 9, 0, 2));
}

TEST(GeometryParserTest, PolygonBlockCollectsVerticesInOrder) {
    const std::string text =
        "Vertex: { X: 0 Y: 0 }\r\n"
        "# a comment } with a brace\r\n"
        "Vertex:\r\n{\r\n\tX: 2\r\n\tY: 0\r\n}\r\n"
        "Colour: Red\r\n"
        "Vertex: { Y: 2 }\r\n"
        "Vertex: { X: 0 Y: 0 }\r\n";
    APolygon target{{7, 7}};
    APolygonParser parser;
    {
        AResourceParser reader(parser);
        reader.ParseText(text, &target);
    }
    ASSERT_EQ(target.VertexCount(), 4);
    EXPECT_EQ(target.GetVertex(0), ARealPoint(0, 0));
    EXPECT_EQ(target.GetVertex(1), ARealPoint(2, 0));
    EXPECT_EQ(target.GetVertex(2), ARealPoint(0, 2));
    EXPECT_EQ(target.GetVertex(3), ARealPoint(0, 0));
    EXPECT_EQ(target.IsClosed(), 1);
    EXPECT_DOUBLE_EQ(target.Area(), 2.0);

    // The same parser object reading a second text starts afresh.
    APolygon second;
    AResourceParser reader(parser);
    reader.ParseText("Vertex: { X: 5 Y: 6 }", &second);
    ASSERT_EQ(second.VertexCount(), 1);
    EXPECT_EQ(second.GetVertex(0), ARealPoint(5, 6));
}

TEST(GeometryParserTest, EmptyPolygonBlockEmptiesTheTarget) {
    APolygon target{{1, 1}, {2, 2}};
    ParseKeywordText<APolygonParser>("", target);
    EXPECT_EQ(target.VertexCount(), 0);
}

// A project holding a polygon with a vertex that is not a number could be
// saved but never read back: such vertices are left out of the block.
TEST(GeometryParserTest, PolygonBlockLeavesOutVerticesThatAreNotFiniteNumbers) {
    APolygon target;
    ParseKeywordText<APolygonParser>(
        "Vertex: { X: 0 Y: 0 } Vertex: { X: inf Y: 1 } Vertex: { X: 1 Y: nan } "
        "Vertex: { X: abc Y: 3 } Vertex: { X: 1 Y: 1e999 } Vertex: { X: 2 Y: 2 }",
        target);
    // Text that does not convert reads as the not-available payload, 0.
    ASSERT_EQ(target.VertexCount(), 3);
    EXPECT_EQ(target.GetVertex(0), ARealPoint(0, 0));
    EXPECT_EQ(target.GetVertex(1), ARealPoint(0, 3));
    EXPECT_EQ(target.GetVertex(2), ARealPoint(2, 2));
}

// A parser that extends the polygon block with a key of its own, as the
// picture readers do.
class ExtraInfoPolygonParser : public APolygonParser {
public:
    void RegisterKeys() override {
        APolygonParser::RegisterKeys();
        RegisterKey("EXTRA INFO", &ExtraInfoPolygonParser::HandleExtraInfo);
    }
    ParserDispatchMap** DispatchMapSlot() override { return &sMap; }
    std::string extraInfo;

private:
    int HandleExtraInfo(const std::string&, const std::string& value, void*, AResourceParser&) {
        extraInfo = UnescapeText(value);
        return 1;
    }
    static inline ParserDispatchMap* sMap = nullptr;
};

TEST(GeometryParserTest, DerivedPolygonParserKeepsTheBaseKeys) {
    ExtraInfoPolygonParser parser;
    APolygon target;
    {
        AResourceParser reader(parser);
        reader.ParseText("Extra Info: \"3.5 \\\"a\\\"\"\nVertex: { X: 1 Y: 2 }", &target);
    }
    EXPECT_EQ(parser.extraInfo, "3.5 \"a\"");
    ASSERT_EQ(target.VertexCount(), 1);
    EXPECT_EQ(target.GetVertex(0), ARealPoint(1, 2));
}

}  // namespace
