// Fuzz target of the export-template language: a template's text parsed,
// and, when it parses, run dry into memory against a mesh layer of two
// nodes whose name and tag are paths.  The target checks:
// - the parser answers 1 exactly when it wrote no message, and parses the
//   text with every line feed made CR LF to the same items;
// - the items' rows, as the template editor writes them to a template
//   file, read back to items of the same kinds that give the same rows
//   (unless a VARIABLE loop's own texts hold the words that mark its parts,
//   which no row can keep apart);
// - a run ends normally or with a pending error, with no output left open;
// - no output leaves the export folder unless the template's own text names
//   a way out ("/" or "..") — a layer name or tag never does.
#include "document/layers/ALayer.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/ALayerManager.h"
#include "export/AExportItem.h"
#include "export/AExportTemplate.h"
#include "export/ALoopExportItem.h"
#include "export/AMemoryExportOutput.h"
#include "export/ParseExportTemplate.h"
#include "export/TemplateFile.h"
#include "fuzz/FuzzSupport.h"
#include "geometry/ARealPoint.h"
#include "meshlayers/AGraphicNode.h"
#include "meshlayers/AMeshLayer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using fuzzsupport::Check;

namespace {

constexpr std::size_t kMaxText = 8192;
// A dry run writes at most this much.
constexpr std::size_t kMaxOutput = 1 << 20;
const std::string kExportFolder = "/dry/";

struct Project {
    Project() {
        layer = manager.AddLayer("Mesh", "Mesh", nullptr);
        if (auto* mesh = dynamic_cast<AMeshLayer*>(layer)) {
            mesh->GetGraphicMesh().AddNode(new AGraphicNode(ARealPoint(0, 0)));
            mesh->GetGraphicMesh().AddNode(new AGraphicNode(ARealPoint(1, 0.5)));
        }
        layer->GetLayerInfo().SetName("../escape");
        layer->GetLayerInfo().AddTag("Path", "/tmp/abs");
        layer->GetLayerInfo().AddTag("Up", "..");
    }
    ALayerManager manager;
    ALayer* layer = nullptr;
};

Project& TheProject() {
    static Project* project = new Project;
    return *project;
}

struct Kinds {
    std::vector<std::int32_t> kinds;
    static void Deliver(void* receiver, AExportItem* item, std::int32_t depth) {
        Check(depth >= 0, "an item was delivered at a negative depth");
        static_cast<Kinds*>(receiver)->kinds.push_back(item->ItemKind());
        delete item;
    }
};

int ParseKinds(const std::string& text, std::vector<std::int32_t>& kinds) {
    Kinds into;
    std::string errors = "x";
    const int result = ParseExportTemplate(text, &into, &Kinds::Deliver, errors);
    Check((result == 1) == errors.empty(), "the parser's answer and its messages disagree");
    kinds = std::move(into.kinds);
    return result;
}

void CheckLineEnds(const std::string& text, const std::vector<std::int32_t>& kinds) {
    if (text.find_first_of(std::string("\r\0", 2)) != std::string::npos) return;
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::vector<std::int32_t> again;
    ParseKinds(crlf, again);
    Check(again == kinds, "CR LF line ends gave other items");
}

// The items of a text, kept.
struct Items {
    std::vector<std::unique_ptr<AExportItem>> items;
    static void Deliver(void* receiver, AExportItem* item, std::int32_t) {
        static_cast<Items*>(receiver)->items.emplace_back(item);
    }
    std::vector<const AExportItem*> Pointers() const {
        std::vector<const AExportItem*> pointers;
        for (const auto& item : items) pointers.push_back(item.get());
        return pointers;
    }
    std::vector<std::int32_t> Kinds() const {
        std::vector<std::int32_t> kinds;
        for (const auto& item : items) kinds.push_back(item->ItemKind());
        return kinds;
    }
};

// A VARIABLE loop whose name or bounds hold "from:", "to:" or "step:".
bool HasAmbiguousLoop(const Items& items) {
    for (const auto& item : items.items) {
        auto* loop = dynamic_cast<ALoopExportItem*>(item.get());
        if (loop == nullptr || loop->Kind() != kLoopVariable) continue;
        for (std::string part : {loop->VariableName(), loop->From().GetText(), loop->To().GetText(),
                                 loop->Step().GetText()}) {
            for (char& c : part) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            for (const char* word : {"FROM:", "TO:", "STEP:"})
                if (part.find(word) != std::string::npos) return true;
        }
    }
    return false;
}

void CheckRowTexts(const std::string& text) {
    std::string errors;
    Items first;
    ParseExportTemplate(text, &first, &Items::Deliver, errors);
    if (HasAmbiguousLoop(first)) return;
    const std::string rows = templatefile::TextOfItems(first.Pointers());
    Items second;
    ParseExportTemplate(rows, &second, &Items::Deliver, errors);
    Check(second.Kinds() == first.Kinds(), "the rows read back to items of other kinds");
    Check(templatefile::TextOfItems(second.Pointers()) == rows, "the rows read back to other rows");
}

// Item steps a dry run may take.
constexpr std::int64_t kMaxSteps = 200000;

void DryRun(const std::string& text) {
    AExportTemplate exportTemplate(text);
    if (!exportTemplate.IsValid()) return;
    AMemoryExportOutput outputs;
    outputs.SetLimit(kMaxOutput);
    exportTemplate.SetOutputOpener(&outputs);
    exportTemplate.SetShowsProgress(false);
    // Loops of any length and programs of any name: the dry run bounds the
    // one and starts none of the other.
    exportTemplate.SetRunsPrograms(false);
    exportTemplate.SetStepLimit(kMaxSteps);
    ERR_Clear();
    try {
        exportTemplate.Run(TheProject().layer, kExportFolder + "Model.exp", ", ", 0);
    } catch (const kit::Failure&) {
        fuzzsupport::EndError();
    }
    ERR_Clear();
    Check(!exportTemplate.IsOutputOpen(), "a run left an output open");
    const bool waysOut = text.find('/') != std::string::npos || text.find("..") != std::string::npos;
    if (waysOut) return;
    for (const std::string& path : outputs.Paths())
        if (!path.starts_with(kExportFolder)) fuzzsupport::Broken("an output left the export folder: " + path);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheProject();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxText) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::int32_t> kinds;
    const int result = ParseKinds(text, kinds);
    CheckLineEnds(text, kinds);
    CheckRowTexts(text);
    if (result == 1) DryRun(text);
    return 0;
}
