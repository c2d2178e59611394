/*
 * Keeps a drawing's layers under one root layer, tracks the current one, finds layers by name and
 * saves the whole to a stream. The current layer is held as sub-layer 0 of the root while
 * fCurrentPosition remembers its place in the list, so list indexes have to go through GetLayer.
 * fNames maps upper-case names to layers and must be kept in step whenever a layer is added,
 * renamed or deleted. Requests to discard expression trees are collected while a text is read and
 * worked off together when the outermost read ends.
 */
#include "document/layers/ALayerManager.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerBlockParser.h"
#include "document/layers/ALayerDescParser.h"
#include "document/layers/AParameterInfo.h"
#include "document/layers/Identifiers.h"
#include "document/layers/LayerTypeRegistry.h"
#include "expression/AExpression.h"
#include "framework/ADocument.h"
#include "framework/AScroller.h"
#include "framework/AToolManager.h"
#include "framework/base/AResourceParser.h"
#include "framework/base/AStream.h"
#include "kit/core/keys.h"
#include "kit/events/event.h"

#include <algorithm>
#include <cassert>
#include <unordered_set>

namespace {

// Runs during static initialisation, so that the factory is known by its tag. The tag has to equal
// the one StreamTag() returns.
const bool gRegistered = [] {
    RegisterStreamFactory([]() -> XSaveable* { return static_cast<XSaveable*>(new ALayerManager()); },
                          AStreamTag("LMgr"));
    return true;
}();

// The position of the layer among its parent's sub-layers; -1.
std::int32_t PhysicalIndex(const ALayer* parent, const ALayer* layer) {
    for (std::int32_t i = 0; i < parent->CountSubLayers(); ++i) {
        if (parent->GetSubLayer(i) == layer) return i;
    }
    return -1;
}

}  // namespace

ALayerManager::ALayerManager() = default;

ALayerManager::~ALayerManager() = default;

// --- The layer list ---

ALayer* ALayerManager::MakeRootLayer() {
    ALocalPoint origin{};
    if (fDrawingView != nullptr) fDrawingView->GetContentPartOrigin(origin);
    auto* root = new ALayer(fDocument, fDrawingView, origin, "Root", this);
    root->SetRoot(1);
    root->SetName("Root");
    root->SetUpRootFunctionContexts();
    return root;
}

// Creates the root on first use. A name already taken is not refused: its key then leads to the
// new layer, so a free name has to come from MakeUniqueLayerName beforehand.
ALayer* ALayerManager::AddLayer(const std::string& name, const std::string& typeName, ALayer*) {
    if (fRootLayer == nullptr) fRootLayer = MakeRootLayer();
    ALayer* layer = CreateLayerOfType(typeName, fRootLayer, this);
    fNames[UpperCaseKeyword(name)] = layer;
    layer->SetName(name);
    // Left out during a text read, since AddLayersFromText sends one notification for the whole
    // batch.
    if (fTextReads == 0) Changed(kLayerAdded);
    return layer;
}

// Relies on the parser adding layers at the end of the list, from where they are moved behind the
// anchor if one is given. fTextReads counts nested reads, and the outermost one works off the held
// invalidations, after success as after an exception.
void ALayerManager::AddLayersFromText(const std::string& text, ALayer* anchor) {
    const std::int32_t before = CountLayers();
    ALayerDescParser parser(this);
    AResourceParser reader(parser);
    ++fTextReads;
    try {
        reader.ParseText(text, this);
    } catch (...) {
        // The layers added before the failure stay, and are told.
        if (--fTextReads == 0) {
            InvalidateHeldReferences();
            if (CountLayers() > before) Changed(kLayersChanged);
        }
        throw;
    }
    if (--fTextReads == 0) InvalidateHeldReferences();
    if (anchor == nullptr) {
        Changed(kLayersChanged);
        return;
    }
    // With 5 layers before, 2 added and the anchor at index 1, layers 5 and 6 move behind layer 1.
    // MoveLayers sends the notification itself.
    const std::int32_t added = CountLayers() - before;
    MoveLayers(before, added, IndexOfLayer(anchor));
}

// Parses into a copy of the layer's information, so a text that throws never reaches
// AssignLayerInfo.
void ALayerManager::ApplyLayerText(const std::string& text, ALayer* layer, std::int32_t insertPosition) {
    ALayerInfo info(layer->GetLayerInfoConst());
    ALayerBlockParser parser(this, insertPosition);
    AResourceParser reader(parser);
    reader.ParseText(text, &info);
    parser.ResolveLayers(info);
    layer->AssignLayerInfo(info, 0);
}

