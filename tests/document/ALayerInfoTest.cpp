/*
 * Checks the record that describes a layer: its lock flags as words, its type code, its list of
 * parameters, and how it is copied, written and read. Parameters of all kinds lie in one list, and
 * most calls pick them by a mask of kinds and an index among those that match, with 0x7fff taking
 * in every kind used here. A record tells its owner about a new name, for which FakeLayer stands
 * in and logs the calls. Copies share the expressions of the original, so the tests delete
 * parameters explicitly and in an order that frees each expression once.
 */
#include "document/layers/ALayerInfo.h"
#include "document/layers/AVelmoStreamHelper.h"

#include "document/layers/ALayerManager.h"
#include "document/layers/AParameterInfo.h"
#include "document/layers/ASearchRequest.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "framework/base/AStream.h"
#include "tests/document/LayerTypesFixture.h"
#include "tests/framework/base/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A layer that records what the information asks of it.
struct FakeLayer : XLayerInfoOwner {
    XSaveable* Saveable() override { return nullptr; }
    XFunctionAware* FunctionAware() override { return nullptr; }
    void RenameLayer(const std::string& name) override { calls.push_back("rename " + name); }
    void InvalidateReferences(const std::string& name, AExpression* expression, int qualified) override {
        calls.push_back("invalidate " + name + (expression != nullptr ? " expression " : " layer ") +
                        std::to_string(qualified));
    }
    // Answers with a switch the test sets, whichever parameter is asked about.
    bool HasOverrideValues(std::int32_t, std::int32_t) override { return overrides; }
    std::vector<std::string> calls;
    bool overrides = false;
};

class ALayerInfoTest : public ::testing::Test {
protected:
    // Declared before the manager, so the types are registered before it is built and stay until
    // it is gone.
    layertypes::Registration types;
    ALayerManager manager;
};

TEST(ALayerInfoLocks, FlagsReadAndShowAsWords) {
    // The flags are single bits, and the words follow from the lowest up: 0x201 is 0x1 for the
    // name and 0x200 for deleting. A bit without a word, such as 0x40 below, shows as nothing.
    EXPECT_EQ(ALayerInfo::LockFlagsText(0x201), "Lock Name, Inhibit Delete");
    EXPECT_EQ(ALayerInfo::LockFlagsText(0x10), "Lock Interp. Method");
    EXPECT_EQ(ALayerInfo::LockFlagsText(0), "");
    EXPECT_EQ(ALayerInfo::LockFlagsText(0x40), "");
    // Reading takes the words with or without blanks and in either case, and adds up their bits:
    // 0x1 + 0x10 + 0x200 = 0x211.
    EXPECT_EQ(ALayerInfo::ParseLockFlags("LOCKNAME, LOCKINTERP.METHOD, INHIBITDELETE"), 0x211);
    EXPECT_EQ(ALayerInfo::ParseLockFlags("LOCKNAME,LOCKINTERP.METHOD,INHIBITDELETE"), 0x211);
    EXPECT_EQ(ALayerInfo::ParseLockFlags("Lock Name,Lock Units"), 0x3);
    // A second word for the bit 0x10, which is shown as "Lock Interp. Method"; it is read but does
    // not come back in the text.
    EXPECT_EQ(ALayerInfo::ParseLockFlags("LOCKEVALALG"), 0x10);
    EXPECT_EQ(ALayerInfo::ParseLockFlags(""), 0);
    // 0x31f sets seven bits, so each of them needs a word that reads back as the same bit.
    EXPECT_EQ(ALayerInfo::ParseLockFlags(ALayerInfo::LockFlagsText(0x31f)), 0x31f);
}

TEST_F(ALayerInfoTest, TypeCodesAsPlugInsSeeThem) {
    // Each type has one bit of its own, except that "Nothing" gets the same 32 as "Maps".
    const struct {
        const char* type;
        std::int32_t code;
    } cases[] = {{"Mesh", 1},  {"QuadMesh", 2}, {"Information", 4}, {"Grid", 8},    {"Data", 16},
                 {"Maps", 32}, {"Domain", 64},  {"Group", 128},     {"Nothing", 32}};
    for (const auto& c : cases) {
        ALayerInfo info("L", 0, "", c.type, 0, 0, 1, 0, nullptr, manager);
        EXPECT_EQ(info.LayerTypeCode(manager), c.code) << c.type;
    }
    auto information = ALayerInfo::ForType("Information", manager, nullptr);
    EXPECT_EQ(information->IsValueSource(), 1);
    EXPECT_EQ(information->GetSpare(), 1);
    EXPECT_EQ(information->GetMark(), 1);
    EXPECT_EQ(information->IsVisible(), 1);
    EXPECT_EQ(information->GetSearchRequest()->searchFor, 3);
    EXPECT_EQ(ALayerInfo::ForType("QuadMesh", manager, nullptr)->GetSearchRequest()->searchFor, 0);
    EXPECT_TRUE(information->IsContourType(manager));
    EXPECT_FALSE(ALayerInfo::ForType("Data", manager, nullptr)->IsContourType(manager));
}

