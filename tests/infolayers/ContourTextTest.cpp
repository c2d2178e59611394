// Contour text: the export, cut and copy writer, the import and paste
// reader, and the import record's undo and redo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "document/commands/AImportLayerCommand.h"
#include "document/commands/ALayerPasteCommand.h"
#include "document/layers/AParameterInfo.h"
#include "document/layers/APreferences.h"
#include "document/layers/LayerCommands.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "framework/SystemServices.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AErrorState.h"
#include "infolayers/AImportContourInfo.h"
#include "kit/core/err.h"
#include "tests/infolayers/ContourLayerFixture.h"

namespace {

using contourtest::Line;
using contourtest::Square;
using contourtest::Vertices;

ADataHandler* Handler(const char* name) { return ADataHandlerManager::FindByName(name); }

class ContourTextTest : public contourtest::ContourInLayerTest {
protected:
    void TearDown() override {
        AErrorState::Clear();
        ContourInLayerTest::TearDown();
    }

    AContourLayer* NewLayer(const std::string& name) {
        auto* added =
            dynamic_cast<AContourLayer*>(document->GetLayerManager()->AddLayer(name, "Information", nullptr));
        added->EnsureContourFamily();
        return added;
    }

    static AExpression* Param(AContourLayer* l, int i) {
        return l->GetParameterExpression(ALayer::kLayerParameters, i);
    }

    // "Head" (real, 0), "Kind" (text, "none") and "Rate" (real, 1, never
    // overridden).
    static void GiveThreeParameters(AContourLayer* l) {
        l->GetLayerInfo().SetParameterName(ALayer::kLayerParameters, "Head", 0, 0);
        l->AddParameter(ALayer::kLayerParameters, "Kind", "", Handler("String"),
                        new AExpression(l, Handler("String")));
        Param(l, 1)->SetText("\"none\"");
        l->AddParameter(ALayer::kLayerParameters, "Rate", "", Handler("Real"), new AExpression(l, Handler("Real")));
        Param(l, 2)->SetText("1");
        l->GetLayerInfo().GetParameter(ALayer::kLayerParameters, 2)->SetLockFlags(AParameterInfo::kDontOverride);
        l->SyncOverrideTables(nullptr);
    }

    static std::string Export(AContourLayer* l, int selectedOnly, int clipboard) {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out.precision(15);
        l->WriteExport(out, 0, selectedOnly, clipboard);
        return out.str();
    }

    static AImportContourInfo* Import(AContourLayer* l, const std::string& text, int paste = 0) {
        std::istringstream in(text);
        ARealRect extent(0.0, 0.0, -1.0, -1.0);
        return l->ImportContours(in, extent, paste, 0);
    }

    // The message of the error that the import raised and what it names
    // (its "@1"); 0 when it ran.
    static std::pair<int, std::string> FailedImportNaming(AContourLayer* l, const std::string& text, int paste) {
        AImportContourInfo* record = nullptr;
        if (kit::CatchFrame([&] { record = Import(l, text, paste); })) {
            delete record;
            return {0, {}};
        }
        EXPECT_EQ(AErrorState::Code(), 3001);
        std::pair<int, std::string> failed{AErrorState::MessageId(), AErrorState::Argument(1)};
        AErrorState::Clear();
        return failed;
    }
    static int FailedImport(AContourLayer* l, const std::string& text, int paste) {
        return FailedImportNaming(l, text, paste).first;
    }

    static std::vector<std::string> AlertTexts() {
        std::vector<std::string> texts;
        for (const auto& alert : kit::testing::Alerts()) texts.push_back(alert.text);
        return texts;
    }

    // The three contours of the round trip: a point with icon 3, an open
    // line named "River  " of the text value "a b", a closed square with
    // its own Head and Rate.
    void AddThreeContours() {
        GiveThreeParameters(layer);
        AGraphicContour* point = Add(APolygon{{7.0, 8.125}});
        family->SetContourIcon(point, 3);
        AGraphicContour* river =
            Add(Line({{0.5, 1.0}, {123456.789012345, -2.5}, {123460.0, 1e-7}, {-0.000123456789012345, 20.0}}));
        river->SetName("River  ");
        family->SetContourValue(Param(layer, 1), river, GeneralValue::Text("a b"));
        AGraphicContour* lake = Add(Square(30.0, 30.0, 5.0));
        lake->SetName("Lake");
        family->SetContourValue(Param(layer, 0), lake, GeneralValue::Real(12.25));
        family->SetContourValue(Param(layer, 2), lake, GeneralValue::Real(99.0));
    }

