// The shapefile plug-in polyport: its exports, its three command records and
// the callbacks the host calls.  Nothing is thrown across the interface.
#include "plugins/polyport/ShapefileExport.h"
#include "plugins/polyport/ShapefileExportDialog.h"
#include "plugins/polyport/ShapefileImport.h"
#include "pluginapi/PlugInInterface.h"

#include <cstring>

namespace {

constexpr char kImportName[] = "Import Shapefile...";
constexpr char kExportLayerName[] = "Export as Shapefile...";
constexpr char kExportProjectName[] = "Export as Shapefiles...";

// Layer kind masks: information, data, maps, domain for the import; mesh,
// quadrilateral mesh, information, grid, data, domain for the layer export;
// every kind for the project export.
constexpr std::int32_t kImportMask = 0x74;
constexpr std::int32_t kExportLayerMask = 95;
constexpr std::int32_t kExportProjectMask = 0xFFFF;
constexpr std::int32_t kExportLayerFlags = 16;
constexpr std::int32_t kExportProjectFlags = 8;

std::int32_t ImportCommand(APIEHostContext* ctx, const char*, void*) { return ImportShapefileCommand(ctx); }

// The layer export hands the host no template: it writes its files itself.
void ExportLayerAsShapefile(APIEHostContext* ctx, const char** result) {
    RunShapefileExportReporting(ctx, VlmGetCurrentLayer(ctx), "layer", &ShapefileExportDialog::RunExportDialog);
    if (result != nullptr) *result = nullptr;
}

// Nothing for the host to undo.
std::int32_t ExportProjectAsShapefiles(APIEHostContext* ctx, const char*, void*) {
    RunShapefileExportReporting(ctx, nullptr, "project", &ShapefileExportDialog::RunExportDialog);
    return 0;
}

FileCommandRecord gImportRecord;
ExportCommandRecord gExportLayerRecord;
FileCommandRecord gExportProjectRecord;
APIEDescriptor gDescriptors[3];
const APIEDescriptor* gTable[3];

}  // namespace

VLM_EXPORT void GetVLMFunctions(std::int32_t* count, const APIEDescriptor* const** table) {
    if (count == nullptr) return;
    *count = 0;
    gImportRecord = FileCommandRecord{3, kImportName, 0, kImportMask, 0, &ImportCommand, nullptr};
    gExportLayerRecord =
        ExportCommandRecord{1, kExportLayerName, kExportLayerMask, kExportLayerFlags, &ExportLayerAsShapefile, {0, 0},
                            nullptr};
    gExportProjectRecord = FileCommandRecord{3,       kExportProjectName,         kExportProjectFlags,
                                             kExportProjectMask, 0, &ExportProjectAsShapefiles, nullptr};
    gDescriptors[0] = APIEDescriptor{0, nullptr, 0, kImportName, kAPIEFileCommand, &gImportRecord};
    gDescriptors[1] = APIEDescriptor{0, nullptr, 0, kExportLayerName, kAPIEExportCommand, &gExportLayerRecord};
    gDescriptors[2] = APIEDescriptor{0, nullptr, 0, kExportProjectName, kAPIEFileCommand, &gExportProjectRecord};
    for (const APIEDescriptor& d : gDescriptors) gTable[(*count)++] = &d;
    if (table != nullptr) *table = gTable;
}

VLM_EXPORT std::int32_t GetVLMApiVersion() { return VLM_API_VERSION; }

VLM_EXPORT const char* GetVLMModuleText(std::int32_t id) {
    switch (id) {
        case 10001: return "Velmo";
        case 10002: return "Shapefile import and export";
        case 10003: return "3.04";
        case 10004: return "Imports ESRI shapefile sets into information and maps layers and exports layers as "
                           "shapefile sets.";
        default: return nullptr;
    }
}
