// The reader of whole layer description texts: every "Layer:" block makes a
// layer in a layer manager (or, for the layers dialog, an entry of its
// list); other keys are skipped.  Domain and density layers are resolved at
// the end of the text, so a block may name a layer that comes later.
#pragma once

#include "document/layers/ALayerBlockParser.h"
#include "framework/base/ATokenParser.h"

#include <memory>
#include <string>
#include <vector>

class ALayer;
class ALayerInfo;
class ALayerManager;

class ALayerDescParser : public ATokenParser {
public:
    explicit ALayerDescParser(ALayerManager* manager);
    ~ALayerDescParser() override;

    void RegisterKeys() override;
    ParserDispatchMap** DispatchMapSlot() override { return &sMap; }
    void BeginBlock(void* target) override;
    // Resolves the kept domain and density layer names.
    void EndBlock(void* target) override;

    // The layers made, in the order of their blocks.
    const std::vector<ALayer*>& CreatedLayers() const { return fCreated; }

protected:
    int HandleLayer(const std::string&, const std::string& value, void* target, AResourceParser&);

private:
    ALayerManager* fManager;
    std::vector<ALayer*> fCreated;
    std::vector<std::unique_ptr<ALayerBlockParser>> fBlocks;
    static inline ParserDispatchMap* sMap = nullptr;
};

// The layers dialog's variant: every block becomes a new entry (no layer
// linked) of its list; names resolve only to layers the manager has.
class ALayersDialogLayerDescParser : public ATokenParser {
public:
    explicit ALayersDialogLayerDescParser(ALayerManager* manager);
    ~ALayersDialogLayerDescParser() override;

    void RegisterKeys() override;
    ParserDispatchMap** DispatchMapSlot() override { return &sMap; }
    void BeginBlock(void* target) override;
    void EndBlock(void* target) override;

    // The entries read, and the grid switches of each.  An entry left here
    // frees its parameters' expressions with the parser; a caller that
    // takes one (moves it out) takes them too.
    std::vector<std::unique_ptr<ALayerInfo>>& Entries() { return fEntries; }
    const std::vector<AExtraLayerParseInfo>& GridSwitches() const { return fExtras; }

protected:
    int HandleLayer(const std::string&, const std::string& value, void* target, AResourceParser&);

private:
    void DropEntries();

    ALayerManager* fManager;
    std::vector<std::unique_ptr<ALayerInfo>> fEntries;
    std::vector<AExtraLayerParseInfo> fExtras;
    std::vector<std::unique_ptr<ALayerBlockParser>> fBlocks;
    static inline ParserDispatchMap* sMap = nullptr;
};
