// The command numbers of the information, domain and data layers, beside
// the framework's (framework/Commands.h) and the document's
// (document/layers/LayerCommands.h) in the same namespace.
#pragma once

#include "document/layers/LayerCommands.h"

#include <cstdint>

namespace cmd {

// The tool-bar item of a contour layer's intersection rule.
inline constexpr std::int32_t kAllowIntersection = 617;

// --- The contour layers' menu ---
inline constexpr std::int32_t kFindContours = 120;
inline constexpr std::int32_t kContourValuesWindow = 543;
inline constexpr std::int32_t kGotoContour = 704;
inline constexpr std::int32_t kContourValuesDialog = 717;
inline constexpr std::int32_t kContourStatistics = 718;
inline constexpr std::int32_t kContourIconMenu = 720;
// Icon n of the contour icon menu is kContourIconBase + n (1 to 10);
// kNoContourIcon removes the icon.
inline constexpr std::int32_t kContourIconBase = 7200;
inline constexpr std::int32_t kNoContourIcon = 7299;
// The display items of the View menu.
inline constexpr std::int32_t kContourDisplay = 561;
inline constexpr std::int32_t kContourNames = 562;
inline constexpr std::int32_t kContourValues = 563;
inline constexpr std::int32_t kContourIcons = 564;
inline constexpr std::int32_t kFillClosedContours = 565;
inline constexpr std::int32_t kBlackOutline = 566;

// --- The data layer's menu ---
inline constexpr std::int32_t kDataPointsWindow = 540;
inline constexpr std::int32_t kDataInformation = 718;
// The marker sizes of the points: the submenu and its three sizes.
inline constexpr std::int32_t kPointSizeMenu = 750;
inline constexpr std::int32_t kSmallPoints = 7501;
inline constexpr std::int32_t kMediumPoints = 7502;
inline constexpr std::int32_t kLargePoints = 7503;

}  // namespace cmd
