// Reading a quadrilateral mesh from the grid of a grid layer: a node at
// every crossing of a row line and a column line, an element for every
// active block, numbered after what the mesh already holds.  Not undoable.
#pragma once

#include <string>
#include <vector>

#include "framework/ACommand.h"

class AQuadMeshLayer;
class XGraphicGridAccess;

class AReadMeshFromGridLayerCommand : public ACommand {
public:
    // Answers of the question about elements the grid would cover.
    static constexpr const char* kDeleteOver = "DeleteOver*TButton";
    static constexpr const char* kDeleteAll = "DeleteAll*TButton";
    static constexpr const char* kCancel = "Cancel*TButton";

    AReadMeshFromGridLayerCommand(std::int32_t number, ACommandHandler* context, AQuadMeshLayer* layer);

    // The grid layer to read: the only one, or the one chosen in the
    // dialog; false when there is none or the dialog is cancelled.
    bool Ask() override;
    // Reads the grid chosen, after asking when that was not done yet.
    void DoIt() override;
    void GetName(std::string& name, bool done) const override;

    // The names of the layers that hold a grid, in the layer manager's order.
    std::vector<std::string> CandidateNames() const;
    // The chosen one of several names ("dGridLayersDBox"); empty for none.
    virtual std::string ChooseGridLayer(const std::vector<std::string>& names);
    // The answer of "aElementsExist": the name of the button pressed.
    virtual std::string AskAboutElements();
    // Builds the nodes and elements of the grid into the layer's mesh; false
    // when the user cancelled.
    bool ReadGrid(XGraphicGridAccess& grid);

private:
    AQuadMeshLayer* layer_;
    std::string chosen_;
};
