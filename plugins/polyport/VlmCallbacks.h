// The plug-in's calls of the host: one function per host callback code,
// each packing its arguments into the callback's slots.  Every call takes
// the APIEHostContext that the host handed to the running command.
//
// Handles (layers, objects) are the host's pointer-sized values, null for
// none.  Object kinds: 1 contour, 2 grid cell, 4 element, 8 node, 16 picture
// object, 32 data point.  Value types: 16 boolean, 32 integer, 48 real,
// 4160 text (pluginapi/PlugInInterface.h).
#pragma once

#include "pluginapi/PlugInInterface.h"

#include <cstdint>
#include <string>
#include <vector>

using VlmHandle = void*;

namespace vlm {
// Object kinds of the object calls.
constexpr std::int32_t kContour = 1;
constexpr std::int32_t kCell = 2;
constexpr std::int32_t kElement = 4;
constexpr std::int32_t kNode = 8;
constexpr std::int32_t kPictureObject = 16;
constexpr std::int32_t kDataPoint = 32;
// Layer kind codes.
constexpr std::int32_t kMeshLayer = 1;
constexpr std::int32_t kQuadMeshLayer = 2;
constexpr std::int32_t kInformationLayer = 4;
constexpr std::int32_t kGridLayer = 8;
constexpr std::int32_t kDataLayer = 16;
constexpr std::int32_t kMapsLayer = 32;
constexpr std::int32_t kDomainLayer = 64;
constexpr std::int32_t kGroupLayer = 128;
// The picture kind code of a polygon.
constexpr std::int32_t kPicturePolygon = 0x10010;
// The file type code of the file dialogs.
constexpr std::uint32_t kFileTypeText = 0x54455854;  // 'TEXT'
}  // namespace vlm

// --- Layers ---
std::int32_t VlmGetLayerCount(APIEHostContext* ctx);
VlmHandle VlmGetLayer(APIEHostContext* ctx, std::int32_t index);
// The layer whose menu ran the command.
VlmHandle VlmGetCurrentLayer(APIEHostContext* ctx);
VlmHandle VlmFindLayer(APIEHostContext* ctx, const char* name);
std::int32_t VlmGetLayerType(APIEHostContext* ctx, VlmHandle layer);
VlmHandle VlmCreateLayers(APIEHostContext* ctx, const char* layerText, VlmHandle anchor);
// Applies the keys of a layer description text (parameter blocks, tags) to
// an existing layer; parameters go in after the one at `position` (past
// the last: at the end).  Nonzero when the host took the text.
std::int32_t VlmApplyLayerText(APIEHostContext* ctx, VlmHandle layer, const char* text, std::int32_t position);
// Makes the name unique among the layers, in place; size is the buffer's.
void VlmMakeUniqueLayerName(APIEHostContext* ctx, char* name, std::int32_t size);

// --- Properties (keys in any letter case) ---
// For type 4160 `out` receives a host text (free it with VlmFreeArray), for
// 16 and 32 an int32_t, for 48 a double.  Nonzero when the host answered.
std::int32_t VlmGetProjectProperty(APIEHostContext* ctx, const char* key, std::int32_t type, void* out);
std::int32_t VlmGetLayerProperty(APIEHostContext* ctx, VlmHandle layer, const char* key, std::int32_t type, void* out);
std::int32_t VlmGetParameterProperty(APIEHostContext* ctx, std::int32_t index, VlmHandle layer, const char* key,
                                     std::int32_t type, void* out);
std::int32_t VlmSetLayerProperty(APIEHostContext* ctx, VlmHandle layer, const char* key, std::int32_t type,
                                 const void* value);
std::int32_t VlmGetParameterCount(APIEHostContext* ctx, VlmHandle layer, std::int32_t mask);
// Text properties as strings; false when the host has none.
bool VlmGetProjectText(APIEHostContext* ctx, const char* key, std::string& text);
bool VlmGetLayerText(APIEHostContext* ctx, VlmHandle layer, const char* key, std::string& text);
bool VlmGetParameterText(APIEHostContext* ctx, std::int32_t index, VlmHandle layer, const char* key,
                         std::string& text);

// --- Objects ---
std::int32_t VlmGetObjectCount(APIEHostContext* ctx, VlmHandle layer, std::int32_t kind);
VlmHandle VlmGetObject(APIEHostContext* ctx, VlmHandle layer, std::int32_t kind, std::int32_t index);
std::int32_t VlmGetContourVertexCount(APIEHostContext* ctx, VlmHandle layer, VlmHandle contour);
void VlmGetContourVertex(APIEHostContext* ctx, VlmHandle layer, VlmHandle contour, std::int32_t i, double* x,
                         double* y);
