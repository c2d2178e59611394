// Adds a triangle to a triangle mesh layer from three clicked points: the
// press gives the first corner, the release the second, the next press the
// third.  Each point is checked against the mesh and the project's smallest
// angle; a refused point ends the creation with a warning (code 2003).  A
// point over a node takes the node.  Undoable ("Element Creation").
#pragma once

#include <string>

#include "framework/AStretchTriangle.h"
#include "meshlayers/AElementCreation.h"

class AMeshLayer;

class ACreateElement : public AStretchTriangle {
public:
    static constexpr std::int32_t kRefusedCode = 2003;
    static constexpr std::int32_t kTooThin = 2014;
    static constexpr std::int32_t kOverElements = 2015;
    static constexpr std::int32_t kDegenerate = 2016;

    ACreateElement(AMeshLayer* layer, ALocalPoint start);

    // The base's check (message 2016), then the mesh's: a first corner
    // inside an element, a side across one, or a triangle that overlaps one
    // (2015) or is too thin (2014) is refused.
    void CheckNewPoint(int ordinal) override;

    void DoIt() override;
    void UndoIt() override;
    void RedoIt() override;
    void GetName(std::string& name, bool done) const override;

    AGraphicElement* GetElement() const { return creation_.GetElement(); }

private:
    [[noreturn]] void Refuse(std::int32_t message, std::string argument = {});

    AMeshLayer* layer_ = nullptr;
    AElementCreation creation_;
};
