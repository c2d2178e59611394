/*
 * Checks a search request and the criteria it owns: defaults, copying, streams of the present and
 * older versions, and then matching and validation. A criterion keeps its bounds as text; Prepare
 * parses them with the criterion's data handler into cached values, and copying or reading a
 * request leaves that cache empty, so Prepare has to run before values are matched. For old
 * versions, ReadOld writes a body field by field, changes the version at the head of the stream
 * and reads it back. The static TextMatches and NumberMatches are tested without a request.
 */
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

// The three slots exist from the start, so the tests below can use Criterion(2) without adding
// anything.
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
    // A cached value is set by hand, to show below that copies start without it.
    request.Criterion(1).fromValue = GeneralValue::Real(2);
    ASearchRequest copy(request);
    ASearchRequest assigned;
    assigned = request;
    // Assigning a request to itself must not drop the criteria it is about to copy; the loop below
    // would miss them.
    assigned = assigned;
    for (ASearchRequest* other : {&copy, &assigned}) {
        ASSERT_EQ(other->CountCriteria(), 3u);
        // Each request deletes its own criteria, so a copy has to hold new objects and not the
        // same pointers.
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
        // Too large for 16 bits, so a bound stored as a short would come back changed.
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
            // ReadObjectRef creates the request, and the test has to delete it.
            std::unique_ptr<ASearchRequest> read(raw);
            ASSERT_NE(read, nullptr);
            // Both requests are written again in binary and their bytes compared, which covers
            // each field that Write stores without naming it. A new field is covered once Write
            // stores it, provided it is given a value of its own above.
            MemoryFile first, second;
            streamtest::WriteThrough(first, 1, [&](AStream& out) { written.Write(out); });
            streamtest::WriteThrough(second, 1, [&](AStream& out) { read->Write(out); });
            EXPECT_EQ(second.bytes, first.bytes);
            EXPECT_EQ(read->Criterion(2).toText, "x");
            // Only the text of a bound is stored; a request that was read needs Prepare before its
            // criteria can match.
            EXPECT_EQ(read->Criterion(2).fromValue.TypeCode(), 0);
        });
    }
}

// A criterion as files before text bounds held it.
struct OldCriterion : AParameterRequest {
    explicit OldCriterion(int version) : version(version) {}
    // Being an AParameterRequest, it can go through WriteObjectRef, while this override puts the
    // old layout into the stream.
    void Write(AStream& out) override {
        out.WriteBool(false);
        out.WriteString(paramName);
        out.WriteBool(true);
        // Before version 21 a criterion had no kind of range.
        if (version >= 21) out.WriteShort(0);
        // The bounds were two reals, where the present layout has texts.
        out.WriteDouble(0);
        out.WriteDouble(0);
    }
    int version;
};

