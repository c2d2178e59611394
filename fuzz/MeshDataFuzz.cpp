// Fuzz target of the mesh data file: arbitrary text read into a data layer
// as triangles and as quadrilaterals (the checks are DataFileFuzz.h's).
#include "fuzz/DataFileFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    datafuzz::TheProject();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (std::int32_t triangles : {1, 0}) {
        datafuzz::Run(data, size, [triangles](AScatteredDataCont& container, std::istream& in, ADataImportInfo& record) {
            record = ADataImportInfo(ADataImportInfo::kMesh, 1, 0, "", triangles);
            ARealRect bounds(0.0, 0.0, -1.0, -1.0);
            return container.Import(in, datafuzz::TheProject().data, &record, bounds, nullptr);
        });
    }
    return 0;
}