std::int32_t ALayerManager::CountLayers() const {
    return fRootLayer != nullptr ? static_cast<std::uint16_t>(fRootLayer->CountSubLayers()) : 0;
}

// Turns a list index into a position under the root, where the layers ahead of the current one's
// place are shifted up by one. For a list A B C D with C current, fCurrentPosition is 2 and the
// root holds C A B D: index 1 reads sub-layer 2 (B), index 2 reads 0 (C) and index 3 reads 3 (D).
ALayer* ALayerManager::GetLayer(std::int32_t index) const {
    if (fRootLayer == nullptr || index < 0) return nullptr;
    if (index == fCurrentPosition) return fRootLayer->GetSubLayer(0);
    return fRootLayer->GetSubLayer(index < fCurrentPosition ? index + 1 : index);
}

std::int32_t ALayerManager::IndexOfLayer(const ALayer* layer) const {
    const std::int32_t count = CountLayers();
    for (std::int32_t i = 0; i < count; ++i) {
        if (GetLayer(i) == layer) return i;
    }
    return -1;
}

// Never returns start itself. A positive direction looks after it, a negative one before it, and 0
// tries after it first and then before. With four selectable layers, start 3 and direction 0 give
// 2. Start -1 with direction 1 covers the whole list; a result of -1 means none was found.
std::int32_t ALayerManager::FindSelectableLayer(std::int32_t start, std::int32_t direction, int visibleOnly) const {
    auto selectable = [&](std::int32_t index) {
        const ALayer* layer = GetLayer(index);
        return layer != nullptr && layer->GetLayerInfoConst().Kind().selectable &&
               (visibleOnly == 0 || layer->IsVisible() != 0);
    };
    const std::int32_t count = CountLayers();
    if (direction >= 0) {
        for (std::int32_t i = std::max(start + 1, 0); i < count; ++i) {
            if (selectable(i)) return i;
        }
    }
    if (direction <= 0) {
        for (std::int32_t i = std::min(start, count) - 1; i >= 0; --i) {
            if (selectable(i)) return i;
        }
    }
    return -1;
}

// The old current layer goes back to its remembered place before the new one is looked up, because
// only then do positions under the root equal list indexes. Passing the layer that is already
// current activates it anew. Null leaves no current layer and fCurrentPosition at 0, so that
// GetLayer maps each index to itself.
void ALayerManager::SetCurrentLayer(ALayer* layer) {
    if (fRootLayer == nullptr) return;
    if (fCurrentLayer != nullptr) {
        fCurrentLayer->Deactivate();
        fRootLayer->MoveSubLayer(fCurrentLayer, fCurrentPosition);
    }
    fCurrentLayer = layer;
    fCurrentPosition = 0;
    if (layer != nullptr) {
        fCurrentPosition = std::max(PhysicalIndex(fRootLayer, layer), 0);
        fRootLayer->MoveSubLayer(layer, 0);
        layer->Activate();
        if (fToolManager != nullptr) fToolManager->SetEnabledTools(layer->GetLayerInfoConst().GetTypeName(), layer);
    }
    fRootLayer->Changed(1);
    Changed(kCurrentLayerChanged);
    if (layer != nullptr && layer->IsVisible() != 0) layer->InvalidateAll();
}

void ALayerManager::ForgetRootLayer() {
    fRootLayer = nullptr;
    fCurrentLayer = nullptr;
    fCurrentPosition = 0;
    fNames.clear();
}

// The manager lets go of the tree first, so its own pointers and names do not lead to layers that
// are being deleted.
void ALayerManager::DeleteLayerTree() {
    ALayer* root = fRootLayer;
    ForgetRootLayer();
    if (root != nullptr) DeleteLayer(root);
}

void ALayerManager::DeleteLayer(ALayer* layer) {
    std::vector<ALayer*> layers{layer};
    // The list grows while it is walked, each layer adding its sub-layers at the end, until the
    // whole tree is gathered. An index is used because push_back may move the storage.
    for (std::size_t i = 0; i < layers.size(); ++i) {
        for (std::int32_t j = 0; j < layers[i]->CountSubLayers(); ++j) layers.push_back(layers[i]->GetSubLayer(j));
    }
    // Expressions can refer to one another across layers, so they go while every layer of the tree
    // still exists.
    for (ALayer* each : layers) each->DeleteParameterExpressions();
    delete layer;
}

