/*
 * Exercises the function registry from registration to result: functions are registered by name, a
 * registry is attached to an owner, and formulas parsed against that owner reach the registered
 * bodies. The bodies return fixed numbers, the argument types they received or, for plug-ins, a
 * record in global variables, so a test can tell which entry ran and with what. Tests that read
 * those globals reset them before the calls they measure. Parse failures are checked through the
 * message text, and listings through the item blocks the owner fills.
 */
#include "expression/AStringMapFunCx.h"

#include "FunctionTestSupport.h"
#include "expression/AExprListItemInfo.h"
#include "expression/AMathFunCx.h"
#include "expression/ExpressionValues.h"
#include "expression/XPlugInHost.h"
#include "geometry/ARealPoint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace expr;

namespace {

// A registry of a few functions whose bodies report which entry ran.
class Registry : public AStringMapFunCx {
public:
    // The default mask equals the 0x7fff that the tests pass to ListFunctions and ParseMessage
    // passes to Validate, so an ordinary registry is visible to both.
    explicit Registry(std::int32_t mask = 0x7fff) { SetFlagsMask(mask); }
    void CategoryName(std::string& out) override { out = "Test"; }
};

void Answer(std::int32_t n, GeneralValue& result) { SetInteger(result, n); }

#define VELMO_TEST_ARGS \
    const double*, GeneralValueList&, ALWFunctionDesc&, std::intptr_t, AStringMapFunCx&, AEvaluateContext&, GeneralValue& result

void One(VELMO_TEST_ARGS) { Answer(1, result); }
void Two(VELMO_TEST_ARGS) { Answer(2, result); }

// Answers the declared type of each argument as it arrives: 16/32 integer,
// 48 real, 4160 string, 2048 unevaluated.
void Types(const double*, GeneralValueList& arguments, ALWFunctionDesc&, std::intptr_t, AStringMapFunCx&,
           AEvaluateContext&, GeneralValue& result) {
    std::string text;
    // One type number and a space go out per argument, so the expected strings end in a space.
    for (const GeneralValue& value : arguments) text += std::to_string(value.Type()) + " ";
    SetString(result, text);
}

#undef VELMO_TEST_ARGS

// Name lists end with a null pointer and type lists with 0. Several registrations share these
// lists even where they declare fewer arguments than are listed.
const char* const kNames[] = {"A", "B", nullptr};
const std::int32_t kIntReal[] = {32, 48, 0};
const std::int32_t kStringLazy[] = {4160, kUnevaluatedArgument, 0};

class Owner : public XFunctionAware {
public:
    // The tests pass registries made with new and never delete them themselves.
    explicit Owner(AFunctionContext* context) { AddFunctionContext(context); }
};

TEST(AStringMapFunCxTest, NamesMatchWithoutRegardToAsciiCaseAndOnlyWithRoundBrackets) {
    auto* registry = new Registry;
    registry->RegisterFunction("Abs", &One, 32, 1, 0, kNames, kIntReal, nullptr, 0);
    // C4 is a letter in Latin-1 but not in ASCII, which makes this name the probe for the limits
    // of case folding.
    registry->RegisterFunction("\xC4x", &One, 32, 0, 0, kNames, kIntReal, nullptr, 0);
    Owner owner(registry);
    for (const char* text : {"abs(1)", "ABS(1)", "Abs(1)"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(IntOf(EvaluateFormula(owner, text)), 1);
    }
    // Square brackets, or no brackets at all, must fail in the parser even though the name is
    // registered.
    for (const char* text : {"Abs[1]", "Abs"}) {
        SCOPED_TRACE(text);
        EXPECT_NE(ParseMessage(owner, text), "");
    }
    // The same descriptor comes back for both spellings, so they lead to one entry and not to two
    // that happen to agree.
    EXPECT_EQ(registry->FunctionNamed("aBs"), registry->FunctionNamed("ABS"));
    // Letters beyond ASCII keep their case.
    EXPECT_NE(registry->FunctionNamed("\xC4X"), nullptr);
    EXPECT_EQ(registry->FunctionNamed("\xE4x"), nullptr);
}

TEST(AStringMapFunCxTest, AContextWhoseMaskDoesNotMatchAnswersNothing) {
    // A mask of 0 shares no bit with 0x7fff, so the registered function can be neither parsed nor
    // listed.
    auto* registry = new Registry(0);
    registry->RegisterFunction("Abs", &One, 32, 1, 0, kNames, kIntReal, nullptr, 0);
    Owner owner(registry);
    EXPECT_NE(ParseMessage(owner, "Abs(1)"), "");
    AObjectBlock items;
    owner.ListFunctions(items, 0x7fff);
    EXPECT_EQ(items.Count(), 0);
}

TEST(AStringMapFunCxTest, ALaterRegistrationOfANameWins) {
    auto* registry = new Registry;
    registry->RegisterFunction("Same", &One, 32, 0, 0, kNames, kIntReal, nullptr, 0);
    // The two names differ in ASCII case alone and therefore collide; Two must answer, giving 2.
    registry->RegisterFunction("SAME", &Two, 32, 0, 0, kNames, kIntReal, nullptr, 0);
    Owner owner(registry);
    EXPECT_EQ(IntOf(EvaluateFormula(owner, "same()")), 2);
}

TEST(AStringMapFunCxTest, WrongArgumentCountsAppendTheirMessageWordForWord) {
    auto* registry = new AMathFunCx(nullptr);
    // One required and one optional argument: three are too many, yet the expected message still
    // names the required count, 1.
    registry->RegisterFunction("Opt", &One, 32, 1, 1, kNames, kIntReal, nullptr, 0);
    Owner owner(registry);
    struct Case {
        const char* text;
        const char* message;
    };
    // The messages quote the name as the formula spells it, hence 'opt' for the registered "Opt".
    // The noun and verb follow the numbers: "1 was found", but "0 were found" and "3 were found".
    const Case cases[] = {
        {"Min()", "* Parameters count for 'Min' doesn't match\n  (expecting 1 parameter but 0 were found!).\n\n"},
        {"Power(1)", "* Parameters count for 'Power' doesn't match\n  (expecting 2 parameters but 1 was found!).\n\n"},
        {"opt(1, 2, 3)", "* Parameters count for 'opt' doesn't match\n  (expecting 1 parameter but 3 were found!).\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NE(ParseMessage(owner, c.text).find(c.message), std::string::npos) << ParseMessage(owner, c.text);
    }
    // Builds Min(1, 2, ..., 20) to show that a function with an open-ended list accepts far more
    // than its one required argument; the smallest value is 1.
    std::string twenty = "Min(1";
    for (int i = 2; i <= 20; ++i) twenty += ", " + std::to_string(i);
    EXPECT_EQ(ParseMessage(owner, twenty + ")"), "");
    EXPECT_EQ(RealOf(EvaluateFormula(owner, twenty + ")")), 1.0);
}

TEST(AStringMapFunCxTest, ArgumentsAreConvertedToTheirDeclaredTypesOrHandedOverUnevaluated) {
    auto* registry = new Registry;
    const char* const names[] = {"A", "B", "C", "D", nullptr};
    // The four declared types meet values of other kinds: 2.7 arrives as an integer, 1 as a real,
    // 5 as a string, and 1 + 1 is not computed at all.
    const std::int32_t types[] = {32, 48, 4160, kUnevaluatedArgument, 0};
    registry->RegisterFunction("Types", &Types, 4160, 4, 0, names, types, nullptr, 0);
    // An optional count of -1 puts no upper limit on the arguments. With two types listed, the
    // third argument of Many takes the second type, 2048.
    registry->RegisterFunction("Many", &Types, 4160, 1, -1, kNames, kStringLazy, nullptr, 0);
    Owner owner(registry);
    EXPECT_EQ(TextOf(EvaluateFormula(owner, "Types(2.7, 1, 5, 1 + 1)")), "32 48 4160 2048 ");
    // Past the listed positions the last listed type repeats.
    EXPECT_EQ(TextOf(EvaluateFormula(owner, "Many(1, 2, 3)")), "4160 2048 2048 ");
}

TEST(AStringMapFunCxTest, ListingShowsVisibleFunctionsInNameOrderWithTheirRequiredArguments) {
    BuiltInFunctions owner;
    auto* hidden = new Registry;
    // The final 1 hides the function from listings; it can still be called, as the last formula of
    // this test shows.
    hidden->RegisterFunction("Secret", &One, 32, 0, 0, kNames, kIntReal, nullptr, 1);
    owner.AddFunctionContext(hidden);
    AObjectBlock items;
    owner.ListFunctions(items, 0x7fff);
    // Contexts list from the last added to the first.
    ASSERT_EQ(items.Count(), 3);
    auto* secret = static_cast<AExprListItemInfo*>(items[0]);
    // A context with nothing visible still contributes its item, with the category set and both
    // lists empty.
    EXPECT_EQ(secret->Category(), "Test");
    EXPECT_EQ(secret->Names().Count(), 0);
    EXPECT_EQ(secret->Rows().Count(), 0);
    auto* math = static_cast<AExprListItemInfo*>(items[2]);
    EXPECT_EQ(math->Category(), "Mathematical");
    EXPECT_EQ(math->Word(), 0);
    EXPECT_TRUE(math->Enabled().empty());
    // This number is tied to the visible functions of AMathFunCx and has to change when one is
    // added or removed.
    ASSERT_EQ(math->Names().Count(), 34);
    // Sorting ignores case: "Abs" comes before "ACos" because b precedes c, whereas a plain byte
    // comparison would put the capital C first.
    EXPECT_EQ(math->Names()[0], "Abs");
    EXPECT_EQ(math->Names()[1], "ACos");
    std::string rows;
    // The semicolon added after each row lets the searches below check where a row ends, so
    // "Rand();" cannot match a longer row that merely starts the same way.
    for (int i = 0; i < math->Rows().Count(); ++i) rows += math->Rows()[i] + ";";
    for (const char* row : {"Power(Base, Exponent);", "Min(Numbers...);", "Rand();", "Index(Index, Numbers...);"}) {
        EXPECT_NE(rows.find(row), std::string::npos) << row;
    }
    EXPECT_EQ(static_cast<AExprListItemInfo*>(items[1])->Category(), "String");
    EXPECT_EQ(IntOf(EvaluateFormula(owner, "Secret()")), 1);
    items.DeleteAll();
}

TEST(AStringMapFunCxTest, TheOutermostOwnerAnswersANameThatBothKnow) {
    auto* outer = new Registry;
    outer->RegisterFunction("Twice", &One, 32, 0, 0, kNames, kIntReal, nullptr, 0);
    auto* inner = new Registry;
    inner->RegisterFunction("Twice", &Two, 32, 0, 0, kNames, kIntReal, nullptr, 0);
    inner->RegisterFunction("Inner", &Two, 32, 0, 0, kNames, kIntReal, nullptr, 0);
    // The parent is declared before the child, so it is destroyed after it and outlives the link
    // set by SetParent.
    Owner parent(outer);
    Owner child(inner);
    child.SetParent(&parent);
    // The child has its own "Twice" that would give 2; the answer 1 proves that the parent was
    // asked first. "Inner" then shows that names unknown to the parent still reach the child.
    EXPECT_EQ(IntOf(EvaluateFormula(child, "Twice()")), 1);
    EXPECT_EQ(IntOf(EvaluateFormula(child, "Inner()")), 2);
}

// --- Plug-in functions ---------------------------------------------------------

struct PlugInCall {
    double x = 0;
    double y = 0;
    std::int32_t count = 0;
    std::int32_t integer = 0;
    double real = 0;
    std::string text;
    // Starts at -1 so that a callback that never ran cannot be confused with one that answered 0.
    intptr_t callbackAnswer = -1;
    void* document = nullptr;
};
PlugInCall gCall;
// Global, so that the pointer LongText returns still points at live text after the function has
// ended.
std::string gLongText;

int32_t RecordArguments(const double* x, const double* y, int32_t count, const void* const* args,
                        APIEHostContext* ctx, void* result) {
    gCall.x = *x;
    gCall.y = *y;
    gCall.count = count;
    // Numbers arrive as pointers to their values, but for a string the argument pointer is itself
    // the start of the text.
    gCall.integer = *static_cast<const int32_t*>(args[0]);
    gCall.real = *static_cast<const double*>(args[1]);
    gCall.text = static_cast<const char*>(args[2]);
    gCall.document = ctx->document;
    gCall.callbackAnswer = ctx->callback(ctx, kPIEVersion, nullptr);
    *static_cast<double*>(result) = gCall.real * 2;
    return 0;
}

int32_t LongText(const double*, const double*, int32_t, const void* const*, APIEHostContext*, void* result) {
    *static_cast<const char**>(result) = gLongText.c_str();
    return 0;
}

const char* const kPlugInNames[] = {"N", "R", "T", nullptr};
const std::int32_t kPlugInTypes[] = {kVLMInteger, kVLMReal, kVLMString, 0};

// A category-1 record as a plug-in defines it.
const PlugInFunctionRecord kRecord = {1,  0,  "Record", &RecordArguments, kVLMReal, 3, 0,
                                      kPlugInNames, kPlugInTypes, {0, 0}, nullptr};

TEST(AStringMapFunCxTest, APlugInFunctionGetsValueWordsAndItsResultsAreCopied) {
    auto* registry = new Registry;
    registry->RegisterPlugInFunction(kRecord.name, kRecord.function, kRecord.resultType, kRecord.requiredCount,
                                     kRecord.optionalCount, kRecord.argumentNames, kRecord.argumentTypes, 0);
    // Starting two entries into kPlugInTypes leaves a list that holds just the string type and the
    // closing 0.
    registry->RegisterPlugInFunction("Long", &LongText, kVLMString, 0, 0, kNames, kPlugInTypes + 2, 0);
    ASSERT_EQ(registry->FunctionNamed("record")->IsPlugIn(), 1);
    Owner owner(registry);
    gCall = PlugInCall{};
    // 7.6 is cut to the integer 7, the integer 3 is widened to 3.0, and the plug-in doubles that
    // to 6.0. The last two arguments are the position it must see.
    const GeneralValue result = EvaluateFormula(owner, "Record(7.6, 3, \"abc\")", 1.5, -2.5);
    EXPECT_EQ(gCall.x, 1.5);
    EXPECT_EQ(gCall.y, -2.5);
    EXPECT_EQ(gCall.count, 3);
    EXPECT_EQ(gCall.integer, 7);
    EXPECT_EQ(gCall.real, 3.0);
    EXPECT_EQ(gCall.text, "abc");
    EXPECT_EQ(gCall.callbackAnswer, 0);  // no host installed
    EXPECT_EQ(gCall.document, nullptr);
    EXPECT_EQ(TypeOf(result), 48);
    EXPECT_EQ(RealOf(result), 6.0);

    // An installed host answers the plug-in's callback.
    struct FakeHost : XPlugInHost {
        // Static, because the host hands out a plain function pointer, which cannot carry an
        // object.
        static intptr_t Answer(APIEHostContext* ctx, int32_t code, const VLMArg*) {
            ctx->message[0] = '\0';
            return code == kPIEVersion ? 42 : 0;
        }
        PIEHostCallbackFn HostCallback() override { return &Answer; }
        void ListPIEsOfCategory(std::int32_t, std::vector<const APIEDescriptor*>&) override {}
        const APIEDescriptor* FindPIEByName(std::int32_t, const std::string&) override { return nullptr; }
        AFunctionContext* NewFunctionContext(ALayer*) override { return nullptr; }
        AObject* NewImportCommand(const APIEDescriptor*, ALayer*) override { return nullptr; }
        void* DocumentOfLayer(ALayer*) override { return nullptr; }
    } host;
    // Install returns the host it replaces. That one is put back right after the call, since the
    // fake host is a local variable and must not stay installed beyond this test.
    XPlugInHost* previous = XPlugInHost::Install(&host);
    EvaluateFormula(owner, "Record(1, 2, \"\")");
    XPlugInHost::Install(previous);
    EXPECT_EQ(gCall.callbackAnswer, 42);

    gLongText.assign(2000, 'x');
    // A different last character shows that all 2000 arrive and that the text is not cut at some
    // buffer size.
    gLongText[1999] = 'y';
    const GeneralValue text = EvaluateFormula(owner, "Long()");
    gLongText.assign(2000, '-');  // the plug-in's text changes; the value keeps its copy
    EXPECT_EQ(TypeOf(text), 4160);
    EXPECT_EQ(TextOf(text).size(), 2000u);
    EXPECT_EQ(TextOf(text).back(), 'y');
}

// A plug-in function of two reals: (a - b) * x + y, counting its calls.
int gWeighCalls = 0;
int32_t Weigh(const double* x, const double* y, int32_t count, const void* const* args, APIEHostContext*,
              void* result) {
    ++gWeighCalls;
    // Checking the count before reading keeps the body within the argument array when fewer than
    // two arguments arrive.
    const double a = count > 0 ? *static_cast<const double*>(args[0]) : 0.0;
    const double b = count > 1 ? *static_cast<const double*>(args[1]) : 0.0;
    *static_cast<double*>(result) = (a - b) * *x + *y;
    return 0;
}

const std::int32_t kTwoReals[] = {kVLMReal, kVLMReal, 0};

void NotANumber(const double*, GeneralValueList&, ALWFunctionDesc&, std::intptr_t, AStringMapFunCx&,
                AEvaluateContext&, GeneralValue& result) {
    SetNaN(result);
}

TEST(AStringMapFunCxTest, APlugInFunctionOfRealsIsCalledOnceWithThePositionOnEveryPath) {
    auto* registry = new Registry;
    registry->RegisterPlugInFunction("Weigh", &Weigh, kVLMReal, 2, 0, kNames, kTwoReals, 0);
    registry->RegisterFunction("Nan", &NotANumber, kVLMReal, 0, 0, kNames, kTwoReals, nullptr, 0);
    // This entry and WeighLazy are asked about their shortcut but never called. One declares a
    // string result, the other a single unevaluated argument, and either is enough to rule the
    // shortcut out.
    registry->RegisterPlugInFunction("WeighText", &Weigh, kVLMString, 2, 0, kNames, kTwoReals, 0);
    registry->RegisterPlugInFunction("WeighLazy", &Weigh, kVLMReal, 1, 0, kNames, kStringLazy + 1, 0);
    void* weigh = registry->FunctionNamed("Weigh");
    // Only a real result with every argument evaluated takes the shortcut.
    EXPECT_EQ(registry->HasRealCall(weigh), AFunctionContext::kRealCallAt);
    EXPECT_EQ(registry->HasRealCall(registry->FunctionNamed("WeighText")), 0);
    EXPECT_EQ(registry->HasRealCall(registry->FunctionNamed("WeighLazy")), 0);
    struct WithPosition : XFunctionAware {
        explicit WithPosition(AFunctionContext* context) {
            // The registry has no X or Y, so the formula below gets them from the mathematical
            // functions.
            AddFunctionContext(new AMathFunCx(nullptr));
            AddFunctionContext(context);
        }
    } owner(registry);

    // The values at one position, one at a time, and for a block of
    // positions; the plug-in sees the position of each.
    AExpression expression(&owner, nullptr);
    expression.SetText("Weigh(X(), 1) + Weigh(2, Y())");
    const ARealPoint positions[] = {{0.5, 2.0}, {-1.0, 3.0}, {4.0, -2.0}, {0.0, 0.0}, {1e6, 1.5}};
    constexpr std::size_t kCount = std::size(positions);
    // The additions are grouped differently from the formula's sum of two results, but these
    // positions keep every step exact in a double, so equality may be tested. At (0.5, 2) the
    // calls give 1.75 and 2, in total 3.75.
    auto expected = [](const ARealPoint& p) { return (p.x - 1.0) * p.x + p.y + (2.0 - p.y) * p.x + p.y; };
    AEvaluateContext context(0.0, 0.0, 0);
    gWeighCalls = 0;
    for (const ARealPoint& p : positions) {
        context.fX = p.x;
        context.fY = p.y;
        GeneralValue value;
        expression.Evaluate(context, value);
        EXPECT_EQ(TypeOf(value), 48);
        EXPECT_EQ(RealOf(value), expected(p)) << p.x << " " << p.y;
        EXPECT_EQ(expression.EvaluateReal(context), expected(p));
    }
    // The formula holds two calls and is evaluated twice at each position, by Evaluate and by
    // EvaluateReal: 4 times 5 positions makes 20. The block evaluation below runs it once per
    // position, making 10.
    EXPECT_EQ(gWeighCalls, static_cast<int>(4 * kCount));
    gWeighCalls = 0;
    double values[kCount];
    expression.EvaluatePositions(context, positions, values);
    EXPECT_EQ(gWeighCalls, static_cast<int>(2 * kCount));
    for (std::size_t i = 0; i < kCount; ++i) EXPECT_EQ(values[i], expected(positions[i])) << i;

    // A "$NaN" argument takes the whole call, whose real result is the
    // plug-in's: still one call.
    gWeighCalls = 0;
    // Nan() yields a special value in place of a number. The counter guards against a shortcut
    // that calls the plug-in, gives up and then calls it again.
    const GeneralValue special = EvaluateFormula(owner, "Weigh(Nan(), 1)", 2.0, 7.0);
    EXPECT_EQ(gWeighCalls, 1);
    EXPECT_EQ(TypeOf(special), 48);
}

}  // namespace
