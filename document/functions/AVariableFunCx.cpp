/*
 * Keeps a set of named variables and offers them to expressions as bare names. A variable holds
 * either a plain value or an expression text, which Bind turns into an expression on a layer; the
 * record's text, type and layer name are what it is rebuilt from when layers go or come back.
 * Evaluation runs from FindFunction through CallFunction to EvaluateVariable, which keeps results
 * only while automatic update is off. The map is keyed by the upper-cased name and its records are
 * deleted here. Renaming, the text form and the project file work on the same records.
 */
#include "document/functions/AVariableFunCx.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AVariableRec.h"
#include "document/layers/GlobalVariablesText.h"
#include "document/layers/XLayerDocument.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExprListItemInfo.h"
#include "expression/AExpression.h"
#include "expression/AStringMapFunCx.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AResourceParser.h"
#include "framework/base/AStream.h"
#include "framework/base/NumberText.h"

#include <cassert>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// Files from this version on hold expression variables; before it, values.
constexpr int kExpressionVersion = 74;
// Files from this version on hold each variable's layer name.
constexpr int kLayerNameVersion = 75;

// The fallback wherever a variable has no known type: it counts as real.
ADataHandler* OrReal(ADataHandler* handler) {
    return handler != nullptr ? handler : HandlerForCode(valuetype::kReal);
}

// A layer without a document counts as updating automatically, so its variables are computed
// afresh at each use.
bool AutomaticUpdateOf(ALayer* layer) {
    XLayerDocument* document = layer->GetLayerDocument();
    return document == nullptr || document->GetAutomaticUpdate() != 0;
}

// An expression text that gives the value back: how a value variable is
// saved, so that it survives as an expression variable.
std::string LiteralOf(const GeneralValue& value) {
    // Tested before the type, so that no special value is printed as a number.
    if (value.IsSpecial()) return "$N/A";
    switch (value.Type()) {
        case valuetype::kBoolean:
        case valuetype::kInteger:
            return numtext::PrintInteger(value.IntegerValue());
        case valuetype::kReal:
            // Seventeen significant digits are enough for a double to read back as exactly the
            // same value.
            return numtext::PrintGeneral(value.RealValue(), 0, 17);
        default:
            break;
    }
    // The content is escaped before the quotes are put around it, so a quote inside the text is
    // not taken for its end.
    if (const std::string* text = value.TextValue()) return '"' + EscapeText(*text) + '"';
    // Other types go through their handler's own format, and "0" stands in if that gives no text.
    GeneralValue formatted;
    value.Handler()->Format(value, formatted, nullptr, nullptr);
    const std::string* text = formatted.TextValue();
    return text != nullptr ? *text : std::string("0");
}

}  // namespace

// The layer manager may be null. Then no change notices arrive and Bind makes expressions without
// a layer.
AVariableFunCx::AVariableFunCx(std::string ownerName, ALayerManager* layerManager)
    : fLayerManager(layerManager), fOwnerName(std::move(ownerName)) {
    // Dependencies end with either side, so nothing undoes this.
    if (fLayerManager != nullptr) fLayerManager->AddDependent(this);
}

void AVariableFunCx::Update(std::int32_t what, AObject* sender, AChangeData) {
    // Other notices, and those of other senders, leave the variables alone.
    if (what == ALayerManager::kLayersChanged && sender == fLayerManager) RebindVariablesOfRemovedLayers();
}

void AVariableFunCx::RebindVariablesOfRemovedLayers() {
    // Collects the addresses of all layers still in the tree, walking it with a stack of its own
    // instead of recursion. A variable's layer may already be deleted, so this method only
    // compares its address and does not call it.
    std::unordered_set<const ALayer*> layers;
    std::vector<ALayer*> pending;
    if (ALayer* root = fLayerManager->GetRootLayer()) pending.push_back(root);
    while (!pending.empty()) {
        ALayer* layer = pending.back();
        pending.pop_back();
        layers.insert(layer);
        for (std::int32_t i = 0; i < layer->CountSubLayers(); ++i) pending.push_back(layer->GetSubLayer(i));
    }
    for (AMapIter it(fVariables); it.Next();) {
        AVariableRec* record = it.Value();
        // Variables without a layer are passed over here; BindLayers takes up the expression
        // variables among them.
        if (record->GetLayer() == nullptr || layers.contains(record->GetLayer())) continue;
        // The record is remade from its own data, so that Bind looks its layer name up again. If
        // that name is gone, the variable moves to the root layer.
        record->MakeExpression(record->GetName(), record->GetDataHandler(), record->GetExpressionText(),
                               record->GetLayerName());
        Bind(*record);
    }
}

