// A project's triangle mesh made by the program's own generator in a
// 1000 m square at one element size, for the benchmarks of generated
// meshes (the generator's question about the element count answered yes).
#pragma once

#include "document/layers/APreferences.h"
#include "document/project/AMeshDocument.h"
#include "meshgen/AQuendAMG.h"
#include "meshlayers/AMeshLayer.h"
#include "tests/meshgen/GeneratorInputsFixture.h"

namespace benchsupport {

// The generator without its question about the element count.
class QuietGenerator : public AQuendAMG {
public:
    std::int32_t ConfirmElementCount(AMGState&, std::int32_t, std::int32_t) override { return kDone; }
};

// Meshes the square (0, 0)-(1000, 1000) into `layer` of `document` with
// elements of about `size` metres.
inline void GenerateSquareMesh(AMeshDocument& document, AMeshLayer* layer, double size) {
    meshgentest::GeneratorInputs in;
    in.Geometry(meshgentest::Box(0, 0, 1000, 1000));
    in.density.InsertAt(in.geometry[0]);
    in.densityValues.InsertAt(size);
    AAMGInput input = in.s.input;
    input.meshLayer = layer;
    input.prefs = &document.GetPreferences();
    input.domainName = "bench";
    input.toLocal = &in.identity;
    input.toReal = &in.identity;
    QuietGenerator generator;
    generator.MeshTriangles(input);
}

}  // namespace benchsupport
