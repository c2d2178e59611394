/*
 * Exercises the description of one parameter: its lock flags as bits and as words, the change
 * between a type and its timed form, copying, and storage in a stream. The description points to
 * an expression that it does not delete, so the tests own the expressions, including those made by
 * reading. The stream tests put a marker behind the body, which comes back right only if reading
 * took exactly the fields written. Older bodies are written by hand, given an older version number
 * and read back.
 */
#include "document/layers/AParameterInfo.h"

#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AStream.h"
#include "tests/framework/base/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace expr;

namespace {

TEST(AParameterInfoTest, LockFlagsReadAndShowAsWords) {
    // Two bits make two words: 0x900 is 0x100 for "Dont Override" plus 0x800 for "Dont Eval
    // Color".
    EXPECT_EQ(AParameterInfo::LockFlagsText(0x900), "Dont Override, Dont Eval Color");
    EXPECT_EQ(AParameterInfo::LockFlagsText(0x1), "Lock Name");
    EXPECT_EQ(AParameterInfo::LockFlagsText(0), "");
    // The bit 0x40 has no word, so it leaves no trace in the text.
    EXPECT_EQ(AParameterInfo::LockFlagsText(0x40), "");
    // Letter case and the space inside a word do not matter: 0x100 for the first word plus 0x400
    // for "Lock Kind" gives 0x500.
    EXPECT_EQ(AParameterInfo::ParseLockFlags("dontoverride,Lock Kind"), 0x500);
    // Spaces around a word, an unknown word and an empty entry add nothing. What remains is 0x1
    // for the name plus 0x10 for the default value.
    EXPECT_EQ(AParameterInfo::ParseLockFlags(" lockname , nothing,,LOCKDEFVAL"), 0x11);
    // The list of ten words must set the ten bits of 0xf3f: six low ones (0x3f) and four high ones
    // (0xf00). The narrower masks show which group fails.
    for (std::int32_t bits : {0x1, 0x3f, 0xf00, 0xf3f}) {
        std::string keywords;
        for (std::string word : {"LOCKNAME", "LOCKUNITS", "LOCKTYPE", "LOCKINFO", "LOCKDEFVAL", "LOCKTIME",
                                 "DONTOVERRIDE", "INHIBITDELETE", "LOCKKIND", "DONTEVALCOLOR"}) {
            keywords += word + ",";
        }
        EXPECT_EQ(AParameterInfo::ParseLockFlags(keywords) & bits, bits);
    }
}

// The timed form of "Real", registered here when no timed handler is.
ADataHandler* TimedReal() {
    // A code without a handler is recognised by the type code of the handler found, not by a null
    // result. The check also lets this be called again without registering twice.
    if (ADataHandlerManager::FindByCode(valuetype::kTimedReal)->TypeCode() != valuetype::kTimedReal) {
        ADataHandlerManager::RegisterHandler(valuetype::kTimedReal, "*Timed Real",
                                             new ADataHandler("*Timed Real", valuetype::kTimedReal, valuetype::kReal));
    }
    return ADataHandlerManager::FindByCode(valuetype::kTimedReal);
}

TEST(AParameterInfoTest, SetTimedSwitchesBetweenABaseTypeAndItsTimedForm) {
    // Fetched first so that the timed handler is registered before SetTimed needs it.
    ADataHandler* timed = TimedReal();
    AExpression expression(nullptr, nullptr);
    AParameterInfo parameter(&expression);
    parameter.SetHandler(RealHandler());
    // Setting the handler on the parameter passes it on to its expression, so the two agree on the
    // type.
    EXPECT_EQ(expression.DataHandler(), RealHandler());
    parameter.SetTimed(1);
    EXPECT_EQ(parameter.GetHandler(), timed);
    EXPECT_EQ(parameter.GetHandler()->TypeCode(), 12336);
    // Asking for the timed form of a type that is already timed changes nothing.
    parameter.SetTimed(1);
    EXPECT_EQ(parameter.GetHandler(), timed);
    parameter.SetTimed(0);
    EXPECT_EQ(parameter.GetHandler(), RealHandler());
    EXPECT_EQ(parameter.IsTimed(), 0);
}

TEST(AParameterInfoTest, ACopySharesTheDefaultExpression) {
    auto* expression = new AExpression(nullptr, nullptr);
    AParameterInfo parameter(expression);
    parameter.SetName("Head");
    parameter.AddTag("b", "2");
    // The index 0 puts this tag in front of the one added before, so the names run a, b and the
    // values 1, 2.
    parameter.AddTag("a", "1", 0);
    {
        // The inner scope ends the copy's life before the original is checked again.
        AParameterInfo copy(parameter);
        // The same pointer, not a second expression with the same text.
        EXPECT_EQ(copy.GetExpression(), expression);
        EXPECT_EQ(copy.GetName(), "Head");
        EXPECT_EQ(copy.TagNames()[0], "a");
        EXPECT_EQ(copy.TagValues()[1], "2");
    }
    EXPECT_EQ(parameter.GetExpression(), expression);  // the copy left it alone
    // Neither description deletes the expression, so the test does, after its last use.
    delete expression;
}

TEST(AParameterInfoTest, BodyRoundTripsWithItsExpression) {
    // Both stream forms, text and binary, must keep the same fields.
    for (int binary : {0, 1}) {
        SCOPED_TRACE(binary);
        MemoryFile file;
        AExpression expression(nullptr, IntegerHandler());
        expression.SetText("2 * 3");
        AParameterInfo written(&expression);
        written.SetName("Conductivity");
        written.SetUnits("m/d");
        written.SetKind(0x50);
        written.SetLockFlags(0x905);
        written.SetHandler(IntegerHandler());
        written.AddTag("Source", "field");
        streamtest::WriteThrough(file, binary, [&](AStream& out) {
            WriteObjectRef(out, &written);
            // A marker behind the body. If reading took one field too few or too many, this number
            // would not come back.
            out.WriteInt(777);
        });
        streamtest::ReadThrough(file, binary, [&](AStream& in) {
            AParameterInfo* read = nullptr;
            ReadObjectRef(in, read);
            std::unique_ptr<AParameterInfo> owned(read);
            ASSERT_NE(read, nullptr);
            // Owned apart from the description, which does not delete its expression.
            std::unique_ptr<AExpression> readExpression(read->GetExpression());
            std::int32_t after = 0;
            in.ReadInt(after);
            EXPECT_EQ(after, 777);
            EXPECT_EQ(read->GetName(), "Conductivity");
            EXPECT_EQ(read->GetUnits(), "m/d");
            EXPECT_EQ(read->GetKind(), 0x50);
            EXPECT_EQ(read->GetLockFlags(), 0x905);
            EXPECT_EQ(read->GetHandler(), IntegerHandler());
            EXPECT_EQ(read->IsTimed(), 0);
            ASSERT_NE(readExpression, nullptr);
            EXPECT_EQ(readExpression->Text(), "2 * 3");
            ASSERT_EQ(read->TagNames().Count(), 1);
            EXPECT_EQ(read->TagValues()[0], "field");
        });
    }
}

// A body as an older writer left it, read under that format version.
std::unique_ptr<AParameterInfo> ReadOldBody(const char* version, const std::function<void(AStream&)>& fields) {
    MemoryFile file;
    streamtest::WriteThrough(file, 0, [&](AStream& out) {
        // These four fields, name, units, a null expression and kind, come first in both old
        // versions; the callback writes what differs after them.
        out.WriteString("Head");
        out.WriteString("m");
        WriteObjectRef(out, nullptr);
        out.WriteShort(0x10);
        fields(out);
        out.WriteInt(777);
    });
    // The first two characters hold the format version. They are changed after writing, so the
    // stream writes as usual and the reader takes the older path.
    file.bytes.replace(0, 2, version);
    auto parameter = std::make_unique<AParameterInfo>(nullptr);
    streamtest::ReadThrough(file, 0, [&](AStream& in) {
        // Read is called directly, because the body was written without the object reference that
        // normally goes around it.
        parameter->Read(in);
        std::int32_t after = 0;
        in.ReadInt(after);
        EXPECT_EQ(after, 777);
    });
    return parameter;
}

TEST(AParameterInfoTest, OldBodiesReadAsRealUntimedAndUnlocked) {
    // In version 45 the tags are a count followed by pairs of name and value. No type or lock
    // flags are stored, so the handler falls back to real and the flags to 0.
    auto v45 = ReadOldBody("45", [](AStream& out) {
        out.WriteLong(1);
        out.WriteString("k");
        out.WriteString("v");
    });
    EXPECT_EQ(v45->GetName(), "Head");
    EXPECT_EQ(v45->GetKind(), 0x10);
    EXPECT_EQ(v45->GetHandler(), RealHandler());
    EXPECT_EQ(v45->IsTimed(), 0);
    EXPECT_EQ(v45->GetLockFlags(), 0);
    EXPECT_EQ(v45->GetExpression(), nullptr);
    ASSERT_EQ(v45->TagNames().Count(), 1);
    EXPECT_EQ(v45->TagNames()[0], "k");

    // In version 30 there is a single string without a count. It becomes the value of one tag that
    // gets the name "Tag".
    auto v30 = ReadOldBody("30", [](AStream& out) { out.WriteString("only"); });
    ASSERT_EQ(v30->TagNames().Count(), 1);
    EXPECT_EQ(v30->TagNames()[0], "Tag");
    EXPECT_EQ(v30->TagValues()[0], "only");
}

}  // namespace