AVariableFunCx::~AVariableFunCx() { DeleteAll(); }

AVariableRec* AVariableFunCx::Find(const std::string& name) const {
    // Names differing only in letter case are one variable, as all keys are upper-cased.
    AVariableRec* const* found = fVariables.Get(UpperCasedName(name));
    return found != nullptr ? *found : nullptr;
}

// --- Function context ---

AFunctionContext* AVariableFunCx::FindFunction(const std::string& name, ParseNodeBlock&, std::int32_t callKind,
                                               std::int32_t, void** descriptor, ADataHandler** resultHandler,
                                               std::int32_t* resultType, std::string&) {
    // A variable takes no arguments, so a name followed by brackets is not answered here.
    if (callKind != kBareName) return nullptr;
    AVariableRec* record = Find(name);
    if (record == nullptr) return nullptr;
    ADataHandler* handler = nullptr;
    if (!record->IsExpression()) {
        handler = ADataHandlerManager::FindByCode(record->Value().TypeCode());
    } else if (record->GetExpression() == nullptr || record->IsResolving()) {
        // A variable met again while its own type is being found: its
        // declared type, instead of parsing it again without end.
        handler = OrReal(record->GetDataHandler());
    } else {
        // Finding the type can lead back here. With A as "B+1" and B as "A", asking for A's type
        // parses B, which asks for A again; the mark makes that inner lookup return the declared
        // type and ends the circle.
        record->SetResolving(true);
        handler = record->GetExpression()->ResultHandler(0);
        record->SetResolving(false);
    }
    *descriptor = record;
    *resultHandler = handler;
    *resultType = handler->GetTypeCode();
    return this;
}

void AVariableFunCx::CallFunction(const std::string&, GeneralValueList&, void* descriptor, AEvaluateContext& context,
                                  GeneralValue& result) {
    // The descriptor is the variable's record itself, so no lookup by name is needed at
    // evaluation.
    EvaluateVariable(static_cast<AVariableRec*>(descriptor), context, result);
}

void AVariableFunCx::ListFunctions(AObjectBlock& items, std::int32_t) {
    // Without variables no item is added, so the list shows no empty group.
    if (fVariables.Count() == 0) return;
    auto* item = new AExprListItemInfo(fOwnerName, 0);
    for (AMapIter it(fVariables); it.Next();) {
        item->Names().InsertAt(it.Value()->GetName());
        item->Rows().InsertAt(it.Value()->GetName());
    }
    items.InsertAt(item);
}

namespace {

// Whether the name is written at the call's place, in any letter case.
bool NameWrittenAt(const std::string& text, const std::string& name, std::int32_t start, std::int32_t length) {
    // The sign of start is tested before the casts, because a negative value would turn into a
    // huge unsigned one. For "2*depth" with start 2 and length 5, 2 + 5 does not exceed the size
    // 7, so the name is compared.
    if (start < 0 || length < 0 || static_cast<std::size_t>(length) != name.size() ||
        static_cast<std::size_t>(start) + name.size() > text.size()) {
        return false;
    }
    return UpperCasedName(text.substr(static_cast<std::size_t>(start), name.size())) == UpperCasedName(name);
}

}  // namespace

// Answers for names written out literally; other places are left to the base class.
int AVariableFunCx::NameOccursAt(const std::string& text, const std::string& oldName, const std::string& newName,
                                 std::int32_t start, std::int32_t length, void* item, void* descriptor,
                                 std::intptr_t* renameState) {
    if (NameWrittenAt(text, oldName, start, length)) return 1;
    return AFunctionContext::NameOccursAt(text, oldName, newName, start, length, item, descriptor, renameState);
}

int AVariableFunCx::ReplaceNameInText(std::string& text, const std::string& oldName, const std::string& newName,
                                      std::int32_t start, std::int32_t length, std::intptr_t renameState) {
    if (!NameWrittenAt(text, oldName, start, length)) {
        return AFunctionContext::ReplaceNameInText(text, oldName, newName, start, length, renameState);
    }
    // Only the matched place changes. If the names differ in length, all later positions in the
    // text shift by the difference.
    text.replace(static_cast<std::size_t>(start), oldName.size(), newName);
    return 1;
}

// --- Variables ---

