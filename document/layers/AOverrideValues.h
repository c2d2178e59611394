// Per-object values that replace the evaluated value of a parameter, for one
// set of objects of a layer (the nodes or elements of a mesh, the contours or
// vertices of a contour family, the blocks of a grid).
//
// A parameter is found by the address of its default expression; three
// reserved keys (-1, -2, -3) stand for tables that belong to no parameter.
// An object is found by its key: word 0 (0) and word 1, the object's address
// or, for grids, its block.  Besides the overrides the set keeps optional
// caches of evaluated values, one sorted array per parameter, so that bulk
// evaluations (drawing, exports) look values up instead of evaluating again.
//
// Subclasses decide how a key is written to and read from a project file and
// which kind of object the set holds.
#pragma once

#include "expression/AGeneralValueTable.h"
#include "framework/base/ABlock.h"
#include "framework/base/AObject.h"
#include "framework/base/GeneralValue.h"
#include "framework/base/XSaveable.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ADataHandler;
class AEvaluateContext;
class AExpression;
class AInfoDialog;
class ALayer;
class AOIWidget;
struct AParameterEntry;
struct ARealPoint;
class ParametersInfoBlock;

using AOverrideKey = AValueKey;

// One evaluated value of the cache of a parameter.
struct AOverrideCacheRecord {
    AValueKey key;
    GeneralValue value;
};

// Records order by key: word 0, then word 1, both signed.
inline int BlockOrder(const AOverrideCacheRecord& a, const AOverrideCacheRecord& b) {
    if (a.key < b.key) return -1;
    if (b.key < a.key) return 1;
    return 0;
}

using AOverrideCache = ABlock<AOverrideCacheRecord>;

class AOverrideValues : public AObject, public XSaveable {
public:
    // The change code of an object that is being deleted; its data is the
    // object.
    static constexpr std::int32_t kObjectDeleted = 2000;

    // The reserved parameter keys -1, -2 and -3.
    static AExpression* ReservedKey(std::int32_t n) { return reinterpret_cast<AExpression*>(std::intptr_t{n}); }
    static bool IsReservedKey(const AExpression* key) {
        const auto n = reinterpret_cast<std::intptr_t>(key);
        return n >= -3 && n <= -1;
    }

    AOverrideValues();
    explicit AOverrideValues(ALayer* layer);
    AOverrideValues(const AOverrideValues&) = delete;
    AOverrideValues& operator=(const AOverrideValues&) = delete;
    // Empties every table and drops the caches.
    ~AOverrideValues() override;

    // Code 2000: the object in the data is being deleted.
    void Update(std::int32_t what, AObject* sender, AChangeData data) override;

    // A table for each parameter that has none.
    virtual void EnsureTables(ParametersInfoBlock& parameters);
    // A new empty table under the key whose default source is the value type
    // (null: the expression's result type); nothing happens when a table of
    // that type exists, and a table of another type loses its values.
    virtual void CreateTable(AExpression* key, ADataHandler* valueType);
    virtual int RemoveTable(AExpression* key);
    virtual int HasTable(AExpression* key);
    // 1 when there is no table or it holds no value.
    virtual int IsTableEmpty(AExpression* key);
    // Empties the table, making an empty one when there is none.
    virtual void ClearTable(AExpression* key);
    virtual void ClearAll();
    // Empties every table, then takes a copy of each table of the other.
    virtual void CopyFrom(AOverrideValues& other);
    // Values in the table; 0 without one.
    virtual std::int32_t CountValues(AExpression* key);
    virtual void ChildHook(std::intptr_t, std::intptr_t) {}

    // Stores the switch and drops every cache.
    virtual void SetCaching(std::int32_t flag);
    std::int32_t IsCaching() const { return fCaching; }
    // Deletes every cache array.
    virtual void ClearCaches();
    // Evaluates the value and appends it to the parameter's cache without
    // keeping the order: a bulk fill ends with one SortCaches.
    virtual void PrecomputeValue(AExpression* key, std::int32_t key0, std::int64_t key1, AEvaluateContext* context);
    virtual void RemoveCachedValue(AExpression* key, std::int32_t key0, std::int64_t key1);
    virtual void SortCaches();
    // Of the values kept so far, keeps those whose key the test accepts, in
    // their order: one pass over every cache.
    void KeepCachedValues(const std::function<bool(const AValueKey&)>& keep);

