/*
 * Keeps one plug-in library's descriptive texts, copied when the module is made, and its
 * descriptors by name. InfoText puts the texts together for display.
 */
#include "shell/APIEModule.h"

namespace {

// A missing text function and a null answer both become an empty string.
std::string ModuleText(GetVLMModuleTextFn texts, std::int32_t id) {
    if (texts == nullptr) return std::string();
    const char* text = texts(id);
    return text != nullptr ? std::string(text) : std::string();
}

}  // namespace

APIEModule::APIEModule(GetVLMModuleTextFn texts)
    : fVendor(ModuleText(texts, kVendorText)),
      fProduct(ModuleText(texts, kProductText)),
      fVersion(ModuleText(texts, kVersionText)),
      fFurtherText(ModuleText(texts, kFurtherText)),
      fDescription(ModuleText(texts, kDescriptionText)) {}

// A null name counts as "", so two nameless descriptors clash like any duplicate and remove the
// whole module.
void APIEModule::AddDescriptor(const APIEDescriptor* descriptor) {
    const std::string name = descriptor->name != nullptr ? descriptor->name : "";
    if (!fDescriptors.emplace(name, descriptor).second) Remove();
}

std::string APIEModule::InfoText() const {
    std::string text;
    if (!IsKept()) text += "Velmo encountered problems loading the following PIE, and removed it:\n";
    // An empty text leaves out its whole line, label included.
    if (!fVendor.empty()) text += "Vendor: " + fVendor + "\n";
    if (!fProduct.empty()) text += "Product: " + fProduct + "\n";
    if (!fVersion.empty()) text += "Version: " + fVersion + "\n";
    if (!fDescription.empty()) text += fDescription + "\n";
    if (!fFurtherText.empty()) text += "\n" + fFurtherText + "\n";
    return text;
}
