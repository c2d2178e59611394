/*
 * Feeds "CellRC: value" lines through an AResourceParser into AXformMatrixParser and checks the
 * AXformMatrix that results. Keys count rows and columns from 1 while At counts from 0, so Cell23
 * lands in At(1, 2). The last test also requires that this block form and the output of
 * PrintXformMatrix restore the same matrix.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <sstream>
#include <string>

#include "framework/base/AResourceParser.h"
#include "geometry/AXformMatrixParser.h"

namespace {

// Without a precision, to_chars writes the shortest text that reads back as the same double; it
// adds no terminator, so the string ends at the returned pointer.
std::string Number(double v) {
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    return std::string(buffer, end);
}

// The matrix arrives by value as the starting state: cells the text does not name keep its values,
// zeros by default.
AXformMatrix Parse(const std::string& text, AXformMatrix matrix = AXformMatrix()) {
    AXformMatrixParser parser;
    AResourceParser reader(parser);
    reader.ParseText(text, &matrix);
    return matrix;
}

TEST(AXformMatrixParserTest, CellKeysNameRowAndColumn) {
    AXformMatrix m = Parse("Cell23: 5");
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_EQ(m.At(r, c), r == 1 && c == 2 ? 5.0 : 0.0);
    }
}

TEST(AXformMatrixParserTest, WholeBlockWithWindowsLineEnds) {
    std::string text;
    AXformMatrix expected;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double v = 10.0 * (r + 1) + (c + 1) + 0.25;
            expected.At(r, c) = v;
            text += "\tCell" + std::to_string(r + 1) + std::to_string(c + 1) + ": " +
                    Number(v) + "\r\n";
        }
    }
    EXPECT_EQ(Parse(text), expected);
}

TEST(AXformMatrixParserTest, KeysOutsideTheMatrixAreSkipped) {
    AXformMatrix start;
    start.SetIdentity();
    // Indices 0 and 5 and keys with one or three digits match no cell; lower-case cell44 does
    // match.
    AXformMatrix m = Parse("Cell05: 9\nCell50: 9\nCell4: 9\nCell441: 9\ncell44: 2", start);
    AXformMatrix expected = start;
    expected.At(3, 3) = 2.0;
    EXPECT_EQ(m, expected);
}

// The two text forms of a view (the printed one of the clipboard, the block
// one of the keyword texts) carry the same matrix, whatever the line ends.
TEST(AXformMatrixParserTest, PrintedAndBlockFormsAgree) {
    AXformMatrix m;
    m.SetRotationX(0.3);
    AXformMatrix turn;
    turn.SetRotationZ(-1.1);
    m = m.Multiply(turn);
    m.At(3, 0) = 12.5e3;
    m.At(3, 2) = -1.0 / 3.0;

    std::ostringstream out;
    // Seventeen significant digits identify a double, so both forms must restore even -1/3
    // exactly.
    out.precision(17);
    PrintXformMatrix(out, m);
    std::string printed;
    std::string block;
    std::istringstream lines(out.str());
    std::string line;
    for (int r = 1; std::getline(lines, line); ++r) {
        printed += line + "\r\n";
        std::istringstream cells(line);
        std::string number;
        for (int c = 1; cells >> number; ++c) {
            block += "Cell" + std::to_string(r) + std::to_string(c) + ": " + number + "\r\n";
        }
    }
    AXformMatrix back;
    std::istringstream in(printed);
    ASSERT_TRUE(ParseXformMatrix(in, back));
    EXPECT_EQ(back, m);
    EXPECT_EQ(Parse(block), m);
}

}  // namespace
