/*
 * Exercises a set of per-object values that stand in for an expression's result: setting,
 * removing, caching, copying, error reporting and storage in a stream. The fixture gives the tests
 * one expression worth 6, a quiet context and an empty set; SetValue fills the set's tables, and
 * GetValue answers from them or else evaluates the expression. With caching on, a cached answer
 * comes before the tables, so the tests drop or sort caches between steps. The stream tests write
 * a set to a memory file, read it into a fresh set and compare values or whole files byte for
 * byte.
 */
#include "document/layers/AOverrideValues.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "tests/document/LayerTypesFixture.h"

#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "framework/AApplication.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AErrorState.h"
#include "framework/base/AStream.h"
#include "tests/expression/ExpressionTestSupport.h"
#include "tests/framework/base/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

GeneralValue Real(double x) { return GeneralValue::Real(x); }

// The number of an integer or real value.
double NumberOf(const GeneralValue& value) {
    // Overrides in these tests are reals, while an evaluated "2*3" may be of either type, so the
    // tests compare numbers and do not depend on which one evaluation gives.
    return value.Type() == valuetype::kInteger ? value.IntegerValue() : value.RealValue();
}

// An application that counts the errors it is asked to show.
class CountingApplication : public AApplication {
public:
    // Declaring one is enough to redirect reports: it puts itself in gApplication, so a test must
    // declare it before the calls that may fail.
    CountingApplication() { gApplication = this; }
    void ReportError(std::int32_t severity, std::int32_t code, std::int32_t messageId) override {
        // Kept in order of arrival, so a test can check both how many errors were told and what
        // the first one said.
        reports.push_back({severity, code, messageId});
    }
    struct Report {
        std::int32_t severity, code, messageId;
    };
    std::vector<Report> reports;
};

class AOverrideValuesTest : public ::testing::Test {
protected:
    AOverrideValuesTest() {
        // The result 6 differs from the override values used below, so a wrong source of an answer
        // shows at once.
        parameter.SetText("2*3");
        // Quiet by default, so a failure is not reported; the tests about reporting set this to 0
        // themselves.
        context.fQuiet = 1;
    }
    double ValueOf(std::int64_t object) {
        // The first key word stays 0, so the object number alone tells the entries apart, as in
        // the key {0, 7} for object 7.
        return NumberOf(values.GetValue(&parameter, 0, object, &context, 1));
    }

    AExpression parameter;
    AEvaluateContext context;
    // Declared last and so destroyed first: its tables are keyed by the address of an expression,
    // which should still exist while the set is taken down.
    AOverrideValues values;
};

TEST_F(AOverrideValuesTest, AnOverrideReplacesTheExpressionUntilRemoved) {
    // Asked before there is a table for the expression: no table counts as no override. Note the
    // sense of the answer, 1 for "not overridden".
    EXPECT_EQ(values.IsNotOverridden(&parameter, 0, 7), 1);
    EXPECT_EQ(ValueOf(7), 6.0);
    values.SetValue(&parameter, 0, 7, Real(10));
    EXPECT_EQ(ValueOf(7), 10.0);
    // The override belongs to object 7 alone; object 8 has no entry and still gets the evaluated
    // 6.
    EXPECT_EQ(ValueOf(8), 6.0);
    EXPECT_EQ(values.IsNotOverridden(&parameter, 0, 7), 0);
    values.RemoveValue(&parameter, 0, 7);
    EXPECT_EQ(ValueOf(7), 6.0);
    // The table made by SetValue has the expression's type, so it can be saved.
    EXPECT_EQ(values.CountValues(&parameter), 0);
    // Removing the last value leaves an empty table.
    EXPECT_EQ(values.IsTableEmpty(&parameter), 1);
}

TEST_F(AOverrideValuesTest, AnOverrideAnswersThroughTheEvaluationContext) {
    // A context that carries the set finds the override when the
    // expression is evaluated for its object.
    values.SetValue(&parameter, 0, 3, Real(4));
    context.fOverrides = &values;
    // The context's key selects the object. Between the two evaluations only this number changes,
    // so object 3 gets 4 and object 2 gets the evaluated 6 from the same expression and set.
    context.fKey1 = 3;
    GeneralValue out;
    context.Evaluate(out, &parameter);
    EXPECT_EQ(out.RealValue(), 4.0);
    context.fKey1 = 2;
    context.Evaluate(out, &parameter);
    EXPECT_EQ(NumberOf(out), 6.0);
}