// A request body of an older version: the fields up to the criteria, the
// criteria, and the selection mode.
std::unique_ptr<ASearchRequest> ReadOld(const char* version, int criteria) {
    // The number picks the fields to write; the two digits themselves go into the stream further
    // down.
    const int v = std::stoi(version);
    MemoryFile file;
    streamtest::WriteThrough(file, 0, [&](AStream& out) {
        out.WriteShort(1);
        out.WriteShort(80);
        out.WriteBool(true);
        out.WriteBool(false);
        // The name test exists from version 21 on; a version 20 stream goes straight to the number
        // tests.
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
        // The icon test came with version 11, so version 10 goes from the contour type to the
        // count of criteria.
        if (v >= 11) {
            out.WriteBool(true);
            out.WriteBool(true);
            out.WriteShort(9);
        }
        out.WriteShort(static_cast<std::int16_t>(criteria));
        // Built at full size before any reference is written, so each criterion keeps an address
        // of its own. An object that turns up in two slots is refused on reading.
        std::vector<OldCriterion> written(static_cast<std::size_t>(criteria), OldCriterion(v));
        for (int i = 0; i < criteria; ++i) {
            written[static_cast<std::size_t>(i)].paramName = "P" + std::to_string(i);
            WriteObjectRef(out, &written[static_cast<std::size_t>(i)]);
        }
        out.WriteShort(1);
        // Stands right behind the request: a field too many or too few in Read makes the number
        // read below differ from 777.
        out.WriteInt(777);
    });
    // WriteThrough puts the present version at the head; its two digits are replaced so that Read
    // takes the old layout.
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

    // Five criteria are in the stream and the first three are kept. The other two still have to be
    // read, or the selection mode and the 777 after them would be misread.
    auto v47 = ReadOld("47", 5);
    ASSERT_EQ(v47->CountCriteria(), 3u);
    EXPECT_EQ(v47->Criterion(2).paramName, "P2");
    EXPECT_EQ(v47->nameMatch, 2);
    EXPECT_EQ(v47->numRangeType, 3);

    // Version 10 lacks the icon fields, so the icon number is 0, and its single criterion is
    // followed by two new ones.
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
        // The criteria of slots 1 and 2 are deleted first, then both slots take the pointer that
        // slot 0 already owns.
        plain.criteria[1].reset();
        plain.criteria[2].reset();
        plain.criteria[1].reset(first);
        plain.criteria[2].reset(first);
        // Three owners share one object only while it is written. Slots 1 and 2 release it
        // afterwards, or the destructor of plain would delete it three times.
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
    // Version 49 still holds real bounds, so Read has to turn 1.5 and -3 into texts.
    file.bytes.replace(0, 2, "49");
    AParameterRequest criterion;
    streamtest::ReadThrough(file, 0, [&](AStream& in) { criterion.Read(in); });
    EXPECT_EQ(criterion.enabled, 1);
    EXPECT_EQ(criterion.isParam, 0);
    EXPECT_EQ(criterion.rangeType, 2);
    EXPECT_EQ(criterion.fromText, "1.5");
    EXPECT_EQ(criterion.toText, "-3.");  // as the "Real" handler shows it
}

// A criterion of the handler with the test and its bounds, prepared.
AParameterRequest Criterion(ADataHandler* handler, std::int32_t rangeType, const std::string& from,
                            const std::string& to = "0", std::int32_t isParam = 1) {
    AParameterRequest criterion;
    criterion.enabled = 1;
    criterion.dataHandler = handler;
    criterion.rangeType = rangeType;
    criterion.fromText = from;
    criterion.toText = to;
    criterion.isParam = isParam;
    // Runs last because it reads the handler and the texts; a text set after it would leave the
    // old parsed value in place.
    criterion.Prepare();
    return criterion;
}

// Two different special values: a test for one must not accept the other.
GeneralValue NA() { return GeneralValue::Special(valuetype::kNA); }
GeneralValue NaN() { return GeneralValue::Special(valuetype::kNaN); }

