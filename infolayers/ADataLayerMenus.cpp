// The data layer's menus: which items it shows, enables and checks, the
// point sizes, the information dialog, and the import dialog that chooses
// scattered, mesh or grid data.
#include "infolayers/ADataLayer.h"

#include "document/layers/AScaleManager.h"
#include "document/layers/LayerInformationDialog.h"
#include "document/layers/ALayerManager.h"
#include "framework/ADialogBox.h"
#include "framework/ADocument.h"
#include "framework/AMenuManager.h"
#include "framework/AOIWidget.h"
#include "infolayers/ADataContainer.h"
#include "infolayers/ADataImportInfo.h"
#include "infolayers/AReadDataFromLayerCommand.h"
#include "infolayers/Commands.h"

namespace {

// One row for a point size, pairing its menu command with the size it sets. SetUpMenus and
// DoMenuCommand both walk the table, so a new row is enabled, checked and carried out without
// further code.
struct PointSizeItem {
    std::int32_t command;
    std::int32_t size;
};
constexpr PointSizeItem kPointSizes[] = {{cmd::kSmallPoints, ADataLayer::kSmallPoints},
                                         {cmd::kMediumPoints, ADataLayer::kMediumPoints},
                                         {cmd::kLargePoints, ADataLayer::kLargePoints}};

// The dialog's children.
constexpr const char* kMeshPanel = "Mesh*Panel";
constexpr const char* kGridPanel = "Grid*Panel";
// ChooseKind shows this while the mesh panel is disabled and hides it again when that panel is
// enabled.
constexpr const char* kInactiveMeshPanel = "InactiveMesh*Panel";
constexpr const char* kInactiveGridPanel = "InactiveGrid*Panel";

// The kind of the file's elements means something only while the nodes and
// elements come from the file.
void MeshTypeFollowsGeometry(ADialogBox& dialog) {
    // Reads the button's present state, so callers must set the radio buttons before they call.
    const bool fromFile = dialog.IsButtonSelected("ImportMeshNGeometry") != 0;
    for (const char* child : {"MeshTypeTitle*TArea", "MeshType*CBox"}) {
        if (fromFile) {
            dialog.EnableChild(child);
        } else {
            dialog.DisableChild(child);
        }
    }
}

// Switches the dialog to one kind of data. The two flags act independently: Scattered passes false
// for both and turns both panels off, while Mesh passes true and false, which enables the mesh
// panel, hides its inactive twin and does the reverse for the grid.
void ChooseKind(ADialogBox& dialog, const char* chosen, bool mesh, bool grid) {
    for (const char* kind : {"Scattered", "Mesh", "Grid"}) dialog.SetButtonSelected(kind, kind == chosen ? 1 : 0);
    if (mesh) {
        dialog.EnableChild(kMeshPanel);
        dialog.HideChild(kInactiveMeshPanel);
    } else {
        dialog.DisableChild(kMeshPanel);
        dialog.ShowChild(kInactiveMeshPanel);
    }
    if (grid) {
        dialog.EnableChild(kGridPanel);
        dialog.HideChild(kInactiveGridPanel);
    } else {
        dialog.DisableChild(kGridPanel);
        dialog.ShowChild(kInactiveGridPanel);
    }
}

// One of a pair of radio buttons.
void ChooseOneOf(ADialogBox& dialog, const char* chosen, const char* other) {
    dialog.SetButtonSelected(chosen, 1);
    dialog.SetButtonSelected(other, 0);
    // Runs for the grid pair as well, where it merely repeats the state that follows from the mesh
    // button.
    MeshTypeFollowsGeometry(dialog);
}

}  // namespace

// --- Menus ---

void ADataLayer::UpdateMenuState() {
    // Import always (the menu hides the DXF import); export with points;
    // points are never cut, copied or pasted.
    SetCapabilities(CanExport(), CanExportByTemplate(), CanCopy(), 1, 1);
    ALayer::UpdateMenuState();
    // Comes after the base class's update, so that edit commands which that update may enable end
    // up disabled.
    DisableEditCommands();
}

void ADataLayer::SetUpMenus() {
    ALayer::SetUpMenus();
    // The items below are set up for the current layer alone; for another layer the base class's
    // setup stands.
    if (IsCurrent() == 0) return;
    const bool points = fContainer && fContainer->CountPoints() > 0;
    // Points are never selected: no Select All.
    SetMenuCommandVisible(cmd::kSelectAll, false);
    SetMenuCommandMarkedLabel(cmd::kReadFromLayer, "&Read Data From Layer...");
    EnableMenuCommand(cmd::kReadFromLayer, IsReadDataSourceAvailable(this) != 0);
    EnableMenuCommand(cmd::kDataInformation, points);
    EnableMenuCommand(cmd::kPointSizeMenu, true);
    for (const PointSizeItem& item : kPointSizes) {
        EnableMenuCommand(item.command, true);
        // No size is checked when fPointSize matches no row of the table.
        SetMenuCommandChecked(item.command, item.size == fPointSize);
    }
    SetMenuCommandSeparatorAfter(cmd::kGotoPosition, false);
}

