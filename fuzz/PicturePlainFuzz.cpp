// Fuzz target of the plain polygon list of "Maps" layers (the text of their
// export when every object is a polygon).  fuzz/PictureImportFuzz.h says what is
// checked.
#include "fuzz/PictureImportFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return picturefuzz::TheProject().layer != nullptr ? 0 : 1; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    picturefuzz::Run(data, size, picturefuzz::Reader::kPlainList);
    return 0;
}
