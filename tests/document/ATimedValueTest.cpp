/*
 * Checks values that change over time: tables whose entries pair a time with a value, a kind and a
 * parameter. The helpers build a table through the handler for timed reals, turn it into text or
 * parse it back, and compare two tables entry by entry. The tests send tables through the text
 * form and both stream forms, then ask for the entry that applies at the time held by an
 * evaluation context. The last one turns plain values into tables.
 */
#include "document/layers/ATimedDataHandler.h"
#include "document/layers/ATimedValue.h"

#include "expression/AEvaluateContext.h"
#include "expression/ExpressionValues.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AStream.h"
#include "tests/framework/base/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// The cast is unchecked, so the code looked up must belong to a timed handler.
ATimedDataHandler* TimedReal() {
    return static_cast<ATimedDataHandler*>(ADataHandlerManager::FindByCode(valuetype::kTimedReal));
}

GeneralValue Table(std::initializer_list<ATimedValue> entries) {
    GeneralValue value;
    TimedReal()->MakeDefault(value);
    // Entries may be given in any order; InsertSorted places them by time.
    for (const ATimedValue& entry : entries) TimedValuesOf(value)->InsertSorted(entry);
    return value;
}

std::string Text(const GeneralValue& value) {
    std::ostringstream out;
    TimedReal()->WriteText(out, value);
    return out.str();
}

GeneralValue Parse(const std::string& text) {
    std::istringstream in(text);
    GeneralValue value;
    // EXPECT is needed here because the ASSERT macros return without a value and do not compile in
    // a function that returns one.
    EXPECT_EQ(TimedReal()->ParseValue(in, value), 1);
    return value;
}

void ExpectSameEntries(const GeneralValue& a, const GeneralValue& b) {
    const ATimedValueBlock* x = TimedValuesOf(a);
    const ATimedValueBlock* y = TimedValuesOf(b);
    // A failed ASSERT leaves only this helper, which is enough to keep the loop from using a null
    // table or an index past the shorter one.
    ASSERT_TRUE(x != nullptr && y != nullptr);
    ASSERT_EQ(x->Count(), y->Count());
    for (std::int32_t i = 0; i < x->Count(); ++i) {
        // Times get a small tolerance since the text form takes them through calendar fields and
        // back; the values, kinds and parameters must match exactly.
        EXPECT_DOUBLE_EQ((*x)[i].time.GetValue(), (*y)[i].time.GetValue()) << i;
        EXPECT_EQ((*x)[i].value.RealValue(), (*y)[i].value.RealValue()) << i;
        EXPECT_EQ((*x)[i].kind, (*y)[i].kind) << i;
        EXPECT_EQ((*x)[i].parameter, (*y)[i].parameter) << i;
    }
}

TEST(ATimedValueTest, HandlersAreRegisteredUnderTheTimedCodes) {
    const struct {
        std::int32_t timed, base;
    } codes[] = {{12304, 16}, {12320, 32}, {12336, 48}, {12352, 4160}};
    // The timed codes 12304, 12320 and 12336 are the base code plus 12288. The last pair does not
    // follow this, as 12352 - 4160 is 8192, so a base code cannot be found by one subtraction.
    for (const auto& c : codes) {
        auto* handler = static_cast<ATimedDataHandler*>(ADataHandlerManager::FindByCode(c.timed));
        EXPECT_EQ(handler->TypeCode(), c.timed);
        EXPECT_EQ(handler->BaseHandler()->TypeCode(), c.base);
        EXPECT_EQ(handler->GetTypeName(), handler->BaseHandler()->GetTypeName());
    }
    // The type name is shared with the base handler, so lookup by name needs the separate "*Timed
    // Real".
    EXPECT_EQ(ADataHandlerManager::FindByName("*Timed Real"), TimedReal());
}

TEST(ATimedValueTest, TextFormShowsEveryEntry) {
    GeneralValue value = Table({{ATimeRecord(146098.0), GeneralValue::Real(7), 1, 0.0},
                                {ATimeRecord(146097.0), GeneralValue::Real(5), 2, 0.0}});
    // The entry for 146097 was given second but is written first. Kind 2 shows as "< L >" and kind
    // 1 has no mark.
    EXPECT_EQ(Text(value), "[ 5 @ 1/1/2000  < L >; 7 @ 1/2/2000 ;  ] ");
}

TEST(ATimedValueTest, BothFormsRoundTripTimesValuesKindsAndParameters) {
    GeneralValue value = Table({{ATimeRecord(146097.25), GeneralValue::Real(1.5), 1, 0.0},
                                {ATimeRecord(146100.0), GeneralValue::Real(-2), 3, 0.5},
                                {ATimeRecord(146200.75), GeneralValue::Real(4), 4, 2.25}});
    ExpectSameEntries(Parse(Text(value)), value);
    for (int binary : {0, 1}) {
        MemoryFile file;
        streamtest::WriteThrough(file, binary, [&](AStream& out) { TimedReal()->WriteValue(out, value); });
        GeneralValue read;
        streamtest::ReadThrough(file, binary, [&](AStream& in) { TimedReal()->ReadValue(in, read); });
        EXPECT_EQ(read.TypeCode(), valuetype::kTimedReal);
        ExpectSameEntries(read, value);
    }
}

