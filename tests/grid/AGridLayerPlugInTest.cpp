// A grid layer's blocks as plug-ins see them through the host callback, and
// the cells of its values table.
#include "grid/AGridLayer.h"

#include "shell/PIEHostCallback.h"
#include "tests/shell/HostCallbackFixture.h"
#include "tests/grid/GridProjectFixture.h"
#include "tests/shell/SamplePlugInFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using hostcbtest::I;
using hostcbtest::P;

// Drives a grid layer through the host callback, as a plug-in would. One context carries the
// callback, the document and the layer into each call, and brings back the message of a refused
// one. A block handle is not a pointer but a word with the column in its high half and the row in
// its low half; handles got by index are passed back to read parameter values. The values table is
// asked directly from the layer, and the last test lets a loaded plug-in do the reading itself.
class GridPlugInTest : public gridtest::GridProjectTest {
protected:
    // The base set-up has to run first, because the context only borrows the document and the
    // layer.
    void SetUp() override {
        GridProjectTest::SetUp();
        context.callback = &PIEHostCallback;
        context.document = document.get();
        context.layer = layer;
    }

    template <typename... Slots>
    intptr_t Call(std::int32_t code, Slots... slots) {
        return hostcbtest::Call(context, code, slots...);
    }
    std::string Message() const { return context.message; }

    // The parameter values of a block handle as reals; the call's answer.
    intptr_t ReadValues(const void* block, std::vector<std::int16_t> parameters, std::vector<double>& values) {
        std::vector<std::int32_t> types(parameters.size(), kVLMReal);
        // The filler -99 shows afterwards which slots the callback left untouched.
        values.assign(parameters.size(), -99.0);
        std::vector<void*> outs;
        // Addresses are taken only after assign, which may move the vector's storage.
        for (double& value : values) outs.push_back(&value);
        return Call(kPIEGetObjectValues, P(layer), I(2), P(block), I(static_cast<std::int64_t>(parameters.size())),
                    P(types.data()), P(parameters.data()), P(outs.data()));
    }

    APIEHostContext context{};
};

