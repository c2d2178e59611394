/*
 * Keeps per-object overrides in one value table per parameter expression and answers a request
 * with the override if there is one, otherwise by evaluating the expression. While caching is on,
 * GetValue and GetElementValue search a sorted array first and turn to LookupOrEvaluate on a miss;
 * both end in ReportFailure, which deals with a pending error. A bulk fill calls PrecomputeValue
 * for its objects and then SortCaches, since look-ups rely on sorted arrays. fTables holds the
 * tables and fTableOrder the order they were made in, so both must change together. Write and Read
 * must agree field by field.
 */
#include "document/layers/AOverrideValues.h"

#include "document/layers/ALayer.h"
#include "document/layers/AParameterInfo.h"
#include "document/layers/ATimedValue.h"
#include "document/layers/ParametersInfoBlock.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "framework/AApplication.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AErrorState.h"
#include "framework/base/AStream.h"
#include "kit/core/err.h"

#include <algorithm>
#include <cassert>

namespace {

// Stream versions from which the caching switch is stored.
constexpr int kCachingVersion = 35;

// The forms of a table's parameter key in the file.
constexpr std::int16_t kExpressionForm = 1;
// Read tests only for kExpressionForm; whatever else it finds is read as a reserved number and
// checked as one.
constexpr std::int16_t kReservedForm = 2;

// Set in the type code of a value that must still be resolved at the context's time, which
// LookupOrEvaluate does on request.
constexpr std::int32_t kTimedBit = 0x2000;

// Registers during static initialization, so that a stream can make an empty set for Read to fill.
// The tag must equal the one StreamTag returns.
const bool gRegistered = [] {
    RegisterStreamFactory([]() -> XSaveable* { return new AOverrideValues(); }, AStreamTag("OvrV"));
    return true;
}();

bool IsNaN(const GeneralValue& value) { return value.Mark() == valuetype::kNaN; }

}  // namespace

// The stream factory uses this form; fLayer is null until Read or SetLayer gives it a layer.
AOverrideValues::AOverrideValues() = default;

AGeneralValueTable* AOverrideValues::TableOf(AExpression* key) {
    // A plain look-up: no iterator registers with the map on this path,
    // which every evaluation takes.
    const AGeneralValueTable* table = fTables.Tables().Get(reinterpret_cast<std::uintptr_t>(key));
    // The cast only takes off the const added by the read-only look-up; the table belongs to this
    // set's own non-const fTables.
    return const_cast<AGeneralValueTable*>(table);
}

AOverrideValues::AOverrideValues(ALayer* layer) : fLayer(layer) {}

// The derived part is already gone here, so a virtual call could not reach a subclass; the
// qualified names make that plain.
AOverrideValues::~AOverrideValues() {
    AOverrideValues::ClearAll();
    AOverrideValues::ClearCaches();
}

// The dying object comes from the data, not from the sender, and this code is not passed on to the
// base class.
void AOverrideValues::Update(std::int32_t what, AObject* sender, AChangeData data) {
    if (what == kObjectDeleted) {
        ObjectDeleted(ChangeDataAs<AObject>(data));
        return;
    }
    AObject::Update(what, sender, data);
}

// The expression is the table's key, so a parameter without one gets no table. A table that exists
// is left alone, even if the parameter's handler has changed since.
void AOverrideValues::EnsureTables(ParametersInfoBlock& parameters) {
    for (std::int32_t i = 0; i < parameters.Count(); ++i) {
        AParameterInfo* parameter = parameters[i];
        if (parameter->GetExpression() != nullptr && HasTable(parameter->GetExpression()) == 0) {
            CreateTable(parameter->GetExpression(), parameter->GetHandler());
        }
    }
}

void AOverrideValues::CreateTable(AExpression* key, ADataHandler* valueType) {
    if (AGeneralValueTable* table = TableOf(key)) {
        // A null type means no preference, so it never replaces an existing table.
        if (valueType == nullptr || valueType == table->DefaultSource()) return;
    } else if (valueType == nullptr && !IsReservedKey(key)) {
        // A reserved key is a small number in a pointer's clothing and must not be dereferenced,
        // so only a real expression is asked for its type.
        valueType = key->ResultHandler(0);
    }
    // Reached with null by a reserved key without a type or an expression that names none. Write
    // needs a value type for every table, so real numbers are the fallback.
    if (valueType == nullptr) valueType = HandlerForCode(valuetype::kReal);
    NewTable(key, valueType);
}