TEST(ATimedValueTest, RepeatedTimesAreDroppedInBinaryAndKeptInText) {
    MemoryFile file;
    streamtest::WriteThrough(file, 1, [&](AStream& out) {
        // The binary form by hand: the number of entries, then for each its time, value, kind and
        // parameter.
        out.WriteInt(2);
        for (double v : {1.0, 2.0}) {
            out.WriteDouble(146097.0);
            expr::RealHandler()->WriteValue(out, GeneralValue::Real(v));
            out.WriteInt(1);
            out.WriteDouble(0.0);
        }
    });
    GeneralValue read;
    streamtest::ReadThrough(file, 1, [&](AStream& in) { TimedReal()->ReadValue(in, read); });
    ASSERT_EQ(TimedValuesOf(read)->Count(), 1);
    // Of two entries at the same time the first one read is kept, so 1.0 stays and 2.0 is dropped.
    EXPECT_EQ((*TimedValuesOf(read))[0].value.RealValue(), 1.0);

    GeneralValue parsed = Parse("[ 2 @ 1/2/2000 ; 1 @ 1/2/2000 ; 9 ; 3 @ 1/1/2000 ]");
    ASSERT_EQ(TimedValuesOf(parsed)->Count(), 3);  // text order, the entry without a time skipped
    EXPECT_EQ((*TimedValuesOf(parsed))[1].value.RealValue(), 1.0);
    // Parsing does not sort, so the earliest time stays last. Code that relies on time order
    // cannot assume it for a table read from text.
    EXPECT_EQ((*TimedValuesOf(parsed))[2].time.GetValue(), 146097.0);
}

TEST(ATimedValueTest, TimesWithinTheFirstDayReadBackAsWritten) {
    // Day 0 is written without a date and a time of day alone: neither is
    // read as a time of today.
    GeneralValue value = Table({{ATimeRecord(0.0), GeneralValue::Real(5), 2, 0.0},
                                {ATimeRecord(0.25), GeneralValue::Real(6), 1, 0.0},
                                {ATimeRecord(10.0), GeneralValue::Real(7), 1, 0.0}});
    EXPECT_EQ(Text(value), "[ 5 @  < L >; 6 @ 06:00:00; 7 @ 1/10/1600 ;  ] ");
    ExpectSameEntries(Parse(Text(value)), value);
}

TEST(ATimedValueTest, APlainTextReadsAsAPlainValue) {
    GeneralValue value = Parse("3.5");
    // Text without the opening bracket still parses with result 1 but gives no table, so callers
    // must look at the type code before asking for entries.
    EXPECT_EQ(value.TypeCode(), valuetype::kReal);
    EXPECT_EQ(value.RealValue(), 3.5);
}

TEST(ATimedValueTest, QuestionsTakeTheEntryAtTheContextsTime) {
    GeneralValue value = Table({{ATimeRecord(10.0), GeneralValue::Real(5), 1, 0.0},
                                {ATimeRecord(20.0), GeneralValue::Real(0), 1, 0.0}});
    AEvaluateContext context;
    GeneralValue real;
    const struct {
        double time;
        double expected;
    } cases[] = {{20.0, 0.0}, {10.0, 5.0}, {15.0, 5.0}};  // a time not in the table takes the first
    for (const auto& c : cases) {
        context.fTime.SetValue(c.time);
        TimedReal()->ToReal(value, real, &context, 0);
        // At 20 the matching entry holds 0, so the real is 0 and IsTrue is false; 15 matches no
        // entry and gives 5 from the first.
        EXPECT_EQ(real.RealValue(), c.expected) << c.time;
        EXPECT_EQ(TimedReal()->IsTrue(value, &context), c.expected != 0.0) << c.time;
    }
    // With no context, or with an empty table, there is no entry to choose, and the answer is a
    // value of type code 50.
    EXPECT_EQ(TimedValueAt(value, nullptr).TypeCode(), 50);
    GeneralValue empty = Table({});
    EXPECT_EQ(TimedValueAt(empty, &context).TypeCode(), 50);
}

TEST(ATimedValueTest, MakeTimedWrapsPlainValuesOnly) {
    GeneralValue value = GeneralValue::Integer(4);
    MakeTimed(value);
    EXPECT_EQ(value.TypeCode(), valuetype::kTimedInteger);
    ASSERT_EQ(TimedValuesOf(value)->Count(), 1);
    EXPECT_EQ((*TimedValuesOf(value))[0].value.IntegerValue(), 4);
    GeneralValue text = GeneralValue::Text("a");
    MakeTimed(text);
    EXPECT_EQ(text.TypeCode(), valuetype::kTimedString);
    GeneralValue timed = value;
    MakeTimed(timed);
    // Both values point to the same table: copying shares it, and MakeTimed neither wraps a timed
    // value again nor copies its entries. A change made through one would show in the other.
    EXPECT_EQ(TimedValuesOf(timed), TimedValuesOf(value));
}

}  // namespace
