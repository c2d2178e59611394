// Fuzz target of the mesh bodies: a drawable mesh with its nodes, elements
// and override tables, read by reference as a mesh layer's project body
// holds it.  A refused body fails as a bad file format and leaves nothing
// behind; a read mesh answers its topology and survives a write and a read
// back.
#include "fuzz/BodyFuzz.h"
#include "meshlayers/AGraphicMesh.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzbody::Run<AGraphicMesh>(data, size, [](AGraphicMesh& mesh) {
        fuzzsupport::Check(mesh.ElementCount() >= 0 && mesh.NodeCount() >= 0, "a mesh has a negative count");
        for (std::int32_t e = 0; e < mesh.ElementCount(); ++e) {
            fuzzsupport::Check(mesh.GetElement(e) != nullptr, "a mesh holds a null element");
            (void)mesh.IsBoundaryElement(e);
        }
        for (std::int32_t n = 0; n < mesh.NodeCount(); ++n) (void)mesh.NodeElementCount(n);
        (void)mesh.Area();
    });
    return 0;
}
