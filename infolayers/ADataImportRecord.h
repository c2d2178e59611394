// What a data layer's import replaced, kept by the import command so that
// Undo and Redo can swap it back: the data container, the data source text
// and the layer's parameters (which the readers rebuild).  Each swap hands
// the layer what the record holds and keeps what the layer had.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/base/AObject.h"

class ADataContainer;
class ADataImportInfo;
class AParameterInfo;

class ADataImportRecord : public AObject {
public:
    ADataImportRecord(std::unique_ptr<ADataImportInfo> info, std::unique_ptr<ADataContainer> container,
                      std::string source, std::vector<AParameterInfo*> parameters);
    // Deletes the parameters held, with their expressions.
    ~ADataImportRecord() override;
    ADataImportRecord(const ADataImportRecord&) = delete;
    ADataImportRecord& operator=(const ADataImportRecord&) = delete;

    // The import dialog's answer that the import ran with.
    const ADataImportInfo& Info() const { return *fInfo; }
    // What the layer does not hold at present; swapped in place.
    std::unique_ptr<ADataContainer>& Container() { return fContainer; }
    std::string& Source() { return fSource; }
    std::vector<AParameterInfo*>& Parameters() { return fParameters; }

private:
    std::unique_ptr<ADataImportInfo> fInfo;
    std::unique_ptr<ADataContainer> fContainer;
    std::string fSource;
    std::vector<AParameterInfo*> fParameters;
};
