// Mesh text import: a header with the element and node counts, the node
// lines "N number x y" and the element lines "E number n1 n2 n3" (a fourth
// node on quadrilateral layers), with "#" and empty lines before any record
// and anything after a record's fields ignored.  Every line is read before
// the mesh is touched; an error leaves the mesh exactly as it was.
#include "meshlayers/AMeshLayer.h"

#include <istream>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/AProgressDialog.h"
#include "framework/base/AErrorState.h"
#include "framework/base/ATextNumberReader.h"
#include "geometry/AElement.h"
#include "infolayers/DataFileSupport.h"
#include "kit/objects/wgt.h"
#include "meshlayers/AGraphicQuadElement.h"
#include "meshlayers/AGraphicTriElement.h"
#include "meshlayers/AMeshImportRecord.h"

namespace {

// The error of a mesh text: code 2001, and its message ids.
constexpr std::int32_t kImportErrorCode = 2001;
constexpr std::int32_t kUnreadable = 2002;
constexpr std::int32_t kFirstNodeLine = 2003;
constexpr std::int32_t kLaterNodeLine = 2004;
constexpr std::int32_t kNodeTwice = 2005;
constexpr std::int32_t kFirstElementLine = 2006;
constexpr std::int32_t kLaterElementLine = 2007;
constexpr std::int32_t kMissingNode = 2008;
// What completes the expected element line of a quadrilateral layer.
constexpr const char* kFourthNode = " <node-4>";
constexpr const char* kProgressTitle = "Importing Mesh...";
// The wait cursor is shown again every this many lines.
constexpr std::int32_t kWaitCursorStep = 50;

[[noreturn]] void Raise(std::int32_t message, std::string a1 = {}, std::string a2 = {}) {
    AErrorState::Raise(AErrorState::kCritical, kImportErrorCode, message, std::move(a1), std::move(a2));
}

// The objects made from the text until they join the mesh; what is still
// here when the import ends goes: every element first (detached from its
// nodes), then every node once.
struct WorkingStores {
    std::vector<AGraphicNode*> nodes;
    std::vector<AGraphicElement*> elements;
    std::unordered_map<std::int32_t, std::int32_t> nodeIndex;

    WorkingStores() = default;
    WorkingStores(const WorkingStores&) = delete;
    WorkingStores& operator=(const WorkingStores&) = delete;
    ~WorkingStores() {
        for (AGraphicElement* handle : elements) handle->DeleteElement();
        for (AGraphicNode* node : nodes) delete node;
    }
};

void UseWaitCursor(ALayer& layer, std::size_t i) {
    if (i % kWaitCursorStep != 0) return;
    if (kit::Widget* port = layer.GetPort()) WGT_UseWaitCursor(port);
}

}  // namespace

AObject* AMeshLayer::Import(std::istream& in, std::int32_t, ARealRect& extent, std::int32_t, std::int64_t,
                            std::int32_t, const std::string* path) {
    std::vector<AGraphicElement*> added = ImportMesh(in, extent, path != nullptr);
    if (added.empty()) return nullptr;
    return new AMeshImportRecord(std::move(added));
}

void AMeshLayer::UndoImport(AObject* record) {
    if (auto* import = dynamic_cast<AMeshImportRecord*>(record)) import->Undo(*this);
}

void AMeshLayer::RedoImport(AObject* record) {
    if (auto* import = dynamic_cast<AMeshImportRecord*>(record)) import->Redo(*this);
}

