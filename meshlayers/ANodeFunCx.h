// The "Node" functions: what an expression evaluated for one node of a mesh
// layer (the evaluation context's object) asks of it: its number, position,
// icon, whether it lies on the boundary or has override values, the area it
// stands for, a parameter integrated over that area, and where it lies on
// the contours of an information layer.  Every mesh layer makes one bound
// to itself.
#pragma once

#include <cstdint>
#include <vector>

#include "expression/AStringMapFunCx.h"
#include "meshlayers/MeshFunctionSupport.h"

class AContourLayer;
class AGraphicNode;
class AMeshLayer;

class ANodeFunCx : public AStringMapFunCx {
public:
    explicit ANodeFunCx(AMeshLayer* layer);
    ~ANodeFunCx() override;

    void CategoryName(std::string& out) override;
    virtual AMeshLayer* GetMeshLayer() const;

    // What the enter step of a length function found before the call's
    // arguments were evaluated: the node and the layer whose contours it is
    // measured along, either null when the call gives "$NaN".  Calls nest (a
    // length function in the argument of another), so each call keeps its
    // own record from its enter step to its leave step.
    struct LengthCall {
        AGraphicNode* node = nullptr;
        AContourLayer* contours = nullptr;
    };
    std::vector<LengthCall>& LengthCalls() { return lengthCalls_; }

private:
    std::vector<LengthCall> lengthCalls_;
};
