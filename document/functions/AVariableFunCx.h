// A function context of named variables: the project's global variables
// ("Variables (Global)") and the variables of export templates.  An
// expression uses a variable by its bare name; names match without regard to
// the case of the ASCII letters.  The owner name is also the category under
// which the expression editor lists the variables.
//
// An expression variable is evaluated on the layer of its layer name (the
// root layer when the project has no layer of that name) and converted to
// its declared type.  While the project's automatic update is off, its value
// is computed once, at the position of its first use, and kept until the
// caches are reset.
#pragma once

#include "expression/AFunctionContext.h"
#include "framework/base/ABlock.h"
#include "framework/base/AMap.h"

#include <cstdint>
#include <span>
#include <string>

class ADataHandler;
class ALayerManager;
class AStream;
class AVariableRec;

class AVariableFunCx : public AFunctionContext {
public:
    AVariableFunCx(std::string ownerName, ALayerManager* layerManager);
    ~AVariableFunCx() override;
    AVariableFunCx(const AVariableFunCx&) = delete;
    AVariableFunCx& operator=(const AVariableFunCx&) = delete;

    using AObject::TypeCode;

    // When layers of the layer manager went, the variables bound to one of
    // them are bound afresh (to the root, unless another layer took the
    // name), so that none is left on a deleted layer.
    void Update(std::int32_t what, AObject* sender, AChangeData data) override;

    // Answers bare names only; the descriptor is the variable's record.
    AFunctionContext* FindFunction(const std::string& name, ParseNodeBlock& arguments, std::int32_t callKind,
                                   std::int32_t requestedFlags, void** descriptor, ADataHandler** resultHandler,
                                   std::int32_t* resultType, std::string& message) override;
    void CallFunction(const std::string& name, GeneralValueList& arguments, void* descriptor,
                      AEvaluateContext& context, GeneralValue& result) override;
    // One item under the owner name with every variable's name, when there
    // is any variable.
    void ListFunctions(AObjectBlock& items, std::int32_t requestedFlags) override;
    // A variable's name is renamed where it is written in any letter case,
    // since it is found so.
    int NameOccursAt(const std::string& text, const std::string& oldName, const std::string& newName,
                     std::int32_t start, std::int32_t length, void* item, void* descriptor,
                     std::intptr_t* renameState) override;
    int ReplaceNameInText(std::string& text, const std::string& oldName, const std::string& newName,
                          std::int32_t start, std::int32_t length, std::intptr_t renameState) override;

    // A new expression variable; nothing happens when the name exists.
    virtual void AddVariable(const std::string& name, ADataHandler* handler, const std::string& expressionText,
                             const std::string& layerName);
    // A value variable of the type's default value, replacing any variable
    // of that name; 1 when the name was new.
    virtual int AddValueVariable(const std::string& name, std::int32_t typeCode);
    virtual void RemoveVariable(const std::string& name);
    // Makes an existing variable an expression variable of these fields,
    // bound afresh; nothing happens when the name is unknown.
    virtual void SetVariable(const std::string& name, ADataHandler* handler, const std::string& expressionText,
                             const std::string& layerName);
    // 1 when the variable exists and took the value.
    virtual int SetValue(const std::string& name, const GeneralValue& value);
    virtual int HasVariable(const std::string& name);
    // The variable's value field, or null.
    virtual GeneralValue* ValueOf(const std::string& name);
    // The record, the variable's identity for renaming; null.
    virtual AVariableRec* GetVariable(const std::string& name);

    // The declared type of an expression variable, the value's type of a
    // value variable, 48 (real) for an unknown name.
    virtual std::int32_t TypeCode(const std::string& name);
    // The expression text, or a value variable's value as its handler
    // formats it; empty for an unknown name.
    virtual std::string ValueText(const std::string& name);
    // An expression variable's layer name, else empty.
    virtual std::string LayerName(const std::string& name);
    // 1 when the name is an expression variable whose text parses; the
    // parser's lines go to `problem`.
    virtual int CheckVariable(const std::string& name, std::string& problem);
    // The names as given, in the order of their upper-cased keys.
    virtual void ListNames(AStringBlock& names);
    virtual void DeleteAll();
    // Binds every expression variable without a layer to the layer of its
    // layer name; used once a project has been read.
    virtual void BindLayers();
    // Deletes every variable's expression and forgets its layer, keeping
    // the texts.  The parse trees of the expressions refer to the layers'
    // function contexts, so the owner calls this before the layers go;
    // BindLayers binds them again.
    void UnbindLayers();
    // Drops every cached value, so that variables are evaluated again.
    virtual void ResetCaches();

    // The three steps of renaming a layer or parameter inside every
    // variable's expression and layer name.
    virtual int BeginRename();
    virtual int PrepareRename(const std::string& oldName, const std::string& newName, std::span<void* const> items);
    virtual int ApplyRename(const std::string& oldName, const std::string& newName);
    // The variable takes the new name and key; the old name must exist.
    virtual void RenameVariable(const std::string& oldName, const std::string& newName);

    // The text form of every variable, lines ended by "\r\n".
    virtual void FormatText(std::string& out);
    // Sets or adds every variable of a text form; answers 1.
    virtual int SetFromText(const std::string& text);
    virtual void EvaluateVariable(AVariableRec* record, AEvaluateContext& context, GeneralValue& result);

    // The project file's form: the count, then per variable its name, type
    // code, expression text and layer name.  A value variable is written as
    // the literal of its value, so that it reads back as an expression
    // variable of the same value.
    void WriteVariables(AStream& stream);
    // The count and the variables of the stream's version: files from
    // version 74 on hold expression variables (from 75 on with their layer
    // names), older ones value variables in their handlers' encodings.
    void ReadVariables(AStream& stream);

    const std::string& GetOwnerName() const { return fOwnerName; }
    ALayerManager* GetLayerManager() const { return fLayerManager; }
    std::int32_t CountVariables() const { return fVariables.Count(); }

private:
    AVariableRec* Find(const std::string& name) const;
    // Finds the layer and builds the expression of an expression variable.
    void Bind(AVariableRec& record);
    void RebindVariablesOfRemovedLayers();
    std::string TypeNameOf(const AVariableRec& record) const;

    ALayerManager* fLayerManager;  // not owned
    std::string fOwnerName;
    ANameMap<AVariableRec*> fVariables;  // upper-cased name -> owned record
};
