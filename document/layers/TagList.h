// The free tags of layers and parameters: two lists of texts, names and
// values at the same index, and their stream form.
#pragma once

#include "framework/base/ABlock.h"

class AStream;

// The count, then each name and value.
void WriteTagList(AStream& stream, const AStringBlock& names, const AStringBlock& values);
// Appends what WriteTagList wrote.  Streams of version 30 hold a single
// value, which becomes the tag "Tag"; older ones hold none.
void ReadTagList(AStream& stream, AStringBlock& names, AStringBlock& values);
