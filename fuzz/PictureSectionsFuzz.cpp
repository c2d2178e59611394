// Fuzz target of the sectioned object text ("%%BEGIN POLYGON" ...) that the
// DXF import hands to "Maps" layers.  fuzz/PictureImportFuzz.h says what is
// checked.
#include "fuzz/PictureImportFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return picturefuzz::TheProject().layer != nullptr ? 0 : 1; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    picturefuzz::Run(data, size, picturefuzz::Reader::kSections);
    return 0;
}