// The handler decides what a range kind means. For numbers 0 to 5 are between, equal, greater,
// greater or equal, less, less or equal; for texts 0 to 3 are contains, equals, begins with, ends
// with. So kind 3 takes 4 against a bound of 3, and "Old well" against "WELL".
TEST(AParameterRequestTest, CriteriaMatchValuesByTheirHandler) {
    ADataHandler* real = expr::RealHandler();
    ADataHandler* integer = expr::IntegerHandler();
    ADataHandler* text = expr::StringHandler();
    ADataHandler* boolean = expr::BooleanHandler();
    const struct {
        const char* what;
        // With isParam 0 the result is reversed: 7 is not between 2 and 5, so it matches. For a
        // boolean isParam is the value wanted, and without a handler the test fails, so only the
        // reversed one matches.
        AParameterRequest criterion;
        GeneralValue value;
        // A special value such as $NaN fails a between test, and isParam 0 reverses that into a
        // match. Only a bound that is itself special, such as $N/A with kind 1, accepts the same
        // special value directly.
        bool matches;
    } cases[] = {
        {"between includes From", Criterion(real, 0, "2", "5"), GeneralValue::Real(2), true},
        {"between includes To", Criterion(real, 0, "2", "5"), GeneralValue::Real(5), true},
        {"between excludes above", Criterion(real, 0, "2", "5"), GeneralValue::Real(5.01), false},
        {"between 5 and 5", Criterion(real, 0, "5", "5"), GeneralValue::Real(5), true},
        {"not between", Criterion(real, 0, "2", "5", 0), GeneralValue::Real(7), true},
        {"equal", Criterion(real, 1, "3"), GeneralValue::Real(3), true},
        {"greater", Criterion(real, 2, "3"), GeneralValue::Real(3), false},
        {"greater or equal", Criterion(real, 3, "3"), GeneralValue::Real(3), true},
        {"less", Criterion(real, 4, "3"), GeneralValue::Real(2.5), true},
        {"less or equal", Criterion(real, 5, "3"), GeneralValue::Real(3.5), false},
        {"unknown kind", Criterion(real, 6, "3"), GeneralValue::Real(3), false},
        {"integer value of a real test", Criterion(integer, 3, "3"), GeneralValue::Integer(4), true},
        {"equal to $N/A takes $N/A", Criterion(real, 1, "$N/A"), NA(), true},
        {"equal to $N/A refuses a number", Criterion(real, 1, "$N/A"), GeneralValue::Real(0), false},
        {"equal to $N/A refuses $NaN", Criterion(real, 1, "$N/A"), NaN(), false},
        {"a special value fails between", Criterion(real, 0, "-100", "100"), NaN(), false},
        {"a special value fails not-between too", Criterion(real, 0, "-100", "100", 0), NaN(), true},
        {"ends with WELL: Old well", Criterion(text, 3, "WELL"), GeneralValue::Text("Old well"), true},
        {"ends with WELL: Wells", Criterion(text, 3, "WELL"), GeneralValue::Text("Wells"), false},
        {"typed well is WELL", Criterion(text, 3, "well"), GeneralValue::Text("Old well"), true},
        {"ends with a longer text", Criterion(text, 3, "OLD WELL"), GeneralValue::Text("well"), false},
        {"contains", Criterion(text, 0, "LD W"), GeneralValue::Text("Old well"), true},
        {"equals", Criterion(text, 1, "OLD WELL"), GeneralValue::Text("old Well"), true},
        {"begins with", Criterion(text, 2, "OLD"), GeneralValue::Text("Older"), true},
        {"does not begin with", Criterion(text, 2, "OLD", "0", 0), GeneralValue::Text("Older"), false},
        {"boolean true wanted", Criterion(boolean, 0, "0", "0", 1), GeneralValue::Boolean(true), true},
        {"boolean false wanted", Criterion(boolean, 0, "0", "0", 0), GeneralValue::Boolean(true), false},
        {"boolean false found", Criterion(boolean, 0, "0", "0", 0), GeneralValue::Boolean(false), true},
        {"no handler, is", Criterion(nullptr, 0, "0", "0", 1), GeneralValue::Real(1), false},
        {"no handler, is not", Criterion(nullptr, 0, "0", "0", 0), GeneralValue::Real(1), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.criterion.Matches(c.value), c.matches);
    }
}

TEST(AParameterRequestTest, PrepareParsesTheBoundsAndUpperCasesText) {
    // The upper-cased text replaces the typed one, so Prepare changes fromText itself. The byte
    // \xe9 lies outside a to z and stays.
    AParameterRequest text = Criterion(expr::StringHandler(), 3, "wel\xe9l");
    // Only a to z change.
    EXPECT_EQ(text.fromText, "WEL\xe9L");
    AParameterRequest real = Criterion(expr::RealHandler(), 0, "2.5", "x");
    EXPECT_EQ(real.fromValue.RealValue(), 2.5);
    // A bound that does not parse is the handler's failure value.
    EXPECT_TRUE(real.toValue.IsSpecial());
    // Parsing a number leaves the text as typed.
    EXPECT_EQ(real.fromText, "2.5");
    // Without a handler nothing is parsed.
    AParameterRequest none = Criterion(nullptr, 0, "abc");
    EXPECT_EQ(none.fromText, "abc");
    EXPECT_EQ(none.fromValue.TypeCode(), 0);
}

