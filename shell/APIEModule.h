// One loaded plug-in library: its file name, the texts it describes itself
// with and the descriptors it offers.  A module whose offerings clash is
// removed: it stays in the module list for the plug-in list dialog but none
// of its descriptors is registered.
#pragma once

#include "pluginapi/PlugInInterface.h"

#include <cstdint>
#include <map>
#include <string>

class APIEModule {
public:
    // The module texts' identifiers.
    static constexpr std::int32_t kVendorText = 10001;
    static constexpr std::int32_t kProductText = 10002;
    static constexpr std::int32_t kVersionText = 10003;
    static constexpr std::int32_t kDescriptionText = 10004;
    static constexpr std::int32_t kFurtherText = 10006;

    // The texts come from the library's GetVLMModuleText (null: all empty).
    explicit APIEModule(GetVLMModuleTextFn texts);

    const std::string& GetName() const { return fName; }
    void SetName(std::string name) { fName = std::move(name); }
    const std::string& GetVendor() const { return fVendor; }
    const std::string& GetProduct() const { return fProduct; }
    const std::string& GetVersion() const { return fVersion; }
    const std::string& GetDescription() const { return fDescription; }
    const std::string& GetFurtherText() const { return fFurtherText; }

    // Stores the descriptor under its name; a name the module already holds
    // removes the module.
    void AddDescriptor(const APIEDescriptor* descriptor);
    // In ascending byte order of the names.
    const std::map<std::string, const APIEDescriptor*>& Descriptors() const { return fDescriptors; }

    bool IsKept() const { return fKept != 0; }
    void Remove() { fKept = 0; }

    // Vendor, product, version, description and further text, each only
    // when it is not empty; a removed module's text begins with the removal
    // sentence.
    std::string InfoText() const;

private:
    std::string fName;
    std::string fVendor;
    std::string fProduct;
    std::string fVersion;
    std::string fFurtherText;
    std::string fDescription;
    std::map<std::string, const APIEDescriptor*> fDescriptors;
    std::int32_t fKept = 1;
};
