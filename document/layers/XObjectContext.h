// The object-context role: a layer kind whose objects (a mesh's nodes and
// elements, a grid's blocks, an information layer's contours) each have
// their own values.  The role puts an evaluation context on object i of a
// kind, so that the layer's parameters evaluate as that object's: the
// export loops, the search, the block evaluation of templates and the
// self-test of the kinds ask it instead of reaching into a kind.
//
// Objects are counted from 0 in the order the user numbers them (a grid's
// blocks row by row in the layer's numbering direction), of the object kinds
// plug-ins name (ALayer::kPlugInNodes, kPlugInElements, kPlugInCells,
// kPlugInContours).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class AEvaluateContext;
class APolygon;

// What the search tests of an object besides its values, and which of
// those tests the object's kind answers.
struct AObjectFacts {
    static constexpr std::int32_t kBoundaryTest = 1;
    static constexpr std::int32_t kNameTest = 2;
    static constexpr std::int32_t kIconTest = 4;
    static constexpr std::int32_t kNumberTest = 8;
    static constexpr std::int32_t kNumber2Test = 16;
    static constexpr std::int32_t kShapeTest = 32;
    std::int32_t tests = 0;
    bool onBoundary = false;
    std::string name;
    std::int32_t icon = 0;
    // The numbers the search's two number tests compare: a node's or an
    // element's number; a block's column and row.
    std::int32_t number = 0;
    std::int32_t number2 = 0;
    // A contour's shape: 0 closed, 1 open, 2 a point; -1 for other objects.
    std::int32_t shape = -1;
};

class XObjectContext {
public:
    XObjectContext() = default;
    XObjectContext(const XObjectContext&) = delete;
    XObjectContext& operator=(const XObjectContext&) = delete;
    virtual ~XObjectContext() = default;

    // The object kinds the kind holds, as a mask of plug-in object kinds.
    virtual std::int32_t ContextObjectKinds() = 0;
    // How many objects of the kind the layer holds now.
    virtual std::int32_t CountContextObjects(std::int32_t objectKind) = 0;
    // Puts the context on the object: its object word, its override table
    // and its position (a node's place, an element's interior point, a
    // block's centre, a contour's first vertex).  False, the context as it
    // was, for an object the layer does not hold.
    virtual bool PlaceContextOn(AEvaluateContext& context, std::int32_t objectKind, std::int32_t index) = 0;
    // The number the user knows the object by: a node's or an element's
    // number, a block's number in the user's numbering (its index + 1).
    virtual std::int32_t ContextObjectNumber(std::int32_t objectKind, std::int32_t index) = 0;
    // Objects laid out in columns and rows (a grid's blocks): their columns
    // and rows; false for other kinds.
    virtual bool ContextObjectTable(std::int32_t objectKind, std::int32_t& columns, std::int32_t& rows) = 0;
    // The outline of the object that the context is on, closed (an
    // element's corners, a block's four corners); false when the context is
    // on none of the kind.
    virtual bool ContextObjectOutline(const AEvaluateContext& context, std::int32_t objectKind,
                                      APolygon& outline) = 0;
    // The object's own polygon (a contour's); null for objects without one.
    virtual const APolygon* ContextObjectShape(std::int32_t objectKind, std::int32_t index) = 0;

    // --- The search ---
    virtual AObjectFacts ContextObjectFacts(std::int32_t objectKind, std::int32_t index) = 0;
    // Replaces (mode 0), adds to (1) or removes from (2) the selection the
    // objects found; the layer is drawn again once.
    virtual void SelectContextObjects(std::int32_t objectKind, const std::vector<std::int32_t>& found,
                                      std::int16_t mode) = 0;
    // Find Next starts again from the first object.
    virtual void RestartFindNext() = 0;
};