AGeneralValueTable& AOverrideValues::NewTable(AExpression* key, ADataHandler* valueType) {
    // The test must precede Lookup, which supplies the entry for a new key; made later, it would
    // find the key present and leave it out of fTableOrder. A replaced table keeps its old place
    // in the order.
    if (HasTable(key) == 0) fTableOrder.push_back(key);
    AGeneralValueTable& table = fTables.Lookup(key);
    table = AGeneralValueTable(valueType);
    return table;
}

int AOverrideValues::RemoveTable(AExpression* key) {
    // CopyFrom looks up every key in fTableOrder, so a removed table's key must not stay behind.
    // It would also be listed twice once the table was made again.
    std::erase(fTableOrder, key);
    return fTables.Remove(key);
}

int AOverrideValues::HasTable(AExpression* key) { return TableOf(key) != nullptr ? 1 : 0; }

int AOverrideValues::IsTableEmpty(AExpression* key) {
    AGeneralValueTable* table = TableOf(key);
    return table == nullptr || table->Count() == 0 ? 1 : 0;
}

void AOverrideValues::ClearTable(AExpression* key) {
    if (HasTable(key) == 0) {
        CreateTable(key, nullptr);
        return;
    }
    fTables.Lookup(key).Clear();
}

// Only the values go: the tables stay in fTables and fTableOrder, so HasTable still answers 1
// afterwards.
void AOverrideValues::ClearAll() {
    for (auto it = AExprValueTableMap::Iter(fTables.Tables()); it.Next();) it.Value().Clear();
}

void AOverrideValues::CopyFrom(AOverrideValues& other) {
    // Without this test, copying a set onto itself would empty the source before it is read.
    if (&other == this) return;
    ClearAll();
    // Following the other set's order gives new tables the same relative order here. Tables that
    // only this set has remain, but empty.
    for (AExpression* key : other.fTableOrder) {
        const AGeneralValueTable& table = other.fTables.Lookup(key);
        NewTable(key, table.DefaultSource()) = table;
    }
}

std::int32_t AOverrideValues::CountValues(AExpression* key) {
    AGeneralValueTable* table = TableOf(key);
    return table != nullptr ? table->Count() : 0;
}

// Any nonzero flag is stored as 1. The caches go even if the switch does not change, so switching
// on again is a way to start afresh.
void AOverrideValues::SetCaching(std::int32_t flag) {
    fCaching = flag != 0 ? 1 : 0;
    ClearCaches();
}

void AOverrideValues::ClearCaches() {
    fCaches.clear();
    // The remembered pointer refers to an array that fCaches just deleted; GetCache would hand it
    // out again if it were kept.
    fLastCacheKey = nullptr;
    fLastCache = nullptr;
    // A new run of evaluations: its failures are worth telling again.
    fReportedKey = nullptr;
}

AOverrideCache& AOverrideValues::GetCache(AExpression* key) {
    // Bulk evaluations ask for the same parameter many times in a row, and this saves the map
    // search. The pointer is tested too, because a cleared fLastCacheKey is null and would match a
    // null key.
    if (fLastCache != nullptr && fLastCacheKey == key) return *fLastCache;
    std::unique_ptr<AOverrideCache>& slot = fCaches[key];
    if (!slot) slot = std::make_unique<AOverrideCache>();
    fLastCacheKey = key;
    fLastCache = slot.get();
    return *slot;
}

// Stores whatever LookupOrEvaluate gives: an override, an evaluated value or the NaN of a failure.
// Duplicates are not looked for, so a caller should pass each key once, and call SortCaches before
// values are looked up.
void AOverrideValues::PrecomputeValue(AExpression* key, std::int32_t key0, std::int64_t key1,
                                      AEvaluateContext* context) {
    AOverrideCacheRecord record{{key0, key1}, {}};
    LookupOrEvaluate(key, key0, key1, context, record.value, 1);
    GetCache(key).InsertAt(std::move(record), -1);
}

void AOverrideValues::RemoveCachedValue(AExpression* key, std::int32_t key0, std::int64_t key1) {
    // Searches the map directly, because GetCache would make an empty cache just to remove nothing
    // from it.
    auto found = fCaches.find(key);
    if (found == fCaches.end()) return;
    // BlockOrder compares keys alone, so the record to match can carry an empty value.
    found->second->RemoveEqual(AOverrideCacheRecord{{key0, key1}, {}});
}

void AOverrideValues::SortCaches() {
    for (auto& [key, cache] : fCaches) cache->Sort();
}

