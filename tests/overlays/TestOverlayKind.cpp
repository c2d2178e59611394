/*
 * Implements the test overlay and enters it in the overlay registry and the stream reader during
 * static initialisation. Draw counts its calls, paints the plot when there is a port, then hands
 * on to the base. Write and Read must keep the same order: base record first, then the one
 * integer.
 */
#include "tests/overlays/TestOverlayKind.h"

#include "document/layers/ALayer.h"
#include "picture/APictLayer.h"
#include "framework/AKitResources.h"
#include "framework/base/AStream.h"
#include "framework/base/GeneralValue.h"
#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/draw/patt.h"
#include "overlays/AOverlayKindRegistry.h"

namespace overlaytest {

namespace {
AOverlay* MakeTestOverlay() { return new ATestOverlay; }
XSaveable* ReadTestOverlay() { return new ATestOverlay; }
AOverlayKindRecord record{kTestKindName, kTestChartName, &MakeTestOverlay, &TestKindAvailable};
// The sum only gives the constant an initialiser, so that both registrations run; Draw mentions
// the constant to keep it used.
const int registered = RegisterOverlayKind(&record) + RegisterStreamFactory(&ReadTestOverlay, AStreamTag("TsOv"));
}  // namespace

bool TestKindAvailable(APictLayer* layer) { return layer == nullptr || layer->GetName() != "Closed"; }

void ATestOverlay::Draw(ALayer* layer, const ALocalRect& update, std::int32_t selected, std::int32_t flag) {
    (void)registered;
    // Counted before the null check, so a call without a layer counts too.
    ++draws;
    if (layer == nullptr) return;
    ALocalRect plot;
    layer->RealRectToScreen(GetPlotRect(), plot);
    if (kit::Widget* port = layer->GetPort()) {
        const AColor* fill = ColorOfValue(GeneralValue::Real((GetMinimumValue() + GetMaximumValue()) / 2.0), nullptr);
        DRAW_SetColors(port, fill != nullptr ? fill->Get() : COLOR_Black, COLOR_Transparent);
        DRAW_SetPattern(port, PATT_Plain());
        layer->DrawRect(plot);
        DRAW_SetPattern(port, PATT_Empty());
    }
    AOverlay::Draw(layer, update, selected, flag);
}

void ATestOverlay::Write(AStream& stream) {
    AOverlay::Write(stream);
    stream.WriteInt(own);
}

void ATestOverlay::Read(AStream& stream) {
    AOverlay::Read(stream);
    stream.ReadInt(own);
}

}  // namespace overlaytest