TEST_F(AOverrideValuesTest, CachedValuesHoldUntilRemovedFromTheCache) {
    values.SetCaching(1);
    values.SetValue(&parameter, 0, 7, Real(10));
    EXPECT_EQ(ValueOf(7), 10.0);
    // This changes the table but not the cache, where the first ValueOf left 10. Whoever changes
    // an override while caching is on must also remove the cached value, or readers keep getting
    // the old one.
    values.SetValue(&parameter, 0, 7, Real(20));
    EXPECT_EQ(ValueOf(7), 10.0);
    // With the entry gone, the next read goes to the table, finds 20 and caches that in turn.
    values.RemoveCachedValue(&parameter, 0, 7);
    EXPECT_EQ(ValueOf(7), 20.0);
    // A separate cache key keeps its own entry.
    EXPECT_EQ(values.GetValue(&parameter, 0, 7, &context, 1, 0, 99).RealValue(), 20.0);
    // The table now holds 30, but the entry made under cache key 99 goes on answering 20.
    values.SetValue(&parameter, 0, 7, Real(30));
    EXPECT_EQ(values.GetValue(&parameter, 0, 7, &context, 1, 0, 99).RealValue(), 20.0);
    // Switching caching drops every cache.
    values.SetCaching(1);
    // The flag was 1 before the call too, so the caches are dropped by the call itself and not by
    // a change of the flag. Object 7 is read from the table again.
    EXPECT_EQ(ValueOf(7), 30.0);
}

TEST_F(AOverrideValuesTest, ElementValuesCacheOnlyOverrides) {
    values.SetCaching(1);
    values.SetValue(&parameter, 0, 1, Real(5));
    GeneralValue out;
    // The return value tells where the answer came from: 1 for an override, 0 for an evaluated
    // value. The output is filled in either way, as the 6 for object 2 shows.
    EXPECT_EQ(values.GetElementValue(&parameter, 0, 1, &context, out), 1);
    EXPECT_EQ(values.GetElementValue(&parameter, 0, 2, &context, out), 0);
    EXPECT_EQ(NumberOf(out), 6.0);
    // Two objects were asked for but one entry exists: the override of object 1. The 6 evaluated
    // for object 2 was left out.
    ASSERT_EQ(values.GetCache(&parameter).Count(), 1);
    EXPECT_EQ(values.GetCache(&parameter)[0].key, (AValueKey{0, 1}));
}

TEST_F(AOverrideValuesTest, DeletingAWatchedObjectRemovesItsOverridesFromEveryTable) {
    AExpression other;
    auto object = std::make_unique<AObject>();
    // The object's own address serves as its key, which links the entries in the tables to the
    // object being watched.
    const auto key = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(object.get()));
    values.SetValue(&parameter, 0, key, Real(1));
    values.SetValue(&other, 0, key, Real(2));
    // Key 5 has nothing to do with the watched object, so this value has to survive the deletion.
    values.SetValue(&other, 0, 5, Real(3));
    // Must come before the notice below, since it ties the object to the key (0, key) whose values
    // are to be removed. It names no expression, so the removal reaches the tables of both.
    values.WatchObject(0, key);
    // The deletion notice is sent by hand while the object still exists, so the test controls
    // exactly when the set hears of it.
    object->Changed(AOverrideValues::kObjectDeleted, AsChangeData(object.get()));
    EXPECT_EQ(values.IsNotOverridden(&parameter, 0, key), 1);
    EXPECT_EQ(values.IsNotOverridden(&other, 0, key), 1);
    // Two values went in for this expression; the one under key 5 is left.
    EXPECT_EQ(values.CountValues(&other), 1);
}

TEST_F(AOverrideValuesTest, ANewValueTypeEmptiesTheTableAndTheSameKeepsIt) {
    ADataHandler* real = HandlerForCode(valuetype::kReal);
    ADataHandler* integer = HandlerForCode(valuetype::kInteger);
    // The handler fixes the value type of the table before the first value arrives.
    values.CreateTable(&parameter, real);
    values.SetValue(&parameter, 0, 1, Real(1));
    values.CreateTable(&parameter, real);
    // A null handler asks for no particular type, so like the repeated real handler it leaves the
    // table and its value alone.
    values.CreateTable(&parameter, nullptr);
    EXPECT_EQ(values.CountValues(&parameter), 1);
    // Real values cannot stay in an integer table: the table is kept under its new type, but the
    // value stored for object 1 goes.
    values.CreateTable(&parameter, integer);
    EXPECT_EQ(values.HasTable(&parameter), 1);
    EXPECT_EQ(values.CountValues(&parameter), 0);
}