TEST_F(ALayerInfoTest, RenamingAnInformationLayerRenamesItsFirstLayerParameter) {
    for (const char* type : {"Information", "Data"}) {
        SCOPED_TRACE(type);
        FakeLayer layer;
        ALayerInfo info("A", 0, "", type, 0, 0, 1, 0, &layer, manager);
        info.AddParameter(0x20, "A", "", expr::RealHandler(), nullptr);
        // Second in the list but the first of kind 0x10, and that is the one which follows the
        // layer's name and units. The parameter of kind 0x20 has the same name and must keep it.
        info.AddParameter(0x10, "A", "", expr::RealHandler(), nullptr);
        info.SetName("B");
        EXPECT_EQ(info.GetName(), "B");
        const bool follows = std::string(type) == "Information";
        EXPECT_EQ(info.GetParameterName(0x10, 0), follows ? "B" : "A");
        EXPECT_EQ(info.GetParameterName(0x20, 0), "A");
        // The owner hears of the new name before any other call, and for both types.
        EXPECT_EQ(layer.calls.front(), "rename B");
        info.SetUnits("m");
        EXPECT_EQ(info.GetParameterUnits(0x10, 0), follows ? "m" : "");
    }
    ALayerInfo empty("A", 0, "", "Information", 0, 0, 1, 0, nullptr, manager);
    empty.SetUnits("m");  // no parameter to carry them
    EXPECT_EQ(empty.GetUnits(), "m");
    // Nor an expression or a text for a parameter it lacks.
    EXPECT_EQ(empty.GetParameterExpression(0x10, 0), nullptr);
    EXPECT_EQ(empty.GetParameterText(0x10, 0), "");
}

TEST_F(ALayerInfoTest, ParametersAreInsertedFoundAndMoved) {
    ALayerInfo info("L", 0, "", "Mesh", 0, 0, 1, 0, nullptr, manager);
    info.InsertParameter(0x20, 0, "e1");  // an empty list inserts at 0
    info.InsertParameter(0x40, 0, "n1");
    // The list is now e1, n1, e2. The index given to GetParameterName and its like counts only the
    // parameters that match the mask, so e2 is number 1 of kind 0x20 but number 2 under 0x7fff.
    info.InsertParameter(0x20, 5, "e2");  // past the end appends
    ASSERT_EQ(info.CountParameters(ALayerInfo::kAllKinds), 3);
    EXPECT_EQ(info.GetParameterName(0x7fff, 1), "n1");
    EXPECT_EQ(info.GetParameterTypeName(0x20, 1), "Real");
    // Here the count starts at 1, unlike the other calls: the second of kind 0x20 lies at place 2
    // of the whole list, and asking for number 0 finds nothing.
    EXPECT_EQ(info.IndexOfNthOfKind(0x20, 2), 2);
    EXPECT_EQ(info.IndexOfNthOfKind(0x20, 0), -1);
    EXPECT_EQ(info.IndexOfParameterNamed(0x20, "E2"), -1);
    EXPECT_EQ(info.IndexOfParameterNamedNoCase(0x20, "E2"), 2);
    EXPECT_EQ(info.IndexOfParameterNamed(0x40, "e1"), -1);
    EXPECT_EQ(info.CountParametersWithLayerKind(0x40), 1);
    // The second argument is the place to leave out, and case does not matter. With place 0 left
    // out, e1 does not clash with itself; with place 1 left out it is found, and the 1 returned
    // says so rather than giving its place.
    EXPECT_EQ(info.FindOtherParameterNamed("E1", 0), 0);
    EXPECT_EQ(info.FindOtherParameterNamed("E1", 1), 1);
    EXPECT_EQ(info.GetParameter(0x20, 2), nullptr);
    EXPECT_EQ(info.GetParameterName(0x20, 7), "");
    // Parameters of one kind change places with each other, so e1 and e2 swap places 0 and 2 while
    // n1 stays between them at 1.
    info.MoveParameterDown(0x20, 0);  // the element parameters trade cells
    EXPECT_EQ(info.GetParameterName(0x7fff, 0), "e2");
    EXPECT_EQ(info.GetParameterName(0x7fff, 2), "e1");
    info.SetParameterText(0x40, "2 * 3", 0);
    // The copy goes in right behind its original, at place 2, with the same text but an expression
    // object of its own, so changing or deleting one leaves the other alone.
    info.DuplicateParameter(1);
    EXPECT_EQ(info.GetParameterText(0x7fff, 2), "2 * 3");
    EXPECT_NE(info.GetParameterExpression(0x7fff, 2), info.GetParameterExpression(0x7fff, 1));
    // Takes away the original n1; its copy moves up to place 1 under the same name, and three
    // parameters remain.
    info.DeleteParameter(1, 0);
    EXPECT_EQ(info.GetParameterName(0x7fff, 1), "n1");
    EXPECT_EQ(info.CountParameters(0x7fff), 3);
    while (info.CountParameters(0x7fff) > 0) info.DeleteParameter(0, 0);  // with their expressions
}

