// Fuzz target of the picture description reader: arbitrary text after the
// "*" that marks a description, imported into a "Maps" layer (chart blocks
// reach the readers that the overlay kinds register).  fuzz/PictureImportFuzz.h says what is
// checked.
#include "fuzz/PictureImportFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return picturefuzz::TheProject().layer != nullptr ? 0 : 1; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    picturefuzz::Run(data, size, picturefuzz::Reader::kDescription);
    return 0;
}
