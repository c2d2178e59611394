#include "document/layers/ASearchRequest.h"

#include "document/layers/AParameterRequest.h"
#include "expression/ExpressionValues.h"
#include "framework/base/AStream.h"
#include "tests/framework/base/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(ASearchRequestTest, ANewRequestHoldsThreeDisabledCriteria) {
    ASearchRequest request;
    EXPECT_EQ(request.searchFor, -1);
    EXPECT_EQ(request.paramKinds, 16);
    ASSERT_EQ(request.CountCriteria(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(request.Criterion(i).enabled, 0);
        EXPECT_EQ(request.Criterion(i).fromText, "0");
        EXPECT_EQ(request.Criterion(i).toText, "0");
        EXPECT_EQ(request.Criterion(i).dataHandler, expr::RealHandler());
    }
}

TEST(ASearchRequestTest, CopiesOwnTheirCriteria) {
    ASearchRequest request;
    request.Criterion(1).paramName = "Head";
    request.Criterion(1).fromValue = GeneralValue::Real(2);
    ASearchRequest copy(request);
    ASearchRequest assigned;
    assigned = request;
    assigned = assigned;
    for (ASearchRequest* other : {&copy, &assigned}) {
        ASSERT_EQ(other->CountCriteria(), 3u);
        EXPECT_NE(&other->Criterion(1), &request.Criterion(1));
        EXPECT_EQ(other->Criterion(1).paramName, "Head");
        EXPECT_EQ(other->Criterion(1).fromValue.TypeCode(), 0);  // the cache is not copied
    }
}

TEST(ASearchRequestTest, FieldsAndCriteriaRoundTrip) {
    for (int binary : {0, 1}) {
        ASearchRequest written;
        written.searchFor = 2;
        written.paramKinds = 144;
        written.boundary = 1;
        written.areBoundary = 0;
        written.name = 1;
        written.nameDoes = 0;
        written.nameMatch = 3;
        written.namePattern = "WELL";
        written.number = 1;
        written.isNumber = 0;
        written.numRangeType = 4;
        written.numberFrom = -5;
        written.numberTo = 70000;
        written.number2 = 1;
        written.numRangeType2 = 5;
        written.number2From = 9;
        written.number2To = 11;
        written.contour = 1;
        written.contourType = 2;
        written.icon = 1;
        written.iconIs = 0;
        written.iconNumber = 7;
        written.selectionMode = 2;
        written.Criterion(2).enabled = 1;
        written.Criterion(2).paramName = "K";
        written.Criterion(2).isParam = 0;
        written.Criterion(2).rangeType = 3;
        written.Criterion(2).fromText = "1.5";
        written.Criterion(2).toText = "x";
        MemoryFile file;
        streamtest::WriteThrough(file, binary, [&](AStream& out) { WriteObjectRef(out, &written); });
        streamtest::ReadThrough(file, binary, [&](AStream& in) {
            ASearchRequest* raw = nullptr;
            ReadObjectRef(in, raw);
            std::unique_ptr<ASearchRequest> read(raw);
            ASSERT_NE(read, nullptr);
            MemoryFile first, second;
            streamtest::WriteThrough(first, 1, [&](AStream& out) { written.Write(out); });
            streamtest::WriteThrough(second, 1, [&](AStream& out) { read->Write(out); });
            EXPECT_EQ(second.bytes, first.bytes);
            EXPECT_EQ(read->Criterion(2).toText, "x");
            EXPECT_EQ(read->Criterion(2).fromValue.TypeCode(), 0);
        });
    }
}

// A criterion as files before text bounds held it.
struct OldCriterion : AParameterRequest {
    explicit OldCriterion(int version) : version(version) {}
    void Write(AStream& out) override {
        out.WriteBool(false);
        out.WriteString(paramName);
        out.WriteBool(true);
        if (version >= 21) out.WriteShort(0);
        out.WriteDouble(0);
        out.WriteDouble(0);
    }
    int version;
};