TEST_F(ALayerInfoTest, CopiesOwnTheirParametersAndRequest) {
    ALayerInfo info("L", 0, "u", "Grid", 0, 0, 1, 0, nullptr, manager);
    info.InsertParameter(0x80, 0, "k");
    info.AddTag("a", "1");
    info.GetSearchRequest()->namePattern = "X";
    ALayerInfo copy(info);
    ALayerInfo assigned;
    assigned = info;
    for (ALayerInfo* other : {&copy, &assigned}) {
        EXPECT_NE(other->GetParameter(0x80, 0), info.GetParameter(0x80, 0));
        EXPECT_EQ(other->GetParameterExpression(0x80, 0), info.GetParameterExpression(0x80, 0));  // shared
        EXPECT_NE(other->GetSearchRequest(), info.GetSearchRequest());
        EXPECT_EQ(other->GetSearchRequest()->namePattern, "X");
        EXPECT_EQ(other->TagValues()[0], "1");
    }
    // The expression belongs to the original's list.
    info.DeleteParameter(0, 0);
    // DeleteParameter above took the shared expression along, so the copies may no longer use
    // theirs and drop only their own parameter entries.
    copy.GetParameterList().DeleteAll();
    assigned.GetParameterList().DeleteAll();
}

TEST_F(ALayerInfoTest, TimingAParameterWithOverridesIsRefusedOnlyWhenUntiming) {
    FakeLayer layer;
    layer.overrides = true;
    ALayerInfo info("L", 0, "", "Information", 0, 0, 1, 0, &layer, manager);
    info.AddParameter(0x10, "p", "", expr::RealHandler(), nullptr);
    // Overrides do not stand in the way of making a parameter timed; they only block the way back,
    // so the flag stays 1 below.
    info.SetParameterTimed(1, 0);
    EXPECT_EQ(info.IsParameterTimed(0), 1);
    info.SetParameterTimed(0, 0);
    EXPECT_EQ(info.IsParameterTimed(0), 1);
}

// The record as an older writer left it, read under that version.
std::unique_ptr<ALayerInfo> ReadOld(const char* version, bool groupFlag, const std::string& plugIn,
                                    AVelmoStreamHelper& helper) {
    const int v = std::stoi(version);
    MemoryFile file;
    streamtest::WriteThrough(file, 0, [&](AStream& out) {
        out.WriteString("L");
        out.WriteString("m");
        out.WriteString("Information");
        out.WriteBool(true);
        out.WriteShort(2);
        for (int i = 0; i < 4; ++i) out.WriteBool(true);
        // Lock flags stand from version 75 on in the place where older records keep the group
        // flag, and the two differ in type, so a wrong branch would shift all that follows.
        if (v >= 75) {
            out.WriteLong(0x201);
        } else {
            out.WriteBool(groupFlag);
        }
        for (int i = 0; i < 3; ++i) WriteObjectRef(out, nullptr);
        ParametersInfoBlock none;
        WriteObject(out, none);
        WriteObjectRef(out, nullptr);
        out.WriteString("template");
        // Version 30 holds one tag as a bare text, version 31 and later a count of tags, here 0.
        // The plug-in name comes with version 51.
        if (v == 30) out.WriteString("only");
        if (v >= 31) out.WriteLong(0);
        if (v >= 51) out.WriteString(plugIn);
        // A mark behind the record: it reads back as 777 only if Read took exactly the fields of
        // that version, no more and no fewer.
        out.WriteInt(777);
    });
    // The file starts with the version in two digits. Writing the older one over them makes the
    // reader take the old path, so version must have two digits too, or everything behind it would
    // move.
    file.bytes.replace(0, 2, version);
    auto info = std::make_unique<ALayerInfo>();
    streamtest::ReadThrough(file, 0, [&](AStream& in) {
        in.SetHelper(&helper);
        info->Read(in);
        std::int32_t after = 0;
        in.ReadInt(after);
        EXPECT_EQ(after, 777) << version;
        // The helper belongs to the caller, so the stream gives it up once the record is read.
        in.SetHelper(nullptr);
    });
    return info;
}

