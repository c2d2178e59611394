/*
 * Takes the user from a menu command to a filled mesh in two stages: Ask settles on the name of a
 * grid layer, and DoIt looks that name up again and passes its grid to ReadGrid. ReadGrid first
 * deals with elements already inside the grid's outline, then lays out a rotated lattice of nodes
 * and joins the corners of active blocks into elements. The nodes belong to a local vector until
 * the end, so those that no element took up are deleted with it.
 */
#include "meshlayers/AReadMeshFromGridLayerCommand.h"

#include <cmath>
#include <memory>

#include "document/layers/ALayerManager.h"
#include "document/layers/XGraphicGridAccess.h"
#include "framework/AAlert.h"
#include "framework/ADialogBox.h"
#include "geometry/AElement.h"
#include "geometry/APolygon.h"
#include "geometry/ARealRect.h"
#include "kit/objects/wgt.h"
#include "meshlayers/AGraphicQuadElement.h"
#include "meshlayers/AQuadMeshLayer.h"

namespace {

constexpr const char* kModule = "Mesh";
constexpr const char* kListName = "List";

void UseWaitCursor(ALayer& layer) {
    if (kit::Widget* port = layer.GetPort()) WGT_UseWaitCursor(port);
}

}  // namespace

AReadMeshFromGridLayerCommand::AReadMeshFromGridLayerCommand(std::int32_t number, ACommandHandler* context,
                                                             AQuadMeshLayer* layer)
    : layer_(layer) {
    InitCommand(number, context, false, true, context);
}

void AReadMeshFromGridLayerCommand::GetName(std::string& name, bool) const { name = "Read Mesh From Grid..."; }

std::vector<std::string> AReadMeshFromGridLayerCommand::CandidateNames() const {
    std::vector<std::string> names;
    const ALayerManager* manager = layer_->GetLayerManager();
    if (manager == nullptr) return names;
    for (std::int32_t i = 0; i < manager->CountLayers(); ++i) {
        ALayer* layer = manager->GetLayer(i);
        if (layer != nullptr && layer->GetGraphicGridAccess() != nullptr) names.push_back(layer->GetName());
    }
    return names;
}

std::string AReadMeshFromGridLayerCommand::ChooseGridLayer(const std::vector<std::string>& names) {
    auto* dialog = new ADialogBox(nullptr, 0, kModule, "dGridLayersDBox");
    dialog->OpenWindow();
    dialog->SetListStrings(kListName, names);
    const int answer = dialog->RunModal();
    std::vector<std::string> chosen;
    // The selection is fetched before Close and only for answer 1. Any other answer leaves the
    // list empty, and the empty string returned then makes Ask report false.
    if (answer == 1) dialog->GetListStrings(kListName, chosen, 1);
    dialog->Close(0);
    return chosen.empty() ? std::string() : chosen.front();
}

std::string AReadMeshFromGridLayerCommand::AskAboutElements() {
    auto* alert = new AAlert(nullptr, 0, kModule, "aElementsExist");
    alert->OpenWindow();
    alert->RunModal();
    const std::string answer = alert->GetAnswer();
    alert->Close(0);
    return answer;
}

bool AReadMeshFromGridLayerCommand::Ask() {
    const std::vector<std::string> names = CandidateNames();
    if (names.empty()) return false;
    // The dialog appears only when there is a real choice; a single candidate is taken at once.
    chosen_ = names.size() == 1 ? names.front() : ChooseGridLayer(names);
    return !chosen_.empty();
}

void AReadMeshFromGridLayerCommand::DoIt() {
    if (!Confirmed()) return;
    ALayerManager* manager = layer_->GetLayerManager();
    ALayer* gridLayer = manager != nullptr ? manager->FindLayerByName(chosen_) : nullptr;
    XGraphicGridAccess* grid = gridLayer != nullptr ? gridLayer->GetGraphicGridAccess() : nullptr;
    if (grid == nullptr) return;
    UseWaitCursor(*layer_);
    ReadGrid(*grid);
}

