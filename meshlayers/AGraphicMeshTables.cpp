// The mesh's override tables following the parameters of its layer.
#include "document/layers/ALayer.h"
#include "meshlayers/AGraphicMesh.h"

// Node and element tables take the same two steps: first they are matched to the layer's
// parameters, then tables of removed expressions are dropped. Null entries and expressions without
// a table are skipped.
void AGraphicMesh::SyncOverrideTables(ALayer& layer, const ParametersInfoBlock& parameters,
                                      const std::vector<AExpression*>& removed) {
    for (AOverrideValues* table : {static_cast<AOverrideValues*>(&nodeOverrides_),
                                   static_cast<AOverrideValues*>(&elementOverrides_)}) {
        layer.SyncOverrideTable(parameters, *table, nullptr);
        for (AExpression* expression : removed) {
            if (expression != nullptr && table->HasTable(expression) != 0) table->RemoveTable(expression);
        }
    }
}
