// A chart kind of the tests' own for the picture description: an overlay
// that writes "Color Map Chart:" with its source layer and bound rectangle,
// and the chart reader that the overlays would register for it.
#pragma once

#include <ostream>
#include <string>

#include "framework/base/AErrorState.h"
#include "framework/base/AResourceParser.h"
#include "geometry/ARealRectParser.h"
#include "picture/APictChartReaderRegistry.h"
#include "picture/APictLayer.h"
#include "picture/APictPostProc.h"
#include "picture/XFramedOverlay.h"

namespace picturetest {

// A bare chart that stands behind an APictPostProc frame, so that descriptions of charts can be
// written and read without a real overlay. NewFrame makes one in code and Read makes one from a
// description's body. The two body writers put out the keys that the nested Keys parser takes in,
// so source and bound survive the round trip. raiseOnLayer is shared by every call of Read: a test
// that sets it must empty it again. ScopedTestChart makes Read known to the description parser.
class TestChart : public XFramedOverlay {
public:
    // A reader of the chart block given this source layer raises an error.
    static inline std::string raiseOnLayer;

    // The layer may be null for a frame that is only written out, never shown.
    static APictPostProc* NewFrame(ALayer* layer, const std::string& source, const ARealRect& bound) {
        auto* chart = new TestChart;
        chart->source = source;
        chart->bound = bound;
        return new APictPostProc(layer, chart, bound);
    }
    // The frame must hold a TestChart; with another overlay the cast gives null and there is
    // nothing to refer to.
    static TestChart& Of(APictPostProc& frame) { return *dynamic_cast<TestChart*>(frame.GetOverlay()); }

    // The chart reader: "LAYER" and "BOUND RECT".
    static APictObject* Read(APictLayer& layer, const std::string& body, AResourceParser&) {
        Keys keys;
        auto* chart = new TestChart;
        {
            // The parser's scope closes before an error can be raised, so it is already destroyed
            // by then.
            AResourceParser reader(keys);
            reader.ParseText(body, chart);
        }
        // While raiseOnLayer is empty nothing is raised, not even for a chart whose text had no
        // LAYER key and whose source is therefore empty too.
        if (!raiseOnLayer.empty() && chart->source == raiseOnLayer) {
            // No frame holds the chart yet, so it is freed here, before the raise takes control
            // away.
            delete chart;
            AErrorState::Raise(AErrorState::kCritical, 1, 0);
        }
        // Without a BOUND RECT key the frame gets the chart's initial rectangle, origin 0, 0 and
        // extent 1 by 1.
        return new APictPostProc(&layer, chart, chart->bound);
    }

    XSaveable* Saveable() override { return nullptr; }
    void DrawIfVisible(ALayer*, const ALocalRect&, std::int32_t, std::int32_t) override {}
    void MoveBy(const ARealPoint& d) override {
        bound.x += d.x;
        bound.y += d.y;
    }
    ARealRect GetBoundRect() override { return bound; }
    void SetBoundRect(const ARealRect& rect, std::int32_t) override { bound = rect; }
    void UpdateMapping() override {}
    void UpdateLayout(ALayer*, std::int32_t) override {}
    void Compute(ALayer*, std::int32_t, AObject*) override {}
    void WriteChartName(std::ostream& out) override { out << "Color Map Chart:"; }
    // The name is escaped so that a quote in it cannot end the string early; HandleLayer undoes
    // this. A bound of {1, 2, 8, 5} gives x 1 and y 2 under Origin, x 8 and y 5 under Extent.
    void WriteChartBody(std::ostream& out) override {
        out << "Layer: \"" << EscapeText(source) << "\"\r\nBound Rect: { Origin: { x: " << bound.x
            << "\r\ny: " << bound.y << "}\r\nExtent:{x: " << bound.width << "\r\ny: " << bound.height << "}}\r\n";
    }
    void RenameSourceLayer(const std::string&, const std::string&) override {}
    bool InfoDialog(ALayer*) override { return true; }
    std::int32_t HitHandle(ALayer*, ALocalPoint) override { return 0; }
    bool HasOwnDrag() override { return false; }
    ADragSelectInfo* NewDragInformation(ALayer*, ALocalPoint, XSelectionHandler*) override { return nullptr; }
    ACursorId GetCursor(ALayer*, ASelectionPart, int) override { return {"Curs", "ThinCross"}; }
    std::int32_t GetDrawBoundingBox() override { return 1; }
    void RedrawSelection(ALayer*) override {}
    void FrameHook(ALayer*) override {}

    std::string source;
    ARealRect bound{0.0, 0.0, 1.0, 1.0};

private:
    class Keys : public ATokenParser {
    public:
        void RegisterKeys() override {
            RegisterKey("LAYER", &Keys::HandleLayer);
            RegisterKey("BOUND RECT", &Keys::HandleBound);
        }
        // The slot is a static of Keys, so all its instances share one map, apart from those of
        // other parsers.
        ParserDispatchMap** DispatchMapSlot() override { return &sMap; }

    private:
        // The target is the chart that Read passed to ParseText; the handlers cast it back
        // unchecked.
        int HandleLayer(const std::string&, const std::string& value, void* target, AResourceParser&) {
            static_cast<TestChart*>(target)->source = UnescapeText(value);
            return 1;
        }
        int HandleBound(const std::string&, const std::string& value, void* target, AResourceParser&) {
            ParseKeywordText<ARealRectParser>(value, static_cast<TestChart*>(target)->bound);
            return 1;
        }
        static inline ParserDispatchMap* sMap = nullptr;
    };
};

// The test chart registered as "Color Map Chart" while it lives.
struct ScopedTestChart {
    ScopedTestChart() { RegisterPictChartReader("Color Map Chart", &TestChart::Read); }
    ~ScopedTestChart() { RegisterPictChartReader("Color Map Chart", nullptr); }
    // A copy's destructor would take the registration away while the first object still lives.
    ScopedTestChart(const ScopedTestChart&) = delete;
    ScopedTestChart& operator=(const ScopedTestChart&) = delete;
};

}  // namespace picturetest
