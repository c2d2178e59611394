// Fuzz target of the plain polygon list of "Maps" layers (the text of their
// export when every object is a polygon); fuzz/PictureImportFuzz.h says what
// is checked.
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
    std::string text(reinterpret_cast<const char*>(data), size);
    // A leading "*" makes a description, which has its own target.
    if (!text.empty() && text[0] == '*') text[0] = ' ';
    picturefuzz::ImportAndCheck(text, 0);
    return 0;
}
