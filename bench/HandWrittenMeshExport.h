// The mesh export of the template benchmarks written by a hand-written
// loop: the same formats as the template (G8), the two node parameters
// computed in place.  What a template run is measured against.
#pragma once

#include "export/AFileExportOutput.h"
#include "framework/base/ANumberFormat.h"
#include "geometry/AElement.h"
#include "meshlayers/AMeshLayer.h"

#include <cstdint>
#include <string>

namespace benchsupport {

inline void WriteMeshByHand(const AGraphicMesh& mesh, const std::string& path, const ANumberFormat& g8) {
    AFileExportOutput out(path);
    const auto value = [&](double x, bool last) {
        out.Write(FormatReal(x, &g8));
        if (!last) out.Write(" ");
    };
    const auto count = [&](std::int32_t n, bool last) {
        out.Write(FormatInteger(n, &g8));
        if (!last) out.Write(" ");
    };
    count(mesh.ElementCount(), false);
    count(mesh.NodeCount(), false);
    count(0, false);
    count(2, true);
    out.Write("\n");
    for (std::int32_t i = 0; i < mesh.NodeCount(); ++i) {
        const ANode* node = mesh.GetNode(i);
        const double x = node->Position().x;
        const double y = node->Position().y;
        out.Write("N ");
        count(node->GetNumber(), false);
        value(x, false);
        value(y, true);
        out.Write(" ");
        value(x * 0.5 + y, true);
        out.Write(" ");
        value(x / 3, true);
        out.Write("\n");
    }
    for (std::int32_t e = 0; e < mesh.ElementCount(); ++e) {
        const AElement* element = mesh.GetElement(e);
        out.Write("E ");
        count(element->GetNumber(), false);
        count(element->GetNode(0)->GetNumber(), false);
        count(element->GetNode(1)->GetNumber(), false);
        count(element->GetNode(2)->GetNumber(), true);
        out.Write("\n");
    }
    out.Close();
}

}  // namespace benchsupport
