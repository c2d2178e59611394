/*
 * Writes grids to memory files and reads them back, to pin down the stored form, its older
 * versions and the refusal of damaged bodies. One half streams real grids together with a
 * parameter's expression, compares the second writing with the first and cuts the bytes short at
 * each length past the header. The other half builds a body by hand from a Body description, so
 * that its version and contents can be chosen freely. Refused input must leave no object behind,
 * or the target grid unchanged.
 */
#include "grid/AGraphicGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "expression/AExpression.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AStream.h"
#include "tests/framework/base/StreamTestSupport.h"
#include "tests/grid/GridTestSupport.h"

namespace {

// A grid with something in every field: turned, block-centred, uneven
// lines, marks, icons and, when one is given, a parameter's override.
std::unique_ptr<AGraphicGrid> FullGrid(AExpression* parameter) {
    // Being block-centred, the four column lines give four columns and the three row lines three
    // rows; as edge lines they would give one fewer each, and blocks (4, 1) and (2, 3) below would
    // not exist.
    auto grid = gridtest::MakeGrid({0, 2.5, 10, 40}, {0, 1, 7}, 1, {-3.25, 1e6});
    grid->SetAngle(0.75);
    grid->SelectBlock({2, 3});
    grid->DeactivateBlock({4, 1});
    grid->SetBlockIcon({1, 2}, 6);
    if (parameter != nullptr) grid->GetValues().SetCellValue(parameter, {3, 2}, GeneralValue::Real(-12.5));
    grid->SetUserFlag(2);
    return grid;
}

// The parameter's expression (as its layer writes it before the grid), then
// the grid, both by reference.
std::string WriteByReference(AGraphicGrid& grid, AExpression* parameter = nullptr, std::int32_t* headerSize = nullptr) {
    MemoryFile file;
    // WriteThrough returns the header's size, which tells the truncation test where the body
    // starts.
    const std::int32_t header = streamtest::WriteThrough(file, 1, [&](AStream& out) {
        WriteObjectRef(out, parameter);
        WriteObjectRef(out, &grid);
    });
    if (headerSize != nullptr) *headerSize = header;
    return file.bytes;
}

// Reads both as a layer does: a refused body leaves nothing behind.
AGraphicGrid* ReadByReference(const std::string& bytes, std::unique_ptr<AExpression>& parameter) {
    MemoryFile file(bytes);
    AGraphicGrid* grid = nullptr;
    streamtest::ReadThrough(file, 1, [&](AStream& in) {
        AExpression* expression = nullptr;
        ReadOwnedObjectRef(in, expression, [](AExpression* half) { delete half; });
        // The expression gets its owner before the grid is read, so a refusal in the grid's part
        // still frees it.
        parameter.reset(expression);
        ReadOwnedObjectRef(in, grid, [](AGraphicGrid* half) { delete half; });
    });
    return grid;
}

// Frees the expression on return, so it serves callers that read no overrides or expect a refusal.
AGraphicGrid* ReadByReference(const std::string& bytes) {
    std::unique_ptr<AExpression> parameter;
    return ReadByReference(bytes, parameter);
}

TEST(AGraphicGridStream, RoundTripsByteForByte) {
    AExpression parameter;
    parameter.SetText("Sqrt(2)");
    const auto grid = FullGrid(&parameter);
    const std::string bytes = WriteByReference(*grid, &parameter);
    ASSERT_NE(bytes.find("ggrd"), std::string::npos);
    ASSERT_NE(bytes.find("gOvr"), std::string::npos);

    std::unique_ptr<AExpression> readParameter;
    std::unique_ptr<AGraphicGrid> read(ReadByReference(bytes, readParameter));
    ASSERT_NE(read, nullptr);
    ASSERT_NE(readParameter, nullptr);
    EXPECT_EQ(read->GetExtent(), grid->GetExtent());
    EXPECT_EQ(read->GetAngle(), 0.75);
    EXPECT_EQ(read->IsBlockCentred(), 1);
    EXPECT_EQ(read->ColumnLines(), grid->ColumnLines());
    EXPECT_EQ(read->RowLines(), grid->RowLines());
    EXPECT_EQ(read->IsBlockSelected({2, 3}), 1);
    EXPECT_EQ(read->IsBlockActive({4, 1}), 0);
    EXPECT_EQ(read->GetBlockIcon({1, 2}), 6);
    EXPECT_EQ(read->TestUserFlag(2), 1);
    EXPECT_EQ(read->GetValues().GetGrid(), read.get());
    // Looks the override up by the expression just read, which succeeds only if the table's
    // reference resolved to that same object.
    EXPECT_EQ(read->GetValues().IsCellNotOverridden(readParameter.get(), {3, 2}), 0);
    EXPECT_EQ(WriteByReference(*read, readParameter.get()), bytes);
}

TEST(AGraphicGridStream, AnEmptyGridRoundTrips) {
    AGraphicGrid grid;
    const std::string bytes = WriteByReference(grid);
    std::unique_ptr<AGraphicGrid> read(ReadByReference(bytes));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->CountColumnLines(), 0);
    EXPECT_EQ(WriteByReference(*read), bytes);
}