void AVariableFunCx::Bind(AVariableRec& record) {
    // The layer is the named one if it exists, otherwise the root, or null without a layer
    // manager.
    ALayer* layer = nullptr;
    if (fLayerManager != nullptr) {
        layer = fLayerManager->HasLayerNamed(record.GetLayerName()) ? fLayerManager->FindLayerByName(record.GetLayerName())
                                                                   : fLayerManager->GetRootLayer();
    }
    auto* expression = new AExpression(layer, nullptr);
    expression->SetText(record.GetExpressionText());
    expression->SetDataHandler(OrReal(record.GetDataHandler()));
    // The new expression is handed to the record together with the layer it was made for.
    record.Bind(layer, expression);
}

void AVariableFunCx::AddVariable(const std::string& name, ADataHandler* handler, const std::string& expressionText,
                                 const std::string& layerName) {
    // Lookup gives the map's own slot, null for a new key, so the assignment below stores the
    // record. An existing variable is kept unchanged; SetVariable is the call that alters one.
    AVariableRec*& slot = fVariables.Lookup(UpperCasedName(name));
    if (slot != nullptr) return;
    slot = new AVariableRec(name, OrReal(handler), expressionText, layerName);
    Bind(*slot);
}

// Unlike AddVariable this replaces an existing variable, even one with an expression. It returns 1
// for a new name and 0 for a replaced one.
int AVariableFunCx::AddValueVariable(const std::string& name, std::int32_t typeCode) {
    AVariableRec*& slot = fVariables.Lookup(UpperCasedName(name));
    const int isNew = slot == nullptr ? 1 : 0;
    GeneralValue value;
    ADataHandlerManager::FindByCode(typeCode)->MakeDefault(value);
    delete slot;
    slot = new AVariableRec(name, std::move(value));
    return isNew;
}

void AVariableFunCx::RemoveVariable(const std::string& name) {
    const std::string key = UpperCasedName(name);
    AVariableRec* const* found = fVariables.Get(key);
    if (found == nullptr) return;
    // The record is deleted while the entry still exists, since found points into the map and is
    // of no use after Remove.
    delete *found;
    fVariables.Remove(key);
}

void AVariableFunCx::SetVariable(const std::string& name, ADataHandler* handler, const std::string& expressionText,
                                 const std::string& layerName) {
    AVariableRec* record = Find(name);
    if (record == nullptr) return;
    // The name is stored again as well, so the spelling shown follows the latest call while the
    // key stays the same.
    record->MakeExpression(name, OrReal(handler), expressionText, layerName);
    Bind(*record);
}

int AVariableFunCx::SetValue(const std::string& name, const GeneralValue& value) {
    AVariableRec* record = Find(name);
    if (record == nullptr) return 0;
    // In an expression variable this is the field where EvaluateVariable keeps its result.
    record->Value() = value;
    return 1;
}

int AVariableFunCx::HasVariable(const std::string& name) { return Find(name) != nullptr ? 1 : 0; }

// The pointer leads into the record and ends with it. RemoveVariable, DeleteAll and
// AddValueVariable on the same name all delete that record.
GeneralValue* AVariableFunCx::ValueOf(const std::string& name) {
    AVariableRec* record = Find(name);
    return record != nullptr ? &record->Value() : nullptr;
}

AVariableRec* AVariableFunCx::GetVariable(const std::string& name) { return Find(name); }

std::int32_t AVariableFunCx::TypeCode(const std::string& name) {
    AVariableRec* record = Find(name);
    if (record == nullptr) return valuetype::kReal;
    // This is the declared type, while FindFunction reports the type the expression itself yields.
    if (record->IsExpression()) return OrReal(record->GetDataHandler())->GetTypeCode();
    return record->Value().TypeCode();
}

std::string AVariableFunCx::ValueText(const std::string& name) {
    AVariableRec* record = Find(name);
    if (record == nullptr) return {};
    // An expression variable shows its text, not its current result.
    if (record->IsExpression()) return record->GetExpressionText();
    GeneralValue formatted;
    ADataHandlerManager::FindByCode(record->Value().TypeCode())->Format(record->Value(), formatted, nullptr, nullptr);
    const std::string* text = formatted.TextValue();
    return text != nullptr ? *text : std::string();
}

std::string AVariableFunCx::LayerName(const std::string& name) {
    AVariableRec* record = Find(name);
    return record != nullptr && record->IsExpression() ? record->GetLayerName() : std::string();
}

