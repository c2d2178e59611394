// Edit > Scale... as a person meets it in a project of every layer kind:
// the dialog refuses a factor, an angle or a point that is no finite
// number; a transform that would carry objects beyond the coordinates a
// project keeps is refused before anything moves, naming why; Undo puts
// every object back bit for bit, however small the factor was; and the
// project saves and opens again after each.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/commands/AImportLayerCommand.h"
#include "document/commands/AScaleCommand.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "framework/base/AErrorState.h"
#include "infolayers/ADataImportInfo.h"
#include "infolayers/ADataLayer.h"
#include "kit/dialogs/answers.h"
#include "kit/testing/testing.h"
#include "meshlayers/AMeshLayer.h"
#include "picture/APictArc.h"
#include "picture/APictCircle.h"
#include "picture/APictLayer.h"
#include "picture/APictText.h"
#include "tests/document/ProjectTestSupport.h"
#include "tests/meshlayers/MeshLayerFixture.h"

namespace {

class ScaleObjectsTest : public projecttest::ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        project = NewProject();
        ASSERT_EQ(Scale().ScaleToRect(ARealRect(-100.0, -100.0, 1200.0, 1200.0)), 1);
        mesh = dynamic_cast<AMeshLayer*>(Layer("TriMesh"));
        ASSERT_NE(mesh, nullptr);
        meshtest::TriangleGrid(mesh->GetGraphicMesh(), 4, 2);
        // Map coordinates with every digit in use.
        for (AGraphicNode* node : mesh->GetGraphicMesh().Nodes()) {
            const ARealPoint p = node->Position();
            node->SetPosition(ARealPoint(500.0 + p.x * 100.0 / 3.0, 400.0 + p.y * 70.0 / 7.1));
        }
    }

    AScaleManager& Scale() { return *static_cast<AScaleManager*>(project->GetScaleManager()); }
    ALayer* Layer(const std::string& name) { return project->GetLayerManager()->FindLayerByName(name); }
    std::vector<ARealPoint> Nodes() const {
        std::vector<ARealPoint> places;
        for (const AGraphicNode* node : mesh->GetGraphicMesh().Nodes()) places.push_back(node->Position());
        return places;
    }

    // Reads the text into the layer as its import does, the import kept.
    void ImportText(ALayer& layer, const std::string& text, std::int32_t sectioned = 0) {
        std::istringstream in(text);
        const ALayerImportResult result = ImportIntoLayer(layer, in, 0, 0, static_cast<std::int64_t>(text.size()),
                                                          nullptr, "imported", "Import", sectioned);
        ASSERT_NE(result.importState, nullptr) << layer.GetName();
        delete result.importState;
        delete result.selection;
    }

    // The project saves, and what it saved opens again.
    std::vector<char> ExpectSavesAndOpens() {
        std::vector<char> saved;
        const bool wrote = kit::CatchFrame([&] { saved = Save(*project); },
                                           [] { return kit::FrameEnd::Recover; });
        EXPECT_TRUE(wrote) << "the save failed: message " << AErrorState::MessageId();
        AErrorState::Clear();
        if (wrote) {
            EXPECT_NE(Open(saved), nullptr) << "the saved project opens";
        }
        return saved;
    }

    AMeshDocument* project = nullptr;
    AMeshLayer* mesh = nullptr;
};

