// What the functions share that evaluate an expression for chosen objects
// of a layer (CalcAtContour, CalcAtNodeNumber and their sisters) or over all
// objects that meet a condition (SumContours, SumNodes, SDevElements ...):
// the result type of the evaluated expression, the resolution of a bare
// parameter reference it gives, the truth of a condition, the conversion of
// a value to a number, and the running moments of the converted values.
#pragma once

#include <cstdint>

#include "expression/AEvaluateContext.h"
#include "expression/AParseNode.h"

class ADataHandler;

namespace objectfunctions {

// The result type of a call whose second argument is the expression it
// evaluates: that expression's type, or for a bare layer-parameter
// reference the type of the parameter's values; none without two
// argument nodes.  One resolver serves every such function.
ADataHandler* ExpressionResultType(std::int32_t mode, ParseNodeBlock& arguments);

// The expression (an unevaluated argument) evaluated in the object's
// context, made the call's result: a plain layer-parameter reference (type
// 128) is replaced by the parameter's value in that context, whose layer
// the referenced layer first binds to itself when it is another one.
void EvaluateForObject(GeneralValue& result, const GeneralValue& expression, AEvaluateContext& context);

// The truth of a condition's value: special values are false.
bool ConditionHolds(const GeneralValue& value, AEvaluateContext& context);

// The value as a real; false when it does not convert.  A special value
// converts, as 0.
bool ConvertToReal(const GeneralValue& value, AEvaluateContext& context, double& x);

// The count, sum, mean and sum of squared deviations of the values added,
// in one pass (Welford): equal values give a deviation of exactly 0 however
// large they are.
class Moments {
public:
    void Add(double x) {
        ++count_;
        sum_ += x;
        const double delta = x - mean_;
        mean_ += delta / static_cast<double>(count_);
        squares_ += delta * (x - mean_);
    }
    std::int64_t Count() const { return count_; }
    double Sum() const { return sum_; }
    // 0 without values.
    double Average() const { return count_ > 0 ? sum_ / static_cast<double>(count_) : 0.0; }
    // The population standard deviation, 0 without values.
    double PopulationDeviation() const;

private:
    std::int64_t count_ = 0;
    double sum_ = 0.0;
    double mean_ = 0.0;
    double squares_ = 0.0;
};

// Over `count` objects, each in the context that bind(i, context) makes of
// a copy of the caller's: the count of those whose condition (argument 0,
// unevaluated) holds and, with values, the moments of their expression's
// (argument 1) values.  A value that does not convert is left out, or
// with `unconvertedAsZero` counted as 0.
template <class Bind>
Moments GatherMoments(std::int32_t count, const AEvaluateContext& caller, Bind bind, const GeneralValueList& arguments,
                      bool withValues, bool unconvertedAsZero) {
    Moments moments;
    AEvaluateContext context(caller);
    for (std::int32_t i = 0; i < count; ++i) {
        bind(i, context);
        GeneralValue condition;
        UnevaluatedNode(arguments[0])->Evaluate(condition, context);
        if (!ConditionHolds(condition, context)) continue;
        double x = 0.0;
        if (withValues) {
            GeneralValue value;
            UnevaluatedNode(arguments[1])->Evaluate(value, context);
            if (!ConvertToReal(value, context, x) && !unconvertedAsZero) continue;
        }
        moments.Add(x);
    }
    return moments;
}

}  // namespace objectfunctions
