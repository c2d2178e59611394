#include "kit/widgets/standin.h"

#include "kit/draw/Look.h"

#include <vector>

namespace kit {
namespace {

std::unique_ptr<Widget> Make(const std::string& className) { return std::make_unique<StandIn>(className); }

bool RegisterAll() {
    // Every kit class of the resource file has its own module now; a class
    // named there before its module is built gets its stand-in here.
    const std::vector<const char*> names;
    for (const char* name : names) RegisterStandInClass(name, &Make);
    return true;
}

[[maybe_unused]] const bool gRegistered = RegisterAll();

}  // namespace

StandIn::StandIn(std::string className) : Widget(std::move(className)) {}

void StandIn::Draw() {
    look::InPort(this, [this](cairo_t* cr) { look::DrawField(cr, this); });
}

}  // namespace kit
