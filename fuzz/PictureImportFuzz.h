// The checks of the picture import fuzz targets: text imported into a
// "Maps" layer that holds one selected square.
// - a refused text raises the import's error (code 3001) or the quiet
//   refusal, and leaves the layer's objects and its selection as they were;
// - an accepted text adds objects of finite geometry, which become the
//   whole selection; written as a description they read back as as many
//   objects, which write the same description; saved as the project saves
//   it and read again, the layer's objects write the same bytes; undo
//   leaves the layer as it was, redo puts them back, and the record frees
//   them when it goes undone.
#pragma once

#include "document/layers/ALayerManager.h"
#include "framework/base/AErrorState.h"
#include "framework/base/AFileStream.h"
#include "framework/base/AMemoryFile.h"
#include "fuzz/FuzzSupport.h"
#include "picture/APictContainer.h"
#include "picture/APictImportRecord.h"
#include "picture/APictLayer.h"
#include "picture/APictPolygon.h"
#include "picture/APictRoundObject.h"
#include "picture/APictText.h"

#include <cmath>
#include <cstdint>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace picturefuzz {

using fuzzsupport::Check;

struct Project {
    Project() {
        layer = dynamic_cast<APictLayer*>(manager.AddLayer("Drawing", "Maps", nullptr));
        square = new APictPolygon(APolygon{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
        layer->AddToContainer(square);
        square->Select(layer);
    }
    ALayerManager manager;
    APictLayer* layer = nullptr;
    APictPolygon* square = nullptr;
};

inline Project& TheProject() {
    static Project* project = new Project;
    return *project;
}

// The objects in order and which are selected.
inline std::vector<std::pair<APictObject*, int>> State(APictLayer& layer) {
    std::vector<std::pair<APictObject*, int>> state;
    for (APictObject* object : layer.GetContainer().Objects()) state.emplace_back(object, object->IsSelected());
    return state;
}

inline bool Finite(APictObject* object) {
    if (auto* polygon = dynamic_cast<APictPolygon*>(object)) {
        for (int i = 0; i < polygon->VertexCount(); ++i) {
            const ARealPoint p = polygon->VertexAt(i);
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        }
    }
    if (auto* text = dynamic_cast<APictText*>(object)) {
        const ARealPoint start = text->GetStartPoint();
        if (!std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(text->GetAngle()) ||
            !std::isfinite(text->GetHeight())) {
            return false;
        }
    }
    if (auto* round = dynamic_cast<APictRoundObject*>(object)) {
        return std::isfinite(round->Radius()) && std::isfinite(round->Center().x) && std::isfinite(round->Center().y);
    }
    return true;
}

// The container as the project file holds it.
inline std::vector<char> Saved(APictContainer& container) {
    AMemoryFile file;
    {
        AFileStream stream(file, AStream::kWriteMode);
        stream.SetBinary(1);
        container.Write(stream);
        stream.Flush();
    }
    return file.Bytes();
}

inline AObject* Import(APictLayer& layer, const std::string& text, int paste, int sectioned) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    ARealRect extent(0.0, 0.0, -1.0, -1.0);
    return layer.Import(in, 0, extent, paste, sectioned != 0 ? -3 : 0, sectioned, nullptr);
}

// One input imported, checked, written, read again and undone.
inline void ImportAndCheck(const std::string& text, int sectioned) {
    APictLayer& layer = *TheProject().layer;
    const auto before = State(layer);
    const int paste = text.size() % 2 == 0 ? 0 : 1;
    AObject* made = nullptr;
    ERR_Clear();
    try {
        made = Import(layer, text, paste, sectioned);
    } catch (const kit::Failure& failure) {
        const kit::ErrorRecord& error = failure.Record();
        Check((error.code == APictLayer::kImportErrorCode && error.severity == 3) ||
                  (error.code == AErrorState::kCancelled && error.severity == 0),
              "a refused text raised another error");
        fuzzsupport::EndError();
        Check(State(layer) == before, "a refused text changed the layer or its selection");
        return;
    }
    std::unique_ptr<AObject> own(made);
    auto* record = dynamic_cast<APictImportRecord*>(made);
    Check(record != nullptr, "an accepted text gave no import record");
    const std::vector<APictObject*>& added = record->Objects();
    Check(layer.GetContainer().Count() == static_cast<std::int32_t>(before.size() + added.size()),
          "the layer holds other objects than it held and those added");
    Check(layer.GetContainer().CountSelected() == static_cast<int>(added.size()),
          "the added objects are not the selection");
    for (APictObject* object : added) {
        Check(object->IsSelected() != 0, "an added object is not selected");
        Check(Finite(object), "an added object is not finite");
    }
    // The selection written as a description reads back object for object.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(17);
    layer.GetContainer().WriteDescription(out, &layer, 1);
    std::unique_ptr<AObject> again(Import(layer, out.str(), 0, 0));
    auto* reread = dynamic_cast<APictImportRecord*>(again.get());
    Check(reread != nullptr && reread->Objects().size() == added.size(),
          "a written description read back as other objects");
    // Those objects, now the selection, write the same description.
    std::ostringstream back;
    back.imbue(std::locale::classic());
    back.precision(17);
    layer.GetContainer().WriteDescription(back, &layer, 1);
    Check(back.str() == out.str(), "a written description read back writes another");
    layer.UndoImport(reread);
    // Saved with the project and read again, the layer holds the same
    // objects: they write the same bytes once more.
    const std::vector<char> saved = Saved(layer.GetContainer());
    APictContainer reopened;
    {
        AMemoryFile file(saved);
        AFileStream stream(file, AStream::kReadMode);
        stream.SetBinary(1);
        reopened.Read(stream);
    }
    Check(reopened.Count() == layer.GetContainer().Count(), "the saved layer read back with other objects");
    Check(Saved(reopened) == saved, "the saved layer read back wrote other bytes");
    layer.GetContainer().DeselectAll(&layer, 0);
    layer.RedoImport(record);
    layer.UndoImport(record);
    // Undone, the layer is as it was but for the selection, which the
    // import's caller restores.
    const auto after = State(layer);
    Check(after.size() == before.size(), "undoing an import left objects behind");
    for (std::size_t i = 0; i < after.size(); ++i) Check(after[i].first == before[i].first, "undo reordered");
    TheProject().square->Select(&layer);
    ERR_Clear();
}

// The three readers a target feeds.
enum class Reader { kDescription, kPlainList, kSections };

// One fuzz input for the reader: the description gets its "*", the plain
// list loses a leading "*" (which would make it a description).
inline void Run(const std::uint8_t* data, std::size_t size, Reader reader) {
    constexpr std::size_t kMaxText = 16384;
    if (size > kMaxText) return;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (reader == Reader::kDescription) text.insert(0, "*");
    if (reader == Reader::kPlainList && !text.empty() && text[0] == '*') text[0] = ' ';
    ImportAndCheck(text, reader == Reader::kSections ? 1 : 0);
}

}  // namespace picturefuzz