// --- Names ---

bool ALayerManager::HasLayerNamed(const std::string& name) const { return fNames.contains(UpperCaseKeyword(name)); }

ALayer* ALayerManager::FindLayerByName(const std::string& name) const {
    const auto found = fNames.find(UpperCaseKeyword(name));
    return found != fNames.end() ? found->second : nullptr;
}

// A free, valid name comes back as it is; otherwise the number at its end counts on. Map gives
// Map1, Map9 gives Map10, and Map007 gives Map8, as the zeros belong to the number. The name is
// not reserved.
std::string ALayerManager::MakeUniqueLayerName(const std::string& name) const {
    std::string unique = name;
    if (!IsValidIdentifier(unique)) MakeValidIdentifier(unique);
    if (!HasLayerNamed(unique)) return unique;
    std::size_t stem = unique.size();
    while (stem > 1 && unique[stem - 1] >= '0' && unique[stem - 1] <= '9') --stem;
    // Long runs of digits count from their last nine.
    const std::size_t digits = std::min<std::size_t>(unique.size() - stem, 9);
    // For A1234567890 the base is A and the count starts from 234567890, so the first candidate is
    // A234567891.
    std::int64_t n = digits == 0 ? 0 : std::stoll(unique.substr(unique.size() - digits));
    const std::string base = unique.substr(0, stem);
    std::string candidate;
    do {
        candidate = base + std::to_string(++n);
    } while (HasLayerNamed(candidate));
    return candidate;
}

// Has to run while the layer still carries its old name, as the key to remove is made from
// GetName(). Erasing before inserting lets a change of case alone keep its entry.
void ALayerManager::RenameLayer(ALayer* layer, const std::string& newName) {
    // Only the layer's own key moves: a new layer still without a name must
    // not take over the key of another layer's name.
    const auto found = fNames.find(UpperCaseKeyword(layer->GetName()));
    if (found == fNames.end() || found->second != layer) return;
    fNames.erase(found);
    fNames[UpperCaseKeyword(newName)] = layer;
}

// With destroy 0 just the name leaves the index. Otherwise references to the layer are redirected,
// another layer becomes current if needed, and the layer is deleted. Returns 0, before anything
// has changed, when the layer serves as a domain or density layer and reassign is 0.
std::int32_t ALayerManager::RemoveLayer(ALayer* layer, const std::string& name, int reassign, int destroy) {
    if (destroy == 0) {
        fNames.erase(UpperCaseKeyword(name));
        return 1;
    }
    const std::vector<ALayer*> layers = AllLayers();
    auto* removed = static_cast<XLayerInfoOwner*>(layer);
    // Information and domain layers serve others as domain or density layer.
    XLayerInfoOwner* domainReplacement = nullptr;
    XLayerInfoOwner* densityReplacement = nullptr;
    const ALayerInfo& info = layer->GetLayerInfoConst();
    if (info.HasContourValues() != 0) {
        // The first other layer with contour values decides, so at most one replacement is set.
        // The other stays null, and references of that kind are cleared below.
        for (std::int32_t i = 0; i < CountLayers(); ++i) {
            ALayer* other = GetLayer(i);
            if (other == layer || other->GetLayerInfoConst().HasContourValues() == 0) continue;
            if (other->GetLayerInfoConst().Kind().outlinesDomain) {
                domainReplacement = other;
            } else {
                densityReplacement = other;
            }
            break;
        }
    }
    for (ALayer* other : layers) {
        const ALayerInfo& otherInfo = other->GetLayerInfoConst();
        if ((otherInfo.GetDomainLayer() == removed || otherInfo.GetDensityLayer() == removed) && reassign == 0) {
            return 0;
        }
    }
    for (ALayer* other : layers) {
        ALayerInfo& otherInfo = other->GetLayerInfo();
        if (otherInfo.GetDomainLayer() == removed) otherInfo.SetDomainLayer(domainReplacement);
        if (otherInfo.GetDensityLayer() == removed) otherInfo.SetDensityLayer(densityReplacement);
    }

    const std::int32_t index = IndexOfLayer(layer);
    if (layer == fCurrentLayer) {
        std::int32_t chosen = FindSelectableLayer(index, 0, 0);
        // With no selectable layer left, a neighbour is taken: the one before, or index 1 when the
        // first layer goes.
        if (chosen < 0) chosen = index > 0 ? index - 1 : 1;
        ALayer* next = GetLayer(chosen);
        if (next == layer) next = nullptr;
        if (next != nullptr) next->SetVisible(1);
        SetCurrentLayer(next);
    } else if (layer->IsVisible() != 0 && layer->IsEmpty() == 0) {
        InvalidateDrawing();
    }
    // Removing a layer ahead of the current one moves its place up: with the current layer at 3,
    // removing index 1 leaves it at 2.
    if (index >= 0 && index < fCurrentPosition) --fCurrentPosition;
    // Finds the layer through fNames and reads its parameters, so it has to precede the erasing
    // and the deletion.
    InvalidateReferences(layer->GetName(), nullptr, 1);
    fNames.erase(UpperCaseKeyword(name));
    // A layer entered under another key goes from the index too.
    std::erase_if(fNames, [layer](const auto& entry) { return entry.second == layer; });
    if (ALayer* parent = layer->GetParentLayer()) parent->RemoveSubLayer(layer);
    DeleteLayer(layer);
    Changed(kLayersChanged);
    return 1;
}