TEST_F(AOverrideValuesTest, ACopyTakesTheOthersValuesAndStaysApart) {
    AExpression other;
    values.SetValue(&parameter, 0, 1, Real(1));
    values.SetValue(&other, 0, 2, Real(2));
    AOverrideValues copy;
    // A value that the source lacks. It must be gone after CopyFrom, which replaces the contents
    // and does not merge them.
    copy.SetValue(&parameter, 0, 9, Real(9));
    copy.CopyFrom(values);
    EXPECT_EQ(copy.IsNotOverridden(&parameter, 0, 9), 1);
    // No context is needed here: an override is found first, so nothing has to be evaluated.
    EXPECT_EQ(copy.GetValue(&other, 0, 2, nullptr, 1).RealValue(), 2.0);
    // Changed in the source after the copy was made. The copy still answers 1, so the two share no
    // table.
    values.SetValue(&parameter, 0, 1, Real(5));
    EXPECT_EQ(copy.GetValue(&parameter, 0, 1, nullptr, 1).RealValue(), 1.0);
    // Emptying keeps the tables.
    copy.ClearAll();
    EXPECT_EQ(copy.HasTable(&other), 1);
    EXPECT_EQ(copy.IsTableEmpty(&other), 1);
}

TEST_F(AOverrideValuesTest, AFailingExpressionIsReportedOnceAndTheErrorCleared) {
    CountingApplication application;
    AExpression failing;
    // The text parses, but its evaluation fails for whichever object is asked for.
    failing.SetText("1/0");
    context.fQuiet = 0;
    // Twenty objects fail in the same way. Each call must still give a value, with type code 49,
    // and leave the error state at zero, or the next evaluation would start with an old error.
    for (std::int64_t object = 0; object < 20; ++object) {
        const GeneralValue out = values.GetValue(&failing, 0, object, &context, 1);
        EXPECT_EQ(out.TypeCode(), 49);
        EXPECT_EQ(AErrorState::Severity(), 0);
        EXPECT_EQ(AErrorState::Code(), 0);
    }
    // Twenty failures, one report: a column of failing objects must not show the same message
    // again and again.
    ASSERT_EQ(application.reports.size(), 1u);
    EXPECT_EQ(application.reports[0].severity, 3);
    EXPECT_NE(application.reports[0].messageId, 0);
    // A quiet context reports nothing and leaves the error to its caller.
    values.ClearCaches();
    context.fQuiet = 1;
    // Fails again, but quietly: the count of reports stays at 1 and the error is left set.
    values.GetValue(&failing, 0, 1, &context, 1);
    EXPECT_EQ(application.reports.size(), 1u);
    // The quiet call left its error behind, so as its caller the test clears it before evaluating
    // again.
    ERR_Clear();
    // A new run of evaluations tells the failure again.
    context.fQuiet = 0;
    // This report follows ClearCaches, and the quiet failure in between has not used it up, so the
    // count rises from 1 to 2.
    values.GetValue(&failing, 0, 1, &context, 1);
    EXPECT_EQ(application.reports.size(), 2u);
}

// Memory that runs out while a value is evaluated is no value: the
// allocation's failure passes on (to the command's frames, which show the
// memory alert), whether the set caches or not and whether the context is
// quiet or not, and no "$NaN" is kept for the object.
TEST_F(AOverrideValuesTest, MemoryThatRunsOutWhileEvaluatingPassesOn) {
    CountingApplication application;
    TestOwner owner;
    auto* functions = new TestContext;
    // Throws when called, which imitates lack of memory in the middle of an evaluation without
    // using any up.
    functions->Add("Exhaust", ADataHandlerManager::FindByName("Real"),
                   [](GeneralValueList&, AEvaluateContext&, GeneralValue&) { throw std::bad_alloc(); });
    owner.AddFunctionContext(functions);
    AExpression exhausting(&owner, nullptr);
    // The call sits inside a sum, so the exception has to pass through the evaluation of the outer
    // expression too.
    exhausting.SetText("1 + Exhaust()");
    // Four rounds, one for each pairing of caching with quiet. SetCaching drops the caches, so no
    // round sees entries of the one before.
    for (const std::int32_t caching : {0, 1}) {
        for (const std::int32_t quiet : {0, 1}) {
            SCOPED_TRACE(std::string(caching != 0 ? "caching" : "not caching") + (quiet != 0 ? ", quiet" : ""));
            values.SetCaching(caching);
            context.fQuiet = quiet;
            ERR_Clear();
            // Three ways of getting a value are tried, each with an object of its own (5, 6 and
            // 7), so an entry left by one could not answer for another.
            EXPECT_THROW(values.GetValue(&exhausting, 0, 5, &context, 1), std::bad_alloc);
            GeneralValue out;
            EXPECT_THROW(values.GetElementValue(&exhausting, 0, 6, &context, out), std::bad_alloc);
            EXPECT_THROW(values.LookupOrEvaluate(&exhausting, 0, 7, &context, out, 1), std::bad_alloc);
            EXPECT_TRUE(application.reports.empty()) << "the command's frames report it, once";
            // Nothing was cached for the objects: a later evaluation, with
            // memory, evaluates again.
            if (caching != 0) {
                // A negative index means that the key is not there. The search goes by key, so the
                // record's value can stay empty.
                EXPECT_LT(values.GetCache(&exhausting).FindSorted(AOverrideCacheRecord{{0, 5}, {}}), 0);
            }
        }
    }
    // The error state outlives this test, so it is left clear for whatever runs next.
    ERR_Clear();
}