bool AReadMeshFromGridLayerCommand::ReadGrid(XGraphicGridAccess& grid) {
    AGraphicMesh& mesh = layer_->GetGraphicMesh();
    const ARealRect extent = grid.GetExtent();
    const double angle = grid.GetAngle();
    const std::int32_t rows = grid.CountRowLines();
    const std::int32_t columns = grid.CountColumnLines();
    // Both bases are read before anything is deleted. With a last node number of 40 the first new
    // node gets 41, and an empty mesh starts at 1.
    std::int32_t nodeBase = mesh.NodeCount() > 0 ? mesh.LastNodeNumber() : 0;
    std::int32_t elementBase = mesh.ElementCount() > 0 ? mesh.LastElementNumber() : 0;

    APolygon outline;
    grid.BuildOutline(outline);
    if (mesh.AnyElementInside(outline) != 0) {
        const std::string answer = AskAboutElements();
        if (answer == kDeleteOver) {
            for (AGraphicElement* handle : mesh.CollectElementsInside(outline)) {
                // The bounds are invalidated while the element is still in the mesh and still has
                // its nodes, because afterwards its old area could no longer be worked out for
                // redrawing.
                handle->InvalidateBounds(layer_);
                mesh.RemoveElement(handle);
                handle->GetElement()->DetachFromNodes();
                handle->GetElement()->ReleaseNodes();
                handle->DeleteElement();
            }
        } else if (answer == kDeleteAll) {
            mesh.InvalidateBounds(layer_);
            mesh.RemoveAll();
            // Nothing is left to number after, so counting restarts at 1. The branch that deletes
            // only covered elements keeps the earlier bases, which may leave gaps.
            nodeBase = 0;
            elementBase = 0;
        } else {
            // Cancel, or any answer other than the two above, ends here with the mesh unchanged.
            return false;
        }
    }

    const double c = std::cos(angle);
    const double s = std::sin(angle);
    std::vector<std::unique_ptr<AGraphicNode>> nodes;
    nodes.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
    std::int32_t number = nodeBase;
    for (std::int32_t i = 0; i < rows; ++i) {
        const double y = grid.GetRowLine(i);
        for (std::int32_t j = 0; j < columns; ++j) {
            const double x = grid.GetColumnLine(j);
            // Line positions are relative to the extent's origin and are turned by the grid's
            // angle about it. At 90 degrees, x = 2 and y = 1 land at extent.x - 1, extent.y + 2.
            auto node = std::make_unique<AGraphicNode>(ARealPoint(extent.x + x * c - y * s, extent.y + x * s + y * c));
            node->SetNumber(++number);
            nodes.push_back(std::move(node));
        }
    }
    UseWaitCursor(*layer_);
    // Nodes are stored row by row, as the loops above made them: with 4 columns, crossing (2, 1)
    // is entry 2 * 4 + 1 = 9.
    const auto at = [&nodes, columns](std::int32_t i, std::int32_t j) {
        return nodes[static_cast<std::size_t>(i) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(j)]
            .get();
    };
    std::int32_t elementNumber = elementBase;
    for (std::int32_t i = 1; i < rows; ++i) {
        // Both indices start at 1 because a block lies between a line and the one before it; 3 row
        // lines and 4 column lines give at most 2 * 3 = 6 elements. The block key takes the column
        // first.
        for (std::int32_t j = 1; j < columns; ++j) {
            if (grid.IsBlockActive(ABlockKey(j, i)) == 0) continue;
            // The corners run round the block's edge; swapping two neighbours would make the sides
            // cross.
            auto* element = new AGraphicQuadElement(at(i - 1, j - 1), at(i, j - 1), at(i, j), at(i - 1, j));
            element->GetElement()->SetNumber(++elementNumber);
            layer_->AddElement(element);
        }
    }
    // The elements hold their nodes now; the crossings no element uses go.
    for (std::unique_ptr<AGraphicNode>& node : nodes) {
        // Release gives up ownership without deleting the node. The numbers of dropped nodes are
        // not reused, so inactive blocks can leave gaps in the numbering.
        if (node->ElementCount() > 0) (void)node.release();
    }
    mesh.InvalidateBounds(layer_);
    return true;
}
