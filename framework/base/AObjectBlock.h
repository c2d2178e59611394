// A growable array of object pointers.  Whether the array owns the objects is
// its owner's business: owners that do empty it with DeleteAll, which deletes
// each object through its virtual destructor.
#pragma once

#include "framework/base/ABlock.h"

class AObject;

using AObjectBlock = ABlock<AObject*>;