void ALayerManager::MoveLayers(std::int32_t first, std::int32_t count, std::int32_t target) {
    if (fRootLayer == nullptr) return;
    ALayer* current = fCurrentLayer;
    // With the first layer current, list indexes and positions under the root agree during the
    // loop. The layer that was current is set again at the end.
    SetCurrentLayer(GetLayer(0));
    // Towards the front both indexes advance: first 5, count 2 and target 1 move 5 to 2, then 6 to
    // 3. Towards the end both stay, since the next layer slides into the vacated index.
    const std::int32_t step = first > target ? 1 : 0;
    std::int32_t from = first;
    std::int32_t to = target;
    for (std::int32_t i = 0; i < count; ++i) {
        if (ALayer* layer = fRootLayer->GetSubLayer(from)) fRootLayer->MoveSubLayer(layer, to + 1);
        from += step;
        to += step;
    }
    SetCurrentLayer(current);
    Changed(kLayersChanged);
}

// Makes expressions that refer to the name discard their trees. A null owner means the name is a
// layer's: the call is then repeated for its parameters, each with its own expression as owner.
void ALayerManager::InvalidateReferences(const std::string& name, void* owner, int qualified) {
    if (owner == nullptr) {
        ALayer* layer = FindLayerByName(name);
        if (layer == nullptr) return;
        const ALayerInfo& info = layer->GetLayerInfoConst();
        for (std::int32_t i = 0; i < info.CountParameters(ALayerInfo::kAllKinds); ++i) {
            const AParameterInfo* parameter = info.GetParameter(ALayerInfo::kAllKinds, i);
            InvalidateReferences(parameter->GetName(), parameter->GetExpression(), 1);
        }
        return;
    }
    const std::string text = qualified != 0 ? "." + name : name;
    // During a text read the request is just noted, so that InvalidateHeldReferences can handle
    // them all in one pass over the layers instead of one pass each.
    if (fTextReads > 0) {
        fHeldInvalidations.emplace_back(text, owner);
        return;
    }
    for (const auto& [key, layer] : fNames) {
        const ALayerInfo& info = layer->GetLayerInfoConst();
        for (std::int32_t i = 0; i < info.CountParameters(ALayerInfo::kAllKinds); ++i) {
            AExpression* expression = info.GetParameter(ALayerInfo::kAllKinds, i)->GetExpression();
            if (expression != nullptr && expression->RefersTo(text, owner, 1) != 0) expression->DiscardTree();
        }
    }
}

void ALayerManager::InvalidateHeldReferences() {
    std::vector<std::pair<std::string, void*>> held = std::move(fHeldInvalidations);
    fHeldInvalidations.clear();
    // Sorting brings equal requests together, so that unique leaves each pair of text and owner
    // once.
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    if (held.empty()) return;
    // Only a held tree can refer to anything: expressions read with the
    // text have none yet, so this stays one pass over the layers.
    for (const auto& [key, layer] : fNames) {
        const ALayerInfo& info = layer->GetLayerInfoConst();
        const std::int32_t count = info.CountParameters(ALayerInfo::kAllKinds);
        for (std::int32_t i = 0; i < count; ++i) {
            AExpression* expression = info.GetParameter(ALayerInfo::kAllKinds, i)->GetExpression();
            if (expression == nullptr || expression->HasTree() == 0) continue;
            for (const auto& [text, owner] : held) {
                if (expression->RefersTo(text, owner, 1) != 0) {
                    expression->DiscardTree();
                    // The tree is gone, so the remaining requests have nothing left to match in
                    // this expression.
                    break;
                }
            }
        }
    }
}

