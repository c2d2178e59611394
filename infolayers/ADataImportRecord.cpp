/*
 * Takes over the import's answer, a container and a parameter list, and frees what it still holds
 * at the end.
 */
#include "infolayers/ADataImportRecord.h"

#include <utility>

#include "document/layers/AParameterInfo.h"
#include "expression/AExpression.h"
#include "infolayers/ADataContainer.h"
#include "infolayers/ADataImportInfo.h"

ADataImportRecord::ADataImportRecord(std::unique_ptr<ADataImportInfo> info, std::unique_ptr<ADataContainer> container,
                                     std::string source, std::vector<AParameterInfo*> parameters)
    : fInfo(std::move(info)),
      fContainer(std::move(container)),
      fSource(std::move(source)),
      fParameters(std::move(parameters)) {}

ADataImportRecord::~ADataImportRecord() {
    // The vector holds plain pointers, so they are freed by hand, each expression while its
    // parameter can still be asked for it.
    for (AParameterInfo* parameter : fParameters) {
        delete parameter->GetExpression();
        delete parameter;
    }
}