// A request body of an older version: the fields up to the criteria, the
// criteria, and the selection mode.
std::unique_ptr<ASearchRequest> ReadOld(const char* version, int criteria) {
    const int v = std::stoi(version);
    MemoryFile file;
    streamtest::WriteThrough(file, 0, [&](AStream& out) {
        out.WriteShort(1);
        out.WriteShort(80);
        out.WriteBool(true);
        out.WriteBool(false);
        if (v >= 21) {
            out.WriteBool(true);
            out.WriteBool(false);
            out.WriteShort(2);
            out.WriteString("AB");
        }
        out.WriteBool(true);
        out.WriteBool(true);
        if (v >= 21) out.WriteShort(3);
        out.WriteInt(4);
        out.WriteInt(5);
        out.WriteBool(false);
        out.WriteBool(true);
        if (v >= 21) out.WriteShort(1);
        out.WriteInt(6);
        out.WriteInt(7);
        out.WriteBool(true);
        out.WriteBool(true);
        out.WriteShort(1);
        if (v >= 11) {
            out.WriteBool(true);
            out.WriteBool(true);
            out.WriteShort(9);
        }
        out.WriteShort(static_cast<std::int16_t>(criteria));
        std::vector<OldCriterion> written(static_cast<std::size_t>(criteria), OldCriterion(v));
        for (int i = 0; i < criteria; ++i) {
            written[static_cast<std::size_t>(i)].paramName = "P" + std::to_string(i);
            WriteObjectRef(out, &written[static_cast<std::size_t>(i)]);
        }
        out.WriteShort(1);
        out.WriteInt(777);
    });
    file.bytes.replace(0, 2, version);
    auto request = std::make_unique<ASearchRequest>();
    streamtest::ReadThrough(file, 0, [&](AStream& in) {
        request->Read(in);
        std::int32_t after = 0;
        in.ReadInt(after);
        EXPECT_EQ(after, 777) << version;
    });
    return request;
}

TEST(ASearchRequestTest, OldStreamsReadWithDefaultsAndThreeCriteria) {
    auto v20 = ReadOld("20", 3);
    EXPECT_EQ(v20->name, 0);
    EXPECT_EQ(v20->nameMatch, 0);
    EXPECT_EQ(v20->namePattern, "");
    EXPECT_EQ(v20->numRangeType, 0);
    EXPECT_EQ(v20->numRangeType2, 0);
    EXPECT_EQ(v20->numberTo, 5);
    EXPECT_EQ(v20->iconNumber, 9);
    EXPECT_EQ(v20->selectionMode, 1);

    auto v47 = ReadOld("47", 5);
    ASSERT_EQ(v47->CountCriteria(), 3u);
    EXPECT_EQ(v47->Criterion(2).paramName, "P2");
    EXPECT_EQ(v47->nameMatch, 2);
    EXPECT_EQ(v47->numRangeType, 3);

    auto v10 = ReadOld("10", 1);
    EXPECT_EQ(v10->iconNumber, 0);
    ASSERT_EQ(v10->CountCriteria(), 3u);  // filled up for the dialog
    EXPECT_EQ(v10->Criterion(0).paramName, "P0");
}

// A damaged file that names one criterion three times: the request owns it
// once and the dialog still finds three.
// A damaged file that names one criterion in two slots would have the
// request delete it twice: the second owner is refused.
TEST(ASearchRequestTest, ACriterionNamedInTwoSlotsIsRefused) {
    ASearchRequest request;
    MemoryFile image;
    streamtest::WriteThrough(image, 1, [&](AStream& out) {
        ASearchRequest plain;
        plain.Criterion(0).paramName = "Once";
        AParameterRequest* first = &plain.Criterion(0);
        plain.criteria[1].reset();
        plain.criteria[2].reset();
        plain.criteria[1].reset(first);
        plain.criteria[2].reset(first);
        plain.Write(out);
        (void)plain.criteria[1].release();
        (void)plain.criteria[2].release();
    });
    streamtest::ExpectRefused(
        streamtest::ErrorOf([&] { streamtest::ReadThrough(image, 1, [&](AStream& in) { request.Read(in); }); }),
        "Bad file format.");
}

TEST(ASearchRequestTest, OldCriteriaHoldRealBounds) {
    MemoryFile file;
    streamtest::WriteThrough(file, 0, [&](AStream& out) {
        out.WriteBool(true);
        out.WriteString("Head");
        out.WriteBool(false);
        out.WriteShort(2);
        out.WriteDouble(1.5);
        out.WriteDouble(-3);
    });
    file.bytes.replace(0, 2, "49");
    AParameterRequest criterion;
    streamtest::ReadThrough(file, 0, [&](AStream& in) { criterion.Read(in); });
    EXPECT_EQ(criterion.enabled, 1);
    EXPECT_EQ(criterion.isParam, 0);
    EXPECT_EQ(criterion.rangeType, 2);
    EXPECT_EQ(criterion.fromText, "1.5");
    EXPECT_EQ(criterion.toText, "-3.");  // as the "Real" handler shows it
}

}  // namespace
