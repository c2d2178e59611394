// The "Data" kind's record for the test binaries of the libraries below the
// data layer's own: its class registers it where it is linked; here the
// kind's layers are plain layers.  Call it while a ScopedLayerTypes lives.
#pragma once

#include <string>

#include "document/layers/ALayer.h"
#include "document/layers/LayerKinds.h"

namespace testsupport {

inline void RegisterPlainDataKindIfMissing() {
    if (FindLayerType("Data") != nullptr) return;
    static ALayerTypeInfo data = layerkind::WithClass(
        layerkind::Data(), [](ACommandHandler* next, ALayer* parent, const std::string& type, ALayerManager* manager) {
            return new ALayer(next, parent, ALocalPoint{}, type, manager);
        });
    RegisterLayerType("Data", &data);
}

}  // namespace testsupport
