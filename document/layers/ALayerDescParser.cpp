/*
 * Turns layer description text into layers of a manager, or into a list of entries for a dialog.
 * Each LAYER value goes through its own block parser, which fills a fresh ALayerInfo; one class
 * makes a layer from it at once, the other only stores it. The block parsers are kept until
 * EndBlock, which uses them to link domain and density layers once the blocks have been read.
 * Results and block parsers are matched by index, so they must be added in step, and BeginBlock
 * empties them for the next text.
 */
#include "document/layers/ALayerDescParser.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/XGridLayerFlags.h"
#include "framework/base/AResourceParser.h"
#include "framework/base/AScopeGuard.h"

namespace {

// A fresh information: type "Information", no name or units, visible; the
// spare flag marks information made from the description text.
ALayerInfo FreshInfo() {
    return ALayerInfo("", 1, "", "Information", 0, 0, 1, 0, nullptr);
}

}  // namespace

// --- Layers of a manager ---

ALayerDescParser::ALayerDescParser(ALayerManager* manager) : fManager(manager) {}

ALayerDescParser::~ALayerDescParser() = default;

void ALayerDescParser::RegisterKeys() { RegisterKey("LAYER", &ALayerDescParser::HandleLayer); }

void ALayerDescParser::BeginBlock(void*) {
    fCreated.clear();
    fBlocks.clear();
}

int ALayerDescParser::HandleLayer(const std::string&, const std::string& value, void*, AResourceParser&) {
    AExtraLayerParseInfo extra(0, 0, 1);
    ALayerInfo info = FreshInfo();
    // The expressions read are the information's until the layer takes them.
    bool taken = false;
    // Declared after info, so it runs while info still exists, also when parsing or AddLayer
    // throws.
    const AScopeGuard freeUntaken([&] {
        if (!taken) info.DeleteParameterExpressions();
    });
    auto block = std::make_unique<ALayerBlockParser>(fManager);
    block->SetExtraInfo(&extra);
    {
        AResourceParser reader(*block);
        reader.ParseText(value, &info);
    }
    info.SetValueSource(info.Kind().valueSource ? 1 : 0);
    ALayer* layer = fManager->AddLayer(info.GetName(), info.GetTypeName(), fManager->GetRootLayer());
    if (info.Kind().gridFlags) {
        if (auto* grid = dynamic_cast<XGridLayerFlags*>(layer)) {
            grid->SetGridFlags(extra.reverseX, extra.reverseY, extra.blockCentered);
        }
    }
    // The block outlives this call in fBlocks but extra does not, so the pointer must go.
    block->SetExtraInfo(nullptr);
    // Frees the expressions the new layer already has before the assignment puts the parsed ones
    // in their place.
    layer->DeleteParameterExpressions();
    layer->AssignLayerInfo(info, 0);
    taken = true;
    layer->BindParameterList();
    fManager->ClearLayerMark(layer->GetName());
    fCreated.push_back(layer);
    fBlocks.push_back(std::move(block));
    return 1;
}

void ALayerDescParser::EndBlock(void*) {
    for (std::size_t i = 0; i < fCreated.size(); ++i) fBlocks[i]->ResolveLayers(fCreated[i]->GetLayerInfo());
}

// --- Entries of the layers dialog ---

ALayersDialogLayerDescParser::ALayersDialogLayerDescParser(ALayerManager* manager) : fManager(manager) {}

ALayersDialogLayerDescParser::~ALayersDialogLayerDescParser() { DropEntries(); }

void ALayersDialogLayerDescParser::DropEntries() {
    // An entry still here owns the expressions of its parameters.
    for (const std::unique_ptr<ALayerInfo>& entry : fEntries) {
        // An entry the caller moved out through Entries() leaves a null pointer in the list.
        if (entry != nullptr) entry->DeleteParameterExpressions();
    }
    fEntries.clear();
}

void ALayersDialogLayerDescParser::RegisterKeys() {
    RegisterKey("LAYER", &ALayersDialogLayerDescParser::HandleLayer);
}

void ALayersDialogLayerDescParser::BeginBlock(void*) {
    DropEntries();
    fExtras.clear();
    fBlocks.clear();
}

int ALayersDialogLayerDescParser::HandleLayer(const std::string&, const std::string& value, void*,
                                              AResourceParser&) {
    fExtras.emplace_back(0, 0, 1);
    auto info = std::make_unique<ALayerInfo>(FreshInfo());
    // Moving info into fEntries leaves it null, so the guard then does nothing and needs no flag.
    const AScopeGuard freeUnlisted([&] {
        if (info != nullptr) info->DeleteParameterExpressions();
    });
    auto block = std::make_unique<ALayerBlockParser>(fManager);
    block->SetExtraInfo(&fExtras.back());
    {
        AResourceParser reader(*block);
        reader.ParseText(value, info.get());
    }
    // A later emplace_back may move the elements of fExtras, so this address holds only during the
    // parse.
    block->SetExtraInfo(nullptr);
    info->SetValueSource(info->Kind().valueSource ? 1 : 0);
    fEntries.push_back(std::move(info));
    fBlocks.push_back(std::move(block));
    return 1;
}

void ALayersDialogLayerDescParser::EndBlock(void*) {
    for (std::size_t i = 0; i < fEntries.size(); ++i) {
        // Entries may be moved out only after this has run, since each pointer is dereferenced.
        ALayerInfo& entry = *fEntries[i];
        const ALayerBlockParser& block = *fBlocks[i];
        // A name the manager lacks, such as one found only among these entries, leaves the link
        // unset here.
        if (fManager->HasLayerNamed(block.DomainLayerName())) {
            entry.SetDomainLayer(fManager->FindLayerByName(block.DomainLayerName()));
        }
        if (fManager->HasLayerNamed(block.DensityLayerName())) {
            entry.SetDensityLayer(fManager->FindLayerByName(block.DensityLayerName()));
        }
    }
}