// Typed in the dialog and confirmed: a factor, an angle or a reference
// point that is no finite number ("1e999" reads as infinity) is refused
// with its word, the dialog stays open until cancelled, and nothing moves.
TEST_F(ScaleObjectsTest, TheDialogRefusesNumbersThatAreNotFinite) {
    project->GetLayerManager()->SetCurrentLayer(mesh);
    const std::vector<ARealPoint> before = Nodes();
    const std::string positive = "Please type a positive number";
    const std::string valid = "Please type a valid number";
    const struct {
        const char* field;
        const char* text;
        const std::string& alert;
    } cases[] = {
        {"ScaleX", "1e999", positive}, {"ScaleX", "nan", positive},   {"ScaleX", "-inf", positive},
        {"Rotate", "1e999", valid},    {"Rotate", "nan", valid},      {"RefX", "-1e999", valid},
        {"RefY", "inf", valid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        kit::dialogs::ClearRecords();
        kit::testing::AnswerAlert(1);
        const std::string field = std::string("dScaleObjectsDBox/") + c.field + "*TField";
        kit::testing::PlayScriptText("key " + field + " Ctrl+A\ntype " + field + " " + c.text +
                                         "\nclick dScaleObjectsDBox/Ok*TButton\nclick dScaleObjectsDBox/Cancel*TButton\n",
                                     "scale.script");
        AScaleCommand scale(AScaleCommand::kNumber, mesh);
        scale.DoIt();
        kit::testing::StopScript();
        EXPECT_EQ(kit::testing::FindWindow("dScaleObjectsDBox"), nullptr) << "closed";
        ASSERT_EQ(kit::testing::Alerts().size(), 1u);
        EXPECT_EQ(kit::testing::Alerts()[0].text, c.alert);
        EXPECT_EQ(Nodes(), before);
        scale.UndoIt();
        EXPECT_EQ(Nodes(), before);
    }
    ExpectSavesAndOpens();
}

// Factors, angles and reference points that are finite but would carry the
// mesh beyond the largest coordinate a project keeps: refused before any
// node moves, with the point it would reach named; nothing to undo.
TEST_F(ScaleObjectsTest, ATransformBeyondTheCoordinateLimitIsRefusedBeforeAnythingMoves) {
    const std::vector<ARealPoint> before = Nodes();
    const std::vector<char> saved = ExpectSavesAndOpens();
    const struct {
        const char* name;
        double scale;
        double rotation;
        std::int32_t reference;
        double referenceX;
    } cases[] = {
        {"scaled by 1e308 %", 1e308, 0.0, AScaleInfo::kCentre, 0.0},
        {"scaled by 1e308 % and turned about a corner", 1e308, 45.0, AScaleInfo::kBottomLeft, 0.0},
        {"doubled about a point far out", 200.0, 0.0, AScaleInfo::kTypedPoint, -1e308},
        {"turned about a point far out", 100.0, 180.0, AScaleInfo::kTypedPoint, 3e307},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::dialogs::ClearRecords();
        kit::testing::AnswerAlert(1);
        AScaleCommand scale(AScaleCommand::kNumber, mesh);
        AScaleInfo& info = scale.GetInfo();
        info.scope = AScaleInfo::kCurrentLayer;
        info.scaleX = c.scale;
        info.rotation = c.rotation;
        info.referenceKind = c.reference;
        info.referenceX = c.referenceX;
        scale.Apply();
        ASSERT_EQ(kit::testing::Alerts().size(), 1u);
        const std::string& text = kit::testing::Alerts()[0].text;
        EXPECT_EQ(text.rfind("Couldn't rotate or scale the objects: the result reaches (", 0), 0u) << text;
        EXPECT_NE(text.find("): a project keeps no coordinate larger than 4.49423e+307."), std::string::npos) << text;
        EXPECT_FALSE(scale.CanUndo());
        EXPECT_FALSE(scale.CausesChange());
        EXPECT_EQ(Nodes(), before);
        EXPECT_EQ(Save(*project), saved) << "the project holds what it held";
    }
    // Just within the limit it is taken.
    AScaleCommand scale(AScaleCommand::kNumber, mesh);
    AScaleInfo& info = scale.GetInfo();
    info.scope = AScaleInfo::kCurrentLayer;
    info.referenceKind = AScaleInfo::kTypedPoint;
    info.scaleX = 1e304;
    scale.Apply();
    EXPECT_TRUE(scale.CanUndo());
    EXPECT_NE(Nodes(), before);
    ExpectSavesAndOpens();
    scale.UndoIt();
    EXPECT_EQ(Nodes(), before);
}

// Undo puts back what the transform changed, bit for bit, in every layer
// kind, even where the inverse transform could not (a factor so small that
// every object falls onto the centre); Redo makes the same result again.
TEST_F(ScaleObjectsTest, UndoPutsEveryObjectBackExactly) {
    ImportText(*Layer("Density"),
               "## Name:Ring\n# Points Count\tValue\n5\t1\n# X pos\tY pos\n510.1\t401.3\n590.7\t401.3\n"
               "590.7\t470.9\n510.1\t470.9\n510.1\t401.3\n");
    ImportText(*Layer("Maps"), "3 road\n501.1 402.2\n555.5 430.03\n599.9 410.7\n");
    ImportText(*Layer("Maps"), "*Circle: {\nCenter: { X: 540.3 Y: 433.3 }\nRadius: 12.345\n}\n");
    auto* data = dynamic_cast<ADataLayer*>(Layer("Data"));
    ASSERT_NE(data, nullptr);
    data->SetPendingImport(std::make_unique<ADataImportInfo>(ADataImportInfo::kScattered, 1, 0, "", 1));
    ImportText(*data, "3 1\n503.3 404.4 1\n577.7 455.5 2\n520.2 466.6 3\n");
    // Two rows and three columns, turned by 10 degrees.
    ImportText(*Layer("Grid"), "2 3 1 10\n410.1\n20.2\n25.3\n505.5\n30.1\n30.2\n30.3\n");
    const struct {
        const char* name;
        double scale;
        double rotation;
    } cases[] = {
        {"halved and turned by 30 degrees", 50.0, 30.0},
        {"turned by a third of a degree", 100.0, 1.0 / 3.0},
        {"shrunk to nothing", 1e-300, 0.0},
        {"shrunk to nothing and turned", 1e-290, 1e300},
    };
    for (const auto& c : cases) {
        for (const char* name : {"TriMesh", "Density", "Maps", "Data", "Grid"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + name);
            ALayer* layer = Layer(name);
            ASSERT_NE(layer, nullptr);
            project->GetLayerManager()->SetCurrentLayer(layer);
            const std::vector<char> before = ExpectSavesAndOpens();
            AScaleCommand scale(AScaleCommand::kNumber, layer);
            AScaleInfo& info = scale.GetInfo();
            info.scope = AScaleInfo::kCurrentLayer;
            info.scaleX = c.scale;
            info.rotation = c.rotation;
            scale.Apply();
            ASSERT_TRUE(scale.CanUndo());
            const std::vector<char> done = ExpectSavesAndOpens();
            EXPECT_NE(done, before) << "the objects moved";
            scale.UndoIt();
            EXPECT_EQ(Save(*project), before) << "every object is back";
            scale.RedoIt();
            EXPECT_EQ(Save(*project), done) << "redone as done";
            scale.UndoIt();
            EXPECT_EQ(Save(*project), before);
        }
    }
}

// A radius, a height or a side that a transform derives from the points it
// maps, far past 1.3e154, where its square runs out of doubles: at the
// factors a person types (1e156 % and 3e306 % of a circle of radius 2) the
// result is far inside the coordinates a project keeps, and it saves and
// opens again with the length scaled exactly.
struct DerivedShape {
    const char* name;
    const char* layer;
    const char* text;
    // The length the transform derives, read from the layer.
    std::function<double(ALayer&)> length;
};

template <class Kind>
Kind& FirstPicture(ALayer& layer) {
    auto& container = dynamic_cast<APictLayer&>(layer).GetContainer();
    EXPECT_GT(container.Count(), 0);
    return dynamic_cast<Kind&>(*container.GetObject(0));
}

const DerivedShape kDerivedShapes[] = {
    {"circle", "Maps", "*Circle: {\nCenter: { X: 5 Y: 5 }\nRadius: 2\n}\n",
     [](ALayer& layer) { return FirstPicture<APictCircle>(layer).Radius(); }},
    {"arc", "Maps", "*Arc: {\nCenter: { X: 5 Y: 5 }\nRadius: 2\nStart Angle: 10\nEnd Angle: 80\n}\n",
     [](ALayer& layer) { return FirstPicture<APictArc>(layer).Radius(); }},
    {"text", "Maps", "*Text: {\nText: \"Well\"\nHeight: 2\nStart Point: { X: 5 Y: 5 }\n}\n",
     [](ALayer& layer) { return FirstPicture<APictText>(layer).GetHeight(); }},
    {"font text", "Maps",
     "*Text: {\nText: \"Well\"\nFont: \"Helvetica\"\nBound Rect: { Origin: { X: 5 Y: 5 } Extent: { X: 2 Y: 1 } }\n}\n",
     [](ALayer& layer) { return FirstPicture<APictText>(layer).GetBoundRect().width; }},
    {"gridded data", "Data", "2 2 1\n3\n5\n3\n5\n1 2\n3 4\n",
     [](ALayer& layer) { return layer.GetBounds().width; }},
};

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// How a scale or rotation ended: refused before anything moved, or done
// with a project that saves and opens again; Undo then gives the file its
// bytes back.
class ScaleResultTest : public ScaleObjectsTest {
protected:
    // The project's bytes, or none when it cannot be saved.
    std::vector<char> SavedOrNothing() {
        std::vector<char> saved;
        kit::CatchFrame([&] { saved = Save(*project); }, [] { return kit::FrameEnd::Recover; });
        AErrorState::Clear();
        return saved;
    }
    // A new project holding the shape in its layer, the layer current.
    ALayer* ProjectWith(const DerivedShape& shape) {
        project = NewProject();
        EXPECT_EQ(Scale().ScaleToRect(ARealRect(0.0, 0.0, 10.0, 10.0)), 1);
        ALayer* layer = Layer(shape.layer);
        if (std::string(shape.layer) == "Data") {
            dynamic_cast<ADataLayer&>(*layer).SetPendingImport(
                std::make_unique<ADataImportInfo>(ADataImportInfo::kGrid, 1, 0, "", 1));
        }
        // The drawing grows to what is read when it does not hold it.
        kit::testing::PlayScriptText("click dImportOutOfDrawSizeDialogBox/Ok*TButton\n", "extend.script");
        ImportText(*layer, shape.text);
        kit::testing::StopScript();
        project->GetLayerManager()->SetCurrentLayer(layer);
        return layer;
    }
    struct Outcome {
        bool done = false;
        // Refused as a refusal must be, or done as a result must be.
        bool sound = false;
    };
    // Scales the current layer and checks how it ended: a refusal that
    // names why and moved nothing, or a result that saves and opens again,
    // undone and redone bit for bit.
    Outcome ScaleLayer(ALayer& layer, double scaleX, double scaleY, double rotation) {
        const std::vector<char> before = ExpectSavesAndOpens();
        kit::dialogs::ClearRecords();
        kit::testing::AnswerAlert(1);
        AScaleCommand scale(AScaleCommand::kNumber, &layer);
        AScaleInfo& info = scale.GetInfo();
        info.scope = AScaleInfo::kCurrentLayer;
        info.uniform = scaleX == scaleY ? 1 : 0;
        info.scaleX = scaleX;
        info.scaleY = scaleY;
        info.rotation = rotation;
        scale.Apply();
        const std::vector<kit::dialogs::AlertRecord> alerts = kit::testing::Alerts();
        Outcome outcome;
        if (!scale.CanUndo()) {
            const bool named = alerts.size() == 1u &&
                               alerts[0].text.rfind("Couldn't rotate or scale the objects: the result reaches (", 0) == 0;
            EXPECT_TRUE(named) << (alerts.empty() ? std::string("no alert") : alerts[0].text);
            EXPECT_FALSE(scale.CausesChange());
            const bool unmoved = SavedOrNothing() == before;
            EXPECT_TRUE(unmoved) << "nothing moved";
            outcome.sound = named && !scale.CausesChange() && unmoved;
            return outcome;
        }
        outcome.done = true;
        EXPECT_TRUE(alerts.empty());
        ARealRect bounds;
        layer.GetObjectBounds(bounds, 0);
        const bool kept = bounds.IsStorable();
        EXPECT_TRUE(kept) << "the objects lie within the coordinates a project keeps";
        const std::vector<char> done = SavedOrNothing();
        const bool opens = !done.empty() && Open(done) != nullptr;
        EXPECT_TRUE(opens) << "the result saves and opens again";
        scale.UndoIt();
        const bool undone = SavedOrNothing() == before;
        EXPECT_TRUE(undone) << "undone";
        scale.RedoIt();
        const bool redone = SavedOrNothing() == done;
        EXPECT_TRUE(redone) << "redone";
        outcome.sound = alerts.empty() && kept && opens && done != before && undone && redone;
        return outcome;
    }
};

TEST_F(ScaleResultTest, DerivedLengthsPastTheRangeOfTheirSquaresSaveAndOpenAgain) {
    for (const DerivedShape& shape : kDerivedShapes) {
        for (const double percent : {1e156, 3e306}) {
            SCOPED_TRACE(std::string(shape.name) + " scaled by " + Number(percent) + " %");
            ALayer* layer = ProjectWith(shape);
            const double length = shape.length(*layer);
            ASSERT_TRUE(ScaleLayer(*layer, percent, percent, 0.0).done);
            const double expected = length * percent * 0.01;
            EXPECT_NEAR(shape.length(*layer), expected, expected * 1e-14);
            // As saved and opened again.
            AMeshDocument* opened = Open(SavedOrNothing());
            EXPECT_NE(opened, nullptr) << "the saved project opens";
            if (opened == nullptr) continue;
            ALayer* reopened = opened->GetLayerManager()->FindLayerByName(shape.layer);
            EXPECT_EQ(shape.length(*reopened), shape.length(*layer));
        }
    }
}

// Any factor, uniform or not, with or without a turn: every layer kind either
// refuses before anything moves or leaves a project that saves and opens
// again.
TEST_F(ScaleResultTest, EveryKindEitherRefusesOrSavesWhateverTheFactors) {
    std::vector<DerivedShape> shapes(std::begin(kDerivedShapes), std::end(kDerivedShapes));
    const auto none = [](ALayer&) { return 0.0; };
    shapes.push_back({"grid", "Grid", "2 3 1 10\n410.1\n20.2\n25.3\n505.5\n30.1\n30.2\n30.3\n", none});
    shapes.push_back({"polygon", "Maps", "3 road\n501.1 402.2\n555.5 430.03\n599.9 410.7\n", none});
    shapes.push_back({"contour", "Density",
                      "## Name:Ring\n# Points Count\tValue\n5\t1\n# X pos\tY pos\n510.1\t401.3\n590.7\t401.3\n"
                      "590.7\t470.9\n510.1\t470.9\n510.1\t401.3\n",
                      none});
    const struct {
        double x;
        double y;
        double rotation;
    } factors[] = {
        {1e156, 1e156, 30.0}, {3e306, 3e306, 0.0}, {1e306, 1e-300, 0.0}, {1e-300, 1e306, 0.0},
        {1e306, 1e-300, 45.0}, {1e308, 1e308, 0.0}, {1e-320, 1e-320, 0.0}, {1e300, 1e10, 1e300},
    };
    int refused = 0;
    int done = 0;
    int wrong = 0;
    for (const DerivedShape& shape : shapes) {
        for (const auto& f : factors) {
            SCOPED_TRACE(std::string(shape.name) + " by " + Number(f.x) + " %, " + Number(f.y) + " %, turned " +
                         Number(f.rotation));
            ALayer* layer = ProjectWith(shape);
            const Outcome outcome = ScaleLayer(*layer, f.x, f.y, f.rotation);
            ++(!outcome.sound ? wrong : outcome.done ? done : refused);
        }
    }
    RecordProperty("refused", refused);
    RecordProperty("done", done);
    RecordProperty("wrong", wrong);
}

// What a transform derives can leave the coordinates a project keeps where
// the image of the objects' bounds does not: an arc's centre far from its
// short stretch of line, a long text's width when only its height grows.
// Refused before anything moves.
TEST_F(ScaleResultTest, APointOrLengthDerivedBeyondTheLimitIsRefused) {
    const std::string longText(400, 'W');
    const struct {
        DerivedShape shape;
        double x;
        double y;
    } cases[] = {
        {{"an arc of a millionth of a degree on a circle of 1e300", "Maps",
          "*Arc: {\nCenter: { X: 0 Y: 0 }\nRadius: 1e300\nStart Angle: 0\nEnd Angle: 1e-6\n}\n", nullptr},
         1e10, 1e10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape.name);
        ALayer* layer = ProjectWith(c.shape);
        const Outcome outcome = ScaleLayer(*layer, c.x, c.y, 0.0);
        EXPECT_FALSE(outcome.done);
        EXPECT_TRUE(outcome.sound);
    }
    const std::string text = "*Text: {\nText: \"" + longText + "\"\nHeight: 1\nStart Point: { X: 5 Y: 5 }\n}\n";
    ALayer* layer = ProjectWith({"a long text", "Maps", text.c_str(), nullptr});
    SCOPED_TRACE("a long text stretched upwards");
    const Outcome outcome = ScaleLayer(*layer, 100.0, 1e308, 0.0);
    EXPECT_FALSE(outcome.done);
    EXPECT_TRUE(outcome.sound);
}

}  // namespace