    // Stores the override; a missing table is made first.
    virtual void SetValue(AExpression* key, std::int32_t key0, std::int64_t key1, const GeneralValue& value);
    // The override of the object, else its evaluated value, through the
    // cache while caching.  The cache key (-1, -1) stands for the object key.
    // A failed evaluation is reported to the user unless the context is quiet.
    virtual GeneralValue GetValue(AExpression* key, std::int32_t key0, std::int64_t key1, AEvaluateContext* context,
                                  std::int32_t timed, std::int32_t cacheKey0 = -1, std::int64_t cacheKey1 = -1);
    // The same for {key0, object} at the context's time: 1 when the value is
    // an override.  Only overrides are cached.
    virtual int GetElementValue(AExpression* key, std::int32_t key0, std::int64_t object, AEvaluateContext* context,
                                GeneralValue& out);
    virtual void RemoveValue(AExpression* key, std::int32_t key0, std::int64_t key1);
    // 1 when there is no table or no value for the object.
    virtual int IsNotOverridden(AExpression* key, std::int32_t key0, std::int64_t key1);
    // Removes the object from every table.
    virtual void RemoveObject(std::int32_t key0, std::int64_t key1);
    // Removes from every table each key of the object, whatever its word 0.
    virtual void RemoveObjectAnyIndex(std::int64_t key1);
    // Makes the set a dependent of the object (word 1 is its address), so
    // that its deletion removes its overrides.
    virtual void WatchObject(std::int32_t key0, std::int64_t key1);
    virtual void ObjectDeleted(AObject* object);
    // Which parameters apply to the objects: 0 layer, 1 node, 2 element or
    // block parameters.
    virtual std::int32_t ObjectKind() { return 0; }
    // The context's object becomes the set's object of the key: the words
    // typed as this set's keys (AEvaluateContext::PlaceObject), stamped
    // with KeyListStamp.
    void PlaceKey(AEvaluateContext& context, std::int32_t key0, std::int64_t key1);
    // What changes whenever an object whose keys the set holds comes or
    // goes (the stamp of its owner's list); 0 for a set that cannot tell.
    virtual std::uint64_t KeyListStamp() { return 0; }

    // A key in the project file: the base writes word 1 as a 32-bit integer.
    virtual void WriteKey(AStream& stream, AValueKey key);
    // Reads a key; answers 1 when the set should watch the object.
    virtual int ReadKey(AStream& stream, AValueKey& key);
    // The order in which the values of a table are written; the keys come in
    // key order, which suits index keys.  Sets whose keys are addresses put
    // them in their objects' order, so that a file written twice has the same
    // bytes.
    virtual void OrderKeysForWriting(std::vector<AValueKey>& keys);

    // out is the override (at the context's time for a timed value; answer
    // 1) or the evaluated expression (answer 0); a failed evaluation gives
    // "$NaN" with the error left pending; without a context the real 0.
    // Memory that runs out passes on as it came (std::bad_alloc).
    virtual int LookupOrEvaluate(AExpression* key, std::int32_t key0, std::int64_t key1, AEvaluateContext* context,
                                 GeneralValue& out, std::int32_t timed);

    // The keys of every table, in the order of the file.
    std::vector<AExpression*> ListTables() { return TablesInFileOrder(); }
    // The parameter's values in key order (the table must exist).
    AValueTableIter ListOverrides(AExpression* key);
    // The parameter's cache, made empty on first use.
    AOverrideCache& GetCache(AExpression* key);

    ALayer* GetLayer() const { return fLayer; }
    void SetLayer(ALayer* layer) { fLayer = layer; }