// --- Drawing and visibility ---

void ALayerManager::InvalidateDrawing() {
    if (fDrawingView != nullptr) fDrawingView->InvalidateContent();
}

void ALayerManager::RefreshColoredLayers() {
    for (std::int32_t i = 0; i < CountLayers(); ++i) {
        ALayer* layer = GetLayer(i);
        if (layer != nullptr && layer->IsColoredByParameter() != 0 && !layer->GetColoringParameterName().empty()) {
            layer->Changed(1);
        }
    }
}

void ALayerManager::ClearLayerMark(const std::string& name) {
    if (ALayer* layer = FindLayerByName(name)) layer->GetLayerInfo().SetMark(0);
}

void ALayerManager::SetLayerMark(const std::string& name) {
    if (ALayer* layer = FindLayerByName(name)) layer->GetLayerInfo().SetMark(1);
}

bool ALayerManager::IsLayerNamedVisible(const std::string& name) const {
    const ALayer* layer = FindLayerByName(name);
    return layer != nullptr && layer->IsVisible() != 0;
}

void ALayerManager::SetLayerVisible(ALayer* layer, int visible) {
    layer->SetVisible(visible != 0 ? 1 : 0);
    layer->Changed(1);
    Changed(kVisibilityChanged);
}

void ALayerManager::ShowAllLayers() {
    for (std::int32_t i = 0; i < CountLayers(); ++i) {
        GetLayer(i)->SetVisible(1);
        GetLayer(i)->Changed(1);
    }
    Changed(kVisibilityChanged);
}

// Without a current layer this hides the whole list. The current layer is skipped, not shown, so a
// hidden one stays hidden.
void ALayerManager::HideOtherLayers() {
    for (std::int32_t i = 0; i < CountLayers(); ++i) {
        ALayer* layer = GetLayer(i);
        if (layer == fCurrentLayer) continue;
        layer->SetVisible(0);
        layer->Changed(1);
    }
    Changed(kVisibilityChanged);
}

// Passes over hidden layers unless Shift is held. The result tells whether another visible layer
// lies further on, not whether the step succeeded. With A current, B hidden and C visible, the
// step lands on C and returns false; with Shift it lands on B and returns true.
bool ALayerManager::SelectNeighbour(std::int32_t direction) {
    const std::int32_t start = fCurrentPosition;
    const int visibleOnly = (EVENT_KbUserGetMods() & kit::kModShift) == 0 ? 1 : 0;
    const std::int32_t found = FindSelectableLayer(start, direction, visibleOnly);
    if (found >= 0) {
        ALayer* layer = GetLayer(found);
        // Has to precede SetCurrentLayer, which invalidates the layer just when it is visible.
        layer->SetVisible(1);
        SetCurrentLayer(layer);
        InvalidateDrawing();
    }
    const std::int32_t further = FindSelectableLayer(found >= 0 ? found : start, direction, 1);
    return further >= 0;
}

bool ALayerManager::SelectPreviousLayer() { return SelectNeighbour(-1); }

bool ALayerManager::SelectNextLayer() { return SelectNeighbour(1); }

void ALayerManager::AttachLayers(ADocument* document, AScroller* drawingView) {
    fDocument = document;
    fDrawingView = drawingView;
    if (fRootLayer == nullptr) return;
    fRootLayer->Attach(document, drawingView);
    // Setting the same layer again deactivates it and activates it with the new document and view
    // in place.
    SetCurrentLayer(fCurrentLayer);
}

// --- The layers dialog ---

void ALayerManager::FillLayerInfoList(ALayerInfoPtrBlock& list, std::int32_t& current) {
    list.clear();
    // Counted from 1, unlike list indexes, and left at 1 when no layer is current.
    current = 1;
    for (std::int32_t i = 0; i < CountLayers(); ++i) {
        ALayer* layer = GetLayer(i);
        auto copy = std::make_unique<ALayerInfo>(layer->GetLayerInfoConst());
        // The owner ties the copy to its layer; ApplyLayerInfoList creates a new layer for an
        // entry without one.
        copy->SetOwner(layer);
        list.push_back(std::move(copy));
        if (layer == fCurrentLayer) current = i + 1;
    }
}

