// The numbers of the menu commands that the framework sets up or handles,
// as the menu bar of resources/Velmo.dat numbers its items (a test holds
// the two together).
#pragma once

#include <cstdint>

namespace cmd {

inline constexpr std::int32_t kUndo = 100;
// The model time: the time table and the current time.
inline constexpr std::int32_t kTimeTable = 180;
inline constexpr std::int32_t kCurrentTime = 181;
inline constexpr std::int32_t kGlobalVariables = 185;
// The looks of the windows: Motif, Presentation Manager, Windows,
// Macintosh, Windows 95 and the native look.
inline constexpr std::int32_t kMotifLook = 301;
inline constexpr std::int32_t kPresentationManagerLook = 302;
inline constexpr std::int32_t kWindowsLook = 303;
inline constexpr std::int32_t kMacintoshLook = 304;
inline constexpr std::int32_t kWindows95Look = 305;
inline constexpr std::int32_t kNativeLook = 306;
inline constexpr std::int32_t kPlugIns = 400;
// The project type's own command, offered when its plug-in asks for it.
inline constexpr std::int32_t kProjectTypeCommand = 410;
// The hidden item after which the plug-ins' document types are listed.
inline constexpr std::int32_t kNewProjectAnchor = 420;
// The layers: the dialog, hiding the others, showing all, the window.
inline constexpr std::int32_t kLayersDialog = 520;
inline constexpr std::int32_t kHideOtherLayers = 521;
inline constexpr std::int32_t kShowAllLayers = 522;
inline constexpr std::int32_t kLayersWindow = 525;
inline constexpr std::int32_t kShowLayerMenu = 530;
inline constexpr std::int32_t kZoomIn = 601;
inline constexpr std::int32_t kZoomOut = 602;
inline constexpr std::int32_t kActualSize = 603;
inline constexpr std::int32_t kZoomToFit = 604;
inline constexpr std::int32_t kDrawingSize = 613;
inline constexpr std::int32_t kScaleAndUnits = 614;
inline constexpr std::int32_t kPreferences = 615;
inline constexpr std::int32_t kScaleToFit = 618;
inline constexpr std::int32_t kProjectOption = 620;
inline constexpr std::int32_t kProjectOption2 = 621;
inline constexpr std::int32_t kPageBreaks = 622;
// Automatic update on and off, and an update now while it is off.
inline constexpr std::int32_t kAutomaticUpdate = 630;
inline constexpr std::int32_t kRedrawAll = 631;
// The hidden head of the window list, and the numbers of its items.
inline constexpr std::int32_t kWindowList = 800;
inline constexpr std::int32_t kFirstWindowItem = 801;
inline constexpr std::int32_t kLastWindowItem = 899;
inline constexpr std::int32_t kQuit = 999;
inline constexpr std::int32_t kPageSetup = 1000;
// "Print Setup...": there is no printer to choose, the page is the set-up.
inline constexpr std::int32_t kPrintSetup = 1101;
inline constexpr std::int32_t kPrintPreview = 1102;
inline constexpr std::int32_t kPrint = 1103;
inline constexpr std::int32_t kDrawingOptions = 1110;
inline constexpr std::int32_t kPrintArea = 1111;
// The print area becomes the part of the drawing in view.
inline constexpr std::int32_t kPrintAreaIsVisibleArea = 1113;
inline constexpr std::int32_t kOpen = 1510;
inline constexpr std::int32_t kNewProject = 1520;
inline constexpr std::int32_t kSave = 1530;
inline constexpr std::int32_t kSaveAs = 1540;
// "Close": of a document's window, saving the document when it goes.
inline constexpr std::int32_t kClose = 1550;
inline constexpr std::int32_t kSaveCopy = 1560;
inline constexpr std::int32_t kRevert = 1570;
// Showing or hiding one layer: number n stands for the layer at position
// n - kShowLayerBase; the menu offers kFirstShowLayer to kLastShowLayer.
// Then the choice of a layer to show or hide from a list.
inline constexpr std::int32_t kShowLayerBase = 5302;
inline constexpr std::int32_t kFirstShowLayer = 5302;
inline constexpr std::int32_t kLastShowLayer = 5320;
inline constexpr std::int32_t kChooseLayerToShow = 5321;
// The document types that plug-ins offer, one item each.
inline constexpr std::int32_t kFirstPlugInDocumentType = 4200;
inline constexpr std::int32_t kLastPlugInDocumentType = 4220;
// The size of the point icons.
inline constexpr std::int32_t kSmallIcons = 7401;
inline constexpr std::int32_t kLargeIcons = 7405;
inline constexpr std::int32_t kTemplateEditor = 15355;

}  // namespace cmd
