// The stream bodies of the contour family and of its override tables.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AStream.h"
#include "framework/base/GeneralValue.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "tests/framework/base/StreamTestSupport.h"
#include "tests/infolayers/ContourTestSupport.h"

using contourtest::BodyOf;
using contourtest::KeyOf;
using contourtest::NewContour;
using contourtest::RawObject;
using contourtest::ReadBody;
using contourtest::Square;
using contourtest::Vertices;

namespace {

// A reserved key takes the place of a parameter's expression in the override tables. The number -3
// is also what the hand-written tables below store for their only parameter.
AExpression* Icon() { return AOverrideValues::ReservedKey(-3); }
AExpression* Reserved1() { return AOverrideValues::ReservedKey(-1); }

// Icons may be held as integers or as reals, depending on how they got into the table, so the
// accessor is chosen by the type of the value. For a contour key key0 is 0; for a vertex key it is
// the vertex index.
double Number(AOverrideValues& table, AExpression* key, std::int32_t key0, const AContour* contour) {
    GeneralValue value;
    table.LookupOrEvaluate(key, key0, KeyOf(contour), nullptr, value, 0);
    return value.Type() == valuetype::kInteger ? value.IntegerValue() : value.RealValue();
}

TEST(ContourFamilyStreamTest, AFamilyWithItsTablesRoundTripsByteForByte) {
    AGraphicContourFamily family(nullptr, 0);
    AGraphicContour* outer = NewContour(Square(0, 0, 10));
    AGraphicContour* inner = NewContour(Square(2, 2, 3));
    outer->SetName("outer");
    // The inner square goes in before the one that encloses it, so the parent cannot follow simply
    // from the order of adding.
    family.AddLayerContour(nullptr, inner, true);
    family.AddLayerContour(nullptr, outer, true);
    family.AddLayerContour(nullptr, NewContour(APolygon{{20, 20}}), true);
    family.SetContourIcon(inner, 4);
    family.SetContourIcon(outer, 2);
    // The two vertex values use different indices, 3 and 1, on different contours, so a mix-up of
    // index or contour in the stream would show.
    family.GetVertexOverrides().SetValue(Reserved1(), 3, KeyOf(outer), GeneralValue::Real(0.1));
    family.GetVertexOverrides().SetValue(Reserved1(), 1, KeyOf(inner), GeneralValue::Real(7));
    family.SetAllowIntersection(0);
    const std::string body = BodyOf(family);

    AGraphicContourFamily back;
    ReadBody(body, back);
    // Writing the family that was read must give the same bytes, which covers parts of the body
    // that have no check of their own below.
    EXPECT_EQ(BodyOf(back), body);
    ASSERT_EQ(back.ContourCount(), 3);
    AGraphicContour* readOuter = nullptr;
    AGraphicContour* readInner = nullptr;
    for (int i = 0; i < back.ContourCount(); ++i) {
        auto* c = static_cast<AGraphicContour*>(back.GetContour(i));
        // The contours are found by name or by vertices and not by position, so the test does not
        // depend on the order in the stream.
        if (c->GetName() == "outer") readOuter = c;
        if (Vertices(*c) == Vertices(*inner)) readInner = c;
        // The value indices are stamped anew in stream order.
        EXPECT_EQ(c->GetValueIndex(), i);
    }
    ASSERT_NE(readOuter, nullptr);
    ASSERT_NE(readInner, nullptr);
    EXPECT_EQ(readInner->GetParent(), readOuter);
    EXPECT_EQ(back.GetContourIcon(readInner), 4);
    EXPECT_EQ(back.GetContourIcon(readOuter), 2);
    // A vertex key keeps its vertex index; a contour key reads with index 0.
    EXPECT_EQ(Number(back.GetVertexOverrides(), Reserved1(), 3, readOuter), 0.1);
    // Only vertex 3 of the outer square was given a value, so vertex 0 must still count as not
    // overridden.
    EXPECT_EQ(back.GetVertexOverrides().IsNotOverridden(Reserved1(), 0, KeyOf(readOuter)), 1);
    EXPECT_EQ(back.GetContourOverrides().IsNotOverridden(Icon(), 0, KeyOf(readOuter)), 0);
    // The tables forget a contour of the family read back when it goes.
    back.RemoveLayerContour(nullptr, readOuter, true);
    // The family has let go of the contour, so the test has to free it. It must leave the family
    // first, as the tables still hold values under its key until then.
    delete readOuter;
    // Each table had one value for the outer and one for the inner square; only the inner one's is
    // left.
    EXPECT_EQ(back.GetVertexOverrides().CountValues(Reserved1()), 1);
    EXPECT_EQ(back.GetContourOverrides().CountValues(Icon()), 1);
}

// A family body of an older version, written field by field: two nested
// squares (owners saved as given), an icon value for each.
struct OldFamily {
    // Decides which fields are written: the tables' leading flag from 35, the vertex table from
    // 37, the owners from 41 and the intersection flag from 44.
    int version;
    // The first value belongs to the outer square and the second to the inner one, so there can be
    // at most two.
    std::vector<double> icons;
    // Owner of the inner square in the file: -1 none, 0 the outer, 1 itself.
    int innerOwner = -1;
};

std::string OldFamilyBody(const OldFamily& spec, std::unique_ptr<AGraphicContour>& outer,
                          std::unique_ptr<AGraphicContour>& inner) {
    // Frees the squares of an earlier call, which lets one test build several bodies with the same
    // two pointers. The squares must stay alive until the body has been written.
    outer.reset(NewContour(Square(0, 0, 10)));
    inner.reset(NewContour(Square(2, 2, 3)));
    ADataHandler* real = ADataHandlerManager::FindByName("Real");
    const int v = spec.version;
    // Writes both kinds of table. They differ only in the vertex index that follows the contour in
    // each entry of the vertex table.
    auto table = [&, v](AStream& out, bool vertices) {
        if (v >= 35) out.WriteBool(false);
        ::WriteObjectRef(out, static_cast<XSaveable*>(nullptr));
        out.WriteLong(1);
        out.WriteShort(2);
        out.WriteLong(-3);
        out.WriteShort(48);
        // The number of entries comes before the entries, so it has to match what the loop writes.
        out.WriteLong(static_cast<std::int32_t>(spec.icons.size()));
        AGraphicContour* contours[] = {outer.get(), inner.get()};
        for (std::size_t i = 0; i < spec.icons.size(); ++i) {
            ::WriteObjectRef(out, contours[i]);
            if (vertices) out.WriteInt(5);
            real->WriteValue(out, GeneralValue::Real(spec.icons[i]));
        }
    };
    // The lambdas hold references to locals of this function, so the objects have to be written
    // before it returns.
    RawObject contourTable("COvr", [&](AStream& out) { table(out, false); });
    RawObject vertexTable("VOvr", [&](AStream& out) { table(out, true); });
    RawObject family("gcfm", [&](AStream& out) {
        if (v >= 44) out.WriteBool(true);
        // The inner square is written first, so it is contour 0 wherever reading does not sort.
        // The owners below follow the same order.
        out.WriteInt(2);
        ::WriteObjectRef(out, inner.get());
        ::WriteObjectRef(out, outer.get());
        if (v >= 41) {
            // Adding 1 turns the choice into an index: -1 picks null, 0 the outer square and 1 the
            // inner square itself.
            XSaveable* owners[] = {nullptr, outer.get(), inner.get()};
            ::WriteObjectRef(out, owners[spec.innerOwner + 1]);
            ::WriteObjectRef(out, static_cast<XSaveable*>(nullptr));
        }
        ::WriteObject(out, contourTable);
        if (v >= 37) ::WriteObject(out, vertexTable);
    });
    return BodyOf(family);
}

TEST(ContourFamilyStreamTest, OlderBodies) {
    std::unique_ptr<AGraphicContour> outer, inner;
    {
        SCOPED_TRACE("43: no intersection flag; owners as saved");
        AGraphicContourFamily back;
        ReadBody(OldFamilyBody({43, {1}, -1}, outer, inner), back, 43);
        EXPECT_EQ(back.GetAllowIntersection(), 0);
        ASSERT_EQ(back.ContourCount(), 2);
        // The inner square lies inside the outer one but was saved without an owner, and it stays
        // that way: owners in the file are taken over without sorting.
        EXPECT_EQ(back.GetContour(0)->GetParent(), nullptr);
        EXPECT_EQ(back.GetVertexOverrides().CountValues(Icon()), 1);
    }
    {
        SCOPED_TRACE("44: the flag is read");
        AGraphicContourFamily back;
        ReadBody(OldFamilyBody({44, {1}, 0}, outer, inner), back, 44);
        EXPECT_EQ(back.GetAllowIntersection(), 1);
        // Contour 1 is the outer square, which was written second and named as the owner.
        EXPECT_EQ(back.GetContour(0)->GetParent(), back.GetContour(1));
    }
    {
        SCOPED_TRACE("40: owners by sorting");
        AGraphicContourFamily back;
        ReadBody(OldFamilyBody({40, {1}}, outer, inner), back, 40);
        ASSERT_EQ(back.ContourCount(), 2);
        EXPECT_TRUE(back.CheckHierarchy());
        // Sorting may have changed the order, so the inner square is picked by its smaller area.
        AContour* in = back.GetContour(0)->Area() < back.GetContour(1)->Area() ? back.GetContour(0) : back.GetContour(1);
        EXPECT_NE(in->GetParent(), nullptr);
    }
    {
        SCOPED_TRACE("36: the vertex table takes the contour table's parameters");
        AGraphicContourFamily back;
        ReadBody(OldFamilyBody({36, {1}}, outer, inner), back, 36);
        // A body of version 36 holds no vertex table, so its parameter comes from the contour
        // table but the values do not.
        EXPECT_EQ(back.GetVertexOverrides().HasTable(Icon()), 1);
        EXPECT_EQ(back.GetVertexOverrides().CountValues(Icon()), 0);
        EXPECT_EQ(back.GetContourOverrides().CountValues(Icon()), 1);
    }
    {
        SCOPED_TRACE("33: icons out of 0..10 become 0");
        AGraphicContourFamily back;
        // The outer square's 12 is above the limit of 10 and reads as 0, while the inner square's
        // 3 is kept.
        ReadBody(OldFamilyBody({33, {12, 3}}, outer, inner), back, 33);
        ASSERT_EQ(back.ContourCount(), 2);
        // Sorting put the outer square first.
        EXPECT_EQ(back.GetContour(0)->Area(), 100.0);
        EXPECT_EQ(Number(back.GetContourOverrides(), Icon(), 0, back.GetContour(0)), 0.0);
        EXPECT_EQ(Number(back.GetContourOverrides(), Icon(), 0, back.GetContour(1)), 3.0);
    }
}

TEST(ContourFamilyStreamTest, AnOwnerOutsideTheFamilyIsABadFormat) {
    std::unique_ptr<AGraphicContour> outer, inner;
    // Owner choice 1 makes the inner square its own owner. Version 82 passes all the version
    // checks, so the body has every field, and without icons both tables have no entries; the
    // owner is what is left to refuse.
    const std::string body = OldFamilyBody({82, {}, 1}, outer, inner);
    AGraphicContourFamily back;
    const kit::ErrorRecord error = streamtest::ErrorOf([&] { ReadBody(body, back); });
    streamtest::ExpectRefused(error, "Bad file format.");
}

}  // namespace
