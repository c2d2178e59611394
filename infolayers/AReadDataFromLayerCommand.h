// Read Data From Layer (115 of the data layer): the user picks parameters
// of one mesh or grid layer of the document in "dReadDataFromLayerDBox";
// the data layer drops its own parameters and data and takes that layer's
// nodes (scattered data) or grid points (gridded data: the nodes, or with
// "ImportType*CBox" on entry 1 the block centres) with the values of the
// picked parameters.  Not undoable; marks the document changed.
#pragma once

#include <cstdint>

#include "framework/ACommand.h"
#include "infolayers/ALayerParameterPicker.h"

class ADataLayer;
class ADialogBox;
class ALayer;
class ALayerManager;

// 1 when a layer of the data layer's manager qualifies as a source: a
// triangle mesh, quadrilateral mesh or grid layer that is not empty and has
// a parameter of the mask 208.
std::int32_t IsReadDataSourceAvailable(ADataLayer* layer);

// The layers whose values a data layer reads, as their kinds' records say:
// those whose objects are mesh nodes and elements, and those whose objects
// are grid blocks.
bool IsMeshDataSource(const ALayer& layer);
bool IsGridDataSource(const ALayer& layer);

class AReadDataFromLayerCommand : public ACommand {
public:
    // Layer, node and block parameters.
    static constexpr std::int32_t kKindMask = 0xD0;
    static constexpr const char* kModule = "OverlayMod";
    static constexpr const char* kDialog = "dReadDataFromLayerDBox";
    static constexpr const char* kList = "Parameters*MAListBox";
    static constexpr const char* kImportType = "ImportType";

    AReadDataFromLayerCommand(std::int32_t number, ADataLayer* layer);

    // The dialog: false when it is cancelled.
    bool Ask() override;
    // The data layer takes what was chosen, after the dialog when it was
    // not asked yet.
    void DoIt() override;
    // The selection rule of the parameter list.
    void ListNotify(AListBox& list);
    // Runs the filled dialog; tests play it.
    virtual std::int32_t RunDialog(ADialogBox& dialog);
    // The data layer takes the chosen parameters of the chosen layer (none
    // chosen: nothing changes).
    void Read(const ALayerParameterPicker::Choice& choice, std::int32_t blockCentres);

    static bool Qualifies(ALayer& layer);
    const ALayerParameterPicker& Picker() const { return fPicker; }

private:
    ADataLayer* fLayer = nullptr;
    ALayerParameterPicker fPicker;
    ALayerParameterPicker::Choice fChoice;
    std::int32_t fBlockCentres = 1;
};
