// The numbers of the menu commands that the framework sets up or handles,
// as the menu bar of resources/Velmo.dat numbers its items (a test holds
// the two together).
#pragma once

#include <cstdint>

namespace cmd {

inline constexpr std::int32_t kUndo = 100;
// The looks of the windows: Motif, Presentation Manager, Windows,
// Macintosh, Windows 95 and the native look.
// The model time: the time table and the current time.
inline constexpr std::int32_t kTimeTable = 180;
inline constexpr std::int32_t kCurrentTime = 181;
inline constexpr std::int32_t kMotifLook = 301;
inline constexpr std::int32_t kPresentationManagerLook = 302;
inline constexpr std::int32_t kWindowsLook = 303;
inline constexpr std::int32_t kMacintoshLook = 304;
inline constexpr std::int32_t kWindows95Look = 305;
inline constexpr std::int32_t kNativeLook = 306;
inline constexpr std::int32_t kPlugIns = 400;
// The hidden item after which the plug-ins' document types are listed.
inline constexpr std::int32_t kNewProjectAnchor = 420;
inline constexpr std::int32_t kPageBreaks = 622;
// The hidden head of the window list, and the numbers of its items.
inline constexpr std::int32_t kWindowList = 800;
inline constexpr std::int32_t kFirstWindowItem = 801;
inline constexpr std::int32_t kLastWindowItem = 899;
inline constexpr std::int32_t kQuit = 999;
inline constexpr std::int32_t kPageSetup = 1000;
inline constexpr std::int32_t kPrint = 1103;
inline constexpr std::int32_t kDrawingOptions = 1110;
inline constexpr std::int32_t kOpen = 1510;
inline constexpr std::int32_t kNewProject = 1520;
inline constexpr std::int32_t kSave = 1530;
inline constexpr std::int32_t kSaveAs = 1540;
// "Close": of a document's window, saving the document when it goes.
inline constexpr std::int32_t kClose = 1550;
inline constexpr std::int32_t kSaveCopy = 1560;
inline constexpr std::int32_t kRevert = 1570;
// The document types that plug-ins offer, one item each.
inline constexpr std::int32_t kFirstPlugInDocumentType = 4200;
inline constexpr std::int32_t kLastPlugInDocumentType = 4220;

}  // namespace cmd
