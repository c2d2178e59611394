// Calls of a test context that take integers or give them, with the
// compiled evaluation's shortcut for integers or without it:
// - "twice(n)": 2n + 1, wrapping at 32 bits; the whole call raises below 0,
//   where the shortcut declines;
// - "top()": an integer near the largest ("$N/A" right of x = 100);
// - "halfr(n)": the real n / 2; the shortcut declines odd n, whose whole
//   call gives the same.
// The whole calls take integers, logical values and reals (cut short) alike.
#pragma once

#include "expression/ALWFunctionDesc.h"
#include "expression/AParseNode.h"
#include "expression/ExpressionValues.h"
#include "framework/base/NumberText.h"
#include "kit/core/err.h"
#include "tests/expression/ExpressionTestSupport.h"

#include <cstdint>
#include <span>

namespace integercalls {

inline std::int32_t Number(const GeneralValue& a) {
    const std::int32_t type = expr::TypeOf(a);
    return type == kIntegerType || type == kBooleanType ? expr::IntOf(a)
                                                                     : numtext::TruncateToInt32(expr::RealOf(a));
}

inline std::int32_t Twice(std::int32_t n) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(n) * 2u + 1u); }

inline void Add(TestContext& context, bool shortcuts) {
    TestContext::Entry& twice = context.Add(
        "twice", expr::IntegerHandler(),
        [](GeneralValueList& a, AEvaluateContext&, GeneralValue& r) {
            if (expr::IsSpecial(a[0])) {
                expr::SetNotAvailable(r);
                return;
            }
            if (Number(a[0]) < 0) kit::Raise(3, 5002, 5004, "twice");
            expr::SetInteger(r, Twice(Number(a[0])));
        },
        1);
    twice.arguments = 1;
    TestContext::Entry& top = context.Add(
        "top", expr::IntegerHandler(),
        [](GeneralValueList&, AEvaluateContext& cx, GeneralValue& r) {
            if (cx.fX > 100) {
                expr::SetNotAvailable(r);
            } else {
                expr::SetInteger(r, cx.fX > 0 ? 2147483600 : 2147483000);
            }
        },
        1);
    top.arguments = 0;
    TestContext::Entry& half = context.Add(
        "halfr", expr::RealHandler(),
        [](GeneralValueList& a, AEvaluateContext&, GeneralValue& r) {
            if (expr::IsSpecial(a[0])) {
                expr::SetNotAvailable(r);
            } else {
                expr::SetReal(r, Number(a[0]) / 2.0);
            }
        },
        1);
    half.arguments = 1;
    if (!shortcuts) return;
    twice.integers = [](std::span<const double> a, AEvaluateContext&, double& r) {
        std::int32_t n = 0;
        if (!ExactInteger(a[0], n) || n < 0) return false;
        r = Twice(n);
        return true;
    };
    top.integers = [](std::span<const double> a, AEvaluateContext& cx, double& r) {
        if (!a.empty() || cx.fX > 100) return false;
        r = cx.fX > 0 ? 2147483600 : 2147483000;
        return true;
    };
    half.integers = [](std::span<const double> a, AEvaluateContext&, double& r) {
        std::int32_t n = 0;
        if (!ExactInteger(a[0], n) || n % 2 != 0) return false;
        r = n / 2.0;
        return true;
    };
}

}  // namespace integercalls
