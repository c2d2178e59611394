// The resources of module "FDGrid" that the grid, its layer and its commands
// name: cursors as plain ids (the model needs no kit header), and the
// module's name for the drawing and the dialogs.
#pragma once

#include "framework/AResourceIds.h"

namespace gridres {

inline constexpr const char* kModule = "FDGrid";

inline ACursorId Cursor(const char* name) { return {kModule, name}; }

inline constexpr const char* kNormalCursor = "crNormalCursor";
inline constexpr const char* kAboveNodeCursor = "crAboveNodeCursor";
inline constexpr const char* kMoveHLineCursor = "crMoveHLineCursor";
inline constexpr const char* kMoveVLineCursor = "crMoveVLineCursor";
inline constexpr const char* kOpenLeverCursor = "crOpenLeverHandCursor";
inline constexpr const char* kCloseLeverCursor = "crCloseLeverHandCursor";
inline constexpr const char* kOpenDownLeverCursor = "crOpenDownLeverHandCursor";
inline constexpr const char* kCloseDownLeverCursor = "crCloseDownLeverHandCursor";
inline constexpr const char* kMoveGridCursor = "crMoveGridCursor";
inline constexpr const char* kMovingGridCursor = "crMovingGridCursor";

}  // namespace gridres