    AGraphicContour* ByName(AContourLayer* l, const std::string& name) {
        AGraphicContourFamily* f = l->FindContourFamily();
        for (int i = 0; i < f->ContourCount(); ++i) {
            if (f->GraphicContourAt(i)->GetName() == name) return f->GraphicContourAt(i);
        }
        return nullptr;
    }
};

struct DelimiterCase {
    const char* name;
    const char* delimiter;
    int clipboard;
};

class ContourTextRoundTrip : public ContourTextTest, public testing::WithParamInterface<DelimiterCase> {};

TEST_P(ContourTextRoundTrip, GivesTheSameContoursNamesIconsAndValues) {
    const DelimiterCase& c = GetParam();
    AddThreeContours();
    APreferences& preferences = document->GetPreferences();
    (c.clipboard != 0 ? preferences.copyDelimiter : preferences.exportDelimiter) = c.delimiter;
    if (c.clipboard != 0) family->SelectAll(layer);
    const std::string text = Export(layer, c.clipboard, c.clipboard);
    // Every line ends as the caller chose.
    const auto count = [&](const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("\r"), c.clipboard != 0 ? count("\n") : 0u);
    // One empty line between blocks.
    const std::string lineEnd = c.clipboard != 0 ? "\r\n" : "\n";
    EXPECT_EQ(text.find(lineEnd + lineEnd + lineEnd), std::string::npos);

    AContourLayer* target = NewLayer("Target");
    GiveThreeParameters(target);
    std::unique_ptr<AImportContourInfo> record(Import(target, text, c.clipboard));
    ASSERT_EQ(record->CreatedCount(), 3) << text;
    AGraphicContourFamily* copied = target->FindContourFamily();
    ASSERT_EQ(copied->ContourCount(), 3);
    for (int i = 0; i < 3; ++i) {
        AGraphicContour* from = family->GraphicContourAt(i);
        const std::string name = from->GetName() == "River  " ? "River" : from->GetName();
        AGraphicContour* to = ByName(target, name);
        ASSERT_NE(to, nullptr) << name;
        EXPECT_EQ(Vertices(*to), Vertices(*from)) << name;
        EXPECT_EQ(copied->GetContourIcon(to), family->GetContourIcon(from)) << name;
        EXPECT_EQ(to->IsSelected(), 1);
        EXPECT_EQ(to->IsVisible(), 1);
        for (int p = 0; p < 2; ++p) {
            GeneralValue expected;
            GeneralValue got;
            family->ValueForContour(expected, layer, Param(layer, p), from, 1);
            EXPECT_EQ(copied->ContourValueIsNotOverridden(Param(target, p), to), 0) << name << " " << p;
            copied->ValueForContour(got, target, Param(target, p), to, 1);
            if (p == 0) {
                EXPECT_EQ(got.RealValue(), expected.RealValue()) << name;
            } else {
                EXPECT_EQ(expr::TextOf(got), expr::TextOf(expected)) << name;
            }
        }
        // "Dont Override" keeps the parameter's own expression.
        EXPECT_NE(copied->ContourValueIsNotOverridden(Param(target, 2), to), 0) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Delimiters, ContourTextRoundTrip,
                         testing::Values(DelimiterCase{"Tab", "^t", 0}, DelimiterCase{"Comma", ",", 0},
                                         DelimiterCase{"Blank", " ", 0}, DelimiterCase{"CopyTab", "^T", 1},
                                         DelimiterCase{"CopyComma", ",", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A text value holding double quotes is written with them doubled and reads
// back the same; backslashes are written as they stand, so a text of a file
// written before, ending in a backslash, reads as it always did.
TEST_F(ContourTextTest, TextValuesWithQuotesAndBackslashesReadBackTheSame) {
    GiveThreeParameters(layer);
    const std::vector<std::string> kinds = {",\"none\"", "12\" pipe", "\"", "C:\\wells\\", "a\\\"b", ""};
    // Line i starts at x = 10 i.
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const double x = 10.0 * static_cast<double>(i);
        AGraphicContour* line = Add(Line({{x, 0.0}, {x + 1.0, 2.0}}));
        family->SetContourValue(Param(layer, 1), line, GeneralValue::Text(kinds[i]));
    }
    family->SelectAll(layer);
    const std::string text = Export(layer, 1, 0);
    AContourLayer* target = NewLayer("Target");
    GiveThreeParameters(target);
    std::unique_ptr<AImportContourInfo> record(Import(target, text));
    ASSERT_EQ(record->CreatedCount(), static_cast<int>(kinds.size())) << text;
    for (int i = 0; i < record->CreatedCount(); ++i) {
        AGraphicContour* made = record->CreatedAt(i);
        const auto line = static_cast<std::size_t>(made->GetPolygon().GetVertex(0).x / 10.0);
        ASSERT_LT(line, kinds.size());
        GeneralValue got;
        target->FindContourFamily()->ValueForContour(got, target, Param(target, 1), made, 1);
        EXPECT_EQ(expr::TextOf(got), kinds[line]) << text;
    }

    std::unique_ptr<AImportContourInfo> old(
        Import(target, "# Points Count\tValue\n1\t0\t\"C:\\wells\\\"\t2\n# X pos\tY pos\n5\t5\n"));
    ASSERT_EQ(old->CreatedCount(), 1);
    GeneralValue got;
    target->FindContourFamily()->ValueForContour(got, target, Param(target, 1), old->CreatedAt(0), 1);
    EXPECT_EQ(expr::TextOf(got), "C:\\wells\\");
}

TEST_F(ContourTextTest, ABlockIsWrittenLineByLine) {
    GiveThreeParameters(layer);
    AGraphicContour* river = Add(Line({{1.5, 2.0}, {3.0, -4.0}}));
    river->SetName("River");
    family->SetContourIcon(river, 2);
    family->SetContourValue(Param(layer, 1), river, GeneralValue::Text("a b"));
    EXPECT_EQ(Export(layer, 0, 0),
              "## Name:River\n## Icon:2\n# Points Count\tValue\n2\t0\t\"a b\"\t1\n# X pos\tY pos\n1.5\t2\n3\t-4\n");
    document->GetPreferences().copyName = false;
    document->GetPreferences().copyIcon = false;
    document->GetPreferences().copyParameters = false;
    document->GetPreferences().exportDelimiter = ",";
    EXPECT_EQ(Export(layer, 0, 0), "# Points Count\n2\n# X pos,Y pos\n1.5,2\n3,-4\n");
}

TEST_F(ContourTextTest, ASelectionWithoutTheFirstContourStartsWithAnEmptyLine) {
    AddThreeContours();
    family->SelectPart(layer, PartOfObject(family->GraphicContourAt(1)), 0);
    family->SelectPart(layer, PartOfObject(family->GraphicContourAt(2)), 0);
    const std::string text = Export(layer, 1, 1);
    EXPECT_EQ(text.substr(0, 4), "\r\n##");
    EXPECT_EQ(text.find("\r\n\r\n"), text.rfind("\r\n\r\n"));
    EXPECT_NE(text.find("\r\n\r\n"), std::string::npos);
}

TEST_F(ContourTextTest, APartlySelectedContourGivesABlockForEachRunOfSelectedVertices) {
    AGraphicContour* creek = Add(Line({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}));
    creek->SetName("Creek");
    family->SetContourValue(Param(layer, 0), creek, GeneralValue::Real(4.5));
    for (int v : {1, 2, 4}) family->SelectPart(layer, PartOfObject(creek), v + 1);
    EXPECT_EQ(Export(layer, 1, 1),
              "## Name:Creek\r\n## Icon:0\r\n# Points Count\tValue\r\n2\t4.5\r\n# X pos\tY pos\r\n1\t0\r\n2\t0\r\n"
              "\r\n"
              "## Name:Creek\r\n## Icon:0\r\n# Points Count\tValue\r\n1\t4.5\r\n# X pos\tY pos\r\n4\t0\r\n");
}

// What the reader makes of one text, in a layer of two parameters ("0"
// and "5").
struct ReadCase {
    const char* name;
    const char* text;
    const char* contourName;
    int icon;
    std::vector<ARealPoint> vertices;
    // The values that became overrides, in parameter order.
    std::vector<double> values;
};

class ContourTextReader : public ContourTextTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(ContourTextReader, ReadsTheBlock) {
    const ReadCase& c = GetParam();
    layer->AddParameter(ALayer::kLayerParameters, "Second", "", Handler("Real"), new AExpression(layer, Handler("Real")));
    Param(layer, 1)->SetText("5");
    layer->SyncOverrideTables(nullptr);
    std::unique_ptr<AImportContourInfo> record(Import(layer, c.text));
    ASSERT_EQ(record->CreatedCount(), 1);
    AGraphicContour* contour = record->CreatedAt(0);
    EXPECT_EQ(contour->GetName(), c.contourName);
    EXPECT_EQ(family->GetContourIcon(contour), c.icon);
    EXPECT_EQ(Vertices(*contour), c.vertices);
    for (int p = 0; p < 2; ++p) {
        const bool overridden = p < static_cast<int>(c.values.size());
        EXPECT_EQ(family->ContourValueIsNotOverridden(Param(layer, p), contour) == 0, overridden) << p;
        GeneralValue value;
        family->ValueForContour(value, layer, Param(layer, p), contour, 1);
        EXPECT_EQ(value.RealValue(), overridden ? c.values[static_cast<std::size_t>(p)] : p * 5.0) << p;
    }
}

const ReadCase kReadCases[] = {
    {"HeadersInAnyCase", "## name:Well A  \t\n## ICON:4\n# Points Count\tValue\n1\t2.5\t7\n# X pos\tY pos\n1\t2\n",
     "Well A", 4, {{1, 2}}, {2.5, 7}},
    {"NameHeaderAloneGivesAnEmptyName", "## Name:\n1\n1 2\n", "", 0, {{1, 2}}, {}},
    {"BlanksBeforeTheNameStay", "## Name:  lead\n1\n1 2\n", "  lead", 0, {{1, 2}}, {}},
    {"IconThatIsNoNumberIsNone", "## Icon:many\n1\n1 2\n", "", 0, {{1, 2}}, {}},
    {"CommaDelimited", "2,3\n3,-4\n-5,+6\n", "", 0, {{3, -4}, {-5, 6}}, {3}},
    {"TabDelimited", "2\t3\t8\n3\t-4\n5\t6\n", "", 0, {{3, -4}, {5, 6}}, {3, 8}},
    {"CarriageReturns", "## Name:Dos\r\n2\t3\r\n3\t-4\r\n5\t6\r\n", "Dos", 0, {{3, -4}, {5, 6}}, {3}},
    {"EqualConsecutiveVerticesGiveOne", "3\n1 1\n1 1\n2 2\n", "", 0, {{1, 1}, {2, 2}}, {}},
    {"TheClosingVertexStays", "4\n0 0\n1 0\n0 1\n0 0\n", "", 0, {{0, 0}, {1, 0}, {0, 1}, {0, 0}}, {}},
    {"MoreValuesThanParametersAreIgnored", "1 1 2 3 4\n1 2\n", "", 0, {{1, 2}}, {1, 2}},
    {"NoFinalLineEnd", "1\n3 4", "", 0, {{3, 4}}, {}},
    {"CommentsBetweenVertices", "2\n# first\n1 1\n\n# second\n2 2\n", "", 0, {{1, 1}, {2, 2}}, {}},
};

INSTANTIATE_TEST_SUITE_P(Texts, ContourTextReader, testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContourTextTest, UnreadableTextRaisesTheImportOrPasteMessageAndChangesNothing) {
    Add(Square(0, 0, 1));
    const char* texts[] = {
        "# only a comment\n\n# another\n",
        "",
        "2\n1 1\n",          // the text ends before the second vertex
        "1\n3",              // the text ends before the y of the last vertex
        "2\n1 1\n1 x\n",     // a coordinate that is no number
        "1\n1e999 0\n",      // a coordinate beyond the doubles
        "1\n1 2\n\n2\n1\n",  // the second block ends early: the first goes too
    };
    for (const char* text : texts) {
        for (int paste : {0, 1}) {
            EXPECT_EQ(FailedImport(layer, text, paste), 3001 + paste) << text;
            EXPECT_EQ(family->ContourCount(), 1) << text;
        }
    }
}

// A contour layer's "Head" (real) and "Wells" (integer, 2).
void GiveARealAndAnIntegerParameter(AContourLayer* l) {
    l->GetLayerInfo().SetParameterName(ALayer::kLayerParameters, "Head", 0, 0);
    l->AddParameter(ALayer::kLayerParameters, "Wells", "", Handler("Integer"), new AExpression(l, Handler("Integer")));
    l->GetParameterExpression(ALayer::kLayerParameters, 1)->SetText("2");
    l->SyncOverrideTables(nullptr);
}

// A value of a number parameter that is no number ("abc", "nan", "-inf")
// or lies beyond the numbers of its type ("1e400"; for an integer one
// beyond 32 bits, which the type would keep as 0 or as another number) is
// never read as 0 or as infinite: the import or paste is refused, naming
// the contour, the value and the parameter, and the layer is left as it
// was.
TEST_F(ContourTextTest, AValueThatIsNoNumberIsRefusedNamingIt) {
    GiveARealAndAnIntegerParameter(layer);
    Add(Square(0, 0, 1));
    const struct Case {
        const char* written;
        const char* named;
        bool beyond;
        bool real;     // refused for the real parameter
        bool integer;  // and for the integer one
    } cases[] = {
        {"abc", "abc", false, true, true},
        {"nan", "nan", false, true, true},
        {"NaN", "NaN", false, true, true},
        {"-inf", "-inf", false, true, true},
        {"inf", "inf", false, true, true},
        {"-", "-", false, true, true},
        {"$xyz", "$xyz", false, true, true},
        {"1e400", "1e400", true, true, true},
        {"-1e400", "-1e400", true, true, true},
        {"\"abc\"", "abc", false, true, true},
        {"\"inf\"", "inf", false, true, true},
        // In double quotes an integer is read as a whole number: 1.
        {"\"1e400\"", "1e400", true, true, false},
        {"3e9", "3e9", true, false, true},
        {"1e300", "1e300", true, false, true},
        {"-2147483649", "-2147483649", true, false, true},
        {"\"3000000000\"", "3000000000", true, false, true},
        // Read as the whole number 3000000000, not as 30000.
        {"\"3000000000e-5\"", "3000000000e-5", true, false, true},
    };
    const std::string good = "## Name:Spring\n1\t4\t5\n3 4\n\n";
    for (const Case& c : cases) {
        for (const int parameter : {0, 1}) {
            if (!(parameter == 0 ? c.real : c.integer)) continue;
            for (const bool second : {false, true}) {
                const std::string values = parameter == 0 ? c.written : std::string("7\t") + c.written;
                const std::string text = (second ? good : "") + "## Name:Well\n1\t" + values + "\n3 4\n";
                for (int paste : {0, 1}) {
                    SCOPED_TRACE(text);
                    const std::string named = std::string(" Contour ") + (second ? "2" : "1") + ": the value \"" +
                                              c.named + "\" of \"" + (parameter == 0 ? "Head" : "Wells") + "\" " +
                                              (c.beyond ? "lies beyond the numbers of its type." : "is no number.");
                    EXPECT_EQ(FailedImportNaming(layer, text, paste), std::make_pair(3001 + paste, named));
                    EXPECT_EQ(family->ContourCount(), 1);
                }
            }
        }
    }
}

// What a number parameter's value may be: any number the text begins with
// that its type holds, in double quotes or not, and "$N/A" or "$NaN" (no
// value), as the writer writes it.
TEST_F(ContourTextTest, NumbersAndNoValueReadAsWritten) {
    GiveARealAndAnIntegerParameter(layer);
    const auto read = [&](const std::string& head, const std::string& wells) {
        std::unique_ptr<AImportContourInfo> record(Import(layer, "1\t" + head + "\t" + wells + "\n3 4\n"));
        EXPECT_EQ(record->CreatedCount(), 1);
        std::pair<GeneralValue, GeneralValue> values;
        if (record->CreatedCount() == 1) {
            family->ValueForContour(values.first, layer, Param(layer, 0), record->CreatedAt(0), 1);
            family->ValueForContour(values.second, layer, Param(layer, 1), record->CreatedAt(0), 1);
        }
        record->Undo();
        return values;
    };
    const struct Case {
        const char* head;
        double real;
        const char* wells;
        std::int32_t integer;
    } cases[] = {
        {"1e300", 1e300, "2147483647.9", 2147483647},
        {"-0.5", -0.5, "-2147483648", -2147483647 - 1},
        {".25", 0.25, ".25", 0},
        {"+4", 4.0, "+4", 4},
        {"1.5e-300", 1.5e-300, "-0.5", 0},
        {"\"7.5\"", 7.5, "\"7.5\"", 7},
        {"-1.7976931348623157e308", -1.7976931348623157e308, "12abc", 12},
        {"0.5", 0.5, "\"1e400\"", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.head) + " " + c.wells);
        const auto [head, wells] = read(c.head, c.wells);
        EXPECT_FALSE(head.IsSpecial());
        EXPECT_EQ(head.RealValue(), c.real);
        EXPECT_FALSE(wells.IsSpecial());
        EXPECT_EQ(wells.IntegerValue(), c.integer);
    }
    for (const char* none : {"$N/A", "$NaN", "$n/a", "\"$N/A\""}) {
        SCOPED_TRACE(none);
        const auto [head, wells] = read(none, none);
        EXPECT_TRUE(head.IsSpecial());
        EXPECT_TRUE(wells.IsSpecial());
    }
}

// A count of points below 0, or with a fraction or an exponent, is no
// count: the import or paste is refused naming it.  (Read as a count, -5
// left its block empty and its vertex lines to be read as counts, and
// "2.0" gave the first value 0.)
TEST_F(ContourTextTest, ACountThatIsNoWholeNumberIsRefusedNamingIt) {
    Add(Square(0, 0, 1));
    const struct Case {
        const char* text;
        const char* named;
    } cases[] = {
        {"-5\n1 2\n3 4\n5 6\n", "-5"},
        {"2.0\t7\n1 2\n3 4\n", "2.0"},
        {"2e0\n1 2\n3 4\n", "2e0"},
        {"1E400\n3 4\n", "1E400"},
    };
    for (const Case& c : cases) {
        for (const bool second : {false, true}) {
            const std::string text = std::string(second ? "1\n7 8\n\n" : "") + c.text;
            for (int paste : {0, 1}) {
                SCOPED_TRACE(text);
                const std::string named =
                    std::string(" Contour ") + (second ? "2" : "1") + ": \"" + c.named + "\" is no count of points.";
                EXPECT_EQ(FailedImportNaming(layer, text, paste), std::make_pair(3001 + paste, named));
                EXPECT_EQ(family->ContourCount(), 1);
            }
        }
    }
}

// A real value that is no finite number (an expression that overflows, or
// one of no real result) is written as "$NaN", which reads back as no
// value: never as a text that the reader refuses.
TEST_F(ContourTextTest, AValueThatIsNoFiniteNumberIsWrittenAsNoValue) {
    GiveARealAndAnIntegerParameter(layer);
    for (const char* expression : {"1e308*10", "-1e308*10"}) {
        SCOPED_TRACE(expression);
        Param(layer, 0)->SetText(expression);
        AGraphicContour* contour = Add(Square(0, 0, 1));
        GeneralValue given;
        family->ValueForContour(given, layer, Param(layer, 0), contour, 1);
        ASSERT_FALSE(given.IsSpecial()) << "the expression gives a number";
        ASSERT_FALSE(std::isfinite(given.RealValue()));
        const std::string text = Export(layer, 0, 0);
        EXPECT_NE(text.find("\t$NaN\t2\n"), std::string::npos) << text;
        AContourLayer* target = NewLayer(std::string("Target ") + expression);
        GiveARealAndAnIntegerParameter(target);
        std::unique_ptr<AImportContourInfo> record(Import(target, text));
        ASSERT_EQ(record->CreatedCount(), 1);
        GeneralValue read;
        target->FindContourFamily()->ValueForContour(read, target, Param(target, 0), record->CreatedAt(0), 1);
        EXPECT_TRUE(read.IsSpecial());
        family->RemoveLayerContour(layer, contour, true);
        delete contour;
    }
}

TEST_F(ContourTextTest, DroppedBlocksAreReportedAndTheOthersLand) {
    Add(Square(0, 0, 10));
    kit::dialogs::ClearRecords();
    const std::string crossesItself = "5\n20 20\n22 22\n22 20\n20 22\n20 20\n\n";
    const std::string crossesTheSquare = "2\n-5 5\n5 5\n\n";
    const std::string good = "1\n30 30\n";
    // A long, nearly flat side crossed far from its ends: the crossing is
    // found whichever way the vertices are listed (a contour kept reversed
    // is written reversed and must read back).
    const std::string crossesFarAway = "4\n123460 1e-07\n-0.0001 741\n356789012345 420\n5 12.25\n\n";
    const std::string crossesFarAwayReversed = "4\n5 12.25\n356789012345 420\n-0.0001 741\n123460 1e-07\n\n";
    const struct {
        std::string text;
        int paste;
        const char* alert;
        int landed;
    } cases[] = {
        {crossesItself + good, 0,
         "Some imported contours crossed themselves and were left out. Contour 1 (5 points from (20, 20)) crosses "
         "itself.",
         1},
        {crossesItself + good, 1,
         "Some pasted contours crossed themselves and were left out. Contour 1 (5 points from (20, 20)) crosses "
         "itself.",
         1},
        {crossesFarAway + good, 0,
         "Some imported contours crossed themselves and were left out. Contour 1 (4 points from (123460, 1e-07)) "
         "crosses itself.",
         1},
        {crossesFarAwayReversed + good, 0,
         "Some imported contours crossed themselves and were left out. Contour 1 (4 points from (5, 12.25)) crosses "
         "itself.",
         1},
        {crossesTheSquare + good, 0,
         "Some of the imported contours were refused by the layer. Contour 1 (2 points from (-5, 5)) crosses the "
         "contour from (0, 0).",
         1},
        {good + crossesTheSquare + crossesItself, 1,
         "Some pasted contours were refused by the layer, and some crossed themselves and were left out. Contour 2 "
         "(2 points from (-5, 5)) crosses the contour from (0, 0); contour 3 (5 points from (20, 20)) crosses itself.",
         1},
    };
    for (const auto& c : cases) {
        std::unique_ptr<AImportContourInfo> record(Import(layer, c.text, c.paste));
        EXPECT_EQ(record->CreatedCount(), c.landed) << c.text;
        EXPECT_EQ(AlertTexts(), std::vector<std::string>{c.alert}) << c.text;
        EXPECT_EQ(AErrorState::Code(), 0);
        kit::dialogs::ClearRecords();
        record->Undo();
    }
}

// In a domain layer a point crosses no contour: one imported on a square's
// corner, on its side or within the tolerance of it lands, and so does a
// line drawn through a point.  (An information layer keeps a point by a
// contour out, as the test above shows.)
class DomainContourTextTest : public ContourTextTest {
protected:
    bool Domain() const override { return true; }
};

TEST_F(DomainContourTextTest, APointOnAContourAndALineThroughAPointLand) {
    Add(Square(0, 0, 10));
    kit::dialogs::ClearRecords();
    std::unique_ptr<AImportContourInfo> points(
        Import(layer, "1\n10 10\n\n1\n10 5\n\n1\n10.000001 5\n\n1\n0 0\n\n1\n30 30\n"));
    EXPECT_EQ(points->CreatedCount(), 5);
    std::unique_ptr<AImportContourInfo> line(Import(layer, "2\n25 30\n35 30\n\n2\n-5 5\n5 5\n"));
    EXPECT_EQ(line->CreatedCount(), 1);
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{"Some of the imported contours were refused by the layer. Contour 2 "
                                                     "(2 points from (-5, 5)) crosses the contour from (0, 0)."});
}

// Text where a block's count belongs ends the reading: the contours before
// it land, and the person is told how many lines were not read.
TEST_F(ContourTextTest, LinesFromTextWhereACountBelongsAreToldOf) {
    const struct {
        const char* name;
        const char* text;
        int landed;
        std::vector<std::string> alerts;
    } cases[] = {
        {"a stray word", "1\n30 30\n\nEND\n\n1\n40 40\n", 1,
         {"The import file holds 3 more lines after its 1 contours; they were not read."}},
        {"a name without its mark", "1\n30 30\n\nBr\xfc" "cke\r\n2\r\n1 1\r\n2 2\r\n", 1,
         {"The import file holds 4 more lines after its 1 contours; they were not read."}},
        {"a text read whole", "## Name:Well\n1\n30 30\n\n# end\n## Name:\n  \n", 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::dialogs::ClearRecords();
        std::unique_ptr<AImportContourInfo> record(Import(layer, c.text));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->CreatedCount(), c.landed);
        EXPECT_EQ(AlertTexts(), c.alerts);
        EXPECT_EQ(AErrorState::Code(), 0);
        record->Undo();
    }
}

TEST_F(ContourTextTest, UndoTakesTheContoursOutAndRedoBringsThemBackSelected) {
    Add(Square(0, 0, 1));
    AImportContourInfo* record = Import(layer, "1\n5 5\n\n2\n6 6\n7 7\n");
    ASSERT_EQ(family->ContourCount(), 3);
    for (int round = 0; round < 2; ++round) {
        layer->UndoImport(record);
        EXPECT_EQ(family->ContourCount(), 1);
        EXPECT_EQ(record->IsInLayer(), 0);
        family->DeselectAll(layer, 0);
        layer->RedoImport(record);
        ASSERT_EQ(family->ContourCount(), 3);
        for (int i = 0; i < record->CreatedCount(); ++i) EXPECT_EQ(record->CreatedAt(i)->IsSelected(), 1);
    }
    // Undone for good: the record frees what it made.
    layer->UndoImport(record);
    delete record;
    EXPECT_EQ(family->ContourCount(), 1);
}

TEST_F(ContourTextTest, ARefusedPasteLeavesTheSelectionAndTheLastCommand) {
    AGraphicContour* kept = Add(Square(0, 0, 1));
    family->SelectPart(layer, PartOfObject(kept), 0);
    ACommand* last = document->GetLastCommand();
    ASSERT_TRUE(PutClipboardText("# nothing but a comment\n"));
    auto* paste = new ALayerPasteCommand(cmd::kPaste, layer);
    EXPECT_FALSE(kit::CatchFrame([&] { document->PerformCommand(paste); }));
    EXPECT_EQ(AErrorState::MessageId(), 3002);
    AErrorState::Clear();
    EXPECT_EQ(document->GetLastCommand(), last);
    EXPECT_EQ(family->ContourCount(), 1);
    EXPECT_EQ(kept->IsSelected(), 1);
}

TEST_F(ContourTextTest, ANameIsKeptWithoutItsTrailingBlanksAndTabs) {
    AImportContourInfo record(layer);
    for (const auto& [text, kept] : std::vector<std::pair<std::string, std::string>>{
             {"River  ", "River"}, {" a b \t \t", " a b"}, {"\t", ""}, {"x\r", "x"}}) {
        record.SetPendingName(text);
        AGraphicContour* contour = layer->NewContour(APolygon{{0, 0}});
        record.ApplyPending(contour);
        EXPECT_EQ(contour->GetName(), kept);
        delete contour;
    }
}

}  // namespace

namespace {

// The import checks a block only against the contours whose bounds meet
// it; it refuses exactly what the layer's rule over every contour refuses.
class ContourPlacementTest : public ContourTextTest, public testing::WithParamInterface<bool> {
protected:
    bool Domain() const override { return GetParam(); }
};

TEST_P(ContourPlacementTest, ImportRefusesWhatTheLayerRefuses) {
    Add(Square(0, 0, 10));
    Add(Square(2, 2, 2));
    Add(Line({{20, 0}, {25, 5}}));
    Add(APolygon{{30, 30}});
    const std::vector<APolygon> blocks = {
        Square(2.5, 2.5, 1),      Square(5, 5, 1),           Square(8, 8, 4),        Line({{5, 5}, {6, 6}}),
        Line({{3, 3}, {3.5, 3}}), Square(19, -1, 8),         Line({{-1, 5}, {1, 5}}), APolygon{{3, 3}},
        APolygon{{6, 6}},         APolygon{{30, 30}},        Square(29, 29, 2),      Line({{40, 40}, {41, 40}}),
        Square(-5, -5, 30),       APolygon{{10, 5}},
    };
    for (const APolygon& block : blocks) {
        const int expected = layer->CanPlaceContour(block, block.IsClosed(), block.VertexCount() == 1 ? 1 : 0);
        std::ostringstream text;
        text.precision(17);
        text << block.VertexCount() << "\n";
        for (int i = 0; i < block.VertexCount(); ++i) text << block.GetVertex(i).x << " " << block.GetVertex(i).y << "\n";
        kit::dialogs::ClearRecords();
        AImportContourInfo* record = nullptr;
        const bool ran = kit::CatchFrame([&] { record = Import(layer, text.str()); });
        AErrorState::Clear();
        EXPECT_EQ(ran ? record->CreatedCount() : 0, expected) << text.str();
        if (record != nullptr) record->Undo();
        delete record;
    }
}

// One import of many blocks keeps the blocks that imports of one block
// after the other keep: each block meets the contours of the blocks kept
// before it, small or spanning many cells of the import's grid, and
// contours that span the most cells make the cells grow.
TEST_P(ContourPlacementTest, OneImportOfManyBlocksKeepsWhatImportsOfEachBlockKeep) {
    std::vector<APolygon> blocks;
    for (int i = 0; i < 20; ++i) {
        for (int j = 0; j < 10; ++j) blocks.push_back(Square(i * 3.0, j * 3.0, 1.0));
    }
    // A square drawn round four of them after them, one drawn inside it
    // after it, then lines that touch those five, one of the four's
    // neighbours and the square itself, and a square round the inner one.
    blocks.push_back(Square(-0.5, -0.5, 5.5));
    blocks.push_back(Square(1.5, 1.5, 1.0));
    blocks.push_back(Line({{2.0, 2.5}, {2.0, 2.9}}));
    blocks.push_back(Square(1.25, 1.25, 1.5));
    blocks.push_back(Line({{0.5, 1.0}, {0.5, 2.0}}));
    blocks.push_back(Line({{4.0, 3.5}, {4.5, 3.5}}));
    blocks.push_back(Line({{6.0, 0.5}, {5.5, 0.5}}));
    blocks.push_back(Line({{5.0, 4.5}, {5.5, 4.5}}));
    for (int k = 0; k < 90; ++k) blocks.push_back(Square(-0.5 - k * 0.37, -0.5 - (k % 7) * 0.41, 10.0 + k));
    for (int k = 0; k < 30; ++k) blocks.push_back(Line({{k * 2.0 + 0.5, -3.0}, {k * 2.0 + 0.5, 40.0}}));
    blocks.push_back(APolygon{{1.5, 1.5}});
    auto textOf = [](const APolygon& block) {
        std::ostringstream text;
        text.precision(17);
        text << block.VertexCount() << "\n";
        for (int i = 0; i < block.VertexCount(); ++i) text << block.GetVertex(i).x << " " << block.GetVertex(i).y << "\n";
        return text.str();
    };
    auto polygons = [](AContourLayer* l) {
        std::vector<std::vector<std::pair<double, double>>> all;
        AGraphicContourFamily* f = l->FindContourFamily();
        for (int i = 0; f != nullptr && i < f->ContourCount(); ++i) {
            std::vector<std::pair<double, double>> points;
            const APolygon& p = f->GraphicContourAt(i)->GetPolygon();
            for (int v = 0; v < p.VertexCount(); ++v) points.emplace_back(p.GetVertex(v).x, p.GetVertex(v).y);
            all.push_back(points);
        }
        std::sort(all.begin(), all.end());
        return all;
    };
    std::string whole;
    for (const APolygon& block : blocks) whole += textOf(block);
    kit::CatchFrame([&] { delete Import(layer, whole); });
    AErrorState::Clear();
    auto* other = dynamic_cast<AContourLayer*>(
        document->GetLayerManager()->AddLayer("Block by block", Domain() ? "Domain" : "Information", nullptr));
    ASSERT_NE(other, nullptr);
    other->EnsureContourFamily();
    other->SetAllowIntersection(layer->GetAllowIntersection(), 1);
    for (const APolygon& block : blocks) {
        kit::CatchFrame([&] { delete Import(other, textOf(block)); });
        AErrorState::Clear();
    }
    kit::dialogs::ClearRecords();
    const auto kept = polygons(layer);
    EXPECT_EQ(kept, polygons(other));
    EXPECT_GT(kept.size(), 200u);
    EXPECT_LT(kept.size(), blocks.size());
}

// A point within a contour's tolerance of it but beyond the contour's
// bounds meets the contour whichever of the two the text lists first: the
// import keeps the first only, and the export of what it kept imports again
// whole.
TEST_F(ContourTextTest, APointByAContourMeetsItInEitherOrderAndWhatIsKeptComesBack) {
    // A line reaching y = 1.2e14, whose tolerance is over 1e8, and a point
    // 22 below its lowest vertex; a square and a point 4e-6 beyond its edge
    // (its tolerance is 8e-6).
    const APolygon tall = Line({{0.5, 1.2346e14}, {0, 1.23456789012345e14}, {30, 30}, {25, 30}});
    const APolygon below{{7, 8.125}};
    const APolygon square = Square(0, 0, 4);
    const APolygon beside{{4 + 4e-6, 2}};
    struct Case {
        const char* name;
        APolygon first, second;
    };
    const Case cases[] = {
        {"point then tall line", below, tall},
        {"tall line then point", tall, below},
        {"point then square", beside, square},
        {"square then point", square, beside},
    };
    const auto textOf = [](const APolygon& block) {
        std::ostringstream text;
        text.precision(17);
        text << block.VertexCount() << "\n";
        for (int i = 0; i < block.VertexCount(); ++i) text << block.GetVertex(i).x << " " << block.GetVertex(i).y << "\n";
        return text.str();
    };
    const auto shapes = [](AContourLayer* l) {
        std::vector<std::vector<ARealPoint>> all;
        AGraphicContourFamily* f = l->FindContourFamily();
        for (int i = 0; i < f->ContourCount(); ++i) all.push_back(Vertices(*f->GraphicContourAt(i)));
        return all;
    };
    for (const Case& c : cases) {
        AContourLayer* imported = NewLayer(std::string("Imported ") + c.name);
        AImportContourInfo* record = nullptr;
        ASSERT_TRUE(kit::CatchFrame([&] { record = Import(imported, textOf(c.first) + textOf(c.second)); }))
            << c.name;
        delete record;
        AErrorState::Clear();
        kit::dialogs::ClearRecords();
        std::vector<ARealPoint> first;
        for (int i = 0; i < c.first.VertexCount(); ++i) first.push_back(c.first.GetVertex(i));
        ASSERT_EQ(shapes(imported), std::vector<std::vector<ARealPoint>>{first}) << c.name;

        const std::string text = Export(imported, 0, 0);
        AContourLayer* again = NewLayer(std::string("Again ") + c.name);
        record = nullptr;
        ASSERT_TRUE(kit::CatchFrame([&] { record = Import(again, text); })) << c.name;
        delete record;
        AErrorState::Clear();
        EXPECT_EQ(shapes(again), shapes(imported)) << c.name << "\n" << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ContourPlacementTest, testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Domain" : "Information"); });

}  // namespace

namespace {

// An icon number beyond the icon set is kept as read but shows no icon.
TEST_F(ContourTextTest, AnIconBeyondTheSetIsKeptButShowsNone) {
    for (const auto& [icon, shown] : std::vector<std::pair<int, int>>{{4, 1}, {10, 1}, {11, 0}, {99, 0}, {-2, 0}}) {
        std::unique_ptr<AImportContourInfo> record(Import(layer, "## Icon:" + std::to_string(icon) + "\n1\n1 2\n"));
        AGraphicContour* contour = record->CreatedAt(0);
        EXPECT_EQ(family->GetContourIcon(contour), icon);
        EXPECT_EQ(contour->HasIcon(layer), shown) << icon;
        record->Undo();
    }
}

}  // namespace

namespace {

// The layer's import command reads a file with the progress dialog shown,
// and undoes and redoes what it read.
TEST_F(ContourTextTest, TheImportCommandReadsAFileAndUndoes) {
    const std::string path = testing::TempDir() + "contours.exp";
    {
        std::ofstream out(path, std::ios::binary);
        out << "## Name:Well\n1\t2.5\n3 4\n\n## Name:Lake\n5\n0 0\n1 0\n1 1\n0 1\n0 0\n";
    }
    kit::testing::AnswerFile(path);
    AImportLayerCommand import(AImportLayerCommand::kNumber, layer);
    import.DoIt();
    ASSERT_TRUE(import.CanUndo());
    ASSERT_EQ(family->ContourCount(), 2);
    EXPECT_NE(ByName(layer, "Well"), nullptr);
    import.UndoIt();
    EXPECT_EQ(family->ContourCount(), 0);
    import.RedoIt();
    EXPECT_EQ(family->ContourCount(), 2);
    EXPECT_EQ(ByName(layer, "Lake")->IsSelected(), 1);
}

}  // namespace

// --- Picture description text (what a "Maps" layer copies) ---

namespace {

class PictureTextTest : public ContourTextTest {
protected:
    // "Head" and "Depth", both real, 0 unless overridden.
    void GiveTwoRealParameters() {
        layer->GetLayerInfo().SetParameterName(ALayer::kLayerParameters, "Head", 0, 0);
        layer->AddParameter(ALayer::kLayerParameters, "Depth", "", Handler("Real"),
                            new AExpression(layer, Handler("Real")));
        Param(layer, 1)->SetText("0");
        layer->SyncOverrideTables(nullptr);
    }
    // The contour's value of parameter p and whether it is its own.
    std::pair<double, bool> ValueOf(AGraphicContour* contour, int p) {
        GeneralValue value;
        family->ValueForContour(value, layer, Param(layer, p), contour, 1);
        return {value.RealValue(), family->ContourValueIsNotOverridden(Param(layer, p), contour) == 0};
    }
    static std::string Polygon(const std::string& vertices, const std::string& extra = "") {
        std::string text = "Polygon: {\r\n";
        if (!extra.empty()) text += "Extra Info: \"" + extra + "\"\r\nColor: \"2\"\r\n";
        return text + vertices + "}\r\n";
    }
    static std::string Vertex(double x, double y) {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out << "Vertex: { X: " << x << " Y: " << y << " }\r\n";
        return out.str();
    }
    static std::string Ring(double x, double y, double size) {
        return Vertex(x, y) + Vertex(x + size, y) + Vertex(x + size, y + size) + Vertex(x, y + size) + Vertex(x, y);
    }
};

TEST_F(PictureTextTest, ExtraInfoGivesEachShapeItsValuesAndACircleKeepsTheExpressions) {
    GiveTwoRealParameters();
    const std::string text = "*" + Polygon(Ring(0, 0, 1), "5 7") + Polygon(Ring(2, 0, 1), "-1.5\t2e3") +
                             "Circle: {\r\nExtra Info: \"9 9\"\r\nRadius: 1\r\nCenter: { X: 10 Y: 10 }\r\n}\r\n";
    ARealRect extent(0.0, 0.0, -1.0, -1.0);
    std::istringstream in(text);
    std::unique_ptr<AImportContourInfo> record(layer->ImportContours(in, extent, 0, 0));
    ASSERT_EQ(record->CreatedCount(), 3);
    const std::pair<double, bool> own5{5.0, true}, own7{7.0, true}, ownMinus{-1.5, true}, own2000{2000.0, true},
        expression{0.0, false};
    EXPECT_EQ(ValueOf(record->CreatedAt(0), 0), own5);
    EXPECT_EQ(ValueOf(record->CreatedAt(0), 1), own7);
    EXPECT_EQ(ValueOf(record->CreatedAt(1), 0), ownMinus);
    EXPECT_EQ(ValueOf(record->CreatedAt(1), 1), own2000);
    EXPECT_EQ(ValueOf(record->CreatedAt(2), 0), expression);
    EXPECT_EQ(ValueOf(record->CreatedAt(2), 1), expression);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(record->CreatedAt(i)->IsSelected(), 1);
        EXPECT_EQ(record->CreatedAt(i)->IsVisible(), 1);
    }
    // The extent holds every vertex made, the circle's too.
    EXPECT_DOUBLE_EQ(extent.x, 0.0);
    EXPECT_DOUBLE_EQ(extent.y, 0.0);
    EXPECT_DOUBLE_EQ(extent.x + extent.width, 11.0);
    EXPECT_DOUBLE_EQ(extent.y + extent.height, 11.0);
}

// The values of "Extra Info" read as a count line's: one that is no number
// refuses the import, naming it.
TEST_F(PictureTextTest, ExtraInfoThatIsNoNumberIsRefusedNamingIt) {
    GiveTwoRealParameters();
    Add(Square(40, 40, 1));
    for (const char* extra : {"5 abc", "5 1e400"}) {
        const std::string text = "*" + Polygon(Ring(0, 0, 1), "1 2") + Polygon(Ring(2, 0, 1), extra);
        for (int paste : {0, 1}) {
            SCOPED_TRACE(extra);
            const std::string why = extra[2] == 'a' ? "is no number." : "lies beyond the numbers of its type.";
            EXPECT_EQ(FailedImportNaming(layer, text, paste),
                      std::make_pair(3001 + paste, std::string(" Contour 2: the value \"") + (extra + 2) +
                                                       "\" of \"Depth\" " + why));
            EXPECT_EQ(family->ContourCount(), 1);
        }
    }
}

TEST_F(PictureTextTest, EveryShapeKeywordMakesItsKindOfContourAndTextsArePassedOver) {
    document->GetPreferences().arcSpliceAngle = M_PI / 6.0;  // 30 degrees
    const std::string text = "*Point: {\r\n" + Vertex(1, 1) + "}\r\nLine: {\r\n" + Vertex(2, 2) + Vertex(3, 3) +
                             "}\r\nText: {\r\nText: \"a label\"\r\nStart Point: { X: 4 Y: 4 }\r\n}\r\nSquare: {\r\n" +
                             Ring(5, 5, 1) +
                             "}\r\nArc: {\r\nRadius: 1\r\nCenter: { X: 20 Y: 20 }\r\nStart Angle: 0\r\n"
                             "End Angle: 90\r\n}\r\nCircle: {\r\nRadius: 2\r\nCenter: { X: 30 Y: 30 }\r\n}\r\n";
    std::unique_ptr<AImportContourInfo> record(Import(layer, text));
    ASSERT_EQ(record->CreatedCount(), 5);
    EXPECT_TRUE(record->CreatedAt(0)->IsPoint());
    EXPECT_FALSE(record->CreatedAt(1)->IsClosed());
    EXPECT_EQ(record->CreatedAt(1)->VertexCount(), 2);
    EXPECT_TRUE(record->CreatedAt(2)->IsClosed());
    EXPECT_FALSE(record->CreatedAt(3)->IsClosed());
    EXPECT_EQ(record->CreatedAt(3)->VertexCount(), 4);
    // A circle of 30-degree steps: 12 points and the first again.
    AGraphicContour* circle = record->CreatedAt(4);
    EXPECT_TRUE(circle->IsClosed());
    ASSERT_EQ(circle->VertexCount(), 13);
    ARealPoint a, b;
    circle->GetVertex(a, 0);
    circle->GetVertex(b, 1);
    EXPECT_NEAR(std::atan2(b.y - 30.0, b.x - 30.0) - std::atan2(a.y - 30.0, a.x - 30.0), M_PI / 6.0, 1e-12);
}

TEST_F(PictureTextTest, TextsOnlyRaiseTheUnreadableMessageOfImportOrPaste) {
    Add(Square(0, 0, 1));
    const std::string texts = "*Text: {\r\nText: \"one\"\r\n}\r\nText: {\r\nText: \"two\"\r\n}\r\n";
    for (int paste : {0, 1}) {
        EXPECT_EQ(FailedImport(layer, texts, paste), 3001 + paste);
        EXPECT_EQ(FailedImport(layer, "*", paste), 3001 + paste);
        EXPECT_EQ(family->ContourCount(), 1);
    }
}

TEST_F(PictureTextTest, ACrossingShapeIsReportedTheOthersLandAndUndoTakesThemBack) {
    Add(Square(0, 0, 1));
    kit::dialogs::ClearRecords();
    const std::string bowTie = Vertex(20, 20) + Vertex(22, 22) + Vertex(22, 20) + Vertex(20, 22) + Vertex(20, 20);
    const std::string text = "*" + Polygon(bowTie) + Polygon(Ring(5, 5, 1)) + Polygon(Ring(8, 8, 1));
    AImportContourInfo* record = Import(layer, text, 1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{"Some pasted contours crossed themselves and were left out. "
                                                     "Contour 1 (5 points from (20, 20)) crosses itself."});
    ASSERT_EQ(family->ContourCount(), 3);
    layer->UndoImport(record);
    EXPECT_EQ(family->ContourCount(), 1);
    layer->RedoImport(record);
    EXPECT_EQ(family->ContourCount(), 3);
    layer->UndoImport(record);
    delete record;
    EXPECT_EQ(family->ContourCount(), 1);
}

}  // namespace
