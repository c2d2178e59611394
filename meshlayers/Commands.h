// The command numbers of the mesh layers' menus, beside the framework's
// (framework/Commands.h) and the document's (document/layers/LayerCommands.h)
// in the same namespace.
#pragma once

#include "document/layers/LayerCommands.h"

namespace cmd {

// The Edit menu's mesh items.
inline constexpr std::int32_t kSelectAcute = 110;
inline constexpr std::int32_t kSelectAdjoining = 111;
// Of the quadrilateral meshes alone.
inline constexpr std::int32_t kReadMeshFromGrid = 116;
inline constexpr std::int32_t kFindMeshObjects = 120;
inline constexpr std::int32_t kDetachElements = 130;
// The values windows of nodes and elements.
inline constexpr std::int32_t kNodeValuesWindow = 541;
inline constexpr std::int32_t kElementValuesWindow = 542;
// Refinement, which a quadrilateral layer never enables.
inline constexpr std::int32_t kRefineMesh = 610;
inline constexpr std::int32_t kRenumberMesh = 611;
inline constexpr std::int32_t kSmoothMesh = 612;
// Generating a mesh in the linked domain layer's contours.
inline constexpr std::int32_t kGenerateMesh = 616;
inline constexpr std::int32_t kGotoElement = 702;
inline constexpr std::int32_t kGotoNode = 705;
inline constexpr std::int32_t kMeshInformation = 710;
inline constexpr std::int32_t kElementInformation = 711;
inline constexpr std::int32_t kNodeInformation = 712;
// The icon submenus: base + icon (1 to 10), and the "No Icon" item.
inline constexpr std::int32_t kNodeIconMenu = 720;
inline constexpr std::int32_t kNodeIconBase = 7200;
inline constexpr std::int32_t kNoNodeIcon = 7299;
inline constexpr std::int32_t kElementIconMenu = 730;
inline constexpr std::int32_t kElementIconBase = 7300;
inline constexpr std::int32_t kNoElementIcon = 7399;
// The display items of the View menu: elements, then nodes.
inline constexpr std::int32_t kOpaqueElements = 501;
inline constexpr std::int32_t kElementIconNames = 502;
inline constexpr std::int32_t kElementNumbers = 503;
inline constexpr std::int32_t kElementIcons = 504;
inline constexpr std::int32_t kElementOutlines = 505;
inline constexpr std::int32_t kSelectedNodes = 510;
inline constexpr std::int32_t kNodeIconNames = 511;
inline constexpr std::int32_t kNodeNumbers = 512;
inline constexpr std::int32_t kNodeIcons = 513;
// The highest icon of the document's icon set.
inline constexpr std::int32_t kHighestMeshIcon = 10;

}  // namespace cmd