// Point sizes are looked up first, then this layer's two other commands, and what remains goes to
// the base class. A branch that handles its command must return, or the base class would be given
// the command as well.
void ADataLayer::DoMenuCommand(std::int32_t number) {
    for (const PointSizeItem& item : kPointSizes) {
        if (number != item.command) continue;
        fPointSize = item.size;
        if (ADocument* document = GetDocument()) document->Changed(0);
        Changed(1);
        // The whole table is gone through again, because the item chosen before must lose its mark
        // when the new one gains it.
        for (const PointSizeItem& other : kPointSizes) {
            SetMenuCommandChecked(other.command, other.size == fPointSize);
        }
        return;
    }
    if (number == cmd::kDataInformation) {
        ShowInfo();
        return;
    }
    if (number == cmd::kReadFromLayer) {
        PostCommand(new AReadDataFromLayerCommand(number, this));
        return;
    }
    ALayer::DoMenuCommand(number);
}

void ADataLayer::ShowInfo() {
    RunLayerInformationDialog(kDialogModule, kInfoDialog, [&](ADialogBox& dialog) {
        // A layer without a container reports 0 points.
        dialog.SetAreaInteger("NumPoints", fContainer ? fContainer->CountPoints() : 0);
        FillScaleFields(dialog, GetScaleManager());
    });
}

// --- The import dialog ---

void ADataLayer::ScatteredChosen(ADialogBox& dialog) { ChooseKind(dialog, "Scattered", false, false); }

void ADataLayer::GridChosen(ADialogBox& dialog) { ChooseKind(dialog, "Grid", false, true); }

void ADataLayer::MeshChosen(ADialogBox& dialog) { ChooseKind(dialog, "Mesh", true, false); }

// Picking a layer from the box implies taking the mesh from a layer, so the radio button follows
// and the mesh type fields are disabled.
void ADataLayer::MeshLayerChosen(ADialogBox& dialog) { ChooseOneOf(dialog, "ImportMesh", "ImportMeshNGeometry"); }

void ADataLayer::GridLayerChosen(ADialogBox& dialog) { ChooseOneOf(dialog, "ImportGrid", "ImportGridNGeometry"); }

// ImportDialog builds a record for the answer 1 and hands any other answer back without one.
std::int32_t ADataLayer::RunImportDialog(ADialogBox& dialog) { return dialog.RunModal(); }