TEST_F(AOverrideValuesTest, ReservedTablesRoundTripInTheirOwnForm) {
    values.SetCaching(1);
    // The table is keyed by the number -3 in the place of an expression's address, so its value
    // type is given by a handler and not taken from an expression.
    values.CreateTable(AOverrideValues::ReservedKey(-3), HandlerForCode(valuetype::kReal));
    values.SetValue(AOverrideValues::ReservedKey(-3), 0, 12, Real(1.5));
    // Added after 12 though its key is smaller, so the round trip also covers entries made out of
    // order.
    values.SetValue(AOverrideValues::ReservedKey(-3), 0, 4, Real(2.5));
    MemoryFile file;
    streamtest::WriteThrough(file, 1, [&](AStream& out) { WriteObject(out, values); });

    AOverrideValues read;
    streamtest::ReadThrough(file, 1, [&](AStream& in) { ReadObject(in, read); });
    // The caching flag is part of what is stored, so a fresh set takes it over.
    EXPECT_EQ(read.IsCaching(), 1);
    ASSERT_EQ(read.CountValues(AOverrideValues::ReservedKey(-3)), 2);
    EXPECT_EQ(read.GetValue(AOverrideValues::ReservedKey(-3), 0, 12, nullptr, 1).RealValue(), 1.5);
    // Without a context an object without override is the real 0.
    EXPECT_EQ(read.GetValue(AOverrideValues::ReservedKey(-3), 0, 13, nullptr, 1).RealValue(), 0.0);

    // Form 2 and the key -3 follow the table count.
    std::string expected;
    {
        MemoryFile form;
        // The expected bytes come from the stream's own write calls, so the test need not know
        // their byte order. WriteThrough returns the header's length, which is cut off below to
        // leave just the three numbers.
        const std::int32_t header = streamtest::WriteThrough(form, 1, [&](AStream& out) {
            out.WriteLong(1);
            out.WriteShort(2);
            out.WriteLong(-3);
        });
        expected = form.bytes.substr(static_cast<std::size_t>(header));
    }
    EXPECT_NE(file.bytes.find(expected), std::string::npos);

    // Writing what was read gives the same bytes.
    MemoryFile again;
    streamtest::WriteThrough(again, 1, [&](AStream& out) { WriteObject(out, read); });
    EXPECT_EQ(again.bytes, file.bytes);
}

