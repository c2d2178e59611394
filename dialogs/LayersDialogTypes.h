// What the layers dialog asks of a row's type, answered by the kind's
// record, and the names of the dialog's children.
#pragma once

#include "document/layers/ALayerInfo.h"
#include "document/layers/AParameterInfo.h"

#include <string>

namespace layersdialog {

class TypeOf {
public:
    explicit TypeOf(const ALayerInfo& copy) : fKind(copy.Kind()) {}
    bool HasParameters() const { return fKind.parameters; }
    // Values through an interpretation method: information, domain, data.
    bool IsInterpolated() const { return fKind.valueSource; }
    // Values on contours: information and domain.
    bool IsContour() const { return fKind.valueSource && fKind.contourValues; }
    bool IsDomain() const { return fKind.outlinesDomain; }
    bool IsData() const { return fKind.valueSource && fKind.scatteredData; }
    // Element cells: triangle and quadrilateral meshes.
    bool IsMesh() const {
        return fKind.parameters && !fKind.valueSource && fKind.cellKind == AParameterInfo::kElementKind;
    }
    bool IsGrid() const { return fKind.gridFlags; }
    // The kind of the cell parameters: element for a mesh, block for a grid.
    std::int32_t CellKind() const { return fKind.cellKind; }

private:
    const ALayerTypeInfo& fKind;
};

inline constexpr const char* kLayersList = "Layers*LayersList";
inline constexpr const char* kParametersList = "LayerParams*LayerParamsList";
inline constexpr const char* kNewButton = "New*TButton";
inline constexpr const char* kRemoveButton = "Remove*TButton";
inline constexpr const char* kDuplicateButton = "Duplicate*TButton";
inline constexpr const char* kUpButton = "Up*TButton";
inline constexpr const char* kDownButton = "Down*TButton";
inline constexpr const char* kCopyButton = "CopyLayer*TButton";
inline constexpr const char* kPasteButton = "PasteLayer*TButton";
inline constexpr const char* kNewParamButton = "NewParam*TButton";
inline constexpr const char* kRemoveParamButton = "RemoveParam*TButton";
inline constexpr const char* kDuplicateParamButton = "DuplicateParam*TButton";
inline constexpr const char* kUpParamButton = "UpParam*TButton";
inline constexpr const char* kDownParamButton = "DownParam*TButton";
inline constexpr const char* kMultipleAddButton = "MultipleAdd*TButton";
inline constexpr const char* kLayerParamsButton = "LayerParams*TButton";
inline constexpr const char* kElementParamsButton = "ElementParams*TButton";
inline constexpr const char* kNodeParamsButton = "NodeParams*TButton";
inline constexpr const char* kGeographicCombo = "Geographic*CBox";
inline constexpr const char* kDensityCombo = "Density*CBox";
inline constexpr const char* kContourAlgsCombo = "ContourAlgs*CBox";
inline constexpr const char* kInterpolationCombo = "InterpolationMethod*CBox";
inline constexpr const char* kParametersPanel = "Parameters*Panel";
inline constexpr const char* kSubParamsPanel = "SubParamsSelector*Panel";
inline constexpr const char* kGeoSelectPanel = "GeoSelect*Panel";
inline constexpr const char* kContourAlgPanel = "ContourAlgSelect*Panel";
inline constexpr const char* kDataInfoPanel = "DataInfo*Panel";
inline constexpr const char* kTimePanel = "Time*Panel";
inline constexpr const char* kDataSourceText = "DataSource*TArea";
inline constexpr const char* kMultiAddList = "Parameters*MAListBox";

// The alert of a name that is not a valid expression name, as typed.
std::string InvalidNameAlertText(const std::string& typed);

// The nine buttons that the layer lock "Lock All Params" disables.
inline constexpr const char* kParameterButtons[] = {
    kNewParamButton,    kRemoveParamButton, kDuplicateParamButton, kUpParamButton,    kDownParamButton,
    kMultipleAddButton, kLayerParamsButton, kElementParamsButton,  kNodeParamsButton,
};

}  // namespace layersdialog
