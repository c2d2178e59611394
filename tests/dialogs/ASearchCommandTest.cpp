// The searches of mesh elements and nodes, grid blocks and contours: which
// objects each test selects, how the result changes the selection, a break
// during the walk, and the whole command with its dialog: the checks that
// keep the dialog open, Cancel, the stored request and the find-next.
#include "tests/dialogs/SearchFixture.h"

#include "dialogs/ASearchDialog.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/LayerCommands.h"
#include "framework/ACommandHandler.h"
#include "framework/base/XProgress.h"
#include "kit/backend/dsply.h"
#include "kit/core/err.h"
#include "meshlayers/AGraphicElement.h"
#include "meshlayers/AGraphicNode.h"
#include "tests/export/EditorTestSupport.h"
#include "tests/meshlayers/MeshInLayerFixture.h"

#include <gtest/gtest.h>

#include <new>
#include <set>
#include <string>
#include <vector>

namespace {

using meshtest::Node;
using meshtest::Tri;
using Numbers = std::set<std::int32_t>;

// Walks the handles by index but reports each element's own number, so the tests compare by number
// and the storage order of the mesh doesn't matter. The set is empty when nothing is selected.
Numbers SelectedElements(AGraphicMesh& mesh) {
    Numbers numbers;
    for (std::int32_t i = 0; i < mesh.ElementCount(); ++i) {
        AGraphicElement* handle = mesh.GetElementHandle(i);
        if (handle->IsSelected() != 0) numbers.insert(handle->GetElement()->GetNumber());
    }
    return numbers;
}

// The node counterpart of SelectedElements: here the graphic node carries both the selection and
// the number, with no handle between.
Numbers SelectedNodes(AGraphicMesh& mesh) {
    Numbers numbers;
    for (std::int32_t i = 0; i < mesh.NodeCount(); ++i) {
        AGraphicNode* node = mesh.GetGraphicNode(i);
        if (node->IsSelected() != 0) numbers.insert(node->GetNumber());
    }
    return numbers;
}

// Blocks as column * 10 + row.
Numbers SelectedBlocks(AGraphicGrid& grid) {
    // Columns and rows count from 1. Block (3, 5) becomes 35. The code stays unique up to ten
    // rows; with eleven, row 11 of column 1 would give 21, the same as row 1 of column 2.
    Numbers blocks;
    for (std::int32_t c = 1; c <= grid.NumColumns(); ++c) {
        for (std::int32_t r = 1; r <= grid.NumRows(); ++r) {
            if (grid.IsBlockSelected({c, r}) != 0) blocks.insert(c * 10 + r);
        }
    }
    return blocks;
}

// Contours are told apart by name alone, so the contours of one test need distinct names: two of
// the same name would melt into one entry. An unnamed contour shows as "".
std::set<std::string> SelectedContours(AGraphicContourFamily& family) {
    std::set<std::string> names;
    for (int i = 0; i < family.ContourCount(); ++i) {
        if (family.GraphicContourAt(i)->IsSelected() != 0) names.insert(family.GraphicContourAt(i)->GetName());
    }
    return names;
}

class SearchCommandTest : public searchtest::SearchTest {
protected:
    // The base goes first because AddMeshLayer needs what it sets up. The mesh is left for each
    // test to fill.
    void SetUp() override {
        SearchTest::SetUp();
        mesh = AddMeshLayer();
        graphicMesh = &mesh->GetGraphicMesh();
    }
    // Builds a search of elements (searchFor 0) or nodes (1). The parameter kinds are sums of the
    // kinds given to AddParameter: 16 for the layer, 32 for elements, 64 for nodes. Elements
    // therefore get 32 + 16 = 48 and nodes 64 + 16 = 80. A test then sets the criteria on the
    // request before it calls Search.
    std::unique_ptr<ASearchCommand> MeshSearch(std::int32_t searchFor) {
        auto command = Command(mesh, graphicMesh, 1);
        command->GetRequest().searchFor = searchFor;
        command->GetRequest().paramKinds = searchFor == 1 ? 80 : 48;
        return command;
    }

