// The command numbers of the document library: the layer menus and the
// display items every layer kind's menu table lists.  The framework's
// commands are in framework/Commands.h; each library above adds its own to
// the same namespace in its own Commands header.
#pragma once

#include "framework/Commands.h"

#include <array>
#include <cstdint>

namespace cmd {

// --- The Edit and Layer menus ---
inline constexpr std::int32_t kCut = 101;
inline constexpr std::int32_t kCopy = 102;
inline constexpr std::int32_t kPaste = 103;
inline constexpr std::int32_t kClear = 104;
inline constexpr std::int32_t kSelectAll = 109;
inline constexpr std::int32_t kSelectAcute = 110;
inline constexpr std::int32_t kSelectAdjoining = 111;
inline constexpr std::int32_t kReadFromLayer = 115;
inline constexpr std::int32_t kReadMeshFromGrid = 116;
inline constexpr std::int32_t kFindNext = 121;
// The hidden items after which plug-ins' exports and imports are listed.
inline constexpr std::int32_t kExportAnchor = 430;
inline constexpr std::int32_t kImportAnchor = 440;
inline constexpr std::int32_t kHiddenLayerItem = 540;
inline constexpr std::int32_t kColorRange = 570;
// The colour table dialog, beside the colour range.
inline constexpr std::int32_t kColorTable = 571;
inline constexpr std::int32_t kAutoColorRange = 575;
inline constexpr std::int32_t kHidden580 = 580;
inline constexpr std::int32_t kHidden585 = 585;
inline constexpr std::int32_t kScale = 619;
inline constexpr std::int32_t kHiddenPosition1 = 701;
inline constexpr std::int32_t kHiddenPosition2 = 702;
inline constexpr std::int32_t kGotoPosition = 703;
inline constexpr std::int32_t kHiddenPosition4 = 704;
inline constexpr std::int32_t kHiddenPosition5 = 705;
inline constexpr std::int32_t kHidden713 = 713;
inline constexpr std::int32_t kHidden750 = 750;
inline constexpr std::int32_t kImportMenu = 1515;
inline constexpr std::int32_t kPlaceImage = 1525;
inline constexpr std::int32_t kExportMenu = 1535;
inline constexpr std::int32_t kImportLayer = 15151;
inline constexpr std::int32_t kImportDXF = 15152;
inline constexpr std::int32_t kImportAnchor2 = 15153;
inline constexpr std::int32_t kFirstPlugInImport = 15155;
inline constexpr std::int32_t kLastPlugInImport = 15198;
inline constexpr std::int32_t kLastPlugInImportRange = 15199;
inline constexpr std::int32_t kExportLayer = 15351;
inline constexpr std::int32_t kExportByTemplate = 15352;
inline constexpr std::int32_t kExportAnchor2 = 15353;
inline constexpr std::int32_t kFirstPlugInExport = 15360;
inline constexpr std::int32_t kLastPlugInExport = 15399;

// --- The display items of the View menu ---
// Meshes: elements, then nodes.
inline constexpr std::int32_t kOpaqueElements = 501;
inline constexpr std::int32_t kElementIconNames = 502;
inline constexpr std::int32_t kElementNumbers = 503;
inline constexpr std::int32_t kElementIcons = 504;
inline constexpr std::int32_t kElementOutlines = 505;
inline constexpr std::int32_t kSelectedNodes = 510;
inline constexpr std::int32_t kNodeIconNames = 511;
inline constexpr std::int32_t kNodeNumbers = 512;
inline constexpr std::int32_t kNodeIcons = 513;
// Grids.
inline constexpr std::int32_t kGridColours = 551;
inline constexpr std::int32_t kGridValues = 552;
inline constexpr std::int32_t kBlockLabels = 553;
inline constexpr std::int32_t kBlockIcons = 554;
inline constexpr std::int32_t kBlockBullets = 555;
inline constexpr std::int32_t kGridLines = 556;
// Contours.
inline constexpr std::int32_t kContourDisplay = 561;
inline constexpr std::int32_t kContourNames = 562;
inline constexpr std::int32_t kContourValues = 563;
inline constexpr std::int32_t kContourIcons = 564;
inline constexpr std::int32_t kFillClosedContours = 565;
inline constexpr std::int32_t kBlackOutline = 566;
// The item after which the menu draws its first separator.
inline constexpr std::int32_t kSeparatorAfter1 = kContourIcons;

// The display items in the order of every kind's menu table: a kind answers
// for the rows of its own items and leaves the others hidden.
inline constexpr std::array<std::int32_t, 21> kLayerDisplayItems = {
    kGridColours,    kGridValues,      kBlockLabels,    kBlockIcons,   kBlockBullets,     kGridLines,
    kFillClosedContours, kContourDisplay, kContourNames, kContourValues, kContourIcons, kBlackOutline,
    kOpaqueElements, kElementIconNames, kElementNumbers, kElementIcons, kElementOutlines,
    kSelectedNodes,  kNodeIconNames,   kNodeNumbers,    kNodeIcons};

}  // namespace cmd
