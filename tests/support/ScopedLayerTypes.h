// The one way a test registers layer kinds of its own: while the scope lives
// the test may register what it likes; when it goes the registry is as it
// was before, names registered since gone and replaced records back, so that
// later tests of the same process meet the program's own kinds again.
#pragma once

#include "document/layers/LayerTypeRegistry.h"

#include <map>
#include <string>

class ScopedLayerTypes {
public:
    ScopedLayerTypes() : saved_(LayerTypes()) {}
    ~ScopedLayerTypes() { RestoreLayerTypes(saved_); }
    ScopedLayerTypes(const ScopedLayerTypes&) = delete;
    ScopedLayerTypes& operator=(const ScopedLayerTypes&) = delete;

private:
    std::map<std::string, ALayerTypeInfo*> saved_;
};