    // graphicMesh refers to the mesh inside this layer, so neither pointer may be used once the
    // layer is gone.
    AMeshLayer* mesh = nullptr;
    AGraphicMesh* graphicMesh = nullptr;
};

// Elements 1 to 3 get names that differ in case and in where "well" stands; element 4 stays
// unnamed so that a negated test has something to find.
TEST_F(SearchCommandTest, NameTestsOnElements) {
    meshtest::Lattice(*graphicMesh, 2, 1, 0, 0, 1);  // elements 1 to 4
    graphicMesh->FindElement(1)->SetIconName("Old well");
    graphicMesh->FindElement(2)->SetIconName("Wells");
    graphicMesh->FindElement(3)->SetIconName("well");
    // match takes the values of nameMatch: 0 contains, 1 equals, 2 begins with, 3 ends with. A
    // does of 0 turns the answer round: all three names contain "ll", so only the unnamed element
    // 4 passes "does not contain LL".
    const struct {
        std::int32_t match;
        const char* pattern;
        std::int32_t does;
        Numbers found;
    } cases[] = {
        {0, "", 1, {1, 2, 3, 4}},        // contains "": named and unnamed alike
        {3, "WELL", 1, {1, 3}},          // ends with
        {2, "WELL", 1, {2, 3}},          // begins with
        {1, "WELL", 1, {3}},             // equals
        {0, "LL", 0, {4}},               // does not contain
        {2, "WELLSPRING", 1, {}},        // a pattern longer than every name
        {3, "AN OLD WELL", 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        auto command = MeshSearch(0);
        ASearchRequest& request = command->GetRequest();
        request.name = 1;
        request.nameMatch = c.match;
        // The patterns are in upper case, the form in which the dialog stores them, while the
        // names are in mixed case: "WELL" has to match "well" and the end of "Old well".
        request.namePattern = c.pattern;
        request.nameDoes = c.does;
        // Search answers 1 when it found something and 0 when it did not. All cases run on one
        // mesh, so each also shows that the selection of the case before is replaced, even by an
        // empty result.
        EXPECT_EQ(command->Search(), c.found.empty() ? 0 : 1);
        EXPECT_EQ(SelectedElements(*graphicMesh), c.found);
    }
}

// A 5 x 5 lattice of unit squares without its middle square: the hole's
// four corners are on the boundary as are the outer ring's.
TEST_F(SearchCommandTest, BoundaryTestsSeeTheHole) {
    std::vector<AGraphicNode*> nodes;
    // Takes node positions 0 to 5 in both directions. The outer ring has 36 - 16 = 20 nodes, and
    // the corners of the missing square, (2, 2), (3, 2), (2, 3) and (3, 3), add 4.
    const auto onBoundary = [](int i, int j) {
        return i == 0 || j == 0 || i == 5 || j == 5 || ((i == 2 || i == 3) && (j == 2 || j == 3));
    };
    Numbers boundaryNodes;
    for (int j = 0; j <= 5; ++j) {
        for (int i = 0; i <= 5; ++i) {
            // Numbers run along the rows from 1: the node at (2, 3) is 3 * 6 + 2 + 1 = 21. It
            // stands in the vector at index 20, which is where the lambda "at" looks for it.
            const std::int32_t number = j * 6 + i + 1;
            nodes.push_back(Node(i, j, number));
            if (onBoundary(i, j)) boundaryNodes.insert(number);
        }
    }
    const auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * 6 + i)]; };
    Numbers boundaryElements;
    // Counts on through both loops and ends at 48, two triangles for each of 24 squares. The loop
    // over the expected elements below uses it as its upper end.
    std::int32_t number = 0;
    for (int j = 0; j < 5; ++j) {
        for (int i = 0; i < 5; ++i) {
            // Leaves out the square between nodes (2, 2) and (3, 3). No element number is used up
            // for it, so the numbering has no gap.
            if (i == 2 && j == 2) continue;
            graphicMesh->AddElement(Tri(at(i, j), at(i + 1, j), at(i + 1, j + 1), ++number));
            // An element counts as a boundary element as soon as one of its corners is a boundary
            // node; it needs no edge on the boundary. Each square is cut along the diagonal from
            // (i, j) to (i + 1, j + 1), so its two triangles can differ. Only two of the 48 stay
            // clear of the boundary: 17, the lower half of square (3, 1), and 32, the upper half
            // of square (1, 3).
            if (onBoundary(i, j) || onBoundary(i + 1, j) || onBoundary(i + 1, j + 1)) boundaryElements.insert(number);
            graphicMesh->AddElement(Tri(at(i, j), at(i + 1, j + 1), at(i, j + 1), ++number));
            if (onBoundary(i, j) || onBoundary(i + 1, j + 1) || onBoundary(i, j + 1)) boundaryElements.insert(number);
        }
    }
    // Guards the expectation itself: 20 nodes on the ring and 4 at the hole. If this count were
    // wrong, the comparisons below would prove nothing, so the test stops here.
    ASSERT_EQ(boundaryNodes.size(), 24u);
    // The second round asks for the opposite. It runs on the selection left by the first, so the
    // result must replace it and not add to it.
    for (std::int32_t are : {1, 0}) {
        SCOPED_TRACE(are);
        auto nodeSearch = MeshSearch(1);
        nodeSearch->GetRequest().boundary = 1;
        nodeSearch->GetRequest().areBoundary = are;
        EXPECT_EQ(nodeSearch->Search(), 1);
        const Numbers found = SelectedNodes(*graphicMesh);
        Numbers expected;
        for (std::int32_t n = 1; n <= 36; ++n) {
            // With are at 1 this collects the boundary nodes, with 0 the others: 36 - 24 = 12
            // nodes.
            if ((boundaryNodes.count(n) != 0) == (are == 1)) expected.insert(n);
        }
        EXPECT_EQ(found, expected);

        auto elementSearch = MeshSearch(0);
        elementSearch->GetRequest().boundary = 1;
        elementSearch->GetRequest().areBoundary = are;
        EXPECT_EQ(elementSearch->Search(), 1);
        Numbers elements;
        for (std::int32_t n = 1; n <= number; ++n) {
            if ((boundaryElements.count(n) != 0) == (are == 1)) elements.insert(n);
        }
        EXPECT_EQ(SelectedElements(*graphicMesh), elements);
    }
}

