// A mesh layer's parameters replaced by real node parameters, each a name
// and an expression text, for the tests and benchmarks that evaluate them.
#pragma once

#include "expression/AExpression.h"
#include "framework/base/ADataHandlerManager.h"
#include "meshlayers/AMeshLayer.h"

#include <string>
#include <utility>
#include <vector>

namespace meshtest {

inline void SetNodeParameters(AMeshLayer& mesh, const std::vector<std::pair<std::string, std::string>>& parameters,
                              const std::string& unit = "") {
    mesh.GetLayerInfo().GetParameterList().DeleteAll();
    ADataHandler* real = ADataHandlerManager::FindByName("Real");
    for (const auto& [name, text] : parameters) {
        auto* expression = new AExpression(&mesh, real);
        expression->SetText(text);
        mesh.AddParameter(ALayer::kNodeParameters, name, unit, real, expression);
    }
}

}  // namespace meshtest
