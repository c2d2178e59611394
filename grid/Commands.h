// The command numbers of the grid layers, beside the framework's
// (framework/Commands.h) and the document's (document/layers/LayerCommands.h)
// in the same namespace.
#pragma once

#include "document/layers/LayerCommands.h"

#include <cstdint>

namespace cmd {

// Toggles the active state of the selected blocks (also the key "D").
inline constexpr std::int32_t kDeactivateBlocks = 150;
// The block values window.
inline constexpr std::int32_t kBlockValuesWindow = 544;
// Grids this layer makes: lines on the block edges, or through the centres.
inline constexpr std::int32_t kEdgeLines = 1600;
inline constexpr std::int32_t kCentreLines = 1605;
// Numbering of columns and rows.
inline constexpr std::int32_t kColumnsFromLeft = 1700;
inline constexpr std::int32_t kColumnsFromRight = 1702;
inline constexpr std::int32_t kRowsForward = 1704;
inline constexpr std::int32_t kRowsReversed = 1706;
// The test hook of the automatic grid generation: shown only while
// VELMO_TEST_HOOKS is set, it runs the generation over the first outline of
// the layer's domain layer, as the magic wand does on a click of it.
inline constexpr std::int32_t kAutoGridTestHook = 626;

}  // namespace cmd
