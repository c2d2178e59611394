/*
 * Checks the links between elements and nodes in both directions, first from each element's
 * corners, then from each node's list, stopping at the first mismatch.
 */
#include "geometry/MeshCheck.h"

#include <string>

#include "geometry/AMesh.h"

namespace {

// Counts the whole list instead of stopping at a match, so a double entry (2) fails the caller's
// test just as a missing one (0) does.
int TimesAttached(const ANode* node, const AElement* element) {
    int times = 0;
    for (std::int32_t k = 0; k < node->ElementCount(); ++k) {
        if (node->GetElement(k) == element) ++times;
    }
    return times;
}

}  // namespace

std::string CheckMesh(const AMesh& mesh) {
    for (std::int32_t e = 0; e < mesh.ElementCount(); ++e) {
        const AElement* element = mesh.GetElement(e);
        const std::string name = "element " + std::to_string(e);
        for (std::int16_t i = 0; i < element->NodeCount(); ++i) {
            const ANode* node = element->GetNode(i);
            if (node == nullptr) return name + " has no node at corner " + std::to_string(i);
            // Looking only at earlier corners tests each pair once: corner 2 against 0 and 1.
            for (std::int16_t j = 0; j < i; ++j) {
                if (element->GetNode(j) == node) return name + " repeats a node";
            }
            if (TimesAttached(node, element) != 1) {
                return name + " is not attached once to its corner " + std::to_string(i);
            }
        }
        // A flat element, with area 0, passes.
        if (element->Area() < 0.0) return name + " is clockwise";
    }
    for (std::int32_t i = 0; i < mesh.NodeCount(); ++i) {
        const ANode* node = mesh.GetNode(i);
        // Finds stale entries, which the element pass cannot see because it starts from corners.
        for (std::int32_t k = 0; k < node->ElementCount(); ++k) {
            if (!node->GetElement(k)->HasNode(node)) {
                return "node " + std::to_string(i) + " lists an element without it";
            }
        }
    }
    return {};
}
