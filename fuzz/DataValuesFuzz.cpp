// Fuzz target of the values file over a mesh layer: arbitrary text read as
// the values of a fixed mesh of five nodes, a quadrilateral and a triangle
// (the checks are DataFileFuzz.h's).
#include "fuzz/DataFileFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    datafuzz::TheProject();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    datafuzz::Run(data, size, [](AScatteredDataCont& container, std::istream& in, ADataImportInfo& record) {
        record = ADataImportInfo(ADataImportInfo::kMesh, 0, 0, "Reference", 0);
        ARealRect bounds(0.0, 0.0, -1.0, -1.0);
        return container.ImportFromReferenceLayer(in, datafuzz::TheProject().data, &record, bounds, "Reference",
                                                  nullptr);
    });
    return 0;
}
