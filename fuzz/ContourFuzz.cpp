// Fuzz target of the contour and family bodies: a contour family with its
// contours, their owners and the value tables of contours and vertices,
// read by reference as an information or domain layer's project body holds
// it.  A refused body fails as a bad file format and leaves nothing behind;
// a read family answers its contours and survives a write and a read back.
#include "fuzz/BodyFuzz.h"
#include "infolayers/AGraphicContourFamily.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzbody::Run<AGraphicContourFamily>(data, size, [](AGraphicContourFamily& family) {
        for (int i = 0; i < family.ContourCount(); ++i) {
            AContour* contour = family.GetContour(i);
            fuzzsupport::Check(contour != nullptr, "a family holds a null contour");
            (void)contour->GetParent();
        }
    });
    return 0;
}