// Rebuilds the root's sub-layers in the order of the list: all are taken out, those without an
// entry are deleted, the others are added again, and entries without a layer get a new one. New
// entries are written to as well, receiving their owner and missing details.
void ALayerManager::ApplyLayerInfoList(ALayerInfoPtrBlock& list, std::int32_t updateFlags, int redraw) {
    if (fRootLayer == nullptr) fRootLayer = MakeRootLayer();
    if (fCurrentLayer != nullptr) fCurrentLayer->Deactivate();
    // The old current layer need not return to its place, as the order is rebuilt. Position 0
    // keeps list indexes equal to positions under the root meanwhile.
    fCurrentLayer = nullptr;
    fCurrentPosition = 0;
    // The layers the list keeps, looked up once each rather than the list
    // searched for every layer.
    std::unordered_set<const XLayerInfoOwner*> listed;
    listed.reserve(list.size());
    for (const auto& entry : list) listed.insert(entry->GetOwner());
    // Runs backwards so that a removal does not shift the layers still to be visited.
    for (std::int32_t i = fRootLayer->CountSubLayers() - 1; i >= 0; --i) {
        ALayer* layer = fRootLayer->GetSubLayer(i);
        fRootLayer->RemoveSubLayer(layer);
        if (!listed.contains(static_cast<const XLayerInfoOwner*>(layer))) {
            layer->NotifyChanged();
            std::erase_if(fNames, [layer](const auto& entry) { return entry.second == layer; });
            DeleteLayer(layer);
        }
    }
    ALayer* chosen = nullptr;
    for (auto& entry : list) {
        auto* layer = dynamic_cast<ALayer*>(entry->GetOwner());
        const std::string key = UpperCaseKeyword(entry->GetName());
        if (layer == nullptr) {
            layer = CreateLayerOfType(entry->GetTypeName(), fRootLayer, this);
            // Drops the expressions the layer was created with before the entry's information is
            // assigned below.
            layer->DeleteParameterExpressions();
            fNames[key] = layer;
            entry->SetOwner(layer);
            const ALayerInfo& fresh = layer->GetLayerInfoConst();
            // Completes the entry before AssignLayerInfo uses it. The template text is filled in
            // just where the entry has none, but a search request of the new layer replaces the
            // entry's.
            if (entry->GetTemplateText().empty()) entry->SetTemplateText(fresh.GetTemplateText());
            if (fresh.GetSearchRequest() != nullptr) entry->SetSearchRequest(*fresh.GetSearchRequest());
        } else {
            if (!fNames.contains(key)) fNames[key] = layer;
            fRootLayer->AddSubLayer(layer);
        }
        if (entry->GetCurrentMark() != 0) chosen = layer;
        fNames[key] = layer;
        layer->AssignLayerInfo(*entry, updateFlags);
        layer->BindParameterList();
    }
    // A list without a current mark: the first selectable layer.
    if (chosen == nullptr) {
        std::int32_t index = FindSelectableLayer(-1, 1, 0);
        chosen = GetLayer(index >= 0 ? index : 0);
    }
    SetCurrentLayer(chosen);
    if (redraw != 0) {
        fRootLayer->Changed(2);
    }
    Changed(kCurrentLayerChanged);
}

// Layer parameters are asked for with every cellKind; 1 adds those of nodes, 2 those of the cell
// kind given by the layer's type.
void ALayerManager::DescribeParameters(ALayer* layer, std::int32_t cellKind, std::vector<AParameterEntry>& list) {
    list.clear();
    const ALayerInfo& info = layer->GetLayerInfoConst();
    std::int32_t mask = AParameterInfo::kLayerKind;
    if (cellKind == 1) mask = AParameterInfo::kLayerKind | AParameterInfo::kNodeKind;
    if (cellKind == 2) {
        mask = AParameterInfo::kLayerKind | info.Kind().cellKind;
    }
    for (std::int32_t i = 0; i < info.CountParameters(ALayerInfo::kAllKinds); ++i) {
        const AParameterInfo* parameter = info.GetParameter(ALayerInfo::kAllKinds, i);
        if (!parameter->MatchesKind(mask)) continue;
        AParameterEntry entry;
        entry.expression = parameter->GetExpression();
        entry.lockFlags = parameter->GetLockFlags();
        entry.name = parameter->GetName();
        entry.units = parameter->GetUnits();
        entry.handler = parameter->GetHandler();
        list.push_back(std::move(entry));
    }
}

