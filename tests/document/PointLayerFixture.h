// A layer kind for the tests of the layer base: real points that can be
// selected, written as "x y" lines of an export text and read back, with
// import records that undo and redo take back, and what it drew.
#pragma once

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/ADragSelectInfo.h"
#include "document/layers/XLayerDocument.h"
#include "framework/ADocument.h"
#include "geometry/AXformMatrix.h"
#include "tests/document/LayerTypesFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace pointlayer {

// The defaults let a test write just {x, y} for a point that is not selected.
struct Point {
    double x = 0.0;
    double y = 0.0;
    bool selected = false;
};

// The selection as it was.
class PointSnapshot : public AObject {
public:
    // One flag per point in the layer's order, without positions, so it fits a layer whose points
    // have kept their places.
    std::vector<bool> selected;
};

// The points that one import added, and whether they are in the layer.
class PointImport : public AObject {
public:
    std::vector<Point> points;
    // The layer's point count before the import, which is where undo cuts the list off.
    std::size_t first = 0;
};

// What a cut or clear took out.
class PointClear : public ADragSelectInfo {
public:
    PointClear() : ADragSelectInfo(nullptr) {}
    int Accepts(AView*, ALocalPoint) override { return 1; }
    void MoveObjects(AView*, ALocalPoint, const ARealPoint&, int) override {}
    // The entry k here stood at index at[k] before the clear. Both lists run in ascending order of
    // index, which UndoClear needs.
    std::vector<Point> removed;
    std::vector<std::size_t> at;
};

// Keeps its points in one vector and knows them by index alone. Records and snapshots therefore
// fit the list only as it was when they were made, so edits have to be undone in reverse order.
class PointLayer : public ALayer {
public:
    // Of the kind "Data", whose test registration has no command table.
    explicit PointLayer(ALayerManager* manager) : ALayer(nullptr, nullptr, {}, "Data", manager) {
        SetCapabilities(1, 1, 1, 1, 0);
        SetName("Wells");
    }

