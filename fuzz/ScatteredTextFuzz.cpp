// Fuzz target of the scattered data text: arbitrary text read into a data
// layer (the checks are DataFileFuzz.h's).
#include "fuzz/DataFileFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    datafuzz::TheProject();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    datafuzz::Run(data, size, [](AScatteredDataCont& container, std::istream& in, ADataImportInfo& record) {
        ARealRect bounds(0.0, 0.0, -1.0, -1.0);
        return container.ImportText(in, datafuzz::TheProject().data, &record, bounds, nullptr);
    });
    return 0;
}
