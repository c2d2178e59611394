// Fuzz target of the mesh text import: arbitrary text imported into an empty
// triangle layer and an empty quadrilateral layer.  The target checks:
// - an import that fails raises code 2001 and leaves the mesh empty;
// - an import that runs made only elements of the layer's kind over nodes
//   of finite positions that the elements use;
// - its export reads back to as many nodes and elements, which export to
//   the same text: the round trip keeps every node, element and corner,
//   the numbers being the writer's 15 significant digits.
#include "document/layers/ALayerManager.h"
#include "fuzz/FuzzSupport.h"
#include "geometry/AElement.h"
#include "meshlayers/AMeshLayer.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

using fuzzsupport::Check;

namespace {

constexpr std::size_t kMaxText = 16384;
constexpr std::int32_t kImportErrorCode = 2001;

struct Project {
    Project() {
        triangles = dynamic_cast<AMeshLayer*>(manager.AddLayer("Triangles", "Mesh", nullptr));
        quadrilaterals = dynamic_cast<AMeshLayer*>(manager.AddLayer("Quadrilaterals", "QuadMesh", nullptr));
    }
    ALayerManager manager;
    AMeshLayer* triangles = nullptr;
    AMeshLayer* quadrilaterals = nullptr;
};

Project& TheProject() {
    static Project* project = new Project;
    return *project;
}

// True when the text went in; a refusal is checked and ended here.
bool Import(AMeshLayer& layer, const std::string& text) {
    std::istringstream in(text);
    ARealRect extent;
    ERR_Clear();
    try {
        layer.ImportMesh(in, extent, false);
    } catch (const kit::Failure& failure) {
        Check(failure.Record().code == kImportErrorCode, "a refused mesh text raised another code");
        fuzzsupport::EndError();
        AGraphicMesh& mesh = layer.GetGraphicMesh();
        Check(mesh.NodeCount() == 0 && mesh.ElementCount() == 0, "a refused mesh text left objects behind");
        return false;
    }
    return true;
}

void CheckMade(AMeshLayer& layer) {
    AGraphicMesh& mesh = layer.GetGraphicMesh();
    const std::int16_t corners = layer.GeneratesTriangles() != 0 ? 3 : 4;
    for (std::int32_t i = 0; i < mesh.ElementCount(); ++i) {
        Check(mesh.GetElement(i)->NodeCount() == corners, "an element of the other kind was made");
    }
    for (std::int32_t i = 0; i < mesh.NodeCount(); ++i) {
        const ARealPoint p = mesh.GetGraphicNode(i)->Position();
        Check(std::isfinite(p.x) && std::isfinite(p.y), "a node position is not a finite number");
        Check(mesh.GetGraphicNode(i)->ElementCount() > 0, "a node that no element uses joined the mesh");
    }
}

std::string Exported(AMeshLayer& layer) {
    std::ostringstream out;
    layer.WriteMeshExport(out, nullptr);
    return out.str();
}

void RunOn(AMeshLayer& layer, const std::string& text) {
    if (!Import(layer, text)) return;
    CheckMade(layer);
    AGraphicMesh& mesh = layer.GetGraphicMesh();
    const std::int32_t nodes = mesh.NodeCount();
    const std::int32_t elements = mesh.ElementCount();
    const std::string first = Exported(layer);
    mesh.RemoveAll();
    Check(Import(layer, first), "an exported mesh was refused");
    Check(mesh.NodeCount() == nodes && mesh.ElementCount() == elements, "an exported mesh read back as another");
    Check(Exported(layer) == first, "an exported mesh read back exports another text");
    mesh.RemoveAll();
    ERR_Clear();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheProject();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxText) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    RunOn(*TheProject().triangles, text);
    RunOn(*TheProject().quadrilaterals, text);
    return 0;
}