// Closes the gaps in place. With keys A, B, C, D and B rejected, A stays, C moves to slot 1, D to
// slot 2, and the count becomes 3. The order survives, so a sorted cache needs no new sort.
void AOverrideValues::KeepCachedValues(const std::function<bool(const AValueKey&)>& keep) {
    for (auto& [key, cache] : fCaches) {
        int kept = 0;
        for (int i = 0; i < cache->Count(); ++i) {
            if (!keep((*cache)[i].key)) continue;
            // Until the first rejection both indexes are equal, and the record would be moved onto
            // itself.
            if (kept != i) (*cache)[kept] = std::move((*cache)[i]);
            ++kept;
        }
        cache->SetCount(kept);
    }
}

void AOverrideValues::SetValue(AExpression* key, std::int32_t key0, std::int64_t key1, const GeneralValue& value) {
    // A parameter's table takes its type from the expression, whatever the first value is; a
    // reserved key has no expression, so the value's own handler decides.
    if (HasTable(key) == 0) {
        // A table always has a value type, so that it can be saved.
        CreateTable(key, IsReservedKey(key) ? value.Handler() : nullptr);
    }
    fTables.Lookup(key).SetValue({key0, key1}, value);
}

// Tries three sources in turn: the table, the expression, and the real 0 when there is no context
// or the key is reserved. The answer is 1 only for the table.
int AOverrideValues::LookupOrEvaluate(AExpression* key, std::int32_t key0, std::int64_t key1,
                                      AEvaluateContext* context, GeneralValue& out, std::int32_t timed) {
    int answer = 0;
    const bool ranThrough = kit::CatchFrame(
        [&] {
            AGeneralValueTable* table = TableOf(key);
            if (table != nullptr && table->HasValue({key0, key1}) != 0) {
                table->GetValue(out, {key0, key1});
                // With timed 0 the caller gets the timed value itself, unresolved. The answer is
                // set after this step, so a failure here does not count as an override.
                if (timed != 0 && (out.TypeCode() & kTimedBit) != 0) out = TimedValueAt(out, context);
                answer = 1;
                return;
            }
            if (context != nullptr && !IsReservedKey(key)) {
                // The set and the object must be in the context before Evaluate runs, because the
                // expression is evaluated for that object.
                context->fOverrides = this;
                PlaceKey(*context, key0, key1);
                key->Evaluate(*context, out);
                return;
            }
            out.SetReal(0.0);
        },
        [&](const kit::ErrorRecord& record) {
            // Overwrites whatever a broken-off evaluation left in out, and gives ReportFailure the
            // mark it looks for.
            out.SetSpecial(valuetype::kNaN);
            // Memory that ran out is no value's failure: it passes on to
            // the command's frames, which show the memory alert.
            return kit::IsOutOfMemory(record) ? kit::FrameEnd::Propagate : kit::FrameEnd::Recover;
        });
    return ranThrough ? answer : 0;
}

void AOverrideValues::PlaceKey(AEvaluateContext& context, std::int32_t key0, std::int64_t key1) {
    context.PlaceObject(this, KeyListStamp(), key0, key1);
}

void AOverrideValues::ReportFailure(AExpression* key, const GeneralValue& out, AEvaluateContext* context) {
    // A quiet context returns before Clear, so its error stays pending for the caller.
    if (context == nullptr || context->fQuiet != 0 || !IsNaN(out)) return;
    const std::int32_t severity = AErrorState::Severity();
    const std::int32_t code = AErrorState::Code();
    const std::int32_t message = AErrorState::MessageId();
    // A NaN can come without a pending error, for instance from the cache after its failure was
    // reported and cleared; then there is nothing to tell.
    if (severity == 0 && code == 0 && message == 0) return;
    // The text is compared besides the address, so an expression edited in place counts as new. If
    // 500 objects fail alike, the first is reported and the other 499 are only cleared.
    const std::string text = IsReservedKey(key) ? std::string() : key->Text();
    // The same failure of the same parameter is told once, not for every
    // object of a bulk evaluation.
    const bool told =
        key == fReportedKey && text == fReportedText && code == fReportedCode && message == fReportedMessage;
    if (!told && gApplication != nullptr) gApplication->ReportError(severity, code, message);
    // Only the latest failure is remembered, so two parameters failing in turn are reported each
    // time.
    fReportedKey = key;
    fReportedText = text;
    fReportedCode = code;
    fReportedMessage = message;
    // Cleared even when nothing was shown; otherwise the next NaN would be blamed on this error.
    AErrorState::Clear();
}

