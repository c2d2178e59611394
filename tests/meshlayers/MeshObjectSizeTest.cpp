// The nodes and elements of a drawable mesh are made by the million: their
// pool slots are what a large project costs in memory, so a field or a
// base class that grows them shows here.

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "framework/base/AObjectPool.h"
#include "tests/meshlayers/MeshTestSupport.h"

namespace {

using meshtest::Node;

TEST(MeshObjectSize, PoolSlotsOfTrianglesQuadrilateralsAndNodes) {
    struct Case {
        const char* kind;
        std::size_t slotBytes;
        std::size_t expected;
    };
    const Case cases[] = {
        {"triangle", PoolOf<AGraphicTriElement>().SlotBytes(), 56},
        {"quadrilateral", PoolOf<AGraphicQuadElement>().SlotBytes(), 64},
        {"node", PoolOf<AGraphicNode>().SlotBytes(), 72},
    };
    for (const Case& c : cases) EXPECT_EQ(c.slotBytes, c.expected) << c.kind;
}

// The stream keeps what it knows of a pooled object by the slot of its
// saveable part, and a selection names an object by its drawable part:
// the two are one address, inside the object's own slot.
TEST(MeshObjectSize, SaveableAndDrawablePartsShareTheObjectsSlot) {
    AGraphicMesh mesh;
    const auto strip = meshtest::Strip(mesh, 2);
    auto* quad = new AGraphicQuadElement(Node(5, 0), Node(6, 0), Node(6, 1), Node(5, 1));
    mesh.AddElement(quad);
    struct Case {
        const char* kind;
        const void* object;
        XGraphicObject* drawable;
        const AObjectPool& pool;
    };
    AGraphicNode* node = strip[0]->GetGraphicNode(0);
    const Case cases[] = {
        {"triangle", strip[1], strip[1], PoolOf<AGraphicTriElement>()},
        {"quadrilateral", quad, quad, PoolOf<AGraphicQuadElement>()},
        {"node", node, node, PoolOf<AGraphicNode>()},
    };
    for (const Case& c : cases) {
        const XSaveable* saveable = c.drawable;
        EXPECT_EQ(static_cast<const void*>(saveable), static_cast<const void*>(c.drawable)) << c.kind;
        EXPECT_EQ(dynamic_cast<const XGraphicObject*>(saveable), c.drawable) << c.kind;
        EXPECT_EQ(saveable->SlotPool(), &c.pool) << c.kind;
        EXPECT_EQ(AObjectPool::BlockStart(saveable), AObjectPool::BlockStart(c.object)) << c.kind;
        EXPECT_EQ(c.pool.SlotIndex(saveable), c.pool.SlotIndex(c.object)) << c.kind;
    }
}

}  // namespace