    int CountObjects() override { return static_cast<int>(points.size()); }
    int CountSelected() override {
        return static_cast<int>(std::count_if(points.begin(), points.end(), [](const Point& p) { return p.selected; }));
    }
    // Tests set the field to 0 to have a layer that refuses deletion.
    int CanDeleteSelection() override { return deletable; }
    void SelectAll(AView*) override {
        for (Point& p : points) p.selected = true;
    }
    void DeselectAll(AView*, int) override {
        for (Point& p : points) p.selected = false;
    }
    AObject* TakeSnapshot(AObject*) override {
        auto* snapshot = new PointSnapshot;
        for (const Point& p : points) snapshot->selected.push_back(p.selected);
        return snapshot;
    }
    void RestoreSnapshot(AView*, AObject* snapshot) override {
        const auto* s = static_cast<PointSnapshot*>(snapshot);
        // Stops at the shorter of the two lists: points added since the snapshot keep their
        // present selection.
        for (std::size_t i = 0; i < points.size() && i < s->selected.size(); ++i) points[i].selected = s->selected[i];
    }
    ADragSelectInfo* MakeClearRecord(AView*, ADragSelectInfo* record) override {
        // A record passed in is emptied and filled anew, not added to. The cast is unchecked, so
        // it must be one that this method made.
        auto* clear = record != nullptr ? static_cast<PointClear*>(record) : new PointClear;
        clear->removed.clear();
        clear->at.clear();
        // Goes from the back so that erasing does not shift indexes still to be visited, and
        // inserts at the front so that the lists come out ascending. With A B C D and B and D
        // selected, it takes index 3, then 1, and records 1, 3. Testing before the decrement lets
        // the unsigned index reach 0 without wrapping.
        for (std::size_t i = points.size(); i-- > 0;) {
            if (!points[i].selected) continue;
            clear->removed.insert(clear->removed.begin(), points[i]);
            clear->at.insert(clear->at.begin(), i);
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return clear;
    }
    void UndoClear(AView*, ADragSelectInfo*& record) override {
        auto* clear = static_cast<PointClear*>(record);
        // Ascending order makes each index right when its turn comes: from A C, B goes in at 1 and
        // then D at 3, which would lie past the end if tried first. The points come back selected,
        // as they were recorded.
        for (std::size_t k = 0; k < clear->at.size(); ++k) {
            points.insert(points.begin() + static_cast<std::ptrdiff_t>(clear->at[k]), clear->removed[k]);
        }
    }
    void WriteExport(std::ostream& out, std::int32_t, std::int32_t selectedOnly, std::int32_t) override {
        for (const Point& p : points) {
            // One "x y" pair a line, the form that Import reads. The digits follow the stream's
            // own precision, so a round trip is exact only for numbers that fit it.
            if (selectedOnly == 0 || p.selected) out << p.x << ' ' << p.y << '\n';
        }
    }
    AObject* Import(std::istream& in, std::int32_t, ARealRect& extent, std::int32_t, std::int64_t, std::int32_t,
                    const std::string*) override {
        auto* state = new PointImport;
        state->first = points.size();
        double x = 0.0;
        double y = 0.0;
        // Ends at the first text that is not a full pair; a lone x at the end is dropped. What was
        // read before it stays imported.
        while (in >> x >> y) {
            const Point p{x, y, true};
            state->points.push_back(p);
            points.push_back(p);
            const ARealRect one(x, y, 0.0, 0.0);
            // A negative width marks an extent that holds nothing yet, so the first point replaces
            // it. That point's rectangle has width 0, so later points widen it, as they do an
            // extent that came in with an area.
            if (extent.width < 0.0) {
                extent = one;
            } else {
                extent.IncludeRect(one);
            }
        }
        return state;
    }
    void UndoImport(AObject* state) override {
        const auto* s = static_cast<PointImport*>(state);
        // Drops whatever follows the old count, so the imported points must still be the last ones
        // in the layer.
        points.resize(s->first);
    }
    void RedoImport(AObject* state) override {
        const auto* s = static_cast<PointImport*>(state);
        // Appends copies from the record, selected as on import. It expects the list as UndoImport
        // left it.
        points.insert(points.end(), s->points.begin(), s->points.end());
    }

    void GetObjectBounds(ARealRect& bounds, std::int32_t selectedOnly) override {
        // The first matching point sets the bounds instead of widening what the caller passed in.
        // With no match the bounds stay untouched.
        bool first = true;
        for (const Point& p : points) {
            if (selectedOnly != 0 && !p.selected) continue;
            const ARealRect one(p.x, p.y, 0.0, 0.0);
            if (first) {
                bounds = one;
            } else {
                bounds.IncludeRect(one);
            }
            first = false;
        }
    }
    std::int32_t TransformObjects(AObject*& record, const AXformMatrix& matrix, std::int32_t selectedOnly,
                                  ARealRect& changed) override {
        // Creates an empty record if there is none and keeps a given one. It stores no old
        // positions, so it cannot by itself take the move back.
        if (record == nullptr) record = new AObject;
        for (Point& p : points) {
            if (selectedOnly != 0 && !p.selected) continue;
            const ARealPoint moved = matrix.MapPoint(ARealPoint(p.x, p.y));
            p.x = moved.x;
            p.y = moved.y;
        }
        // Taken after the move, so this covers the new positions and not the old ones.
        GetObjectBounds(changed, selectedOnly);
        return 1;
    }

    // What was drawn, in the layer's coordinates.
    void DrawPolygon(const std::vector<ALocalPoint>& points) override { polygons.push_back(points); }
    // Stored as a pair of start and end, in the order drawn.
    void DrawLine(const ALocalPoint& from, const ALocalPoint& to) override { lines.push_back({from, to}); }
    void InvalidateScreenRect(const ALocalRect& rect) override { invalidated.push_back(rect); }

    std::vector<Point> points;
    int deletable = 1;
    std::vector<std::vector<ALocalPoint>> polygons;
    std::vector<std::vector<ALocalPoint>> lines;
    std::vector<ALocalRect> invalidated;
};

// The project as a layer sees it: its colour panel and colour-drawing flag.
class PointProject : public ADocument, public XLayerDocument {
public:
    int GetAutomaticUpdate() override { return 1; }
    // With no global variables, expressions of a layer in this project have none to draw on.
    AFunctionContext* GetGlobalVariablesContext() override { return nullptr; }
    std::string GetDocumentTypePIEName() override { return documentType; }
    void ForwardToLayersWindow(ALayer*) override {}
    int ColorPanelIsOpen() override { return panelOpen; }
    int ColorDrawingFlag() override { return colorDrawing; }
    // Kept in the field that ColorDrawingFlag answers from, so a test can both preset it and see
    // what a layer set.
    void SetColorDrawingFlag(int flag) override { colorDrawing = flag; }
    int IsProjectEmpty() override { return empty; }
    int panelOpen = 1;
    int colorDrawing = 1;
    int empty = 0;
    std::string documentType;
};

class PointLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        layer = std::make_unique<PointLayer>(&manager);
        layer->Attach(&project, nullptr);
    }
    // Goes straight into the list without an import record, so the points keep the selection
    // given.
    void Add(std::initializer_list<Point> points) { layer->points.insert(layer->points.end(), points); }

    // Members are destroyed in reverse order: the layer goes first, before the project and the
    // manager it was given, and the type registration goes last.
    layertypes::Registration types;
    ALayerManager manager;
    PointProject project;
    std::unique_ptr<PointLayer> layer;
};

}  // namespace pointlayer