std::int32_t VlmGetPictureVertexCount(APIEHostContext* ctx, VlmHandle layer, VlmHandle object);
void VlmGetPictureVertex(APIEHostContext* ctx, VlmHandle layer, VlmHandle object, std::int32_t i, double* x,
                         double* y);
std::int32_t VlmGetPictureObjectKind(APIEHostContext* ctx, VlmHandle layer, VlmHandle object);
void VlmGetNodePosition(APIEHostContext* ctx, VlmHandle layer, VlmHandle node, double* x, double* y);
void VlmGetDataPoint(APIEHostContext* ctx, VlmHandle layer, VlmHandle point, double* x, double* y);
std::int32_t VlmGetElementNodeCount(APIEHostContext* ctx, VlmHandle layer, VlmHandle element);
void VlmGetElementNode(APIEHostContext* ctx, VlmHandle layer, VlmHandle element, std::int32_t i, double* x,
                       double* y);
void VlmGetCellCorners(APIEHostContext* ctx, VlmHandle layer, VlmHandle cell, double x[4], double y[4]);
// values[j] addresses an int32_t, a double or a text slot (a host text on
// get, freed with VlmFreeArray; the text itself on set).
std::int32_t VlmGetObjectValues(APIEHostContext* ctx, VlmHandle layer, std::int32_t kind, VlmHandle object,
                                std::int32_t n, const std::int32_t* types, const std::int16_t* parameters,
                                void* const* values);
// Whether the object holds a value of its own (an override) for each of
// the n parameters: owns[j] 1 or 0.  Nonzero when the host told it for
// every one.
std::int32_t VlmGetObjectOwnValues(APIEHostContext* ctx, VlmHandle layer, std::int32_t kind, VlmHandle object,
                                   std::int32_t n, const std::int16_t* parameters, std::int32_t* owns);
std::int32_t VlmSetObjectValues(APIEHostContext* ctx, VlmHandle layer, std::int32_t kind, VlmHandle object,
                                std::int32_t n, const std::int32_t* types, const std::int16_t* parameters,
                                const void* const* values);
// n points as x, y pairs; the new object or null when refused.
VlmHandle VlmCreateContour(APIEHostContext* ctx, VlmHandle layer, std::int32_t n, const double* xy);
VlmHandle VlmCreatePictureObject(APIEHostContext* ctx, VlmHandle layer, std::int32_t n, const double* xy);

// --- Dialogs ---
void VlmMessage(APIEHostContext* ctx, const char* text);
// Nonzero when the user answered yes.
std::int32_t VlmAskYesNo(APIEHostContext* ctx, const char* text);
// The chosen index, negative when cancelled; texts end with null.
std::int32_t VlmChooseOne(APIEHostContext* ctx, const char* const* texts, const char* title, const char* prompt);
// 0 when cancelled; indices is a host block freed by VlmFreeArray.
std::int32_t VlmChooseSeveral(APIEHostContext* ctx, const char* const* texts, const char* title, const char* prompt,
                              std::int32_t* n, std::int32_t** indices);
void VlmFreeArray(APIEHostContext* ctx, void* block);
// Nonzero with the chosen path in buffer.
std::int32_t VlmChooseFile(APIEHostContext* ctx, const char* title, const char* folder, const char* defaultName,
                           std::int32_t save, char* buffer, std::int32_t size, const char* pattern,
                           const char* description, std::uint32_t typeCode);
VlmHandle VlmGetMainWindow(APIEHostContext* ctx);
// Shown as the progress dialog's title.
void VlmSetStatusText(APIEHostContext* ctx, const char* text);

// --- Progress ---
void VlmProgressBegin(APIEHostContext* ctx, std::int32_t minimum, std::int32_t maximum, const char* title);
// 0 when the user asked to stop.
std::int32_t VlmProgressStep(APIEHostContext* ctx, std::int32_t value);
void VlmProgressEnd(APIEHostContext* ctx);
void VlmYield(APIEHostContext* ctx);
void VlmModalIdle(APIEHostContext* ctx);

// The host keeps no state for these.
std::int32_t VlmAnnounceImportLayer(APIEHostContext* ctx, VlmHandle layer);
std::int32_t VlmAnnounceExportLayer(APIEHostContext* ctx, VlmHandle layer);
