// The command numbers of the document library: the layer menus that every
// layer answers, and the few items that several kinds own.  The framework's
// commands are in framework/Commands.h; each library above adds its kinds'
// own commands to the same namespace in its own Commands header, and each
// kind's registry record lists the commands it owns.
#pragma once

#include "framework/Commands.h"

#include <cstdint>

namespace cmd {

// --- The Edit and Layer menus ---
inline constexpr std::int32_t kCut = 101;
inline constexpr std::int32_t kCopy = 102;
inline constexpr std::int32_t kPaste = 103;
inline constexpr std::int32_t kClear = 104;
inline constexpr std::int32_t kSelectAll = 109;
// "Read From Layer...": the kinds that read their objects from another
// layer own it and label it.
inline constexpr std::int32_t kReadFromLayer = 115;
inline constexpr std::int32_t kFindNext = 121;
// The hidden items after which plug-ins' exports and imports are listed.
inline constexpr std::int32_t kExportAnchor = 430;
inline constexpr std::int32_t kImportAnchor = 440;
inline constexpr std::int32_t kColorRange = 570;
// The colour table dialog, beside the colour range.
inline constexpr std::int32_t kColorTable = 571;
inline constexpr std::int32_t kAutoColorRange = 575;
// Two view options kept for a kind of its own; no kind shows them.
inline constexpr std::int32_t kLayerViewOption = 580;
inline constexpr std::int32_t kLayerViewOption2 = 585;
inline constexpr std::int32_t kScale = 619;
inline constexpr std::int32_t kGotoPosition = 703;
// The icon size submenu of the kinds that draw icons.
inline constexpr std::int32_t kIconSizeMenu = 740;
inline constexpr std::int32_t kImportMenu = 1515;
// The image file kind of the document; the maps layer places images.
inline constexpr std::int32_t kPlaceImage = 1525;
inline constexpr std::int32_t kExportMenu = 1535;
inline constexpr std::int32_t kImportLayer = 15151;
// Enabled as the layer can import DXF; the kinds that do own it.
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

}  // namespace cmd
