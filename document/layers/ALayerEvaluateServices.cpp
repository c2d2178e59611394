// What evaluation needs of the layer model: a layer's model time, its
// project's automatic-update flag and the override values.  Installed when
// the program starts.
#include "document/layers/ALayerEvaluateServices.h"

#include "document/layers/ALayer.h"
#include "document/layers/ATimeManager.h"
#include "document/layers/AOverrideValues.h"
#include "document/layers/XLayerDocument.h"
#include "expression/AEvaluateContext.h"

namespace {

// Holds no state of its own: each call works on the layer or the values it is given, so one
// instance can serve every layer. The layer pointer is used unchecked and must not be null.
class ALayerEvaluateServices : public XEvaluateServices {
public:
    bool CurrentTimeOf(ALayer* layer, ATimeRecord& time) override {
        ATimeManager* manager = layer->GetTimeManager();
        // On this path the caller's time is left as it was, so it may be read only after a true
        // answer.
        if (manager == nullptr) return false;
        time = manager->GetCurrentTime();
        return true;
    }

    bool AutomaticUpdate(ALayer* layer) override {
        XLayerDocument* document = layer->GetLayerDocument();
        // A layer that belongs to no document counts as updating automatically.
        return document == nullptr || document->GetAutomaticUpdate() != 0;
    }

    int IsNotOverridden(AOverrideValues* values, AExpression* expression, std::int32_t key0,
                        std::int64_t key1) override {
        return values->IsNotOverridden(expression, key0, key1);
    }

    void GetOverrideValue(AOverrideValues* values, GeneralValue& result, AExpression* expression, std::int32_t key0,
                          std::int64_t key1, AEvaluateContext& context, std::int32_t flag, std::int32_t explicitKey0,
                          std::int64_t explicitKey1) override {
        result = values->GetValue(expression, key0, key1, &context, flag, explicitKey0, explicitKey1);
    }
};

// Defined before gInstalled, because objects in one source file are constructed in order and the
// installer takes this address.
ALayerEvaluateServices gServices;

// The value itself is not used; initialising it is what runs Install at program start.
const bool gInstalled = [] {
    XEvaluateServices::Install(&gServices);
    return true;
}();

}  // namespace

XEvaluateServices* LayerEvaluateServices() { return &gServices; }
