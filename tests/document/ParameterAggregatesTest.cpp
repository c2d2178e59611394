/*
 * Checks the functions that count, sum, average and integrate parameter values over the contours
 * touching a polygon region. A fake contour family stands behind a layer whose parameter "Rate"
 * calls ObjectValue, and ObjectValue looks up the contour that the evaluation context holds as its
 * object. Most tests fill the family, then hand a body a reference to layer and parameter, a
 * region and optional kind selectors through Call. The last part registers three bodies as named
 * functions on another layer and reaches them from expression text. SetUp must add the function
 * context before it makes the parameter, because the parameter's text uses a function of that
 * context.
 */
#include "document/functions/ParameterAggregates.h"

#include "document/functions/ALayerFunCx.h"
#include "document/functions/ALayerParamHandler.h"
#include "document/layers/XLayerContourFamily.h"
#include "expression/AStringMapFunCx.h"
#include "geometry/AContourFamily.h"
#include "tests/document/LayerFunctionFixture.h"

#include <cmath>
#include <map>

using namespace expr;

namespace {

// A contour family as the information layers' family answers: values per
// contour, optional override values, an interpretation method and a value
// between the contours.
class FakeFamily : public XLayerContourFamily {
public:
    AContourFamily& Contours() override { return contours; }
    // Being in the override map is what counts, whatever the value there, so a text that is no
    // number still stands as an override.
    int HasOverrideValue(AContour* contour, AExpression*) override { return overrides.contains(contour) ? 1 : 0; }
    void GetContourValue(GeneralValue& out, ALayer*, AExpression*, AContour* contour, std::int32_t) override {
        // at() throws for a contour without an entry, so this may be asked for a contour only when
        // HasOverrideValue answered 1 for it.
        out = overrides.at(contour);
    }
    AOverrideValues* GetOverrideValues() override { return nullptr; }
    std::int32_t GetInterpretationMethod() override { return method; }
    // Gives the same value at any place, so the fill of an uncovered area is simply this value
    // times that area.
    void EvaluateAt(GeneralValue& out, ALayer*, AEvaluateContext&, AExpression*) override { out = between; }

    // Adds a contour of the vertices with its value.
    AContour* Add(std::initializer_list<ARealPoint> vertices, GeneralValue value) {
        // One vertex makes a point contour, more make a polygon contour. A closed contour repeats
        // its first vertex at the end; without that it is a line.
        auto* contour = vertices.size() == 1 ? new AContour(*vertices.begin()) : new AContour(APolygon(vertices));
        contours.AddContour(contour, false);
        // Brought up to date with each addition, so a test may evaluate, add another contour and
        // evaluate again, as EffectiveValueIntegratesOverTheRegion does.
        contours.UpdateHierarchy(nullptr);
        values[contour] = value;
        return contour;
    }