GeneralValue AOverrideValues::GetValue(AExpression* key, std::int32_t key0, std::int64_t key1,
                                       AEvaluateContext* context, std::int32_t timed, std::int32_t cacheKey0,
                                       std::int64_t cacheKey1) {
    GeneralValue out;
    if (fCaching == 0) {
        LookupOrEvaluate(key, key0, key1, context, out, timed);
    } else {
        AOverrideCacheRecord record{{cacheKey0, cacheKey1}, {}};
        // A caller may file the value under another key than the object's, so that objects with
        // equal results share one record. Evaluation still uses key0 and key1.
        if (record.key == AValueKey::None()) record.key = {key0, key1};
        AOverrideCache& cache = GetCache(key);
        const int at = cache.FindSorted(record);
        if (at >= 0) {
            out = cache[at].value;
        } else {
            LookupOrEvaluate(key, key0, key1, context, out, timed);
            record.value = out;
            // Evaluated values and failures are stored as well as overrides, so a failing
            // expression is not run again for the same key. InsertSorted finds the place itself,
            // which holds even if the evaluation added records to this cache.
            cache.InsertSorted(record);
        }
    }
    ReportFailure(key, out, context);
    return out;
}

int AOverrideValues::GetElementValue(AExpression* key, std::int32_t key0, std::int64_t object,
                                     AEvaluateContext* context, GeneralValue& out) {
    int answer = 0;
    if (fCaching == 0) {
        answer = LookupOrEvaluate(key, key0, object, context, out, 1);
    } else {
        AOverrideCacheRecord record{{key0, object}, {}};
        AOverrideCache& cache = GetCache(key);
        const int at = cache.FindSorted(record);
        if (at >= 0) {
            out = cache[at].value;
            answer = 1;
        } else {
            answer = LookupOrEvaluate(key, key0, object, context, out, 1);
            // A hit above answers 1 without asking the table, so a merely evaluated result is not
            // inserted here.
            if (answer == 1) {
                record.value = out;
                cache.InsertSorted(record);
            }
        }
    }
    ReportFailure(key, out, context);
    return answer;
}

void AOverrideValues::RemoveValue(AExpression* key, std::int32_t key0, std::int64_t key1) {
    if (AGeneralValueTable* table = TableOf(key)) table->RemoveValue({key0, key1});
}

int AOverrideValues::IsNotOverridden(AExpression* key, std::int32_t key0, std::int64_t key1) {
    AGeneralValueTable* table = TableOf(key);
    return table != nullptr && table->HasValue({key0, key1}) != 0 ? 0 : 1;
}

void AOverrideValues::RemoveObject(std::int32_t key0, std::int64_t key1) {
    for (auto it = AExprValueTableMap::Iter(fTables.Tables()); it.Next();) it.Value().RemoveValue({key0, key1});
}

// For key1 9, a table with {0, 9}, {3, 8} and {3, 9} keeps only {3, 8}.
void AOverrideValues::RemoveObjectAnyIndex(std::int64_t key1) {
    for (auto it = AExprValueTableMap::Iter(fTables.Tables()); it.Next();) {
        // The keys are gathered first, so that no value is removed from a table while it is being
        // walked.
        std::vector<AValueKey> gone;
        for (AValueTableIter values = it.Value().Begin(); values.Next();) {
            if (values.Key().word1 == key1) gone.push_back(values.Key());
        }
        for (const AValueKey& key : gone) it.Value().RemoveValue(key);
    }
}

// Word 1 is turned back into the address it was made from; a zero word names no object and is
// ignored. From then on the object's deletion arrives in Update.
void AOverrideValues::WatchObject(std::int32_t, std::int64_t key1) {
    if (auto* object = reinterpret_cast<AObject*>(static_cast<std::intptr_t>(key1))) object->AddDependent(this);
}

void AOverrideValues::ObjectDeleted(AObject* object) {
    // The address serves only as a number for the key, so the dying object is not touched. Word 0
    // is 0, so keys with another index stay.
    RemoveObject(0, static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(object)));
}

AValueTableIter AOverrideValues::ListOverrides(AExpression* key) {
    assert(HasTable(key) != 0);
    return fTables.Lookup(key).Begin();
}

// Word 0 is left out and word 1 is cut to 32 bits, so this form suits only keys {0, n} with n in
// that range. A subclass with other keys must override this and ReadKey together.
void AOverrideValues::WriteKey(AStream& stream, AValueKey key) {
    stream.WriteLong(static_cast<std::int32_t>(key.word1));
}

