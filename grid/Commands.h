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
// --- The grid layer's menus: finding, locking, going to and describing
// blocks, and their icons ---
// Select blocks by a criterion (the search dialog).
inline constexpr std::int32_t kFindBlocks = 120;
// Locks the grid's frame (the blocks take the clicks) or unlocks it.
inline constexpr std::int32_t kLockGrid = 140;
inline constexpr std::int32_t kSetGridAngle = 145;
// The submenus of 1600/1605 and of 1700-1706.
inline constexpr std::int32_t kGridLinesMenu = 160;
inline constexpr std::int32_t kGridDirectionMenu = 170;
inline constexpr std::int32_t kGotoBlock = 701;
inline constexpr std::int32_t kGridInformation = 714;
inline constexpr std::int32_t kBlockInformation = 716;
// The block icon submenu: icon n is kBlockIconBase + n (1 to 10), no icon
// kNoBlockIcon.
inline constexpr std::int32_t kBlockIconMenu = 720;
inline constexpr std::int32_t kBlockIconBase = 7200;
inline constexpr std::int32_t kHighestBlockIcon = 10;
inline constexpr std::int32_t kNoBlockIcon = 7299;
// The display items of the View menu.
inline constexpr std::int32_t kGridColours = 551;
inline constexpr std::int32_t kGridValues = 552;
inline constexpr std::int32_t kBlockLabels = 553;
inline constexpr std::int32_t kBlockIcons = 554;
inline constexpr std::int32_t kBlockBullets = 555;
inline constexpr std::int32_t kGridLines = 556;

}  // namespace cmd
