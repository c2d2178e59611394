// kdxinterp loaded by the program's own plug-in loading from the build's
// plug-in folder: its three methods are listed, the plug-in list names it,
// and an information layer set to each method evaluates through it, with
// the host's prepare, evaluate and free calls counted.
#include "document/layers/ALayerInfo.h"
#include "document/layers/ALayerManager.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "framework/base/GeneralValue.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"
#include "shell/AAboutPIEsDialog.h"
#include "shell/APIEManager.h"
#include "shell/APIEModule.h"
#include "shell/APlugInHost.h"
#include "tests/infolayers/ProgramRunSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The in-process manager and the program started by the last test both load from this folder.
const std::string kPlugInFolder = std::string(VELMO_BINARY_DIR) + "/bin/VELMOPIE";

struct Counts {
    int prepares = 0, evaluates = 0, frees = 0;
};

// The host's calls of method I of kdxinterp, counted and passed on.
template <int I>
struct Counted {
    // The record holds plain function pointers, which cannot carry an object, so the state is
    // static. The template argument gives each method its own set; without it the three would
    // share one counter and one real record.
    static inline const InterpolationMethodRecord* real = nullptr;
    static inline Counts counts;
    static inline InterpolationMethodRecord record;
    static inline APIEDescriptor descriptor;

    static void Prepare(APIEHostContext* ctx, void** handle, std::int32_t n, const double* x, const double* y,
                        const double* v) {
        ++counts.prepares;
        real->prepare(ctx, handle, n, x, y, v);
    }
    static void Evaluate(APIEHostContext* ctx, void* handle, double x, double y, double* result) {
        ++counts.evaluates;
        real->evaluate(ctx, handle, x, y, result);
    }
    static void Free(APIEHostContext* ctx, void* handle) {
        ++counts.frees;
        real->free(ctx, handle);
    }
    static const APIEDescriptor* Wrap(const APIEDescriptor* loaded) {
        real = static_cast<const InterpolationMethodRecord*>(loaded->record);
        counts = {};
        record = {real->version, real->name, real->flags, &Prepare, &Evaluate, &Free};
        descriptor = *loaded;
        descriptor.record = &record;
        return &descriptor;
    }
};

// The program's host over the manager, offering the loaded methods with
// counting records.
class CountingHost : public APlugInHost {
public:
    explicit CountingHost(const APIEManager& manager) : APlugInHost(manager) {
        std::vector<const APIEDescriptor*> loaded;
        // The base version is named explicitly: the override would answer this category from
        // fMethods, which is still empty here.
        APlugInHost::ListPIEsOfCategory(kAPIEInterpolation, loaded);
        for (const APIEDescriptor* d : loaded) {
            const std::string name = d->name;
            // A method with another name is not taken over, so this host does not offer it.
            if (name == "NN2D") fMethods.push_back(Counted<0>::Wrap(d));
            if (name == "SCANN2D/v1") fMethods.push_back(Counted<1>::Wrap(d));
            if (name == "InvDistSq") fMethods.push_back(Counted<2>::Wrap(d));
        }
    }
    void ListPIEsOfCategory(std::int32_t category, std::vector<const APIEDescriptor*>& descriptors) override {
        if (category == kAPIEInterpolation) {
            // The assignment replaces what the caller's vector held; it does not append.
            descriptors = fMethods;
        } else {
            APlugInHost::ListPIEsOfCategory(category, descriptors);
        }
    }

private:
    std::vector<const APIEDescriptor*> fMethods;
};

class KdxInterpLoading : public ::testing::Test {
protected:
    static APIEManager& Manager() {
        // Loaded on first use and shared by the tests of this process, whichever of them runs
        // first.
        static APIEManager* manager = [] {
            auto* m = new APIEManager;  // plug-ins are never unloaded
            m->LoadPIEs(kPlugInFolder);
            m->RemoveCollidingPIEs();
            return m;
        }();
        return *manager;
    }
};

TEST_F(KdxInterpLoading, TheProgramsLoadingRecordsTheThreeMethods) {
    APIEManager& manager = Manager();
    EXPECT_EQ(manager.ProblemText(), "");
    const APIEModule* module = manager.FindPIEModule("kdxinterp.pie");
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(module->IsKept());
    EXPECT_FALSE(module->GetVendor().empty());
    EXPECT_FALSE(module->GetVersion().empty());
    EXPECT_EQ(module->Descriptors().size(), 3u);

    APlugInHost host(manager);
    std::vector<const APIEDescriptor*> methods;
    host.ListPIEsOfCategory(kAPIEInterpolation, methods);
    std::vector<std::string> names;
    for (const APIEDescriptor* d : methods) names.push_back(d->name);
    // The names are searched for rather than compared as a whole list, so further interpolation
    // methods in the folder do no harm. Each one must also be found by a lookup of its name.
    for (const char* name : {"NN2D", "SCANN2D/v1", "InvDistSq"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
        EXPECT_NE(host.FindPIEByName(kAPIEInterpolation, name), nullptr) << name;
    }
}

TEST_F(KdxInterpLoading, ThePlugInListNamesItWithItsTexts) {
    kit::testing::Reset();
    // The resource library is opened before the dialog is made, and closed after the dialog has
    // been closed and the queue drained.
    kit::res::OpenLibrary("Loomwright", std::string(VELMO_SOURCE_DIR) + "/resources/Velmo.dat");
    AAboutPIEsDialog* dialog = AAboutPIEsDialog::Make(Manager());
    dialog->OpenWindow();
    dialog->Show();
    kit::testing::Drain();
    std::vector<std::string> rows;
    dialog->GetListStrings("PIEs", rows, 0);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "kdxinterp.pie"), rows.end());
    // This text comes from the module itself, not from the rows of the dialog.
    const std::string information = Manager().FindPIEModule("kdxinterp.pie")->InfoText();
    EXPECT_NE(information.find("NN2D"), std::string::npos) << information;
    dialog->Close(0);
    kit::testing::Drain();
    kit::res::CloseAllLibraries();
    kit::testing::Reset();
}