int AVariableFunCx::CheckVariable(const std::string& name, std::string& problem) {
    AVariableRec* record = Find(name);
    // 0 also covers an unknown name, a plain value and an expression that is not bound, as none of
    // them has anything to check.
    if (record == nullptr || !record->IsExpression() || record->GetExpression() == nullptr) return 0;
    return record->GetExpression()->Validate(problem, 16, 0);
}

void AVariableFunCx::ListNames(AStringBlock& names) {
    names.Clear();
    for (AMapIter it(fVariables); it.Next();) names.InsertAt(it.Value()->GetName());
}

void AVariableFunCx::DeleteAll() {
    // The map holds plain pointers, so the records are deleted one by one before the entries are
    // dropped.
    for (AMapIter it(fVariables); it.Next();) delete it.Value();
    fVariables.RemoveAll();
}

void AVariableFunCx::BindLayers() {
    for (AMapIter it(fVariables); it.Next();) {
        AVariableRec* record = it.Value();
        // Only expression variables without a layer are bound, so a second call leaves bound ones
        // as they are.
        if (!record->IsExpression() || record->GetLayer() != nullptr) continue;
        record->MakeExpression(record->GetName(), record->GetDataHandler(), record->GetExpressionText(),
                               record->GetLayerName());
        Bind(*record);
    }
}

void AVariableFunCx::UnbindLayers() {
    // Takes layer and expression from every record. BindLayers later remakes them from the stored
    // text and layer name.
    for (AMapIter it(fVariables); it.Next();) it.Value()->Bind(nullptr, nullptr);
}

void AVariableFunCx::ResetCaches() {
    for (AMapIter it(fVariables); it.Next();) {
        // Only the mark is cleared; the old value stays in the record until the next evaluation
        // overwrites it.
        if (it.Value()->IsExpression()) it.Value()->SetCached(false);
    }
}

// --- Renaming ---

int AVariableFunCx::BeginRename() {
    // This and the two rename steps below pass the call on to every variable that has an
    // expression; unbound ones are skipped.
    for (AMapIter it(fVariables); it.Next();) {
        if (AExpression* expression = it.Value()->GetExpression()) expression->BeginRename();
    }
    return 1;
}

int AVariableFunCx::PrepareRename(const std::string& oldName, const std::string& newName,
                                  std::span<void* const> items) {
    for (AMapIter it(fVariables); it.Next();) {
        if (AExpression* expression = it.Value()->GetExpression()) expression->PrepareRename(oldName, newName, items);
    }
    return 1;
}

int AVariableFunCx::ApplyRename(const std::string& oldName, const std::string& newName) {
    const std::string oldKey = UpperCasedName(oldName);
    for (AMapIter it(fVariables); it.Next();) {
        AVariableRec* record = it.Value();
        AExpression* expression = record->GetExpression();
        if (expression == nullptr) continue;
        // The changed text is copied into the record, because that is what the next rebinding
        // starts from; otherwise the old name would come back.
        if (expression->ApplyRename(oldName, newName) != 0) record->SetExpressionText(expression->Text());
        // The renamed object may be the variable's own layer. The stored name must follow so that
        // Bind still finds the layer, and the parsed tree is dropped.
        if (UpperCasedName(record->GetLayerName()) == oldKey) {
            record->SetLayerName(newName);
            expression->DiscardTree();
        }
    }
    return 1;
}

// Renames the variable itself; mentions of it in expressions are changed by the steps above.
void AVariableFunCx::RenameVariable(const std::string& oldName, const std::string& newName) {
    const std::string oldKey = UpperCasedName(oldName);
    AVariableRec* const* found = fVariables.Get(oldKey);
    assert(found != nullptr);
    if (found == nullptr) return;
    // The record is copied out first, as found points into the entry that is about to be removed.
    AVariableRec* record = *found;
    record->SetName(newName);
    // The old key goes before the new one is stored. For a change of case only, "Depth" to
    // "DEPTH", both keys are the same, and the other order would remove the entry just written.
    fVariables.Remove(oldKey);
    fVariables.Lookup(UpperCasedName(newName)) = record;
}

// --- Text form ---

std::string AVariableFunCx::TypeNameOf(const AVariableRec& record) const {
    ADataHandler* handler = record.IsExpression() ? OrReal(record.GetDataHandler())
                                                  : ADataHandlerManager::FindByCode(record.Value().TypeCode());
    return handler->GetTypeName();
}