TEST_F(GridPlugInTest, BlocksAreCountedAndNamedColumnsFastest) {
    EXPECT_EQ(Call(kPIECountObjects, P(layer), I(2)), 0) << "no grid";
    EXPECT_EQ(Call(kPIEObjectAt, P(layer), I(2), I(0)), 0);
    // The upper bound in the text is the count less one, hence -1 without a grid.
    EXPECT_EQ(Message(), "Block object index (0) must be between 0 and -1.");
    // 3 columns, 4 rows: N = 12.
    Give({0, 1, 2, 3}, {0, 1, 2, 3, 4});
    EXPECT_EQ(Call(kPIECountObjects, P(layer), I(2)), 12);
    // The index is (row - 1) * 3 + (column - 1): index 7 is 2 * 3 + 1, so column 2 of row 3.
    const struct {
        std::int64_t index;
        std::int32_t column;
        std::int32_t row;
    } cases[] = {{0, 1, 1}, {2, 3, 1}, {3, 1, 2}, {7, 2, 3}, {11, 3, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const intptr_t handle = Call(kPIEObjectAt, P(layer), I(2), I(c.index));
        EXPECT_EQ(handle >> 16, c.column) << "column in the high half";
        EXPECT_EQ(handle & 0xffff, c.row) << "row in the low half";
    }
    // The context keeps its last message, so it is emptied to make sure the text compared comes
    // from the next call.
    context.message[0] = '\0';
    // The count itself is the first index out of range. The answer 0 cannot be mistaken for a
    // block, since columns and rows start at 1.
    EXPECT_EQ(Call(kPIEObjectAt, P(layer), I(2), I(12)), 0);
    EXPECT_EQ(Message(), "Block object index (12) must be between 0 and 11.");
    EXPECT_EQ(Call(kPIEObjectAt, P(layer), I(2), I(-1)), 0);
    EXPECT_EQ(Message(), "Block object index (-1) must be between 0 and 11.");
    for (const std::int64_t kind : {1, 4, 8, 32}) {
        SCOPED_TRACE(kind);
        context.message[0] = '\0';
        EXPECT_EQ(Call(kPIECountObjects, P(layer), I(kind)), 0);
        EXPECT_EQ(Message(), "Grid layers may only handle Block objects.");
        // Both calls refuse with the same words, so without a second clearing the first message
        // would satisfy the second check.
        context.message[0] = '\0';
        EXPECT_EQ(Call(kPIEObjectAt, P(layer), I(kind), I(0)), 0);
        EXPECT_EQ(Message(), "Grid layers may only handle Block objects.");
    }
}

TEST_F(GridPlugInTest, ABlocksValuesComeByParameterIndexAmongBlockAndLayerParameters) {
    Give({0, 10, 20, 30}, {0, 10, 20});
    // The formula shows column and row in one number: block (2, 1) has its centre at (15, 5) and
    // gives 15.05.
    AExpression* head = AddParameter("Head", "X() + Y() / 100", AGridLayer::kBlockParameters);
    AddParameter("Two", "2");
    Override(head, {3, 2}, GeneralValue::Real(-4.5));
    // The callback counts parameters within the block and layer group, so the index must be looked
    // up in that same group.
    const std::int16_t headIndex = static_cast<std::int16_t>(IndexOf("Head", AGridLayer::kBlockAndLayerParameters));
    const std::int16_t twoIndex = static_cast<std::int16_t>(IndexOf("Two", AGridLayer::kBlockAndLayerParameters));
    const std::int16_t count =
        static_cast<std::int16_t>(layer->CountParameters(AGridLayer::kBlockAndLayerParameters));
    // With three columns, index 1 is block (2, 1) and index 5 is block (3, 2).
    const void* block21 = reinterpret_cast<const void*>(Call(kPIEObjectAt, P(layer), I(2), I(1)));
    const void* block32 = reinterpret_cast<const void*>(Call(kPIEObjectAt, P(layer), I(2), I(5)));
    std::vector<double> values;
    EXPECT_EQ(ReadValues(block21, {headIndex, twoIndex}, values), 1);
    EXPECT_DOUBLE_EQ(values[0], 15.05);
    EXPECT_EQ(values[1], 2.0);
    EXPECT_EQ(ReadValues(block32, {headIndex}, values), 1);
    EXPECT_EQ(values[0], -4.5) << "the override";
    // A bad index spoils the answer, not the other values.
    EXPECT_EQ(ReadValues(block21, {count, headIndex, -1}, values), 0);
    EXPECT_EQ(values[0], -99.0);
    EXPECT_DOUBLE_EQ(values[1], 15.05);
    EXPECT_EQ(values[2], -99.0);
    // Handles that name no block of the grid read nothing.
    for (const std::intptr_t word : {std::intptr_t{0}, std::intptr_t{(4 << 16) | 1}, std::intptr_t{(1 << 16) | 3},
                                     std::intptr_t{1}}) {
        // The words stand for column 0 and row 0, column 4 of three, row 3 of two, and column 0
        // with row 1.
        SCOPED_TRACE(word);
        EXPECT_EQ(ReadValues(reinterpret_cast<const void*>(word), {headIndex}, values), 0);
        EXPECT_EQ(values[0], -99.0);
    }
}

TEST_F(GridPlugInTest, TheValuesTableNamesRowColumnAndParameters) {
    Give({0, 10, 20, 30}, {0, 10, 20});
    AddParameter("Head", "X()", AGridLayer::kBlockParameters);
    AddParameter("Two", "2");
    // Parameter columns start at 3, after the block number, the row and the column.
    const std::int32_t first = 3 + IndexOf("Head", AGridLayer::kBlockAndLayerParameters);
    const std::int32_t second = 3 + IndexOf("Two", AGridLayer::kBlockAndLayerParameters);
    // A text that is not empty at the start shows that blank cells are really written.
    std::string text = "x";
    // Table row 0 holds the headings and row n the nth block. Row 5 is column 2 of grid row 2, so
    // X() shows "15."; row 7 lies past the six blocks and is blank.
    const struct {
        std::int32_t row;
        std::int32_t column;
        const char* text;
    } cases[] = {{0, 0, ""},  {0, 1, "Row"}, {0, 2, "Column"}, {0, first, "Head"}, {0, second, "Two"},
                 {1, 0, "1"}, {1, 1, "1"},   {1, 2, "1"},      {1, first, "5."},   {1, second, "2."},
                 {5, 0, "5"}, {5, 1, "2"},   {5, 2, "2"},      {5, first, "15."},  {7, first, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        layer->GetValuesCellText(text, 0, c.row, c.column);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(GridPlugInTest, TheSamplePlugInReadsEveryBlockOfALargeGrid) {
    sampletest::SampleHost host;
    auto read = reinterpret_cast<SampleReadBlocksFn>(sampletest::LoadedSample::Get().Symbol("SampleReadBlocks"));
    ASSERT_NE(read, nullptr);
    // 101 lines bound 100 columns, and the same lines serve as rows: 10,000 blocks.
    std::vector<double> lines(101);
    for (int i = 0; i <= 100; ++i) lines[static_cast<std::size_t>(i)] = i;
    Give(lines, lines);
    AddParameter("Head", "X() * 1000 + Y()", AGridLayer::kBlockParameters);
    double sum = 0.0;
    intptr_t last = 0;
    const auto index = static_cast<std::int16_t>(IndexOf("Head", AGridLayer::kBlockAndLayerParameters));
    EXPECT_EQ(read(&context, layer, index, &sum, &last), 10000);
    // Centres 0.5 … 99.5 on each axis: 100 · Σx · 1000 + 100 · Σy.
    EXPECT_DOUBLE_EQ(sum, 100.0 * 5000.0 * 1000.0 + 100.0 * 5000.0);
    // The last handle read is the far corner, column 100 and row 100.
    EXPECT_EQ(last, (100 << 16) | 100);
}

}  // namespace
