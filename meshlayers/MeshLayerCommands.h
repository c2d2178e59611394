// The command numbers of the mesh layers' menus.
#pragma once

#include "document/layers/LayerCommands.h"

namespace cmd {

// Refinement, which a quadrilateral layer never enables.
inline constexpr std::int32_t kRefineMesh = 610;
// Generating a mesh in the linked domain layer's contours.
inline constexpr std::int32_t kGenerateMesh = 616;

}  // namespace cmd
