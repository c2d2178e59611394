// Read Mesh From Layer (115 of an empty mesh layer): the triangulation of a
// data layer's scattered points becomes the mesh: every point a node
// (numbered 1, 2 ...), every triangle an element, and each chosen data
// parameter a node parameter "<name> from <layer>" whose values are node
// override values taken from the data, point by point.  The quadrilateral
// mesh layer inherits it and makes triangles too.  Not undoable; marks the
// document changed.
#pragma once

#include <cstdint>

#include "framework/ACommand.h"
#include "infolayers/ALayerParameterPicker.h"

class ADialogBox;
class ALayer;
class AMeshLayer;

class AReadMeshFromLayerCommand : public ACommand {
public:
    // The data layers' layer parameters.
    static constexpr std::int32_t kKindMask = 0x10;

    AReadMeshFromLayerCommand(std::int32_t number, AMeshLayer* layer);

    // The dialog: false when it is cancelled or nothing is chosen.
    bool Ask() override;
    // The mesh from the layer chosen, after the dialog when it was not
    // asked yet.
    void DoIt() override;
    void ListNotify(AListBox& list);
    // Runs the filled dialog; tests play it.
    virtual std::int32_t RunDialog(ADialogBox& dialog);
    // The mesh from the chosen layer and parameters (none chosen: nothing).
    void Read(const ALayerParameterPicker::Choice& choice);

    // A data layer with points and a layer parameter.
    static bool Qualifies(ALayer& layer);
    const ALayerParameterPicker& Picker() const { return fPicker; }

private:
    AMeshLayer* fLayer = nullptr;
    ALayerParameterPicker fPicker;
    ALayerParameterPicker::Choice fChoice;
};