    AContourFamily contours;
    // Keyed by the contour's address, the same address that ObjectValue receives as its object.
    // Overrides have a map of their own, so a test can tell which of the two values was used.
    std::map<AContour*, GeneralValue> values;
    std::map<AContour*, GeneralValue> overrides;
    std::int32_t method = kExact;
    GeneralValue between = GeneralValue::Real(0.0);
};

// A layer with a fake family.
class FamilyLayer : public ALayer {
public:
    using ALayer::ALayer;
    // The family is a member of the layer, so the pointer holds as long as the layer lives.
    XLayerContourFamily* GetContourFamily() override { return &family; }
    FakeFamily family;
};

// The value of the contour that the evaluation context holds as its object;
// 0.5 for any other object.
void ObjectValue(const double*, GeneralValueList&, ALWFunctionDesc&, std::intptr_t object, AStringMapFunCx& functions,
                 AEvaluateContext& context, GeneralValue& result) {
    auto* layer = dynamic_cast<FamilyLayer*>(functions.GetLayer());
    const auto found = layer->family.values.find(reinterpret_cast<AContour*>(object));
    // A known contour is not enough: the context must also have a zero first key and this very
    // layer. Otherwise the answer is 0.5, which shows up in the expected sums if a body prepares
    // the context wrongly. The same 0.5 serves as the default value when the expression is
    // evaluated without a contour.
    if (found == layer->family.values.end() || context.fKey0 != 0 || context.GetLayer() != layer) {
        result.SetReal(0.5);
        return;
    }
    result = found->second;
}

// Makes ObjectValue callable without arguments from expressions. SetUp adds one to the layer for
// the parameter's sake; Call makes another without a layer just to have something to pass to the
// body.
class ObjectValueFunctions : public AStringMapFunCx {
public:
    explicit ObjectValueFunctions(ALayer* layer) : AStringMapFunCx(layer) {
        static const char* const kNoNames[] = {nullptr};
        static const std::int32_t kNoTypes[] = {0};
        SetFlagsMask(0x7fff);
        RegisterFunction("ObjectValue", &ObjectValue, kRealType, 0, 0, kNoNames, kNoTypes, nullptr, 0);
    }
};

// The first corner is repeated at the end because that is what makes the region closed; the open
// one in WithoutALayerOrAClosedRegion has the same kind of corners without it.
APolygon Square(double x0, double y0, double x1, double y1) {
    return APolygon{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

// The area of a closed polygon by the shoelace formula.
double ShoelaceArea(std::initializer_list<ARealPoint> vertices) {
    // The vertices must end with the first one again, since the loop adds no closing edge itself.
    // For (0, 0), (8, 1), (3, 6), (0, 0) the terms are 0, 8 * 6 - 3 * 1 = 45 and 0, so the area is
    // 22.5.
    const std::vector<ARealPoint> p(vertices);
    double twice = 0.0;
    // Comparing i + 1 with the size, not i with the size less one, keeps an empty list from
    // wrapping around. The absolute value below makes the direction of the vertices irrelevant.
    for (std::size_t i = 0; i + 1 < p.size(); ++i) twice += p[i].x * p[i + 1].y - p[i + 1].x * p[i].y;
    return std::fabs(twice) / 2.0;
}

using Body = void (*)(GeneralValue&, const APolygon&, GeneralValueList&, AEvaluateContext&, AStringMapFunCx&);

// Holds the layer "Wells" with the fake family and its parameter "Rate", and the helpers that call
// a body directly, without parsing an expression.
class ParameterAggregatesTest : public layerfun::LayerFunctionTest {
protected:
    void SetUp() override {
        // "Wells" becomes a sibling of "Other" by taking that layer's parent as its own.
        ALayer* root = Layer("Other")->GetParentLayer();
        layer = new FamilyLayer(nullptr, root, {}, "Information", &manager);
        layer->SetName("Wells");
        layer->InheritManagers();
        // Has to come before the parameter, whose text "ObjectValue()" names the function
        // registered here.
        layer->AddFunctionContext(new ObjectValueFunctions(layer));
        parameter = Parameter(layer, "Rate", "ObjectValue()");
    }
    FakeFamily& Family() { return layer->family; }

    // The region (0, 0)-(10, 10) with contours of every kind around it.
    void AddContoursOfEveryKind() {
        // Contours outside the region are worth 100, more than the 15 that the other five make
        // together, so one accepted by mistake cannot hide in a sum.
        Family().Add({{5, 5}}, GeneralValue::Real(1));                              // a point inside
        Family().Add({{20, 20}}, GeneralValue::Real(100));                          // a point outside
        Family().Add({{1, 1}, {3, 1}}, GeneralValue::Real(2));                      // a line inside
        Family().Add({{5, 5}, {15, 5}}, GeneralValue::Real(3));                     // a line crossing
        Family().Add({{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}}, GeneralValue::Real(4));  // closed, inside
        Family().Add({{-10, -10}, {20, -10}, {20, 20}, {-10, 20}, {-10, -10}}, GeneralValue::Real(5));  // encloses
        Family().Add({{30, 30}, {40, 30}, {40, 40}, {30, 40}, {30, 30}}, GeneralValue::Real(100));  // apart
    }

    // Works on its own copy of the arguments, since a body takes them by non-const reference, and
    // on a fresh context, so nothing carries over between calls. The function context has no
    // layer: the body has to find the layer through the reference in the first argument.
    GeneralValue Call(Body body, std::vector<GeneralValue> arguments, const APolygon& region) {
        GeneralValue result;
        AEvaluateContext context;
        ObjectValueFunctions functions(nullptr);
        body(result, region, arguments, context, functions);
        return result;
    }
    // Puts the reference to "Rate" first and the kind selectors after it as integers, the order in
    // which the bodies expect them. An empty list leaves the choice of kinds to the body.
    GeneralValue Call(Body body, std::initializer_list<std::int32_t> kinds = {}) {
        std::vector<GeneralValue> arguments{Reference()};
        for (std::int32_t kind : kinds) arguments.push_back(GeneralValue::Integer(kind));
        return Call(body, arguments, Square(0, 0, 10, 10));
    }
    // Without a layer the reference is to "Wells" and "Rate", and a given expression is ignored.
    // With a layer the expression is passed on even when null, which makes a reference to the
    // layer alone.
    GeneralValue Reference(ALayer* of = nullptr, AExpression* expression = nullptr) {
        GeneralValue reference;
        ALayerParamHandler::MakeReference(reference, of != nullptr ? of : layer,
                                          of != nullptr ? expression : parameter);
        return reference;
    }

    FamilyLayer* layer = nullptr;
    AExpression* parameter = nullptr;
};

// Selector 0 takes points, 1 lines, 2 closed contours, and 3 closed contours together with the
// enclosing one; -1 and 7 act like 3. Selectors add up without counting a contour twice: with 0,
// 1, 2 and 3 the inner closed contour is named by both 2 and 3, yet the count is 5 and the sum 15.
TEST_F(ParameterAggregatesTest, KindSelectorsChooseTheContoursThatCount) {
    AddContoursOfEveryKind();
    const struct {
        std::vector<std::int32_t> kinds;
        std::int32_t count;
        double sum;
    } cases[] = {
        {{}, 4, 1 + 2 + 3 + 4},         // every kind but the enclosing contour
        {{0, 2}, 2, 1 + 4},             // points and closed contours
        {{3}, 2, 4 + 5},                // closed contours with the enclosing one
        {{-1}, 2, 4 + 5},
        {{7}, 2, 4 + 5},
        {{1}, 2, 2 + 3},                // lines, the crossing one in full
        {{0, 1, 2, 3}, 5, 1 + 2 + 3 + 4 + 5},
    };
    for (const auto& c : cases) {
        std::vector<GeneralValue> arguments{Reference()};
        for (std::int32_t kind : c.kinds) arguments.push_back(GeneralValue::Integer(kind));
        const std::string name = ::testing::PrintToString(c.kinds);
        const GeneralValue count = Call(&AggregateCountObjects, arguments, Square(0, 0, 10, 10));
        // The count is an integer value, unlike the other results, so its type is checked before
        // it is read as one.
        EXPECT_EQ(count.TypeCode(), valuetype::kInteger) << name;
        EXPECT_EQ(count.IntegerValue(), c.count) << name;
        EXPECT_EQ(RealOf(Call(&AggregateSumObjects, arguments, Square(0, 0, 10, 10))), c.sum) << name;
    }
}

TEST_F(ParameterAggregatesTest, AverageDeviationAndWeightedSumOfTheAcceptedValues) {
    AddContoursOfEveryKind();
    // The accepted values are 1, 2, 3 and 4, so the mean is 10 / 4. Their squared deviations add
    // up to 5, and the variance divides by the count: 5 / 4 = 1.25, not 5 / 3.
    EXPECT_DOUBLE_EQ(RealOf(Call(&AggregateAverageObjects)), 2.5);
    EXPECT_DOUBLE_EQ(RealOf(Call(&AggregateSDevObjects)), std::sqrt(1.25));
    // A point weighs 1, a line its length inside the region.
    EXPECT_DOUBLE_EQ(RealOf(Call(&AggregateWeightedSumObjects, {0, 1})), 1 * 1 + 2 * 2 + 5 * 3);
    // Nothing accepted: 0.
    EXPECT_EQ(Call(&AggregateAverageObjects, {3}).TypeCode(), valuetype::kReal);
    Family().contours.MarkDirty();
    // Lies beyond the farthest contour, which ends at (40, 40), so the bodies have no value to
    // work with and must not divide by a count of zero.
    const APolygon far = Square(50, 50, 60, 60);
    for (Body body : {&AggregateAverageObjects, &AggregateSDevObjects, &AggregateSumObjects}) {
        const GeneralValue value = Call(body, {Reference()}, far);
        EXPECT_EQ(value.TypeCode(), valuetype::kReal);
        EXPECT_EQ(RealOf(value), 0.0);
    }
}

TEST_F(ParameterAggregatesTest, EqualValuesHaveNoDeviation) {
    // 0.1 has no exact binary form. A variance taken as the mean square less the squared mean
    // could round to slightly below zero here, and its root would be NaN, hence the check for
    // exactly 0.
    for (double x : {1.0, 3.0, 5.0}) Family().Add({{x, 5}}, GeneralValue::Real(0.1));
    const GeneralValue deviation = Call(&AggregateSDevObjects);
    EXPECT_FALSE(std::isnan(RealOf(deviation)));
    EXPECT_EQ(RealOf(deviation), 0.0);
}

TEST_F(ParameterAggregatesTest, SpecialAndOverrideValues) {
    Family().Add({{1, 1}}, GeneralValue::Real(4));
    Family().Add({{2, 2}}, GeneralValue::Special(valuetype::kNaN));
    AContour* overridden = Family().Add({{3, 3}}, GeneralValue::Real(100));
    Family().overrides[overridden] = GeneralValue::Integer(2);
    // "$NaN" adds 0 and is counted; the override replaces the value.
    EXPECT_EQ(RealOf(Call(&AggregateSumObjects)), 6.0);
    // (4 + 0 + 2) / 3 = 2. Were the special value not counted, the mean would be 3.
    EXPECT_EQ(RealOf(Call(&AggregateAverageObjects)), 2.0);
    // A value that does not convert to a number is left out.
    Family().values[overridden] = GeneralValue::Real(0);
    // The mean stays (4 + 0) / 2 = 2. Falling back to the contour's own 0, or counting the text as
    // 0, would give 4 / 3.
    Family().overrides[overridden] = GeneralValue::Text("many");
    EXPECT_EQ(RealOf(Call(&AggregateAverageObjects)), 2.0);
}

TEST_F(ParameterAggregatesTest, WithoutALayerOrAClosedRegion) {
    AddContoursOfEveryKind();
    const std::vector<Body> bodies = {&AggregateCountObjects,   &AggregateSumObjects,  &AggregateAverageObjects,
                                      &AggregateWeightedSumObjects, &AggregateSDevObjects, &AggregateEffectiveValue};
    // Four corners without a return to the first, so this region is open.
    const APolygon open{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    ALayer* mesh = Layer("Triangles", "Mesh");
    Parameter(mesh, "Head", "1");
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        // An argument that is no layer reference gives a failed real. The whole type code is
        // compared, so both the real type and the special mark must be there.
        EXPECT_EQ(Call(bodies[i], {GeneralValue::Special(valuetype::kNA)}, Square(0, 0, 10, 10)).TypeCode(),
                  valuetype::kReal | valuetype::kNaN)
            << i;
        // A layer without a contour family.
        EXPECT_EQ(Call(bodies[i], {Reference(mesh, nullptr)}, Square(0, 0, 10, 10)).TypeCode(),
                  valuetype::kReal | valuetype::kNaN)
            << i;
        if (bodies[i] == &AggregateEffectiveValue) continue;
        const GeneralValue zero = Call(bodies[i], {Reference()}, open);
        // Index 0 is the count, which keeps its integer type even for an open region; the other
        // bodies answer a real 0.
        EXPECT_EQ(zero.TypeCode(), i == 0 ? valuetype::kInteger : valuetype::kReal) << i;
        EXPECT_EQ(i == 0 ? zero.IntegerValue() : RealOf(zero), 0) << i;
    }
}

TEST_F(ParameterAggregatesTest, EffectiveValueIntegratesOverTheRegion) {
    // A region that no contour covers, with the exact method: the default
    // value (the expression with no object) times the area.
    Family().Add({{30, 30}, {40, 30}, {40, 40}, {30, 40}, {30, 30}}, GeneralValue::Real(7));
    EXPECT_DOUBLE_EQ(RealOf(Call(&AggregateEffectiveValue)), 0.5 * 100);

    // One contour covering the whole region.
    Family().Add({{-10, -10}, {20, -10}, {20, 20}, {-10, 20}, {-10, -10}}, GeneralValue::Real(3));
    // Lies wholly within the contour worth 3, so the result is 3 * 22.5 = 67.5. An enclosing
    // contour counts here without a selector, unlike in the object functions.
    const std::initializer_list<ARealPoint> triangle = {{0, 0}, {8, 1}, {3, 6}, {0, 0}};
    EXPECT_DOUBLE_EQ(RealOf(Call(&AggregateEffectiveValue, {Reference()}, APolygon(triangle))),
                     3 * ShoelaceArea(triangle));
}

TEST_F(ParameterAggregatesTest, TheUncoveredPartTakesTheFillValueOfTheMethod) {
    // A quarter of the region lies in a contour worth 2.
    Family().Add({{-5, -5}, {5, -5}, {5, 5}, {-5, 5}, {-5, -5}}, GeneralValue::Real(2));
    // Differs from both the contour's 2 and the default 0.5, so the integral reveals which fill
    // value was taken.
    Family().between = GeneralValue::Real(1.0);
    const struct {
        std::int32_t method;
        double integral;
    } cases[] = {
        {XLayerContourFamily::kNearest, 2 * 25 + 2 * 75},
        {XLayerContourFamily::kExact, 2 * 25 + 0.5 * 75},
        {XLayerContourFamily::kInterpolate, 2 * 25 + 1 * 75},
        {7, 2 * 25 + 1 * 75},  // a plug-in method: the family's value
    };
    // The contour covers 5 x 5 = 25 of the region's 100, leaving 75 to fill. Nearest repeats the
    // contour's 2 and gives 200, exact takes the expression's 0.5 and gives 87.5, and the other
    // two take the family's 1 and give 125.
    for (const auto& c : cases) {
        Family().method = c.method;
        EXPECT_DOUBLE_EQ(RealOf(Call(&AggregateEffectiveValue)), c.integral) << c.method;
    }
    // A failed value makes the whole integral fail; no valid value at all
    // makes it not available.
    Family().method = XLayerContourFamily::kInterpolate;
    Family().between = GeneralValue::Special(valuetype::kNA);
    // The family has a single contour in this test, so the first entry is that one. Its failure
    // outweighs the fill value that is merely not available.
    Family().values.begin()->second = GeneralValue::Special(valuetype::kNaN);
    EXPECT_EQ(Call(&AggregateEffectiveValue).TypeCode(), valuetype::kReal | valuetype::kNaN);
    Family().values.begin()->second = GeneralValue::Special(valuetype::kNA);
    EXPECT_EQ(Call(&AggregateEffectiveValue).TypeCode(), valuetype::kReal | valuetype::kNA);
}

TEST_F(ParameterAggregatesTest, EffectiveValueOfADataLayerIsItsValueTimesTheArea) {
    ALayer* data = Layer("Rain", "Data");
    AExpression* amount = Parameter(data, "Amount", "4");
    const std::initializer_list<ARealPoint> triangle = {{0, 0}, {8, 1}, {3, 6}, {0, 0}};
    // The null expression stands for a reference to the layer alone and must give the same 4 *
    // 22.5 = 90. The cast gives both list elements one type, without which the loop could not
    // deduce the list.
    for (AExpression* expression : {amount, static_cast<AExpression*>(nullptr)}) {
        EXPECT_DOUBLE_EQ(RealOf(Call(&AggregateEffectiveValue, {Reference(data, expression)}, APolygon(triangle))),
                         4 * ShoelaceArea(triangle));
    }
    // The object functions do not take a data layer.
    EXPECT_EQ(Call(&AggregateSumObjects, {Reference(data, amount)}, Square(0, 0, 10, 10)).TypeCode(),
              valuetype::kReal | valuetype::kNaN);
}

}  // namespace

namespace {

// A context of the region (0, 0)-(10, 10) as the object contexts register
// the functions.
template <auto kBody>
void OnTheSquare(const double*, GeneralValueList& arguments, ALWFunctionDesc&, std::intptr_t, AStringMapFunCx& functions,
                 AEvaluateContext& context, GeneralValue& result) {
    // The body is a template argument because a registered function is a plain function pointer
    // with no place for extra data; each body gets an instantiation of its own with the fixed
    // region.
    kBody(result, Square(0, 0, 10, 10), arguments, context, functions);
}

class SquareFunctions : public AStringMapFunCx {
public:
    SquareFunctions() {
        SetFlagsMask(0x7fff);
        // The aggregate kind tells the registration which arguments to accept. EffectiveValue
        // takes no selectors, while the count does, as the parse checks of the test below show.
        RegisterAggregateFunction(*this, "EffectiveValue", &OnTheSquare<&AggregateEffectiveValue>,
                                  AggregateKind::kIntegral);
        RegisterAggregateFunction(*this, "CountObjectsInSquare", &OnTheSquare<&AggregateCountObjects>,
                                  AggregateKind::kCount);
        RegisterAggregateFunction(*this, "SumObjectsInSquare", &OnTheSquare<&AggregateSumObjects>,
                                  AggregateKind::kObjects);
    }
};

TEST_F(ParameterAggregatesTest, ExpressionsHandTheReferenceToTheBodies) {
    AddContoursOfEveryKind();
    layer->AddFunctionContext(new ALayerFunCx(layer));
    ALayer* other = manager.GetLayer(0);
    other->AddFunctionContext(new SquareFunctions);
    const struct {
        const char* text;
        const char* value;
    } cases[] = {
        {"CountObjectsInSquare(Wells)", "4"},
        {"CountObjectsInSquare(Wells.Rate, 0, 2.7)", "2"},
        {"SumObjectsInSquare(Wells, 3) + 1", "10"},
        {"EffectiveValue(Wells)", "496"},  // 4 x 4 inside, 5 x 96 around it
        {"SumObjectsInSquare(2)", "$NaN"},
    };
    // The selector 2.7 acts as 2, giving points and closed contours; rounded up to 3 it would
    // count the enclosing contour too and give 3. In the integral the inner contour wins over the
    // one around it: 2 x 2 at 4 is 16, the other 96 at 5 is 480, and points and lines add no area.
    for (const auto& c : cases) EXPECT_EQ(Text(Evaluate(other, c.text)), c.value) << c.text;
    std::string message;
    // Both are refused when parsed, before any evaluation: a selector for the integral, and five
    // selectors for the count.
    EXPECT_EQ(Parse(other, "EffectiveValue(Wells, 1)", &message), nullptr);
    EXPECT_EQ(Parse(other, "CountObjectsInSquare(Wells, 0, 1, 2, 3, 0)", &message), nullptr);
}

}  // namespace