void AVariableFunCx::FormatText(std::string& out) {
    // Four parallel lists: the same index in each belongs to the same variable.
    AStringBlock names;
    AStringBlock typeNames;
    AStringBlock layerNames;
    AStringBlock valueTexts;
    for (AMapIter it(fVariables); it.Next();) {
        const AVariableRec& record = *it.Value();
        names.InsertAt(record.GetName());
        typeNames.InsertAt(TypeNameOf(record));
        layerNames.InsertAt(record.GetLayerName());
        valueTexts.InsertAt(ValueText(record.GetName()));
    }
    FormatGlobalVariables(out, names, typeNames, layerNames, valueTexts, "\r\n");
}

int AVariableFunCx::SetFromText(const std::string& text) {
    AStringBlock names;
    AStringBlock typeNames;
    AStringBlock layerNames;
    AStringBlock valueTexts;
    ParseGlobalVariables(text, names, typeNames, layerNames, valueTexts);
    // Variables missing from the text are kept. Each one listed ends up as an expression variable,
    // even if it held a plain value before.
    for (int i = 0; i < names.Count(); ++i) {
        ADataHandler* handler = OrReal(HandlerForName(typeNames[i].c_str()));
        // The test is needed because SetVariable ignores unknown names and AddVariable ignores
        // known ones.
        if (HasVariable(names[i]) != 0) {
            SetVariable(names[i], handler, valueTexts[i], layerNames[i]);
        } else {
            AddVariable(names[i], handler, valueTexts[i], layerNames[i]);
        }
    }
    return 1;
}

// --- Evaluation ---

void AVariableFunCx::EvaluateVariable(AVariableRec* record, AEvaluateContext& context, GeneralValue& result) {
    if (!record->IsExpression()) {
        result = record->Value();
        return;
    }
    ALayer* layer = record->GetLayer();
    // Without a layer the kept value is not used either.
    const bool automatic = layer == nullptr || AutomaticUpdateOf(layer);
    if (!automatic && record->IsCached()) {
        result = record->Value();
        return;
    }
    // Nothing can be computed without a layer or an expression, and result is then left as the
    // caller passed it.
    if (layer == nullptr || record->GetExpression() == nullptr) return;
    // The evaluation gets a context of its own, at the caller's position but on the variable's
    // layer, so the caller's context keeps its layer.
    AEvaluateContext local(context.fX, context.fY, 1);
    local.SetLayer(layer);
    local.Evaluate(result, record->GetExpression(), -1, -1);
    // With automatic update off the result is kept, and further calls return it until ResetCaches
    // clears the mark.
    if (!automatic) {
        record->Value() = result;
        record->SetCached(true);
    }
}

// --- Project file ---

void AVariableFunCx::WriteVariables(AStream& stream) {
    AStringBlock names;
    ListNames(names);
    // The count comes first, then name, type code, text and layer name for each variable.
    // ReadVariables depends on this order.
    stream.WriteLong(names.Count());
    for (const std::string& name : names) {
        const AVariableRec& record = *Find(name);
        stream.WriteString(record.GetName());
        stream.WriteInt(ADataHandlerManager::FindByCode(TypeCode(name))->GetTypeCode());
        // A plain value is written as a literal, for example 5 or a quoted text, so it is read
        // back as an expression variable.
        stream.WriteString(record.IsExpression() ? record.GetExpressionText() : LiteralOf(record.Value()));
        stream.WriteString(record.GetLayerName());
    }
}

void AVariableFunCx::ReadVariables(AStream& stream) {
    const int version = stream.GetVersion().DataVersion();
    std::int32_t count = 0;
    stream.ReadCount(count);
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name;
        std::int32_t code = 0;
        stream.ReadString(name);
        stream.ReadInt(code);
        ADataHandler* handler = ADataHandlerManager::FindByCode(code);
        // The version decides what follows the type code: up to 73 a value, in 74 an expression
        // text, from 75 on a text and a layer name. Reading a field the file lacks would shift
        // everything after it.
        if (version >= kExpressionVersion) {
            std::string text;
            std::string layerName;
            stream.ReadString(text);
            if (version >= kLayerNameVersion) stream.ReadString(layerName);
            AddVariable(name, handler, text, layerName);
        } else {
            // The variable is made first because SetValue does nothing for an unknown name.
            AddValueVariable(name, code);
            GeneralValue value;
            handler->ReadValue(stream, value);
            SetValue(name, value);
        }
    }
}
