#include "meshlayers/AGraphicNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "framework/base/AObjectPool.h"
#include "meshlayers/AElementHandleArrays.h"
#include "tests/meshlayers/MeshTestSupport.h"

using meshtest::Node;
using meshtest::Tri;

namespace {

// A triangle of a larger subclass: it comes from the heap, not the pool.
class WideTri : public AGraphicTriElement {
public:
    WideTri(AGraphicNode* a, AGraphicNode* b, AGraphicNode* c) : AGraphicTriElement(a, b, c) {}
    double extra[4] = {};
};

// A node keeps its elements' handles in 32 bits.  Triangles from two pool
// blocks, a quadrilateral from its own pool and triangles of a subclass
// from the heap all come back as themselves, in attachment order, through
// lists of every size class and beyond, while elements leave and come;
// so does one on the stack.
TEST(AGraphicNodeHandles, EveryKindOfElementComesBackAsItself) {
    AGraphicNode* centre = Node(0, 0);
    std::vector<AGraphicNode*> ring;
    std::vector<AGraphicElement*> attached;
    std::vector<AElement*> owned;
    // Fills the rest of the triangle pool's current block, so that the fan
    // spans two blocks.
    std::vector<std::unique_ptr<AGraphicTriElement>> filler;
    auto addTriangle = [&](bool wide) {
        AGraphicNode* a = Node(static_cast<double>(ring.size()), 1);
        AGraphicNode* b = Node(static_cast<double>(ring.size()) - 1, 1);
        ring.push_back(a);
        ring.push_back(b);
        AGraphicTriElement* t = wide ? new WideTri(centre, a, b) : Tri(centre, a, b);
        owned.push_back(t);
        attached.push_back(t);
    };
    for (int k = 0; k < 5; ++k) addTriangle(k == 2);
    for (std::size_t i = 0; i < PoolOf<AGraphicTriElement>().SlotsPerBlock(); ++i) {
        filler.push_back(std::make_unique<AGraphicTriElement>());
    }
    for (int k = 0; k < 20; ++k) addTriangle(k % 6 == 1);
    AGraphicNode* d = Node(-1, -1);
    AGraphicNode* e = Node(1, -1);
    AGraphicNode* f = Node(1, -2);
    ring.insert(ring.end(), {d, e, f});
    auto* quad = new AGraphicQuadElement(centre, d, f, e);
    owned.push_back(quad);
    attached.push_back(quad);

    std::set<std::uint32_t> blocks;
    for (AGraphicElement* handle : attached) {
        if (handle->SlotPool() != nullptr) blocks.insert(AObjectPool::BlockNumber(handle));
        EXPECT_EQ(AElementHandleArrays::Decode(AElementHandleArrays::Encode(handle)), handle);
    }
    EXPECT_GE(blocks.size(), 3u) << "two blocks of triangles and one of quadrilaterals";

    auto expectList = [&](const char* when) {
        ASSERT_EQ(centre->ElementCount(), static_cast<std::int32_t>(attached.size())) << when;
        for (std::size_t k = 0; k < attached.size(); ++k) {
            EXPECT_EQ(centre->GetElementHandle(static_cast<std::int32_t>(k)), attached[k]) << when << " " << k;
            EXPECT_EQ(centre->GetElement(static_cast<std::int32_t>(k)), attached[k]->GetElement()) << when << " " << k;
        }
    };
    expectList("made");
    {
        // One on the stack, too.
        AGraphicNode* g = Node(-2, 0);
        AGraphicNode* h = Node(-2, -1);
        ring.insert(ring.end(), {g, h});
        AGraphicTriElement onStack(centre, g, h);
        EXPECT_FALSE(AObjectPool::InSomeBlock(&onStack));
        attached.push_back(&onStack);
        expectList("with one on the stack");
        attached.pop_back();
    }
    expectList("the stack one gone");

    // Every third element leaves, a heap one among them, and dies; new
    // ones of both kinds come.
    for (std::size_t k = attached.size(); k-- > 0;) {
        if (k % 3 != 1) continue;
        AElement* element = attached[k]->GetElement();
        std::erase(owned, element);
        attached.erase(attached.begin() + static_cast<std::ptrdiff_t>(k));
        element->GetGraphicElement()->DeleteElement();
    }
    expectList("after deletions");
    addTriangle(true);
    addTriangle(false);
    expectList("after additions");
    // Down to one.
    while (attached.size() > 1) {
        AElement* element = attached.front()->GetElement();
        std::erase(owned, element);
        attached.erase(attached.begin());
        element->GetGraphicElement()->DeleteElement();
        expectList("shrinking");
    }

    for (AElement* element : owned) element->GetGraphicElement()->DeleteElement();
    EXPECT_EQ(centre->ElementCount(), 0);
    delete centre;
    for (AGraphicNode* node : ring) delete node;
}

}  // namespace
