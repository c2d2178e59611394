// The geometry kernels keep their large working arrays in the framework's
// huge-page allocator.
#pragma once

#include "framework/base/LargeArrayAllocator.h"

namespace geo {
using ::LargeArrayAllocator;
using ::LargeUninitializedArray;
using ::LargeVector;
}  // namespace geo