int AOverrideValues::ReadKey(AStream& stream, AValueKey& key) {
    std::int32_t word1 = 0;
    stream.ReadLong(word1);
    key = {0, word1};
    // Word 1 is a plain number here and not an address, so there is no object to watch.
    return 0;
}

void AOverrideValues::OrderKeysForWriting(std::vector<AValueKey>&) {}

// If tables were made for B, -1 and A, and the layer lists A and C, the result is -1, A, B: C has
// no table, and the last pass adds only what is not yet listed.
std::vector<AExpression*> AOverrideValues::TablesInFileOrder() {
    std::vector<AExpression*> order;
    auto add = [&](AExpression* key) {
        if (HasTable(key) != 0 && std::find(order.begin(), order.end(), key) == order.end()) order.push_back(key);
    };
    for (std::int32_t n = -3; n <= -1; ++n) add(ReservedKey(n));
    if (fLayer != nullptr) {
        ParametersInfoBlock& parameters = fLayer->GetLayerInfo().GetParameterList();
        for (std::int32_t i = 0; i < parameters.Count(); ++i) add(parameters[i]->GetExpression());
    }
    for (AExpression* key : fTableOrder) add(key);
    return order;
}

void AOverrideValues::Write(AStream& stream) {
    stream.WriteBool(fCaching != 0);
    WriteObjectRef(stream, fLayer != nullptr ? fLayer->Saveable() : nullptr);
    const std::vector<AExpression*> keys = TablesInFileOrder();
    stream.WriteLong(static_cast<std::int32_t>(keys.size()));
    for (AExpression* key : keys) {
        if (IsReservedKey(key)) {
            stream.WriteShort(kReservedForm);
            // The number itself is written, since a reserved key points to no object that a
            // reference could name.
            stream.WriteLong(static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(key)));
        } else {
            stream.WriteShort(kExpressionForm);
            WriteObjectRef(stream, key);
        }
        AGeneralValueTable& table = fTables.Lookup(key);
        ADataHandler* valueType = table.DefaultSource();
        assert(valueType != nullptr);
        WriteHandlerCode(stream, valueType);
        // The count goes before the values and a subclass may reorder the keys, so they are
        // collected before anything is written.
        std::vector<AValueKey> objects;
        for (AValueTableIter it = table.Begin(); it.Next();) objects.push_back(it.Key());
        OrderKeysForWriting(objects);
        stream.WriteLong(static_cast<std::int32_t>(objects.size()));
        GeneralValue value;
        for (const AValueKey& object : objects) {
            WriteKey(stream, object);
            table.GetValue(value, object);
            // The file holds one handler code per table, so every value is written by the table's
            // type, the one Read will use.
            valueType->WriteValue(stream, value);
        }
    }
}

void AOverrideValues::Read(AStream& stream) {
    bool caching = false;
    // Older streams lack the field, so nothing may be read for it and caching stays off.
    if (stream.GetVersion().DataVersion() >= kCachingVersion) stream.ReadBool(caching);
    fCaching = caching ? 1 : 0;
    ALayer* layer = nullptr;
    ReadObjectRef(stream, layer);
    fLayer = layer;
    std::int32_t tables = 0;
    stream.ReadCount(tables);
    for (std::int32_t t = 0; t < tables; ++t) {
        std::int16_t form = 0;
        stream.ReadShort(form);
        AExpression* key = nullptr;
        if (form == kExpressionForm) {
            ReadObjectRef(stream, key);
        } else {
            std::int32_t reserved = 0;
            stream.ReadLong(reserved);
            key = reinterpret_cast<AExpression*>(std::intptr_t{reserved});
            // Any other number would later be taken for an expression.
            if (!IsReservedKey(key)) AStream::FailBadFormat();
        }
        if (key == nullptr) AStream::FailBadFormat();
        ADataHandler* valueType = nullptr;
        ReadHandlerCode(stream, valueType);
        std::int32_t count = 0;
        stream.ReadCount(count);
        // If a key occurs twice in the stream, the later table replaces the earlier one.
        AGeneralValueTable& table = NewTable(key, valueType);
        for (std::int32_t i = 0; i < count; ++i) {
            AValueKey object;
            const int watch = ReadKey(stream, object);
            GeneralValue value;
            valueType->ReadValue(stream, value);
            table.SetValue(object, value);
            // Watching is not stored itself; it is set up again here, so that deleting the object
            // later still removes its override.
            if (watch != 0) WatchObject(object.word0, object.word1);
        }
    }
}

AStreamTag AOverrideValues::StreamTag() const { return AStreamTag("OvrV"); }
