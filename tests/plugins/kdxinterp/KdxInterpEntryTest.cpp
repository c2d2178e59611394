// The plug-in file as the program sees it: its exports, its three method
// records, and what every method writes without points or without a
// prepared handle.
#include "tests/plugins/kdxinterp/KdxInterpTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

using kdxtest::KdxInterpFile;

// The order counts: entry i is compared with entry i of the plug-in's table. The other tests look
// the methods up by these names.
const char* const kMethods[] = {"NN2D", "SCANN2D/v1", "InvDistSq"};

TEST(KdxInterpEntry, OffersThreeInterpolationMethodsInOrder) {
    const KdxInterpFile& file = KdxInterpFile::Get();
    auto version = file.Export<GetVLMApiVersionFn>("GetVLMApiVersion");
    auto functions = file.Export<GetVLMFunctionsFn>("GetVLMFunctions");
    ASSERT_NE(version, nullptr);
    ASSERT_NE(functions, nullptr);
    EXPECT_EQ(version(), VLM_API_VERSION);

    // A second call must give the same answer as the first, so asking again may not add entries.
    // The count starts at -1 to expose a call that writes nothing.
    for (int call = 0; call < 2; ++call) {
        std::int32_t count = -1;
        const APIEDescriptor* const* table = nullptr;
        functions(&count, &table);
        // This must stop the test on failure, because the loop below reads three table entries.
        ASSERT_EQ(count, 3);
        for (int i = 0; i < 3; ++i) {
            const APIEDescriptor* d = table[i];
            EXPECT_EQ(d->reserved0, 0);
            EXPECT_EQ(d->reserved2, 0);
            ASSERT_NE(d->maker, nullptr);
            EXPECT_STREQ(d->name, kMethods[i]);
            EXPECT_EQ(d->category, kAPIEInterpolation);
            const auto* record = static_cast<const InterpolationMethodRecord*>(d->record);
            EXPECT_EQ(record->version, 1);
            EXPECT_STREQ(record->name, kMethods[i]);
            EXPECT_EQ(record->flags, 6);
            EXPECT_NE(record->prepare, nullptr);
            EXPECT_NE(record->evaluate, nullptr);
            EXPECT_NE(record->free, nullptr);
        }
    }
}

TEST(KdxInterpEntry, ModuleTextsNameTheMakerAndTheVersion) {
    auto text = KdxInterpFile::Get().Export<GetVLMModuleTextFn>("GetVLMModuleText");
    ASSERT_NE(text, nullptr);
    for (std::int32_t id : {10001, 10002, 10003, 10004}) {
        ASSERT_NE(text(id), nullptr) << id;
        EXPECT_GT(std::strlen(text(id)), 0u) << id;
    }
    // An unknown id, here the one after the last and 0, gives null and not an empty text.
    EXPECT_EQ(text(10005), nullptr);
    EXPECT_EQ(text(0), nullptr);
}

TEST(KdxInterpEntry, WithoutPointsEveryMethodWritesNaNAndReadsNothing) {
    for (const char* name : kMethods) {
        const InterpolationMethodRecord* method = KdxInterpFile::Get().Method(name);
        ASSERT_NE(method, nullptr) << name;
        // A negative count has to behave like zero points.
        for (std::int32_t n : {0, -3}) {
            void* handle = nullptr;
            // Null arrays: reading any of them would crash.
            method->prepare(nullptr, &handle, n, nullptr, nullptr, nullptr);
            // Even without points prepare hands out a real handle, which evaluate and free then
            // receive. The null handle is a separate case, tested further down.
            ASSERT_NE(handle, nullptr) << name;
            double result = 42.0;
            method->evaluate(nullptr, handle, 1.0, 2.0, &result);
            EXPECT_TRUE(std::isnan(result)) << name << " " << n;
            method->free(nullptr, handle);
        }
    }
}

TEST(KdxInterpEntry, EveryEvaluationWritesAResult) {
    const double x[] = {0.0, 4.0, 0.0};
    const double y[] = {0.0, 0.0, 3.0};
    const double v[] = {2.0, 5.0, 7.0};
    // A data point, a position inside the triangle, one far outside it and one with a coordinate
    // that is not a number.
    const struct {
        double x, y;
    } positions[] = {{0.0, 0.0}, {1.0, 1.0}, {100.0, -50.0}, {NAN, 1.0}};
    for (const char* name : kMethods) {
        const InterpolationMethodRecord* method = KdxInterpFile::Get().Method(name);
        ASSERT_NE(method, nullptr) << name;
        void* handle = nullptr;
        method->prepare(nullptr, &handle, 3, x, y, v);
        for (const auto& p : positions) {
            double result = -12345.0;
            method->evaluate(nullptr, handle, p.x, p.y, &result);
            // A NaN also differs from the start value and passes. The test asks that something was
            // written, not that it is a usable number.
            EXPECT_NE(result, -12345.0) << name << " at " << p.x << ", " << p.y;
        }
        method->free(nullptr, handle);
    }
}

TEST(KdxInterpEntry, AHandleThatWasNeverPreparedGivesNaNWithOneLineOnTheErrorStream) {
    for (const char* name : kMethods) {
        const InterpolationMethodRecord* method = KdxInterpFile::Get().Method(name);
        ASSERT_NE(method, nullptr) << name;
        testing::internal::CaptureStderr();
        // Three evaluations must each give NaN but together print a single line, so the complaint
        // is not repeated for every position evaluated.
        for (int i = 0; i < 3; ++i) {
            double result = 1.0;
            method->evaluate(nullptr, nullptr, 1.0, 1.0, &result);
            EXPECT_TRUE(std::isnan(result)) << name;
        }
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find(name), std::string::npos) << told;
        EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    }
}

// Each handle keeps its own points, ranges and counts: preparing another
// with a different number of points, or with as many points elsewhere,
// leaves the first one's values as they were.
TEST(KdxInterpEntry, HandlesOfOneMethodLiveSideBySide) {
    // Arrays are filled up with zeros, and n says how many entries count. The first and third sets
    // have equally many points in different places, the second has one more.
    const struct {
        double x[3], y[3], v[3];
        std::int32_t n;
    } sets[] = {{{0, 10}, {0, 0}, {1, 2}, 2}, {{0, 10, 20}, {0, 0, 0}, {3, 4, 5}, 3},
                {{1000, 2000}, {500, 500}, {6, 7}, 2}};
    for (const char* name : kMethods) {
        const InterpolationMethodRecord* method = KdxInterpFile::Get().Method(name);
        ASSERT_NE(method, nullptr) << name;
        void* handles[3] = {};
        // All three handles are prepared before the first is evaluated, so that state shared
        // between them would show. If the last set had replaced the first, InvDistSq at (0, 0)
        // would give about 6.23 instead of 1.
        for (int i = 0; i < 3; ++i) method->prepare(nullptr, &handles[i], sets[i].n, sets[i].x, sets[i].y, sets[i].v);
        for (int i = 0; i < 3; ++i) {
            for (std::int32_t k = 0; k < sets[i].n; ++k) {
                double value = 0.0;
                method->evaluate(nullptr, handles[i], sets[i].x[k], sets[i].y[k], &value);
                // Inverse distance weighting leaves the other points a tiny weight even at a data
                // point, hence a tolerance and not equality.
                EXPECT_NEAR(value, sets[i].v[k], 1e-6) << name << ", handle " << i << ", point " << k;
            }
        }
        for (void* handle : handles) method->free(nullptr, handle);
    }
}

}  // namespace
