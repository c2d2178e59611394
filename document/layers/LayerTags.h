// A layer's free tags by name: what plug-ins keep with a layer ("TAG name"
// properties) and where the layer keeps its confirmed colour table.
#pragma once

#include <string>

class ALayerInfo;

namespace layertags {

// The value of the first tag of that name, or null.
const std::string* Find(const ALayerInfo& info, const std::string& name);
// The first tag of that name takes the value; without one, a tag of that
// name is appended.  The other tags keep their order.
void Set(ALayerInfo& info, const std::string& name, const std::string& value);
// Removes every tag of that name.
void Remove(ALayerInfo& info, const std::string& name);

}  // namespace layertags