TEST(AGraphicGridStream, EveryTruncationIsRefusedAndBuildsNothing) {
    AExpression parameter;
    parameter.SetText("1");
    const auto grid = FullGrid(&parameter);
    std::int32_t header = 0;
    const std::string bytes = WriteByReference(*grid, &parameter, &header);
    // Starts where the header ends and stops one byte short of the whole, so every proper prefix
    // of the body is tried, the empty one included.
    for (std::size_t size = static_cast<std::size_t>(header); size < bytes.size(); ++size) {
        AGraphicGrid* read = nullptr;
        streamtest::ExpectRefused(streamtest::ErrorOf([&] { read = ReadByReference(bytes.substr(0, size)); }),
                                  "Bad file format.");
        EXPECT_EQ(read, nullptr) << size;
        // One failed length ends the loop, as the remaining ones would only repeat the report.
        if (HasFailure()) {
            ADD_FAILURE() << "at " << size << " of " << bytes.size() << " bytes";
            break;
        }
    }
}

TEST(AGraphicGridStream, ARefusedBodyLeavesTheGridAsItWas) {
    const auto source = FullGrid(nullptr);
    MemoryFile file;
    streamtest::WriteThrough(file, 1, [&](AStream& out) { WriteObject(out, *source); });
    // Cutting only the last three bytes lets the reader get through most of the body before it
    // fails, so fields assigned along the way would show up as changes below.
    file.bytes.resize(file.bytes.size() - 3);
    auto grid = gridtest::MakeGrid({0, 1, 2}, {0, 3});
    grid->SelectBlock({1, 1});
    streamtest::ExpectRefused(streamtest::ErrorOf([&] {
                                  streamtest::ReadThrough(file, 1, [&](AStream& in) { ReadObject(in, *grid); });
                              }),
                              "Bad file format.");
    EXPECT_EQ(grid->ColumnLines(), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(grid->GetAngle(), 0.0);
    EXPECT_EQ(grid->IsBlockSelected({1, 1}), 1);
    EXPECT_EQ(grid->GetValues().GetGrid(), grid.get());
}

// --- Hand-built bodies ---

struct Body {
    int version = 82;
    double angle = 0.0;
    // Count written for the row lines; WriteBody puts out two line values whatever it says, so
    // another count makes the body inconsistent.
    std::int16_t rowCount = 2;
    std::vector<std::pair<ABlockKey, std::int32_t>> icons;
};

// A "ggrd" body of the version, embedded: extent (0, 0, 30, 20), edge lines
// 0, 10, 30 and 0, 20, integer icons in the icon table (as files before
// real icons kept them).
std::string WriteBody(const Body& body) {
    MemoryFile file;
    streamtest::WriteThrough(file, 1, [&](AStream& out) {
        out.WriteTag(AStreamTag("ggrd"));
        WriteRealRect(out, ARealRect(0, 0, 30, 20));
        out.WriteShort(0);
        // Older versions lack this field, and a stray one would shift everything after it.
        if (body.version >= 61) out.WriteDouble(body.angle);
        out.WriteShort(body.rowCount);
        out.WriteDouble(0);
        out.WriteDouble(20);
        out.WriteShort(3);
        for (const double line : {0.0, 10.0, 30.0}) out.WriteDouble(line);
        out.WriteTag(AStreamTag("gOvr"));
        if (body.version >= 35) out.WriteBool(false);
        WriteObjectRef(out, static_cast<XSaveable*>(nullptr));
        out.WriteLong(body.icons.empty() ? 0 : 1);
        if (!body.icons.empty()) {
            out.WriteShort(2);
            out.WriteLong(-3);
            // The table is declared with the real handler's code while its values are integers,
            // the mixture the reader has to convert.
            ADataHandler* real = HandlerForCode(valuetype::kReal);
            WriteHandlerCode(out, real);
            out.WriteLong(static_cast<std::int32_t>(body.icons.size()));
            for (const auto& [key, icon] : body.icons) {
                // The column is in the high half: block (2, 1) is stored as 2 * 65536 + 1 =
                // 131073.
                out.WriteLong(ABlockIdentifier(key).Word());
                real->WriteValue(out, GeneralValue::Integer(icon));
            }
        }
        out.WriteChar('*');
        out.WriteLong(static_cast<std::int32_t>(XGraphicObject::kVisible));
        out.WriteChar('*');
    });
    const std::string version = std::to_string(body.version);
    // Overwrites the version digits at the start of the header with equally many characters, so
    // nothing after them moves. This needs the header's own version to have as many digits as the
    // requested one.
    file.bytes.replace(0, version.size(), version);
    return file.bytes;
}

void ReadBody(const std::string& bytes, AGraphicGrid& grid) {
    MemoryFile file(bytes);
    streamtest::ReadThrough(file, 1, [&](AStream& in) { ReadObject(in, grid); });
}

TEST(AGraphicGridStream, Version28IconsBecomeRealsAndThoseBeyondTheSetNone) {
    Body body;
    body.version = 28;
    body.icons = {{{1, 1}, 7}, {{2, 1}, 12}};
    AGraphicGrid grid;
    ReadBody(WriteBody(body), grid);
    ASSERT_EQ(grid.NumColumns(), 2);
    EXPECT_EQ(grid.GetBlockIcon({1, 1}), 7);
    EXPECT_EQ(grid.GetBlockIcon({2, 1}), 0);
    const AValueKey key = ACellOverrideValues::TableKey({1, 1});
    // Reads the table itself, because GetBlockIcon gives back just the number and not the type it
    // is stored as.
    const GeneralValue stored = grid.GetValues().GetValue(AGraphicGrid::IconTable(), key.word0, key.word1, nullptr, 0);
    EXPECT_EQ(stored.Type(), valuetype::kReal);
    EXPECT_EQ(stored.RealValue(), 7.0);
    // The marks' tables exist even though the file had none.
    EXPECT_EQ(grid.HasValueTable(AGraphicGrid::SelectionTable()), 1);
    EXPECT_EQ(grid.HasValueTable(AGraphicGrid::InactiveTable()), 1);
}

TEST(AGraphicGridStream, TheAngleIsStoredFromVersion61On) {
    Body body;
    body.version = 60;
    AGraphicGrid old;
    // A turn set beforehand shows that reading a version without the angle resets it to 0 instead
    // of keeping the old one.
    ASSERT_TRUE(old.SetAngle(2.0));
    ReadBody(WriteBody(body), old);
    EXPECT_EQ(old.GetAngle(), 0.0);
    // Correct lines show that no eight bytes were taken for an angle that isn't there.
    EXPECT_EQ(old.ColumnLines(), (std::vector<double>{0, 10, 30}));

    body.version = 61;
    body.angle = 1.25;
    AGraphicGrid turned;
    ReadBody(WriteBody(body), turned);
    EXPECT_EQ(turned.GetAngle(), 1.25);
}

TEST(AGraphicGridStream, AnAngleOrLineCountThatCannotBeIsRefused) {
    for (const Body& body : {Body{82, std::numeric_limits<double>::quiet_NaN(), 2, {}},
                             Body{82, std::numeric_limits<double>::infinity(), 2, {}}, Body{82, 0.0, -1, {}}}) {
        AGraphicGrid grid;
        streamtest::ExpectRefused(streamtest::ErrorOf([&] { ReadBody(WriteBody(body), grid); }), "Bad file format.");
        // The grid was empty before, so a count of 0 means that the body's two row lines were not
        // taken over.
        EXPECT_EQ(grid.CountRowLines(), 0);
    }
}

}  // namespace
