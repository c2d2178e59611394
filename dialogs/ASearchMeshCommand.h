// The search of a mesh layer's elements or nodes (the request's searchFor:
// 1 nodes, any other value elements).
#pragma once

#include "dialogs/ASearchCommand.h"

class AGraphicMesh;
class AMeshLayer;

class ASearchMeshCommand : public ASearchCommand {
public:
    static constexpr std::int32_t kLayerKind = 1;

    ASearchMeshCommand(std::int32_t menuCommand, AMeshLayer* layer, AGraphicMesh* mesh);

    ASearchDialog* CreateSearchDialog(ALayer* layer) override;
    std::int32_t Search() override;

protected:
    void RestartFindNext() override;

private:
    AMeshLayer* fMeshLayer;
    AGraphicMesh* fMesh;
};