std::vector<AGraphicElement*> AMeshLayer::ImportMesh(std::istream& in, ARealRect& extent, bool showProgress) {
    const bool quadrilaterals = GeneratesTriangles() == 0;
    const std::string suffix = quadrilaterals ? kFourthNode : "";
    const std::int16_t corners = quadrilaterals ? 4 : 3;
    Changed(kSuspendUpdates);
    AProgressDialog* dialog = nullptr;
    auto closeDialog = [&] {
        if (dialog != nullptr) dialog->Close(0);
        dialog = nullptr;
    };
    auto step = [&] {
        if (dialog != nullptr) dialog->Step(1.0);
    };
    std::vector<AGraphicElement*> added;
    std::int64_t notRead = 0;
    kit::CatchFrame(
        [&] {
            if (showProgress) dialog = new AProgressDialog(kProgressTitle, 0, 1);
            ATextNumberReader reader(in);
            WorkingStores stores;
            reader.SkipComments();
            std::int32_t elementCount = 0;
            std::int32_t nodeCount = 0;
            if (!reader.Integer(elementCount) || !reader.Integer(nodeCount) || elementCount < 0 || nodeCount < 0) {
                Raise(kUnreadable);
            }
            reader.SkipLine();
            std::int32_t lastNumber = 0;
            for (std::int32_t i = 0; i < nodeCount; ++i) {
                step();
                reader.SkipComments();
                char c = 0;
                std::int32_t number = 0;
                ARealPoint p;
                const bool haveCharacter = reader.Character(c);
                if (haveCharacter && c != 'N') {
                    if (i == 0) Raise(kFirstNodeLine);
                    Raise(kLaterNodeLine, std::to_string(lastNumber));
                }
                if (!haveCharacter || !reader.Integer(number) || !reader.Real(p.x) || !reader.Real(p.y)) {
                    if (i == 0) Raise(kUnreadable);
                    Raise(kLaterNodeLine, std::to_string(lastNumber));
                }
                if (!p.IsStorable()) datafiles::RaiseFarOut("Node " + std::to_string(number) + " of the mesh file", p);
                reader.SkipLine();
                auto* node = new AGraphicNode(p);
                stores.nodes.push_back(node);
                node->SetNumber(number);
                extent.IncludePoint(p);
                UseWaitCursor(*this, stores.nodes.size());
                if (!stores.nodeIndex.emplace(number, static_cast<std::int32_t>(stores.nodes.size() - 1)).second) {
                    Raise(kNodeTwice, std::to_string(number));
                }
                lastNumber = number;
            }
            lastNumber = 0;
            for (std::int32_t i = 0; i < elementCount; ++i) {
                step();
                reader.SkipComments();
                char c = 0;
                std::int32_t number = 0;
                std::int32_t nodeNumbers[4] = {0, 0, 0, 0};
                const bool haveCharacter = reader.Character(c);
                if (haveCharacter && c != 'E') {
                    if (i == 0) Raise(kFirstElementLine, {}, suffix);
                    Raise(kLaterElementLine, std::to_string(lastNumber), suffix);
                }
                bool read = haveCharacter && reader.Integer(number);
                for (std::int16_t k = 0; k < corners && read; ++k) read = reader.Integer(nodeNumbers[k]);
                if (!read) {
                    if (i == 0) Raise(kUnreadable);
                    Raise(kLaterElementLine, std::to_string(lastNumber), suffix);
                }
                reader.SkipLine();
                AGraphicNode* nodes[4] = {nullptr, nullptr, nullptr, nullptr};
                for (std::int16_t k = 0; k < corners; ++k) {
                    const auto at = stores.nodeIndex.find(nodeNumbers[k]);
                    if (at == stores.nodeIndex.end()) Raise(kMissingNode, std::to_string(number));
                    nodes[k] = stores.nodes[static_cast<std::size_t>(at->second)];
                }
                AGraphicElement* handle = nullptr;
                if (quadrilaterals) {
                    handle = new AGraphicQuadElement(nodes[0], nodes[1], nodes[2], nodes[3]);
                } else {
                    handle = new AGraphicTriElement(nodes[0], nodes[1], nodes[2]);
                }
                stores.elements.push_back(handle);
                handle->GetElement()->SetNumber(number);
                UseWaitCursor(*this, stores.elements.size());
                lastNumber = number;
            }
            notRead = reader.CountLinesLeft();
            // Every line was read: the elements join the mesh with the nodes
            // they use; the other nodes go with the stores.
            std::vector<AGraphicElement*> elements;
            elements.swap(stores.elements);
            for (AGraphicElement* handle : elements) {
                step();
                AddElement(handle);
            }
            std::erase_if(stores.nodes, [](const AGraphicNode* node) { return node->ElementCount() != 0; });
            added = std::move(elements);
        },
        [&] {
            closeDialog();
            Changed(kResumeUpdates | 4);
            return kit::FrameEnd::Propagate;
        });
    closeDialog();
    mesh_.InvalidateBounds(this);
    Changed(kResumeUpdates | 4);
    // Element lines past the header's count: what was read stays, and the
    // person is told of the rest.
    if (notRead > 0) datafiles::ReportLinesNotRead(notRead, static_cast<std::int64_t>(added.size()), "elements");
    return added;
}