// Four point contours at the corners of a square of side 10, valued 1, 5,
// 9 and 13, in an information layer that interpolates by a plug-in method.
struct PointsLayer {
    // The members declared further down are already built when this body runs, so layer can be
    // used here.
    explicit PointsLayer(const std::string& method) {
        parameter = layer->GetParameterExpression(ALayer::kLayerParameters, 0);
        parameter->SetText("0");
        AGraphicContourFamily& family = layer->EnsureContourFamily();
        // Each row is x, y and the value. A contour with a single vertex serves as the data point.
        const double corners[][3] = {{0, 0, 1}, {10, 0, 5}, {0, 10, 9}, {10, 10, 13}};
        for (const auto& c : corners) {
            AGraphicContour* contour = family.NewContour(APolygon{{c[0], c[1]}});
            family.AddLayerContour(nullptr, contour, false);
            family.SetContourValue(parameter, contour, GeneralValue::Real(c[2]));
        }
        // Reported once, after all four contours have their values.
        family.ContourChanged(nullptr);
        layer->GetLayerInfo().SetInterpretationMethod(ALayerInfo::kInterpolate);
        layer->GetLayerInfo().SetInterpolationPIE(method);
    }
    // The body of a destructor runs before the members are destroyed, so the expressions are
    // deleted while the layer still exists.
    ~PointsLayer() { layer->DeleteParameterExpressions(); }
    double At(double x, double y) {
        AEvaluateContext context(x, y, 1);
        GeneralValue value;
        layer->EvaluateAt(value, context);
        return value.RealValue();
    }

    // Declared before layer, which is given its address: members are built in this order and
    // destroyed in reverse, so the manager outlives the layer.
    ALayerManager manager;
    std::unique_ptr<AContourLayer> layer{new AContourLayer(nullptr, nullptr, {}, "Information", &manager)};
    AExpression* parameter = nullptr;
};

TEST_F(KdxInterpLoading, AnInformationLayerEvaluatesThroughEachMethod) {
    CountingHost host(Manager());
    // The host is a local object, so the previous one has to be put back before this function
    // ends, or a dangling pointer would stay installed. The checks in between are all EXPECT,
    // which do not return early.
    XPlugInHost* previous = XPlugInHost::Install(&host);
    // NN2D gives the value of the nearest corner: (9, 2) is closest to (10, 0), so 5. For
    // InvDistSq the centre is equally far from all corners, so the result is the mean, (1 + 5 + 9
    // + 13) / 4 = 7. At (5, -1e9) the distances are almost equal and the result is about 4e-8
    // below 7, within the tolerance. Outside the square, at (30, 30), NN2D still gives 13 while
    // SCANN2D/v1 is expected to give 9999.
    const struct {
        const char* method;
        Counts* counts;
        struct {
            double x, y, expected;
        } at[4];
    } cases[] = {
        {"NN2D", &Counted<0>::counts, {{1, 1, 1}, {9, 2, 5}, {2, 8, 9}, {30, 30, 13}}},
        {"SCANN2D/v1", &Counted<1>::counts, {{1, 1, 1}, {9, 2, 5}, {2, 8, 9}, {30, 30, 9999}}},
        {"InvDistSq", &Counted<2>::counts, {{5, 5, 7}, {0, 0, 1}, {10, 10, 13}, {5, -1e9, 7}}},
    };
    for (const auto& c : cases) {
        {
            // The inner block destroys the layer before the last count of frees is checked.
            PointsLayer points(c.method);
            for (const auto& at : c.at) EXPECT_NEAR(points.At(at.x, at.y), at.expected, 1e-6) << c.method;
            // Four values come from one preparation: the handle is kept between evaluations and
            // not freed after each.
            EXPECT_EQ(c.counts->prepares, 1) << c.method;
            EXPECT_EQ(c.counts->evaluates, 4) << c.method;
            EXPECT_EQ(c.counts->frees, 0) << c.method;
            // After a change of the contours the next value frees the
            // prepared points and prepares them anew.
            points.layer->GetContourFamily()->ContourChanged(nullptr);
            EXPECT_NEAR(points.At(c.at[0].x, c.at[0].y), c.at[0].expected, 1e-6) << c.method;
            EXPECT_EQ(c.counts->frees, 1) << c.method;
            EXPECT_EQ(c.counts->prepares, 2) << c.method;
        }
        // One free follows the change of the contours and one the end of the layer, which matches
        // the two preparations.
        EXPECT_EQ(c.counts->frees, 2) << c.method;
    }
    XPlugInHost::Install(previous);
}

// The program itself starts with the build's plug-in folder: a load problem
// would show an alert that the script does not answer.
TEST_F(KdxInterpLoading, TheProgramStartsWithTheBuildsPlugInFolderWithoutAnAlert) {
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "kdxinterp-program";
    std::filesystem::create_directories(folder);
    const std::string script = (folder / "start.kit").string();
    // The temporary stream is closed at the end of this statement, so the script is completely
    // written before the program starts. It waits for the main window and then quits.
    std::ofstream(script) << "wait window MainWin 100\nquit\n";
    EXPECT_EQ(contourtest::RunVelmo({"KIT_BACKEND=headless", "KIT_SCRIPT=" + script,
                                     "ND_PATH=" + std::string(VELMO_SOURCE_DIR) + "/resources",
                                     "VELMO_PIE_FOLDER=" + kPlugInFolder}),
              0);
}

}  // namespace