TEST_F(SearchCommandTest, NumberIconAndParameterTestsOnElementsAndNodes) {
    meshtest::Lattice(*graphicMesh, 3, 2, 0, 0, 1);  // 12 elements, 12 nodes
    // The parameters are formulas on the object's own number, so the expected sets can be worked
    // out: Rate runs from 1.5 on element 1 to 12.5 on element 12, Head from 10 on node 1 to 120 on
    // node 12. Zone is one text for the whole layer.
    AddParameter(mesh, 32, "Rate", "ElementNumber() + 0.5");
    AddParameter(mesh, 64, "Head", "NodeNumber() * 10");
    AddParameter(mesh, 16, "Zone", "\"North\"", "String");
    // Two elements share icon 3 and one has icon 4. The other nine have none, and the search for
    // icon number 0 has to find just those.
    graphicMesh->SetElementIcon(graphicMesh->FindElement(5), 3);
    graphicMesh->SetElementIcon(graphicMesh->FindElement(6), 3);
    graphicMesh->SetElementIcon(graphicMesh->FindElement(7), 4);

    struct Case {
        const char* what;
        std::int32_t searchFor;
        // A plain function pointer, so the lambdas in the table can't capture anything: whatever a
        // case needs must be written into the request it is handed.
        void (*set)(ASearchRequest&);
        Numbers found;
    };
    const Case cases[] = {
        {"number between 3 and 5", 0, [](ASearchRequest& r) { r.number = 1, r.numberFrom = 3, r.numberTo = 5; },
         {3, 4, 5}},
        {"number is not greater than 9", 0,
         [](ASearchRequest& r) { r.number = 1, r.isNumber = 0, r.numRangeType = 2, r.numberFrom = 9; },
         {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"icon 3", 0, [](ASearchRequest& r) { r.icon = 1, r.iconNumber = 3; }, {5, 6}},
        {"no icon", 0, [](ASearchRequest& r) { r.icon = 1, r.iconNumber = 0; },
         {1, 2, 3, 4, 8, 9, 10, 11, 12}},
        {"icon is not 3 and number below 8", 0,
         [](ASearchRequest& r) {
             // Both tests must hold. Below 8 leaves elements 1 to 7, and the negated icon test
             // takes 5 and 6 out. Element 7 stays because its icon is 4.
             r.icon = 1, r.iconNumber = 3, r.iconIs = 0;
             r.number = 1, r.numRangeType = 4, r.numberFrom = 8;
         },
         {1, 2, 3, 4, 7}},
        {"element parameter between 2 and 5", 0,
         [](ASearchRequest& r) {
             // Rate is the element number plus 0.5: 2.5, 3.5 and 4.5 lie between 2 and 5, while
             // 1.5 and 5.5 fall outside.
             AParameterRequest& c = r.Criterion(0);
             c.enabled = 1, c.paramName = "Rate", c.fromText = "2", c.toText = "5";
         },
         {2, 3, 4}},
        {"parameter between 5.5 and 5.5 takes exactly it", 0,
         [](ASearchRequest& r) {
             // Uses the third criterion with the first two off, so a criterion must work without
             // those before it. Both ends of the range belong to it: element 5 has exactly 5.5.
             AParameterRequest& c = r.Criterion(2);
             c.enabled = 1, c.paramName = "Rate", c.fromText = "5.5", c.toText = "5.5";
         },
         {5}},
        {"two criteria must both hold", 0,
         [](ASearchRequest& r) {
             // The result rests on the second criterion. Zone is "North" on each element, equality
             // ignores case, and isParam 0 negates it, so no element passes, whatever the first
             // criterion lets through.
             AParameterRequest& c = r.Criterion(0);
             c.enabled = 1, c.paramName = "Rate", c.rangeType = 3, c.fromText = "6";
             AParameterRequest& d = r.Criterion(1);
             d.enabled = 1, d.paramName = "Zone", d.rangeType = 1, d.fromText = "north", d.isParam = 0;
         },
         {}},
        {"a layer text parameter", 0,
         [](ASearchRequest& r) {
             // For a text, rangeType has the meaning of nameMatch: 2 is "begins with", and "nor"
             // matches "North" without regard to case. All elements pass that, and the number test
             // narrows them to element 12.
             AParameterRequest& c = r.Criterion(1);
             c.enabled = 1, c.paramName = "Zone", c.rangeType = 2, c.fromText = "nor";
             r.number = 1, r.numRangeType = 1, r.numberFrom = 12;
         },
         {12}},
        {"node parameter above 100", 1,
         [](ASearchRequest& r) {
             // Above is strict: node 10 has a Head of exactly 100 and is not found, nodes 11 and
             // 12 have 110 and 120.
             AParameterRequest& c = r.Criterion(0);
             c.enabled = 1, c.paramName = "Head", c.rangeType = 2, c.fromText = "100";
         },
         {11, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto command = MeshSearch(c.searchFor);
        // Each case gets a fresh command, so no test switched on by one case carries over into the
        // next.
        c.set(command->GetRequest());
        EXPECT_EQ(command->Search(), c.found.empty() ? 0 : 1);
        // The case's searchFor also decides which selection is read, since a search for nodes is
        // judged by the nodes.
        EXPECT_EQ(c.searchFor == 1 ? SelectedNodes(*graphicMesh) : SelectedElements(*graphicMesh), c.found);
    }
}

// Mode 0 replaces the selection, 1 adds to it and 2 removes from it. The steps build on each
// other's selection, so their order can't be changed without working out the expected sets again.
TEST_F(SearchCommandTest, ModesReplaceAddAndRemove) {
    meshtest::Lattice(*graphicMesh, 3, 1, 0, 0, 1);  // elements 1 to 6
    graphicMesh->FindElement(1)->Select(mesh);
    // Runs one number search from one end to the other, both included, in the given mode and hands
    // back what Search answered.
    const auto numbersFrom = [&](std::int16_t mode, std::int32_t from, std::int32_t to) {
        auto command = MeshSearch(0);
        ASearchRequest& request = command->GetRequest();
        request.selectionMode = mode;
        request.number = 1;
        request.numberFrom = from;
        request.numberTo = to;
        return command->Search();
    };
    EXPECT_EQ(numbersFrom(1, 4, 5), 1);
    EXPECT_EQ(SelectedElements(*graphicMesh), (Numbers{1, 4, 5}));
    // Element 6 is found but was not selected, so removing it changes nothing: {1, 4, 5} without 5
    // and 6 is {1, 4}. The answer 1 tells that objects were found, not that the selection changed.
    EXPECT_EQ(numbersFrom(2, 5, 6), 1);
    EXPECT_EQ(SelectedElements(*graphicMesh), (Numbers{1, 4}));
    EXPECT_EQ(numbersFrom(0, 2, 3), 1);
    EXPECT_EQ(SelectedElements(*graphicMesh), (Numbers{2, 3}));
    // Nothing found: mode 1 and 2 leave the selection, mode 0 clears it.
    EXPECT_EQ(numbersFrom(1, 10, 12), 0);
    // The lattice ends at element 6, so 10 to 12 finds nothing.
    EXPECT_EQ(numbersFrom(2, 10, 12), 0);
    EXPECT_EQ(SelectedElements(*graphicMesh), (Numbers{2, 3}));
    EXPECT_EQ(numbersFrom(0, 10, 12), 0);
    EXPECT_TRUE(SelectedElements(*graphicMesh).empty());
    // Clearing the elements must leave no node selected either.
    EXPECT_EQ(graphicMesh->CountSelectedNodes(), 0);
}

// A progress display whose user breaks off after a number of values.
class BreakingProgress : public XProgress {
public:
    void SetRange(double, double, double) override {}
    // Counts the reports of the search, whatever value they carry; AbortRequested compares the
    // count with the limit.
    void SetValue(double, int) override { ++sValues; }
    void Step(double) override {}
    // The opener makes the object with new and hands it over, so closing is what frees it. Nobody
    // may touch it after Close.
    void Close(int) override { delete this; }
    bool AbortRequested() const override { return sValues >= sBreakAfter; }
    // The counter and the limit are static because the search opens the display itself and the
    // test never holds the object. They outlive it, so a test must set both before it searches.
    static inline int sValues = 0;
    static inline int sBreakAfter = 0;
};

// The break comes at the seventh of 20 elements. What was found up to then is still applied, and
// Search answers 1 as it does after a full walk.
TEST_F(SearchCommandTest, ABreakKeepsWhatWasFound) {
    meshtest::Lattice(*graphicMesh, 5, 2, 0, 0, 1);  // 20 elements
    BreakingProgress::sValues = 0;
    BreakingProgress::sBreakAfter = 7;
    // The opener is shared by the whole program, so the previous one is kept and put back as soon
    // as the search is over.
    const ProgressOpener previous = SetProgressOpener(
        [](const std::string& title, int breakAllowed, int) -> XProgress* {
            // Also checks how the search asks for its display: with this title, and with the break
            // allowed.
            EXPECT_EQ(title, "Search in progress...");
            EXPECT_EQ(breakAllowed, 1);
            return new BreakingProgress;
        });
    auto command = MeshSearch(0);
    command->GetRequest().number = 1;
    command->GetRequest().numRangeType = 3;  // every element
    EXPECT_EQ(command->Search(), 1);
    SetProgressOpener(previous);
    EXPECT_EQ(SelectedElements(*graphicMesh), (Numbers{1, 2, 3, 4, 5, 6, 7}));
}

// A progress display that fails at its third value: with a kit error, or
// finding no memory.
class FailingProgress : public XProgress {
public:
    void SetRange(double, double, double) override {}
    void SetValue(double, int) override {
        // Fails once only: the count goes up first, so the calls 1 and 2 pass, the third fails,
        // and later ones would pass again. By then the search is already in the middle of its
        // walk.
        if (++sValues != 3) return;
        // The flag chooses the way of failing: a C++ exception for lack of memory, or else an
        // error raised through the kit.
        if (sOutOfMemory) throw std::bad_alloc();
        kit::Raise(2, -108, 0);
    }
    void Step(double) override {}
    void Close(int) override {
        // Counted before the object frees itself, so that a test can still see afterwards that the
        // display was closed, and closed just once.
        ++sClosed;
        delete this;
    }
    // Never asks for a break, so the search can end early only through the failure.
    bool AbortRequested() const override { return false; }
    static inline int sValues = 0;
    static inline int sClosed = 0;
    static inline bool sOutOfMemory = false;
};

class FailingSearchTest : public SearchCommandTest {
protected:
    // A search of every element of a 2 by 1 lattice (element 4 selected)
    // whose progress fails as asked; the progress is the usual one again
    // at the end of the test.
    std::unique_ptr<ASearchCommand> FailingSearch(bool outOfMemory) {
        meshtest::Lattice(*graphicMesh, 2, 1, 0, 0, 1);
        // A selection from before the search, of an element the search would find as well:
        // anything applied by mistake would show up beside it.
        graphicMesh->FindElement(4)->Select(mesh);
        // The static counters keep their values from one test to the next and have to start at 0,
        // or the failure would not come at the third value.
        FailingProgress::sValues = 0;
        FailingProgress::sClosed = 0;
        FailingProgress::sOutOfMemory = outOfMemory;
        previous = SetProgressOpener([](const std::string&, int, int) -> XProgress* { return new FailingProgress; });
        replaced = true;
        auto command = MeshSearch(0);
        command->GetRequest().number = 1;
        command->GetRequest().numRangeType = 3;  // every element
        return command;
    }
    void TearDown() override {
        // Done in TearDown so that the usual display comes back even when the search throws. The
        // base follows, after the opener is restored.
        if (replaced) SetProgressOpener(previous);
        SearchCommandTest::TearDown();
    }

    ProgressOpener previous = nullptr;
    // Tells whether the opener was replaced at all. The saved pointer can't tell that, as it may
    // be null in either case.
    bool replaced = false;
};

TEST_F(FailingSearchTest, AFailureInsideFindsNothingAndClosesTheProgress) {
    // The failure comes after the walk has begun, yet the answer is 0 and nothing is selected.
    // This differs from a break by the user, which keeps what was found.
    EXPECT_EQ(FailingSearch(false)->Search(), 0);
    // Takes away the error that the failure may leave pending, so that it doesn't reach the next
    // test.
    ERR_Clear();
    EXPECT_EQ(FailingProgress::sClosed, 1);
    // Nothing was applied: the selection is as it was.
    EXPECT_EQ(SelectedElements(*graphicMesh), (Numbers{4}));
}

// Memory that runs out during the search is no answer "nothing was found":
// it passes on to the command's frames (which show the memory alert), the
// progress closed and the selection as it was.
TEST_F(FailingSearchTest, MemoryThatRunsOutInsidePassesOnAndClosesTheProgress) {
    // An answer of 0 would be taken for an empty result, so the exception itself has to leave
    // Search.
    EXPECT_THROW(FailingSearch(true)->Search(), std::bad_alloc);
    // Besides the exception, an error for lack of memory must be pending in the kit. It has to be
    // read before ERR_Clear drops it.
    EXPECT_TRUE(kit::IsOutOfMemory(kit::PendingError()));
    ERR_Clear();
    EXPECT_EQ(FailingProgress::sClosed, 1);
    EXPECT_EQ(SelectedElements(*graphicMesh), (Numbers{4}));
}

class GridSearchTest : public searchtest::SearchTest {
protected:
    // The coordinates are the edges of the blocks, so four of them make 3 columns and six make 5
    // rows.
    void SetUp() override {
        SearchTest::SetUp();
        // 3 columns, 5 rows of unit blocks.
        layer = AddGridLayer({0, 1, 2, 3}, {0, 1, 2, 3, 4, 5});
        grid = layer->GetGraphicGrid();
    }
    // A search of blocks is searchFor 2. Its parameter kinds are 128 for blocks plus 16 for the
    // layer, 144 in all.
    std::unique_ptr<ASearchCommand> GridSearch() {
        auto command = Command(layer, grid, 2);
        command->GetRequest().searchFor = 2;
        command->GetRequest().paramKinds = 144;
        return command;
    }
    AGridLayer* layer = nullptr;
    AGraphicGrid* grid = nullptr;
};

TEST_F(GridSearchTest, BlocksPackColumnAndRowInTheirTwoOrders) {
    // The selection keeps row x 65536 + column, contexts and tables column
    // x 65536 + row: both name block (3, 2).
    const ABlockKey key(3, 2);
    // The same block gives 131075 here and 196610 as an identifier. A word read in the wrong order
    // would name block (2, 3), which is a valid block too, so a mix-up would go unnoticed.
    // Conversions therefore pass through the types, as the last two checks do.
    EXPECT_EQ(key.Word(), 2 * 65536 + 3);
    EXPECT_EQ(ABlockIdentifier(key).Word(), 3 * 65536 + 2);
    EXPECT_EQ(ABlockKey(ABlockIdentifier::FromWord(3 * 65536 + 2)), key);
    EXPECT_EQ(ABlockKey::FromWord(2 * 65536 + 3), key);
}

TEST_F(GridSearchTest, NumberTestsSelectColumnsAndRows) {
    // An inactive block in the middle column: it gives its neighbours (2, 2) and (2, 4) a
    // boundary. Number tests still find the block itself, as row 3 shows with 23.
    grid->DeactivateBlock({2, 3});
    grid->SetBlockIcon({1, 1}, 5);
    grid->SetBlockIcon({3, 5}, 5);
    // The centre's x is 0.5, 1.5 or 2.5, depending on the column alone.
    AddParameter(layer, 128, "X", "BlockCenterX()");
    struct Case {
        const char* what;
        void (*set)(ASearchRequest&);
        Numbers found;
    };
    const Case cases[] = {
        {"column 3", [](ASearchRequest& r) { r.number = 1, r.numRangeType = 1, r.numberFrom = 3; },
         {31, 32, 33, 34, 35}},
        {"row 3", [](ASearchRequest& r) { r.number2 = 1, r.numRangeType2 = 1, r.number2From = 3; }, {13, 23, 33}},
        {"not row 3 of column 2", [](ASearchRequest& r) {
             // The first number test is on the column, the second on the row, and each has its own
             // switch for negation. Column 2 has rows 1 to 5; without row 3 four blocks remain.
             r.number = 1, r.numRangeType = 1, r.numberFrom = 2;
             r.number2 = 1, r.isNumber2 = 0, r.numRangeType2 = 1, r.number2From = 3;
         },
         {21, 22, 24, 25}},
        // The edge and the neighbours of the inactive block; the inactive
        // block itself is not on the boundary.
        {"inner blocks", [](ASearchRequest& r) { r.boundary = 1, r.areBoundary = 0; }, {23}},
        {"boundary of column 2", [](ASearchRequest& r) {
             // Rows 1 and 5 lie on the edge and rows 2 and 4 beside the inactive block, so all of
             // column 2 is found except row 3.
             r.boundary = 1, r.number = 1, r.numRangeType = 1, r.numberFrom = 2;
         },
         {21, 22, 24, 25}},
        {"icon 5", [](ASearchRequest& r) { r.icon = 1, r.iconNumber = 5; }, {11, 35}},
        // The context sees the block: its centre's x is 1.5 and 2.5.
        {"block parameter", [](ASearchRequest& r) {
             // The range 1 to 2.9 takes columns 2 and 3, and the row test then keeps only their
             // first blocks.
             AParameterRequest& c = r.Criterion(0);
             c.enabled = 1, c.paramName = "X", c.fromText = "1", c.toText = "2.9";
             r.number2 = 1, r.numRangeType2 = 1, r.number2From = 1;
         },
         {21, 31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto command = GridSearch();
        c.set(command->GetRequest());
        // Unlike in the mesh tests, no case here has an empty result, so the answer is 1
        // throughout.
        EXPECT_EQ(command->Search(), 1);
        EXPECT_EQ(SelectedBlocks(*grid), c.found);
    }
}

class ContourSearchTest : public searchtest::SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        layer = AddContourLayer();
        family = &layer->EnsureContourFamily();
    }
    // Contours are searchFor 3, and layer parameters (16) are the only kind they offer.
    std::unique_ptr<ASearchCommand> ContourSearch() {
        auto command = Command(layer, family, 3);
        command->GetRequest().searchFor = 3;
        command->GetRequest().paramKinds = 16;
        return command;
    }
    AContourLayer* layer = nullptr;
    AGraphicContourFamily* family = nullptr;
};

TEST_F(ContourSearchTest, TypeNameIconAndValueTests) {
    // One contour of each type. The square counts as closed because its last point repeats the
    // first; the line ends somewhere else; the third has a single point and no name, so it appears
    // as "" in the expected sets.
    AGraphicContour* square = AddContour(layer, APolygon{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, "Old well");
    AGraphicContour* line = AddContour(layer, APolygon{{6, 0}, {8, 2}, {9, 1}}, "Wells");
    AGraphicContour* point = AddContour(layer, APolygon{{10, 10}}, "");
    AExpression* density = AddParameter(layer, 16, "Density", "1");
    // Each contour gets a value of its own in place of the layer's 1. The values 2 and 5 lie
    // exactly on the ends of the range searched below, 7 lies outside.
    family->SetContourValue(density, square, GeneralValue::Real(2));
    family->SetContourValue(density, line, GeneralValue::Real(7));
    family->SetContourValue(density, point, GeneralValue::Real(5));
    family->SetContourIcon(point, 1);
    struct Case {
        const char* what;
        void (*set)(ASearchRequest&);
        std::set<std::string> found;
    };
    const Case cases[] = {
        {"closed", [](ASearchRequest& r) { r.contour = 1, r.contourType = 0; }, {"Old well"}},
        {"open", [](ASearchRequest& r) { r.contour = 1, r.contourType = 1; }, {"Wells"}},
        {"a point", [](ASearchRequest& r) { r.contour = 1, r.contourType = 2; }, {""}},
        {"not a point", [](ASearchRequest& r) { r.contour = 1, r.isContour = 0, r.contourType = 2; },
         {"Old well", "Wells"}},
        {"ends with WELL", [](ASearchRequest& r) { r.name = 1, r.nameMatch = 3, r.namePattern = "WELL"; },
         {"Old well"}},
        {"icon 1", [](ASearchRequest& r) { r.icon = 1, r.iconNumber = 1; }, {""}},
        {"density between 2 and 5", [](ASearchRequest& r) {
             // Both ends belong to the range: the square with 2 and the point with 5 are found,
             // the line with 7 is not.
             AParameterRequest& c = r.Criterion(0);
             c.enabled = 1, c.paramName = "Density", c.fromText = "2", c.toText = "5";
         },
         {"Old well", ""}},
        {"density between 2 and 5 and named ...well", [](ASearchRequest& r) {
             // The range lets the square and the point through. The point has no name and fails
             // "ends with WELL", which leaves the square.
             AParameterRequest& c = r.Criterion(0);
             c.enabled = 1, c.paramName = "Density", c.fromText = "2", c.toText = "5";
             r.name = 1, r.nameMatch = 3, r.namePattern = "WELL";
         },
         {"Old well"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto command = ContourSearch();
        c.set(command->GetRequest());
        EXPECT_EQ(command->Search(), 1);
        EXPECT_EQ(SelectedContours(*family), c.found);
    }
}

// --- The whole command, with its dialog, as Edit > Find runs it.

class SearchDoItTest : public SearchCommandTest {
protected:
    // The supplier plays the user: while the dialog waits for input, the steps are taken one after
    // the other. It has to be in place before Find, since the dialog opens inside the command.
    void SetUp() override {
        SearchCommandTest::SetUp();
        meshtest::Lattice(*graphicMesh, 3, 1, 0, 0, 1);  // elements 1 to 6
        document->GetLayerManager()->SetCurrentLayer(mesh);
        kit::SetInputSupplier(&steps);
    }
    // Looks the open dialog up anew each time, since every Find opens another one. The result is
    // null when none is open.
    static ASearchDialog* Dialog() { return dynamic_cast<ASearchDialog*>(editortest::OpenDialog("dSearchDBox")); }
    // The number test set to the range, then a press on the button.
    static std::function<void()> Number(std::int32_t kind, std::int32_t from, std::int32_t to,
                                        const char* button = "Ok*TButton") {
        // The step runs only later, when the dialog asks for input, so it captures copies of its
        // arguments and finds the dialog when it runs.
        return [=] {
            ASearchDialog* dialog = Dialog();
            ASSERT_NE(dialog, nullptr);
            dialog->SetButtonSelected("Number", 1);
            dialog->SelectComboIndex("NumRangeType", kind);
            dialog->SetFieldInteger("NumberFrom", from);
            dialog->SetFieldInteger("NumberTo", to);
            Press(button);
        };
    }
    static void Press(const char* button) {
        kit::testing::Click(kit::testing::FindChild(Dialog()->GetKitWindow(), button));
    }
    // Edit > Find as the menu runs it, with the queue it posts to.
    void Find() {
        // The loop after the command empties the event queue, so that whatever the command posted
        // has been carried out when a test looks at the cursor or the selection.
        mesh->DoMenuCommand(120);
        while (AEvent* event = application->NextEvent()) application->ProcessEvent(event);
    }
    // The kit's list of alerts keeps growing, so a test notes its length beforehand and gets only
    // the texts added since.
    std::vector<std::string> AlertsSince(std::size_t first) {
        std::vector<std::string> texts;
        const auto& alerts = kit::testing::Alerts();
        for (std::size_t i = first; i < alerts.size(); ++i) texts.push_back(alerts[i].text);
        return texts;
    }

    editortest::Steps steps;
};

TEST_F(SearchDoItTest, InvalidAnswersKeepTheDialogOpen) {
    const std::size_t alerts = kit::testing::Alerts().size();
    // One answer is laid ready for each alert expected below. They must be there before Find,
    // which doesn't return until the dialog is closed.
    for (int i = 0; i < 4; ++i) kit::testing::AnswerAlert(1);
    steps.steps = {
        [] { Press("Ok*TButton"); },  // no criterion at all
        Number(0, 5, 5),              // To not above From
        Number(0, 5, 4),
        [] {
            ASearchDialog* dialog = Dialog();
            // No criterion and a bad range: both alerts for one answer.
            dialog->SetButtonSelected("Number", 0);
            Press("Ok*TButton");
        },
        Number(0, 2, 3),
    };
    Find();
    // All five steps were taken, so the dialog stayed open after each of the first four answers
    // and only the last one closed it.
    EXPECT_TRUE(steps.AllTaken());
    const std::string none = "Please select at least one selection criteria.";
    const std::string range = "Please specify a 'To' value that is greater than the 'From' value.";
    // One alert for each rejected answer, in the order of the steps. From 5 to 5 is refused like 5
    // to 4, as To must be greater. In the fourth step 5 to 4 still stands in the fields, but the
    // number test is off, so only the missing criterion is reported.
    EXPECT_EQ(AlertsSince(alerts), (std::vector<std::string>{none, range, range, none}));
    EXPECT_EQ(SelectedElements(*graphicMesh), (Numbers{2, 3}));
}

TEST_F(SearchDoItTest, CancelLeavesTheLayerAlone) {
    graphicMesh->FindElement(6)->Select(mesh);
    // A copy, not the pointer: the layer's own request could change during the command, and the
    // comparison would then hold in any case.
    const ASearchRequest before = *mesh->GetLayerInfo().GetSearchRequest();
    // The number test is filled in before Cancel is pressed, so there is something that could
    // wrongly be stored or searched.
    steps.steps = {Number(0, 1, 3, "Cancel*TButton")};
    Find();
    EXPECT_TRUE(steps.AllTaken());
    EXPECT_EQ(SelectedElements(*graphicMesh), (Numbers{6}));
    EXPECT_EQ(mesh->GetLayerInfo().GetSearchRequest()->number, before.number);
}

TEST_F(SearchDoItTest, AFoundSearchIsStoredAndFindNextWalksIt) {
    steps.steps = {Number(0, 2, 4)};
    Find();
    EXPECT_TRUE(steps.AllTaken());
    EXPECT_EQ(SelectedElements(*graphicMesh), (Numbers{2, 3, 4}));
    // The layer keeps the request of a search that found something. Find-next and the next opening
    // of the dialog both start from it.
    const ASearchRequest* stored = mesh->GetLayerInfo().GetSearchRequest();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->number, 1);
    EXPECT_EQ(stored->numberFrom, 2);
    EXPECT_EQ(stored->numberTo, 4);
    EXPECT_EQ(stored->searchFor, 0);
    // The first found was shown: the next find goes on after element 2.
    EXPECT_EQ(mesh->GetSearchCursor(), 2);
    // Find-next moves the cursor to the following found element, from 2 to 3 and then to 4, the
    // last.
    mesh->DoMenuCommand(cmd::kFindNext);
    EXPECT_EQ(mesh->GetSearchCursor(), 3);
    // Starts the count afresh, so that the single beep expected at the end can only come from the
    // find-next calls that follow.
    kit::ResetBeepCount();
    mesh->DoMenuCommand(cmd::kFindNext);
    EXPECT_EQ(mesh->GetSearchCursor(), 4);
    EXPECT_EQ(kit::BeepCount(), 0);
    // At the end: a beep, and the cursor stays.
    mesh->DoMenuCommand(cmd::kFindNext);
    EXPECT_EQ(mesh->GetSearchCursor(), 4);
    EXPECT_EQ(kit::BeepCount(), 1);

    // The dialog opens on the stored request.
    editortest::Steps again;
    // The first list of steps is used up, so the second opening gets one of its own.
    kit::SetInputSupplier(&again);
    again.steps = {[] {
        ASearchDialog* dialog = Dialog();
        EXPECT_EQ(dialog->IsButtonSelected("Number"), 1);
        std::string from;
        dialog->GetFieldText("NumberFrom", from);
        EXPECT_EQ(from, "2");
        // Cancel ends the second dialog without another search; this opening only serves to look
        // at the fields.
        Press("Cancel*TButton");
    }};
    Find();
    EXPECT_TRUE(again.AllTaken());
}

TEST_F(SearchDoItTest, NothingFoundSaysSoAndRemovingRunsNoFindNext) {
    graphicMesh->FindElement(1)->Select(mesh);
    // A marker value: if a find-next ran, the cursor would move away from 5.
    mesh->SetSearchCursor(5);
    const std::size_t alerts = kit::testing::Alerts().size();
    kit::testing::AnswerAlert(1);
    steps.steps = {Number(0, 10, 20)};
    Find();
    EXPECT_EQ(AlertsSince(alerts), (std::vector<std::string>{"No objects were found matching the criteria!"}));
    // The new request replaces the selection, so element 1 is deselected although nothing was
    // found.
    EXPECT_TRUE(SelectedElements(*graphicMesh).empty());
    EXPECT_EQ(mesh->GetSearchCursor(), 5);

    // With all six elements selected, removing 1 to 4 has to leave 5 and 6.
    graphicMesh->SelectAll(mesh);
    editortest::Steps removing;
    kit::SetInputSupplier(&removing);
    removing.steps = {[] {
        // The three result buttons are one group: "Replace" goes off, or
        // the request would replace.
        Press("RemoveSel*TButton");
        // Makes the step for the number test and runs it at once, so that the choice of the result
        // button and the press on Ok happen in one step of the same dialog.
        Number(0, 1, 4)();
    }};
    Find();
    EXPECT_TRUE(removing.AllTaken());
    EXPECT_EQ(SelectedElements(*graphicMesh), (Numbers{5, 6}));
    // The search did find elements, but after a removal they are no longer selected, so no
    // find-next runs and the cursor keeps its marker.
    EXPECT_EQ(mesh->GetSearchCursor(), 5);
    EXPECT_EQ(mesh->GetLayerInfo().GetSearchRequest()->selectionMode, 2);
}

}  // namespace
