// Fuzz target of the picture description reader of information layers:
// arbitrary text after the "*" that marks a picture description, imported
// into an information layer (fuzz/ContourImportFuzz.h says what is
// checked).
#include "fuzz/ContourImportFuzz.h"

namespace {

constexpr std::size_t kMaxText = 16384;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    contourfuzz::TheProject();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxText) return 0;
    contourfuzz::ImportAndCheck("*" + std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
