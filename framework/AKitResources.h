// The value wrappers of the kit's drawing resources with the kit's own
// declarations of what they wrap: for code that draws with them or reaches
// into the kit objects.  A model that only holds and passes wrappers
// includes framework/AOIResource.h alone.
#pragma once

#include "framework/AOIResource.h"
#include "kit/draw/DrawResource.h"
#include "kit/draw/DrawResources.h"
