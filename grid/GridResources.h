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
// The grid tools: adding row (H) and column (V) lines, drawing a new grid,
// deleting lines (on a line, elsewhere on the grid, nothing to delete).
inline constexpr const char* kCreateHLineCursor = "crCreateHLineCursor";
inline constexpr const char* kCreateVLineCursor = "crCreateVLineCursor";
inline constexpr const char* kCreationCursor = "crCreationCursor";
inline constexpr const char* kDeleteActiveCursor = "crDeleteCursorActive";
inline constexpr const char* kDeleteInactiveCursor = "crDeleteCursorInactive";
inline constexpr const char* kDeleteDimmedCursor = "crDeleteCursorDimmed";

}  // namespace gridres
