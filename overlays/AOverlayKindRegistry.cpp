/*
 * Keeps a map from kind names to records and builds overlays from it. Registration also enters a
 * kind's chart name with the picture description's readers, so a chart block found there comes
 * back through ReadChartEntry to ReadChartBlock. That function finds the record by chart name,
 * makes the overlay, lets the kind's parser fill it and wraps it in a frame. The map holds plain
 * pointers, so a record has to outlive its entry.
 */
#include "overlays/AOverlayKindRegistry.h"

#include "framework/base/AResourceParser.h"
#include "overlays/AOverlay.h"
#include "overlays/APictChartParser.h"
#include "picture/APictChartReaderRegistry.h"
#include "picture/APictLayer.h"
#include "picture/APictPostProc.h"

#include <memory>

namespace {

// Made on first use and never freed: kinds register during static
// initialisation, in any order of the units.
AOverlayKindMap& Registry() {
    static auto* registry = new AOverlayKindMap;
    return *registry;
}

// A chart entry of a picture description, read by its kind.
APictObject* ReadChartEntry(APictLayer& layer, const std::string& chartName, const std::string& body,
                            AResourceParser&) {
    return ReadChartBlock(chartName, body, &layer);
}

}  // namespace

int RegisterOverlayKind(AOverlayKindRecord* record) {
    // A null record is skipped but still answers 1, as the result only serves to initialise a
    // static.
    if (record == nullptr) return 1;
    Registry()[record->kindName] = record;
    // The picture description reads the kind's charts from now on.
    if (!record->chartName.empty()) RegisterPictChartReader(record->chartName, &ReadChartEntry);
    return 1;
}

const AOverlayKindRecord* FindOverlayKind(const std::string& kindName) {
    const AOverlayKindMap& registry = Registry();
    // Looked up with find because operator[] would add a null record for each unknown name.
    auto found = registry.find(kindName);
    return found != registry.end() ? found->second : nullptr;
}

bool AOverlayKindAvailable(const std::string& kindName, APictLayer* layer) {
    const AOverlayKindRecord* record = FindOverlayKind(kindName);
    if (record == nullptr) return false;
    return record->available == nullptr || record->available(layer);
}

std::string AOverlayKindNeeds(const std::string& kindName) {
    const AOverlayKindRecord* record = FindOverlayKind(kindName);
    return record != nullptr ? record->needs : std::string();
}

void ListOverlayKinds(std::vector<std::string>& names) {
    for (const auto& [name, record] : Registry()) names.push_back(name);
}

AOverlay* NewOverlayOfKind(const std::string& kindName, ALayer* layer) {
    const AOverlayKindRecord* record = FindOverlayKind(kindName);
    if (record == nullptr || record->factory == nullptr) return nullptr;
    AOverlay* overlay = record->factory();
    if (overlay != nullptr) overlay->SetLayer(layer);
    return overlay;
}

APictPostProc* NewPictPostProcForOverlay(ALayer* layer, AOverlay* overlay) {
    const ARealRect rect = overlay != nullptr ? overlay->GetBoundRect() : ARealRect(0.0, 0.0, 0.0, 0.0);
    return new APictPostProc(layer, overlay, rect);
}

const AOverlayKindRecord* FindOverlayKindByChartName(const std::string& keyword) {
    const std::string wanted = UpperCaseKeyword(keyword);
    for (const auto& [name, record] : Registry()) {
        // Kinds are tried in order of kind name, so the first wins if two share a chart name. An
        // empty keyword matches a kind registered without one.
        if (record != nullptr && UpperCaseKeyword(record->chartName) == wanted) return record;
    }
    return nullptr;
}

APictPostProc* ReadChartBlock(const std::string& keyword, const std::string& body, ALayer* layer) {
    const AOverlayKindRecord* record = FindOverlayKindByChartName(keyword);
    if (record == nullptr) return nullptr;
    std::unique_ptr<AOverlay> overlay(NewOverlayOfKind(record->kindName, layer));
    if (!overlay) return nullptr;
    std::unique_ptr<APictChartParser> parser(overlay->NewChartParser());
    {
        // The reader works through the parser, so its scope ends before the parser's results are
        // asked for.
        AResourceParser reader(*parser);
        reader.ParseText(body, overlay.get());
    }
    // The frame takes its rectangle from the overlay's bounds, so the body must be parsed before
    // this. Until the release, an early return or an exception frees the overlay.
    APictPostProc* frame = NewPictPostProcForOverlay(layer, overlay.release());
    if (parser->HasExtraInfo()) frame->SetExtraInfo(parser->GetExtraInfo());
    if (parser->HasColor()) frame->SetColorIndex(parser->GetColor());
    return frame;
}

AOverlayKindMap SavedOverlayKinds() { return Registry(); }

// Puts back the map alone: the records are shared, not copied, and chart readers registered in the
// meantime are not withdrawn here.
void RestoreOverlayKinds(const AOverlayKindMap& saved) { Registry() = saved; }
