// The layers of a project: the manager owns the tree of layers under the
// invisible root layer "Root", keeps an index of the layers by upper-cased
// name and the current layer, creates layers by type name through the
// registry of layer kinds and answers every question about a type name.
//
// The current layer always sits first among the root's sub-layers; the
// current position remembers where it came from, and every index the manager
// takes or answers counts in the logical order, as if the current layer had
// never moved.
//
// Saved under "LMgr": the root (and through it the tree), the current layer,
// the current position and the name index in key order.
#pragma once

#include "framework/base/ABlock.h"
#include "framework/base/AObject.h"
#include "framework/base/GeneralValue.h"
#include "framework/base/XSaveable.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ADataHandler;
class ADocument;
class AExpression;
class ALayer;
class ALayerInfo;
class AScroller;
class AToolManager;
struct AMenuCommandInfo;

// The layers dialog's list: copies of the layers' information, each linked
// to its layer (no link: a new layer).
using ALayerInfoPtrBlock = std::vector<std::unique_ptr<ALayerInfo>>;

// A parameter as the override value editing shows it.
struct AParameterEntry {
    AExpression* expression = nullptr;
    std::int32_t lockFlags = 0;
    GeneralValue first;
    GeneralValue second;
    std::int32_t word1 = 0;
    std::int32_t word2 = 0;
    std::int32_t flag = 1;
    std::string name;
    std::string units;
    ADataHandler* handler = nullptr;
};

class ALayerManager : public AObject, public XSaveable {
public:
    // Change codes sent to the dependents.
    static constexpr std::int32_t kLayerAdded = 0;
    static constexpr std::int32_t kLayersChanged = 5202;
    static constexpr std::int32_t kVisibilityChanged = 5203;
    static constexpr std::int32_t kCurrentLayerChanged = 5204;

    ALayerManager();
    // The root layer is not deleted here: it belongs to the view tree.
    ~ALayerManager() override;
    ALayerManager(const ALayerManager&) = delete;
    ALayerManager& operator=(const ALayerManager&) = delete;

    void Update(std::int32_t, AObject*, AChangeData) override {}

    // --- The layer list ---
    // A new layer of the type directly under the root (made on first use),
    // entered under its upper-cased name.  The parent is not used.
    virtual ALayer* AddLayer(const std::string& name, const std::string& typeName, ALayer* parent);
    // The layers of a layer description text, appended; with an anchor they
    // move right behind it.
    virtual void AddLayersFromText(const std::string& text, ALayer* anchor);
    // One layer block read into the layer's information; new parameters
    // land behind the insert position (see ALayerBlockParser).
    virtual void ApplyLayerText(const std::string& text, ALayer* layer, std::int32_t insertPosition);
    // The root's sub-layer count, as an unsigned 16-bit number.
    virtual std::int32_t CountLayers() const;
    // By logical index; null outside the list.
    virtual ALayer* GetLayer(std::int32_t index) const;
    // The logical index of the layer among the root's sub-layers; -1.
    std::int32_t IndexOfLayer(const ALayer* layer) const;
    // A layer that is not a group (and, with visibleOnly, is visible):
    // direction 1 searches after start, -1 before it, 0 after and then
    // before.  -1 when none.
    virtual std::int32_t FindSelectableLayer(std::int32_t start, std::int32_t direction, int visibleOnly) const;
    virtual ALayer* GetCurrentLayer() const { return fCurrentLayer; }
    virtual std::int32_t GetCurrentPosition() const { return fCurrentPosition; }
    // Null leaves no current layer.
    virtual void SetCurrentLayer(ALayer* layer);
    virtual ALayer* GetRootLayer() const { return fRootLayer; }
    // Forgets the root, the current layer and the names without deleting
    // anything.
    void ForgetRootLayer();
    // Deletes the root and every layer under it, with the default
    // expressions of their parameters, and forgets them.
    void DeleteLayerTree();
    // Deletes the layer and its sub-layers with the default expressions of
    // their parameters (the parameter lists own them).
    static void DeleteLayer(ALayer* layer);

    // --- Names ---
    virtual bool HasLayerNamed(const std::string& name) const;
    virtual ALayer* FindLayerByName(const std::string& name) const;
    // A valid name that no layer has: the name repaired, then with the
    // number at its end counted up.
    virtual std::string MakeUniqueLayerName(const std::string& name) const;
    // Re-keys the layer under the new name when its present name is its
    // key; the layer's name itself is the caller's to set.
    virtual void RenameLayer(ALayer* layer, const std::string& newName);
    // With destroy off only the name's key goes (1).  With destroy on the
    // layer is removed and deleted (1), unless it serves another layer as
    // domain or density layer and reassign is off (0, nothing changed).
    virtual std::int32_t RemoveLayer(ALayer* layer, const std::string& name, int reassign, int destroy);
    // Moves `count` layers from logical index `first` behind `target`; the
    // first layer stays first.
    virtual void MoveLayers(std::int32_t first, std::int32_t count, std::int32_t target);
    // Drops the parse trees of the expressions that refer to a name that
    // goes away: without owner the name is a layer's and every parameter of
    // it counts; with an owner the name (with "." in front when qualified)
    // is looked for in every parameter's expression.  The owner is the
    // item's identity in those expressions: a parameter's expression or a
    // global variable's record.
    virtual void InvalidateReferences(const std::string& name, void* owner, int qualified);

