// The overlay kind of the tests: registered as every kind registers itself
// (a kind record and a stream factory of its own tag), it writes down the
// layouts asked of it, draws its plot rectangle filled with the colour of
// its middle value, and keeps one number of its own in the project record
// after the base's fields.
#pragma once

#include "overlays/AOverlay.h"

#include <cstdint>
#include <string>
#include <vector>

class APictLayer;

namespace overlaytest {

inline constexpr const char* kTestKindName = "Test Kind";
inline constexpr const char* kTestChartName = "Test Chart";

class ATestOverlay : public AOverlay {
public:
    std::string GetKindName() const override { return kTestKindName; }
    void UpdateLayout(ALayer* layer, std::int32_t boundsChanged) override {
        layouts.push_back(boundsChanged);
        AOverlay::UpdateLayout(layer, boundsChanged);
    }
    using AOverlay::Draw;
    void Draw(ALayer* layer, const ALocalRect& update, std::int32_t selected, std::int32_t flag) override;
    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override { return AStreamTag("TsOv"); }

    std::int32_t own = 0;
    std::vector<std::int32_t> layouts;
    int draws = 0;
};

// The availability test of the kind: the layer's name is not "Closed".
bool TestKindAvailable(APictLayer* layer);

}  // namespace overlaytest
