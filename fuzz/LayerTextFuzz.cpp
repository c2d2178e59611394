// Fuzz target of the layer description text and the global-variables text.
// The first byte picks the reader:
// - 'L': the layer description text read into a layer manager, as a new
//   project and the paste of layers do;
// - 'D': the same text read by the layers dialog's reader;
// - any other: the global-variables text of the variables dialog, the
//   clipboard and "*.var" files.
// The target checks that the variables read are written back to lines that
// read as the same variables, and that no comment reads as a variable; the
// sanitizers watch the readers and what they
// leave behind.
#include "document/layers/ALayerDescParser.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/GlobalVariablesText.h"
#include "framework/base/AResourceParser.h"
#include "fuzz/FuzzSupport.h"

#include <cstdint>
#include <string>

using fuzzsupport::Check;

namespace {

void ReadLayers(const std::string& text) {
    ALayerManager manager;
    kit::CatchFrame([&] { manager.AddLayersFromText(text, nullptr); });
    ERR_Clear();
    manager.DeleteLayerTree();
}

void ReadDialogEntries(const std::string& text) {
    ALayerManager manager;
    kit::CatchFrame([&] {
        ALayersDialogLayerDescParser parser(&manager);
        AResourceParser reader(parser);
        reader.ParseText(text, &manager);
    });
    ERR_Clear();
    manager.DeleteLayerTree();
}

void ReadVariables(const std::string& text) {
    AStringBlock names, types, layers, values;
    ParseGlobalVariables(text, names, types, layers, values);
    for (int i = 0; i < names.Count(); ++i) {
        Check(names[i].empty() || names[i].front() != '#', "a comment was read as a variable");
    }
    std::string written;
    FormatGlobalVariables(written, names, types, layers, values, "\r\n");
    AStringBlock names2, types2, layers2, values2;
    ParseGlobalVariables(written, names2, types2, layers2, values2);
    Check(names2.Count() == names.Count(), "a variable was lost through its written line");
    for (int i = 0; i < names.Count(); ++i) {
        Check(names2[i] == names[i] && types2[i] == types[i] && layers2[i] == layers[i] && values2[i] == values[i],
              "a variable changed through its written line");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    ERR_Clear();
    switch (data[0]) {
    case 'L': ReadLayers(text); break;
    case 'D': ReadDialogEntries(text); break;
    default: ReadVariables(text); break;
    }
    ERR_Clear();
    return 0;
}