    // --- Editing the values of selected objects in a dialog
    // (AOverrideValuesEditing.cpp).  A row is an AParameterEntry whose
    // expression is the parameter key, `first` the value shown, `second` the
    // edited value, `word1` 1 when the object has an override, `flag` 1 when
    // the row takes part in "Set All".
    using ARows = std::vector<AParameterEntry>;
    // The position of an object, and what the owner does after one object's
    // rows were applied (not for Cancel or "Set All").
    using APositionFunction = std::function<ARealPoint(AValueKey key)>;
    using AAfterApplyFunction = std::function<void(AInfoDialog* dialog, AValueKey key)>;

    // Runs the dialog on the object and the selected objects (the object is
    // appended when it is not among them); 1 after OK or when the project
    // type's plug-in did the editing itself, 0 after Cancel, which leaves
    // every selected object as it was.
    virtual int RunOverrideDialog(AInfoDialog* dialog, AValueKey key, std::vector<AValueKey>& selected,
                                  const ARealPoint& position, APositionFunction positionOf,
                                  AAfterApplyFunction afterApply);
    // What the owner shows of the object beside its rows, each time the
    // dialog shows one (none: nothing).
    void SetShowHook(AAfterApplyFunction hook) { fShowHook = std::move(hook); }
    // Fills the rows with the object's values and shows them.
    virtual void ShowObject(AInfoDialog* dialog, ARows& rows, AValueKey key);
    // Writes the edited rows of the object back as overrides.
    virtual void ApplyRows(AInfoDialog* dialog, ARows& rows, AValueKey key, int setForAll, int cancelled);
    virtual void FillDialogRows(AInfoDialog* dialog, ARows& rows, AValueKey key);
    virtual void ReadDialogRows(AInfoDialog* dialog, ARows& rows, AValueKey key);
    // The dialog's buttons: "Set All", "Prev", "Show", "Next" and the
    // plug-in's button.
    virtual void SetForAllObjects(AOIWidget* child, std::intptr_t code);
    virtual void PreviousObject(AOIWidget* child, std::intptr_t code);
    virtual void ShowCurrentObject(AOIWidget* child, std::intptr_t code);
    virtual void NextObject(AOIWidget* child, std::intptr_t code);
    virtual void PlugInButton(AOIWidget* child, std::intptr_t code);
    // The object kind code of the project type's plug-in: 16 objects with
    // layer parameters, 64 nodes, 32 elements, 128 grid blocks.
    std::int32_t PlugInObjectKind();

    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override;

protected:
    // The table under the key, or null.
    AGeneralValueTable* TableOf(AExpression* key);

private:
    struct EditState;
    // The project type's override notification for an event, with the
    // run's rows and objects; 0 when the project has none.
    bool HasPlugInEditing();
    std::int32_t NotifyPlugIn(std::int32_t event, std::intptr_t last);
    // Moves to the selected object at the index and shows it.
    void MoveTo(std::size_t index);
    void SetStepButtons();

    // The tables in the order of the file: reserved keys -3, -2, -1, then
    // the layer's parameters in list order, then any other in the order in
    // which they were made (never by address, so that the bytes of a file
    // depend only on its content).
    std::vector<AExpression*> TablesInFileOrder();
    // The table under the key, made empty with the value type when absent
    // or replacing the one there.
    AGeneralValueTable& NewTable(AExpression* key, ADataHandler* valueType);
    // Reports the pending error of a failed evaluation, once for a run of
    // failures of the same parameter, and clears it.
    void ReportFailure(AExpression* key, const GeneralValue& out, AEvaluateContext* context);

    std::int32_t fCaching = 0;
    ALayer* fLayer = nullptr;
    AExprValueTableMap fTables;
    std::vector<AExpression*> fTableOrder;
    std::map<AExpression*, std::unique_ptr<AOverrideCache>> fCaches;
    AExpression* fLastCacheKey = nullptr;
    AOverrideCache* fLastCache = nullptr;
    // The failure last reported: its parameter and what the user was told.
    AExpression* fReportedKey = nullptr;
    std::string fReportedText;
    std::int32_t fReportedCode = 0;
    std::int32_t fReportedMessage = 0;
    // The running override dialog, or null.
    std::shared_ptr<EditState> fEdit;
    AAfterApplyFunction fShowHook;
};
