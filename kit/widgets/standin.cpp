#include "kit/widgets/standin.h"

#include "kit/draw/Look.h"

namespace kit {
namespace {

std::unique_ptr<Widget> Make(const std::string& className) { return std::make_unique<StandIn>(className); }

bool RegisterAll() {
    for (const char* name : {"chart"})
        RegisterStandInClass(name, &Make);
    return true;
}

[[maybe_unused]] const bool gRegistered = RegisterAll();

}  // namespace

StandIn::StandIn(std::string className) : Widget(std::move(className)) {}

void StandIn::Draw() {
    look::InPort(this, [this](cairo_t* cr) { look::DrawField(cr, this); });
}

}  // namespace kit