// With kind 2, From 6 and To 5 pass, as only a between test needs both bounds in order. Texts have
// no order to check, and equal numbers pass because between includes both ends.
TEST(AParameterRequestTest, OnlyANumericBetweenChecksItsRange) {
    const struct {
        const char* what;
        AParameterRequest criterion;
        std::int32_t valid;
    } cases[] = {
        {"From below To", Criterion(expr::RealHandler(), 0, "2", "5"), 1},
        {"From equal to To", Criterion(expr::RealHandler(), 0, "5", "5"), 1},
        {"From above To", Criterion(expr::IntegerHandler(), 0, "6", "5"), 0},
        {"another kind", Criterion(expr::RealHandler(), 2, "6", "5"), 1},
        {"a text", Criterion(expr::StringHandler(), 0, "6", "5"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.criterion.IsRangeValid(), c.valid);
    }
}

TEST(ASearchRequestTest, ValidationWantsACriterionAndTosAboveFroms) {
    ASearchRequest request;
    EXPECT_FALSE(request.HasCriteria());
    request.number = 1;
    request.numberFrom = 5;
    request.numberTo = 5;
    EXPECT_TRUE(request.HasCriteria());
    // The number test wants To above From ...
    EXPECT_FALSE(request.HasValidRanges());
    // Any kind but between uses one bound only, so 5 and 5 no longer matter.
    request.numRangeType = 1;
    EXPECT_TRUE(request.HasValidRanges());
    request.number = 0;
    // The second number test has a kind of its own, so the 1 given to numRangeType does not excuse
    // it.
    request.number2 = 1;
    EXPECT_FALSE(request.HasValidRanges());
    request.number2 = 0;
    // ... a criterion only not below it.
    AParameterRequest& criterion = request.Criterion(2);
    criterion.enabled = 1;
    // 5 to 5 is enough for a criterion, while the number test above refused the same pair.
    criterion.fromText = criterion.toText = "5";
    criterion.Prepare();
    EXPECT_TRUE(request.HasCriteria());
    EXPECT_TRUE(request.HasValidRanges());
    criterion.fromText = "6";
    // The new text reaches the parsed value only through Prepare; then 6 stands above 5 and the
    // range is refused.
    criterion.Prepare();
    EXPECT_FALSE(request.HasValidRanges());
    // The wrong range is still there, but a criterion that is switched off is not checked.
    criterion.enabled = 0;
    EXPECT_TRUE(request.HasValidRanges());
}

// The kinds are those of the criteria: 0 contains, 1 equals, 2 begins with, 3 ends with, and 4
// matches nothing. "OLD" against the longer "OLD WELL" guards kinds 2 and 3, where 3 - 8
// characters would give no usable position.
TEST(ASearchRequestTest, NamesAndNumbersMatchByKind) {
    const struct {
        const char* text;
        const char* pattern;
        std::int32_t kind;
        bool matches;
    } names[] = {
        {"OLD WELL", "", 0, true},         {"", "", 0, true},          {"OLD WELL", "WELL", 0, true},
        {"OLD WELL", "OLD WELL", 1, true}, {"OLD", "OLD WELL", 2, false}, {"OLD", "OLD WELL", 3, false},
        {"WELLS", "WELL", 2, true},        {"WELLS", "WELL", 3, false},  {"OLD WELL", "WELL", 4, false},
    };
    for (const auto& c : names) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
        EXPECT_EQ(ASearchRequest::TextMatches(c.text, c.pattern, c.kind), c.matches);
    }
    // The texts above are in upper case already; this is the separate step that brings a name
    // there.
    EXPECT_EQ(ASearchRequest::UpperCased("Old well 7"), "OLD WELL 7");
    const struct {
        std::int32_t n;
        std::int32_t kind;
        bool matches;
    } numbers[] = {{3, 0, true}, {5, 0, true}, {6, 0, false}, {4, 1, true}, {4, 2, false},
                   {4, 3, true}, {3, 4, true}, {4, 5, true},  {4, 6, false}};
    for (const auto& c : numbers) {
        // Shows number and kind together: 42 is n = 4 with kind 2.
        SCOPED_TRACE(c.n * 10 + c.kind);
        // From is 3 for the between cases and 4 for the others, To is 5. Between takes both ends,
        // 3 and 5, but not 6; 4 is not greater than 4 yet passes kinds 3 and 5; kind 6 matches
        // nothing.
        EXPECT_EQ(ASearchRequest::NumberMatches(c.n, c.kind, c.kind == 0 ? 3 : 4, 5), c.matches);
    }
}

}  // namespace
