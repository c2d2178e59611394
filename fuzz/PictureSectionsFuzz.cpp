// Fuzz target of the sectioned object text ("%%BEGIN POLYGON" ...) that the
// DXF import hands to "Maps" layers; fuzz/PictureImportFuzz.h says what is
// checked.
#include "fuzz/PictureImportFuzz.h"

namespace {

constexpr std::size_t kMaxText = 16384;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    picturefuzz::TheProject();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxText) return 0;
    picturefuzz::ImportAndCheck(std::string(reinterpret_cast<const char*>(data), size), 1);
    return 0;
}