TEST_F(ALayerInfoTest, OldRecordsReadTheirGroupFlagTagsAndPlugIn) {
    AVelmoStreamHelper helper;
    auto v74 = ReadOld("74", true, "", helper);
    EXPECT_EQ(v74->GetGroupFlag(), 1);
    EXPECT_EQ(v74->GetLockFlags(), 0);
    EXPECT_EQ(v74->GetInterpretationMethod(), 2);
    EXPECT_EQ(v74->GetSearchRequest(), nullptr);
    auto v75 = ReadOld("75", false, "P", helper);
    EXPECT_EQ(v75->GetGroupFlag(), 0);
    EXPECT_EQ(v75->GetLockFlags(), 0x201);
    // The plug-in "P" is not to be had, so its name is dropped and the helper keeps a message. The
    // record of version 74 had an empty name and added none.
    EXPECT_EQ(v75->GetInterpolationPIE(), "");
    EXPECT_EQ(helper.GetMessages(),
              "* Layer 'L' uses Interpolation PIE 'P' which is not avaiable. Default interpolation method will be "
              "used instead.");
    auto v30 = ReadOld("30", false, "", helper);
    ASSERT_EQ(v30->TagNames().Count(), 1);
    // The bare text of version 30 becomes the value of one tag, under the fixed name "Tag".
    EXPECT_EQ(v30->TagNames()[0], "Tag");
    EXPECT_EQ(v30->TagValues()[0], "only");
}

TEST_F(ALayerInfoTest, RecordRoundTripsWithParametersAndRequest) {
    // Runs once for each value of the stream's binary flag, as the two forms are written and read
    // differently.
    for (int binary : {0, 1}) {
        ALayerInfo written("Heads", 1, "m", "Mesh", 1, 0, 1, 0x11, nullptr, manager);
        written.SetInterpretationMethod(1);
        // The line break inside the text must come back unchanged in both forms.
        written.SetTemplateText("a\nb");
        written.AddTag("k", "v");
        written.InsertParameter(0x40, 0, "h");
        written.SetParameterText(0x40, "1 + 1", 0);
        written.GetSearchRequest()->numberTo = 12;
        MemoryFile file;
        streamtest::WriteThrough(file, binary, [&](AStream& out) { written.Write(out); });
        ALayerInfo read;
        streamtest::ReadThrough(file, binary, [&](AStream& in) { read.Read(in); });
        EXPECT_EQ(read.GetName(), "Heads");
        EXPECT_EQ(read.GetUnits(), "m");
        EXPECT_EQ(read.GetTypeName(), "Mesh");
        EXPECT_EQ(read.IsValueSource(), 0);
        EXPECT_EQ(read.GetSpare(), 1);
        EXPECT_EQ(read.GetInterpretationMethod(), 1);
        EXPECT_EQ(read.GetLockFlags(), 0x11);
        EXPECT_EQ(read.GetTemplateText(), "a\nb");
        EXPECT_EQ(read.TagValues()[0], "v");
        ASSERT_EQ(read.CountParameters(0x7fff), 1);
        EXPECT_EQ(read.GetParameterText(0x40, 0), "1 + 1");
        ASSERT_NE(read.GetSearchRequest(), nullptr);
        EXPECT_EQ(read.GetSearchRequest()->numberTo, 12);
        // Reading made new expressions, so unlike a copy each record owns its own and both have to
        // delete their parameter.
        for (ALayerInfo* info : {&written, &read}) info->DeleteParameter(0, 0);
    }
}

}  // namespace