TEST_F(AOverrideValuesTest, OlderFilesHaveNoCachingFlagAndStrangeKeysAreRefused) {
    MemoryFile file;
    streamtest::WriteThrough(file, 1, [&](AStream& out) {
        // Written by hand in the order Read takes it: a null object reference, one table, form 2
        // with key -1, the value type, then one entry with key 9, value 4.0 and its type code.
        // There is no caching flag.
        WriteObjectRef(out, nullptr);
        out.WriteLong(1);
        out.WriteShort(2);
        out.WriteLong(-1);
        WriteHandlerCode(out, HandlerForCode(valuetype::kReal));
        out.WriteLong(1);
        out.WriteLong(9);
        out.WriteDouble(4.0);
        out.WriteShort(valuetype::kReal);
    });
    // The file begins with its format version in two characters. Overwriting them makes the reader
    // treat the body as version 34, which has no caching flag.
    file.bytes.replace(0, 2, "34");
    AOverrideValues read;
    // Set beforehand so that the 0 below proves that Read resets the flag when the file has none.
    read.SetCaching(1);
    streamtest::ReadThrough(file, 1, [&](AStream& in) { read.Read(in); });
    EXPECT_EQ(read.IsCaching(), 0);
    EXPECT_EQ(read.GetValue(AOverrideValues::ReservedKey(-1), 0, 9, nullptr, 1).RealValue(), 4.0);

    // A reserved form with a number that is no reserved key would later be
    // taken for an expression's address.
    const std::size_t at = file.bytes.find(std::string("\xff\xff\xff\xff", 4));
    // The key -1 is stored as four 0xff bytes, which makes it easy to find. Without this check a
    // failed search would give replace a bad position.
    ASSERT_NE(at, std::string::npos);
    // The length is passed because the bytes contain zeros, at which a plain string literal would
    // end. Read in either byte order they make a positive number, which is no reserved key.
    file.bytes.replace(at, 4, std::string("\x00\x00\x10\x00", 4));
    AOverrideValues refused;
    streamtest::ExpectRefused(
        streamtest::ErrorOf([&] { streamtest::ReadThrough(file, 1, [&](AStream& in) { refused.Read(in); }); }),
        "Bad file format.");
}

TEST_F(AOverrideValuesTest, ExpressionTablesRoundTripInAStableOrder) {
    // Made in an order unlike their addresses' order.
    auto second = std::make_unique<AExpression>();
    second->SetText("7");
    values.SetValue(second.get(), 0, 2, Real(20));
    values.SetValue(&parameter, 0, 3, Real(30));
    values.SetValue(&parameter, 0, 1, Real(10));
    // The expressions go into the stream before the set, so they are already known there when its
    // tables refer to them. Reading has to follow the same order.
    auto writeAll = [](MemoryFile& file, AExpression* a, AExpression* b, AOverrideValues& set) {
        streamtest::WriteThrough(file, 1, [&](AStream& out) {
            WriteObjectRef(out, a);
            WriteObjectRef(out, b);
            WriteObject(out, set);
        });
    };
    MemoryFile file;
    writeAll(file, &parameter, second.get(), values);

    AExpression* readParameter = nullptr;
    AExpression* readSecond = nullptr;
    AOverrideValues read;
    streamtest::ReadThrough(file, 1, [&](AStream& in) {
        ReadObjectRef(in, readParameter);
        ReadObjectRef(in, readSecond);
        ReadObject(in, read);
    });
    // Reading made new expressions, which the test must delete itself; the set only refers to
    // them.
    std::unique_ptr<AExpression> ownParameter(readParameter), ownSecond(readSecond);
    EXPECT_EQ(read.GetValue(readParameter, 0, 3, nullptr, 1).RealValue(), 30.0);
    EXPECT_EQ(read.GetValue(readSecond, 0, 2, nullptr, 1).RealValue(), 20.0);
    // Both entries went into one table, found through the new expression's address and not the old
    // one.
    EXPECT_EQ(read.CountValues(readParameter), 2);

    MemoryFile again;
    writeAll(again, readParameter, readSecond, read);
    // The expressions read back lie at other addresses than the originals, so equal bytes mean
    // that the order written does not depend on addresses.
    EXPECT_EQ(again.bytes, file.bytes);
}

TEST_F(AOverrideValuesTest, TablesAreWrittenInTheLayersParameterOrder) {
    layertypes::Registration types;
    ALayerManager manager;
    ALayer layer(nullptr, nullptr, {}, "Information", &manager);
    ADataHandler* real = HandlerForCode(valuetype::kReal);
    auto first = std::make_unique<AExpression>();
    auto second = std::make_unique<AExpression>();
    // The order of these two calls is the layer's parameter order, First before Second, and the
    // written tables must follow it.
    layer.AddParameter(ALayer::kLayerParameters, "First", "", real, first.get());
    layer.AddParameter(ALayer::kLayerParameters, "Second", "", real, second.get());

    // The same content made in two orders, a reserved table last in one.
    AOverrideValues madeBackwards(&layer);
    madeBackwards.SetValue(second.get(), 0, 1, Real(2));
    // Object 2 goes in before object 1 here and after it in the other set, so the order of entries
    // within a table is tested as well as that of the tables.
    madeBackwards.SetValue(first.get(), 0, 2, Real(1));
    madeBackwards.SetValue(first.get(), 0, 1, Real(1));
    madeBackwards.SetValue(AOverrideValues::ReservedKey(-3), 0, 1, Real(3));
    AOverrideValues madeForwards(&layer);
    madeForwards.SetValue(AOverrideValues::ReservedKey(-3), 0, 1, Real(3));
    madeForwards.SetValue(first.get(), 0, 1, Real(1));
    madeForwards.SetValue(first.get(), 0, 2, Real(1));
    madeForwards.SetValue(second.get(), 0, 1, Real(2));

    MemoryFile backwards;
    streamtest::WriteThrough(backwards, 1, [&](AStream& out) { WriteObject(out, madeBackwards); });
    MemoryFile forwards;
    streamtest::WriteThrough(forwards, 1, [&](AStream& out) { WriteObject(out, madeForwards); });
    // Both sets belong to the same layer and hold the same values, so a difference could only come
    // from the order in which they were filled.
    EXPECT_EQ(backwards.bytes, forwards.bytes);
}