// Goes depth first, each layer ahead of its own sub-layers; the parent itself is not added.
void ALayerManager::CollectLayers(ALayer* parent, std::vector<ALayer*>& layers) const {
    for (std::int32_t i = 0; i < parent->CountSubLayers(); ++i) {
        ALayer* layer = parent->GetSubLayer(i);
        if (layer == nullptr) continue;
        layers.push_back(layer);
        CollectLayers(layer, layers);
    }
}

// Keeps the current layer at its place in the list, while AllLayers follows the order under the
// root. For a list A B C with C current, this starts from A and AllLayers from C.
std::vector<ALayer*> ALayerManager::LayersInOrder() const {
    std::vector<ALayer*> layers;
    for (std::int32_t i = 0; i < CountLayers(); ++i) {
        ALayer* layer = GetLayer(i);
        if (layer == nullptr) continue;
        layers.push_back(layer);
        CollectLayers(layer, layers);
    }
    return layers;
}

std::vector<ALayer*> ALayerManager::AllLayers() const {
    std::vector<ALayer*> layers;
    if (fRootLayer != nullptr) CollectLayers(fRootLayer, layers);
    return layers;
}

// --- Stream ---

void ALayerManager::Write(AStream& stream) {
    // The order of the fields has to match Read. The position is saved as well because the root
    // holds the current layer at 0, which no longer shows its place in the list.
    WriteObjectRef(stream, fRootLayer != nullptr ? fRootLayer->Saveable() : nullptr);
    WriteObjectRef(stream, fCurrentLayer != nullptr ? fCurrentLayer->Saveable() : nullptr);
    stream.WriteInt(fCurrentPosition);
    stream.WriteShort(static_cast<std::int16_t>(fNames.size()));
    for (const auto& [key, layer] : fNames) {
        stream.WriteString(key);
        WriteObjectRef(stream, layer->Saveable());
    }
}

// Fills the fields without activating the current layer; AttachLayers does that by setting it
// again.
void ALayerManager::Read(AStream& stream) {
    ReadOwnedObjectRef(stream, fRootLayer);
    ReadObjectRef(stream, fCurrentLayer);
    stream.ReadInt(fCurrentPosition);
    std::int16_t count = 0;
    stream.ReadShort(count);
    fNames.clear();
    for (std::int16_t i = 0; i < count; ++i) {
        std::string key;
        ALayer* layer = nullptr;
        stream.ReadString(key);
        ReadObjectRef(stream, layer);
        // Null references get no entry, so loops over fNames can use the layers unchecked.
        if (layer != nullptr) fNames[UpperCaseKeyword(key)] = layer;
    }
}

AStreamTag ALayerManager::StreamTag() const { return AStreamTag("LMgr"); }

// --- Layer types ---

bool ALayerManager::IsRootName(const std::string& name) { return name == "Root"; }

std::string ALayerManager::GetTypeDisplayName(const std::string& typeName) const {
    const ALayerTypeInfo* info = FindLayerType(typeName);
    return info != nullptr ? info->displayName : std::string();
}

// Compares exactly, case included, and returns an empty string when no type matches.
std::string ALayerManager::TypeNameFromDisplayName(const std::string& displayName) const {
    for (const auto& [name, info] : LayerTypes()) {
        if (info->displayName == displayName) return name;
    }
    return std::string();
}

bool ALayerManager::HasTypeCommandTable(const std::string& typeName) const {
    const ALayerTypeInfo* info = FindLayerType(typeName);
    return info != nullptr && info->commandTable != nullptr;
}

// An unknown type, a type without a table or a negative index gives null. The upper end is left to
// the caller, who has to keep the index within the table.
AMenuCommandInfo* ALayerManager::GetTypeCommandInfo(const std::string& typeName, std::int32_t index) const {
    const ALayerTypeInfo* info = FindLayerType(typeName);
    if (info == nullptr || info->commandTable == nullptr || index < 0) return nullptr;
    return info->commandTable[index];
}

// Lists display names, which TypeNameFromDisplayName turns back into type names.
void ALayerManager::ListLayerTypeNames(AStringBlock& names) const {
    names.Clear();
    for (const auto& [name, info] : LayerTypes()) names.InsertAt(info->displayName);
}