// Builds the dialog, runs it and turns its final state into a record. The old record is dropped at
// the start, so after a normal return the caller holds one only if the answer is 1.
std::int32_t ADataLayer::ImportDialog(std::unique_ptr<ADataImportInfo>& record) {
    record.reset();
    // The destructor closes the dialog on each way out, the early return and an exception
    // included. The fields are therefore still there to be read while the record is being made.
    struct Closer {
        ADialogBox* dialog;
        ~Closer() { dialog->Close(0); }
    } closer{new ADialogBox(nullptr, 0, kDialogModule, kImportDialog)};
    ADialogBox& dialog = *closer.dialog;
    dialog.OpenWindow();
    // The handlers keep the this pointer and a reference to the dialog, so neither may be gone
    // while a handler can still be called.
    auto bind = [&](const char* child, void (ADataLayer::*handler)(ADialogBox&), int kinds) {
        dialog.SetChildHandler(child, &dialog,
                               AChildAction([this, &dialog, handler](AOIWidget*, std::intptr_t) {
                                   (this->*handler)(dialog);
                               }),
                               kinds);
    };
    bind("Scattered*TButton", &ADataLayer::ScatteredChosen, AOIWidget::kChildClick);
    bind("Grid*TButton", &ADataLayer::GridChosen, AOIWidget::kChildClick);
    bind("Mesh*TButton", &ADataLayer::MeshChosen, AOIWidget::kChildClick);
    bind("MeshLayer*CBox", &ADataLayer::MeshLayerChosen, AOIWidget::kChildClick);
    bind("GridLayer*CBox", &ADataLayer::GridLayerChosen, AOIWidget::kChildClick);
    // The two radio pairs inside the panels.
    for (const auto& [one, other] : {std::pair{"ImportMeshNGeometry", "ImportMesh"}, std::pair{"ImportGridNGeometry", "ImportGrid"}}) {
        // Binds each pair in both directions, four handlers in all: a click on ImportMesh selects
        // it and clears ImportMeshNGeometry, and a click on the latter does the opposite.
        for (const auto& pair : {std::pair{one, other}, std::pair{other, one}}) {
            // Named copies: a lambda cannot capture the names of a binding
            // on every compiler we build with.
            const char* chosen = pair.first;
            const char* dropped = pair.second;
            // The two names are captured by value: they point to string literals, which last,
            // while the local variables end with each pass of the loop.
            dialog.SetChildHandler(std::string(chosen) + "*TButton", &dialog,
                                   AChildAction([&dialog, chosen, dropped](AOIWidget*, std::intptr_t) {
                                       ChooseOneOf(dialog, chosen, dropped);
                                   }),
                                   AOIWidget::kChildClick);
        }
    }
    // Geometry from the file is preselected in both panels, so a choice still stands when the
    // document has no mesh or grid layer and the other button is disabled below.
    for (const char* on : {"Scattered", "ImportMeshNGeometry", "ImportGridNGeometry", "BlockCentered"}) {
        dialog.SetButtonSelected(on, 1);
    }
    // A combo box takes each new item in front: "Triangles" is the first.
    dialog.RemoveAllComboItems("MeshType");
    dialog.AddComboItem("MeshType", "Quadrilaterals", 1);
    dialog.AddComboItem("MeshType", "Triangles", 0);
    // Both panels start disabled because Scattered is the starting kind; MeshChosen and GridChosen
    // enable them.
    dialog.DisableChild(kMeshPanel);
    dialog.DisableChild(kGridPanel);
    MeshTypeFollowsGeometry(dialog);

    // The document's mesh and grid layers, from the last to the first.
    dialog.RemoveAllComboItems("MeshLayer");
    dialog.RemoveAllComboItems("GridLayer");
    // An entry's client data is its layer's position in these lists. With mesh layers A and B in
    // that order in the document, B is added first with 0, then A goes in front of it with 1.
    // Picking A at box index 0 therefore yields 1, and meshLayers[1] is A.
    std::vector<ALayer*> meshLayers;
    std::vector<ALayer*> gridLayers;
    if (ALayerManager* manager = GetLayerManager()) {
        for (std::int32_t i = manager->CountLayers() - 1; i >= 0; --i) {
            ALayer* layer = manager->GetLayer(i);
            if (layer == nullptr) continue;
            // A layer that passes both tests is listed as a mesh source alone.
            if (IsMeshDataSource(*layer)) {
                dialog.AddComboItem("MeshLayer", layer->GetName(), static_cast<std::intptr_t>(meshLayers.size()));
                meshLayers.push_back(layer);
            } else if (IsGridDataSource(*layer)) {
                dialog.AddComboItem("GridLayer", layer->GetName(), static_cast<std::intptr_t>(gridLayers.size()));
                gridLayers.push_back(layer);
            }
        }
    }
    if (!meshLayers.empty()) {
        dialog.SelectComboIndex("MeshLayer", 0);
        dialog.SelectComboIndex("MeshType", 0);
    } else {
        dialog.DisableChild("ImportMesh*TButton");
    }
    if (!gridLayers.empty()) {
        dialog.SelectComboIndex("GridLayer", 0);
    } else {
        dialog.DisableChild("ImportGrid*TButton");
    }

    const std::int32_t answer = RunImportDialog(dialog);
    if (answer != 1) return answer;
    // The result is 3 when none of the three buttons is selected.
    const std::int32_t kind = dialog.IsButtonSelected("Scattered") != 0 ? ADataImportInfo::kScattered
                              : dialog.IsButtonSelected("Mesh") != 0    ? ADataImportInfo::kMesh
                              : dialog.IsButtonSelected("Grid") != 0    ? ADataImportInfo::kGrid
                                                                        : 3;
    std::int32_t geometryFromFile = 0;
    std::string layerName;
    // The entry's layer is the one it keeps, whatever its place in the box.
    auto chosen = [&](const char* combo, const std::vector<ALayer*>& layers) {
        // With nothing picked in the box, layerName keeps its starting value.
        if (dialog.GetComboIndex(combo) < 0) return;
        const std::intptr_t index = dialog.GetComboClientData(combo);
        if (index >= 0 && index < static_cast<std::intptr_t>(layers.size()))
            layerName = layers[static_cast<std::size_t>(index)]->GetName();
    };
    if (kind == ADataImportInfo::kMesh) {
        geometryFromFile = dialog.IsButtonSelected("ImportMeshNGeometry") != 0 ? 1 : 0;
        // The name is taken whichever radio button is on, so a record can hold a layer name
        // together with geometryFromFile 1.
        chosen("MeshLayer", meshLayers);
    } else if (kind == ADataImportInfo::kGrid) {
        geometryFromFile = dialog.IsButtonSelected("ImportGridNGeometry") != 0 ? 1 : 0;
        chosen("GridLayer", gridLayers);
    }
    // The whole condition before the question mark decides. Grid data gives 1 whatever the box
    // says, a mesh with Triangles at index 0 gives 1, and one with Quadrilaterals at index 1 gives
    // 0.
    const std::int32_t triangles = kind != ADataImportInfo::kMesh || dialog.GetComboIndex("MeshType") == 0 ? 1 : 0;
    record = std::make_unique<ADataImportInfo>(kind, geometryFromFile,
                                               dialog.IsButtonSelected("BlockCentered") != 0 ? 1 : 0, layerName,
                                               triangles);
    return answer;
}