// Keys in random order, precomputed, then sorted: the cache holds them in
// the order of std::sort, the binary search finds every one and a second
// insertion of a key is refused.
TEST(AOverrideCacheTest, PrecomputedValuesSortAndAreFoundByBinarySearch) {
    // A fixed seed gives the same numbers on each run, so a failing round can be repeated.
    std::mt19937 random(20261212);
    AExpression parameter;
    parameter.SetText("1");
    for (int round = 0; round < 40; ++round) {
        AOverrideValues values;
        values.SetCaching(1);
        const int count = 1 + static_cast<int>(random() % 300);
        std::vector<AValueKey> keys;
        std::uniform_int_distribution<std::int64_t> word1(-50, 50);
        std::uniform_int_distribution<std::int32_t> word0(-2, 2);
        while (static_cast<int>(keys.size()) < count) {
            // The multiplier goes up to 2 to the 39th, so the second word reaches about 27 million
            // million either side of zero. A comparison that looked at just 32 bits of it would
            // sort such keys wrongly.
            const AValueKey key{word0(random), word1(random) * (std::int64_t{1} << (random() % 40))};
            // Duplicates are left out, so the number of keys equals the number of cache entries
            // expected below.
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
        }
        // The values enter the cache in random order. SortCaches must run before FindSorted, since
        // a binary search needs sorted entries.
        for (const AValueKey& key : keys) values.PrecomputeValue(&parameter, key.word0, key.word1, nullptr);
        values.SortCaches();
        std::sort(keys.begin(), keys.end());
        AOverrideCache& cache = values.GetCache(&parameter);
        ASSERT_EQ(cache.Count(), count);
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(cache[i].key, keys[static_cast<std::size_t>(i)]) << "round " << round << " at " << i;
            // The index found must be the entry's own position, so a hit on a neighbour would
            // show.
            EXPECT_EQ(cache.FindSorted(AOverrideCacheRecord{keys[static_cast<std::size_t>(i)], {}}), i);
        }
        // Taken from the keys already cached, so the insertion must return false and leave the
        // count as it was.
        const AValueKey& again = keys[random() % keys.size()];
        EXPECT_FALSE(cache.InsertSorted(AOverrideCacheRecord{again, {}}));
        EXPECT_EQ(cache.Count(), count);

        // Keeping the keys of odd word 1 (a second parameter's cache too):
        // those stay, in order and found, and no other.
        AExpression other;
        other.SetText("2");
        for (const AValueKey& key : keys) values.PrecomputeValue(&other, key.word0, key.word1, nullptr);
        values.SortCaches();
        // Compared with 0 and not with 1, because the remainder of a negative odd number is
        // negative: -3 % 2 is -1.
        const auto odd = [](const AValueKey& key) { return key.word1 % 2 != 0; };
        std::vector<AValueKey> kept;
        // Copying from the sorted keys keeps their order, so this list is also the expected order
        // of the reduced caches. It may be empty in a small round, and then the caches must be
        // empty too.
        std::copy_if(keys.begin(), keys.end(), std::back_inserter(kept), odd);
        values.KeepCachedValues(odd);
        for (AExpression* parameterCache : {&parameter, &other}) {
            AOverrideCache& left = values.GetCache(parameterCache);
            ASSERT_EQ(left.Count(), static_cast<int>(kept.size())) << "round " << round;
            for (int i = 0; i < left.Count(); ++i) {
                EXPECT_EQ(left[i].key, kept[static_cast<std::size_t>(i)]);
                EXPECT_EQ(left.FindSorted(AOverrideCacheRecord{kept[static_cast<std::size_t>(i)], {}}), i);
            }
        }
    }
}

}  // namespace