    // --- Drawing and visibility ---
    // The drawing view's drawing part is drawn again.
    virtual void InvalidateDrawing();
    // Layers coloured by a parameter are recomputed.
    virtual void RefreshColoredLayers();
    virtual void ClearLayerMark(const std::string& name);
    virtual void SetLayerMark(const std::string& name);
    virtual bool IsLayerNamedVisible(const std::string& name) const;
    virtual void SetLayerVisible(ALayer* layer, int visible);
    virtual void ShowAllLayers();
    virtual void HideOtherLayers();
    // The previous or next selectable layer becomes visible and current;
    // visible layers only unless Shift is held.  Answers whether a visible
    // selectable layer lies further in that direction.
    virtual bool SelectPreviousLayer();
    virtual bool SelectNextLayer();

    // --- Links ---
    virtual void SetDocument(ADocument* document) { fDocument = document; }
    virtual ADocument* GetDocument() const { return fDocument; }
    virtual void SetDrawingView(AScroller* view) { fDrawingView = view; }
    virtual AScroller* GetDrawingView() const { return fDrawingView; }
    virtual void SetToolManager(AToolManager* manager) { fToolManager = manager; }
    virtual AToolManager* GetToolManager() const { return fToolManager; }
    // Binds the tree to the document and the view, then makes the current
    // layer current again.
    virtual void AttachLayers(ADocument* document, AScroller* drawingView);

    // --- The layers dialog ---
    // Copies of every layer's information in logical order; `current` is
    // the current layer's index + 1 (1 when there is none).
    virtual void FillLayerInfoList(ALayerInfoPtrBlock& list, std::int32_t& current);
    // Rebuilds the root's sub-layers from the list: new entries make new
    // layers, layers no entry links to are deleted.  The marked entry
    // becomes current (the first selectable one when none is marked).
    virtual void ApplyLayerInfoList(ALayerInfoPtrBlock& list, std::int32_t updateFlags, int redraw);
    // The parameters of the layer for the override value editing: cell kind
    // 0 layer parameters, 1 node and layer parameters, 2 element (mesh) or
    // block and layer parameters.
    virtual void DescribeParameters(ALayer* layer, std::int32_t cellKind, std::vector<AParameterEntry>& list);
    virtual void Ignore(std::intptr_t, std::intptr_t, std::intptr_t) {}

    // --- Layer types (what a kind does is its record's: see LayerKind) ---
    // Exactly "Root", case included.
    static bool IsRootName(const std::string& name);
    std::string GetTypeDisplayName(const std::string& typeName) const;
    // The first type in key order with exactly that display name; "" when
    // none.
    std::string TypeNameFromDisplayName(const std::string& displayName) const;
    bool HasTypeCommandTable(const std::string& typeName) const;
    // Row `index` of the type's command table (the table ends in a null row).
    AMenuCommandInfo* GetTypeCommandInfo(const std::string& typeName, std::int32_t index) const;
    // Empties the block and appends every type's display name in key order.
    void ListLayerTypeNames(AStringBlock& names) const;

    // --- Stream ---
    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override;

    // The name index, by upper-cased name.
    const std::map<std::string, ALayer*>& NameIndex() const { return fNames; }
    // Every layer in logical order, each group followed by the layers
    // inside it.
    std::vector<ALayer*> LayersInOrder() const;

private:
    ALayer* MakeRootLayer();
    // Every layer of the tree below the root, depth first.
    void CollectLayers(ALayer* parent, std::vector<ALayer*>& layers) const;
    std::vector<ALayer*> AllLayers() const;
    bool SelectNeighbour(std::int32_t direction);

    ALayer* fRootLayer = nullptr;
    ALayer* fCurrentLayer = nullptr;
    std::int32_t fCurrentPosition = 0;
    AToolManager* fToolManager = nullptr;
    ADocument* fDocument = nullptr;
    AScroller* fDrawingView = nullptr;
    std::map<std::string, ALayer*> fNames;
    // While a layer text is read, added layers are not announced one by one
    // and the references to the names they bring are dropped once at the
    // end: either would otherwise walk every layer for each layer added.
    std::int32_t fTextReads = 0;
    std::vector<std::pair<std::string, void*>> fHeldInvalidations;
    void InvalidateHeldReferences();
};
