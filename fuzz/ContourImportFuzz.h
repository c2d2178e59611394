// The checks of the contour import fuzz targets: text imported into an
// information layer of two parameters (a real and a text) that holds one
// square.
// - an import that fails raises code 3001 and leaves the layer as it was;
// - an import that runs made only contours of finite vertices without two
//   equal neighbours, named without trailing blanks, and undoing it leaves
//   the layer as it was;
// - the contours made are written and read back to the same vertices.
#pragma once

#include "document/layers/ALayerManager.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AErrorState.h"
#include "fuzz/FuzzSupport.h"
#include "geometry/APolygon.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AImportContourInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace contourfuzz {

using fuzzsupport::Check;

struct Project {
    Project() {
        layer = dynamic_cast<AContourLayer*>(manager.AddLayer("Contours", "Information", nullptr));
        ADataHandler* text = ADataHandlerManager::FindByName("String");
        layer->AddParameter(ALayer::kLayerParameters, "Kind", "", text, new AExpression(layer, text));
        layer->SyncOverrideTables(nullptr);
        layer->AddContour(layer->NewContour(APolygon{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), true);
    }
    ALayerManager manager;
    AContourLayer* layer = nullptr;
};

inline Project& TheProject() {
    static Project* project = new Project;
    return *project;
}

// Every vertex of every contour, in order.
inline std::vector<ARealPoint> Shape(AContourLayer& layer) {
    std::vector<ARealPoint> out;
    AGraphicContourFamily* family = layer.FindContourFamily();
    for (int i = 0; i < family->ContourCount(); ++i) {
        const APolygon& polygon = family->GetContour(i)->GetPolygon();
        for (int j = 0; j < polygon.VertexCount(); ++j) out.push_back(polygon.GetVertex(j));
        out.push_back(ARealPoint(-1e300, static_cast<double>(i)));
    }
    return out;
}

inline void CheckMade(AImportContourInfo& record) {
    for (int i = 0; i < record.CreatedCount(); ++i) {
        AGraphicContour* contour = record.CreatedAt(i);
        const APolygon& polygon = contour->GetPolygon();
        Check(polygon.VertexCount() > 0, "an empty contour was made");
        for (int j = 0; j < polygon.VertexCount(); ++j) {
            const ARealPoint p = polygon.GetVertex(j);
            Check(std::isfinite(p.x) && std::isfinite(p.y), "a vertex is not a finite number");
            if (j > 0) Check(!(p == polygon.GetVertex(j - 1)), "two equal neighbouring vertices");
        }
        const std::string& name = contour->GetName();
        Check(name.empty() || (name.back() != ' ' && name.back() != '\t'), "a name kept a trailing blank");
    }
}

inline AImportContourInfo* Import(AContourLayer& layer, const std::string& text, int paste) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    ARealRect extent(0.0, 0.0, -1.0, -1.0);
    return layer.ImportContours(in, extent, paste, 0);
}

// One input imported, checked and undone.
inline void ImportAndCheck(const std::string& text) {
    AContourLayer& layer = *TheProject().layer;
    const std::vector<ARealPoint> before = Shape(layer);
    const int paste = text.size() % 2 == 0 ? 0 : 1;
    AImportContourInfo* record = nullptr;
    ERR_Clear();
    try {
        record = Import(layer, text, paste);
    } catch (const kit::Failure& failure) {
        Check(failure.Record().code == AImportContourInfo::kErrorCode, "a refused text raised another code");
        fuzzsupport::EndError();
        Check(Shape(layer) == before, "a refused text changed the layer");
        return;
    }
    std::unique_ptr<AImportContourInfo> own(record);
    CheckMade(*record);
    // What was made is written and read back the same.
    layer.EnsureContourFamily().DeselectAll(&layer, 0);
    for (int i = 0; i < record->CreatedCount(); ++i) {
        layer.EnsureContourFamily().SelectPart(&layer, PartOfObject(record->CreatedAt(i)), 0);
    }
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(17);
    layer.WriteExport(out, 0, 1, 0);
    std::vector<std::vector<ARealPoint>> made;
    for (int i = 0; i < record->CreatedCount(); ++i) {
        const APolygon& polygon = record->CreatedAt(i)->GetPolygon();
        made.emplace_back();
        for (int j = 0; j < polygon.VertexCount(); ++j) made.back().push_back(polygon.GetVertex(j));
    }
    record->Undo();
    Check(Shape(layer) == before, "undoing an import left the layer changed");
    if (record->CreatedCount() > 0) {
        std::unique_ptr<AImportContourInfo> again(Import(layer, out.str(), 0));
        // The text lists the contours in the family's order.
        std::vector<std::vector<ARealPoint>> read;
        for (int i = 0; i < again->CreatedCount(); ++i) {
            const APolygon& polygon = again->CreatedAt(i)->GetPolygon();
            read.emplace_back();
            for (int j = 0; j < polygon.VertexCount(); ++j) read.back().push_back(polygon.GetVertex(j));
        }
        const auto order = [](const std::vector<ARealPoint>& a, const std::vector<ARealPoint>& b) {
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                [](const ARealPoint& p, const ARealPoint& q) {
                                                    return p.x < q.x || (p.x == q.x && p.y < q.y);
                                                });
        };
        std::sort(read.begin(), read.end(), order);
        std::sort(made.begin(), made.end(), order);
        Check(read == made, "written contours read back as others");
        again->Undo();
    }
    ERR_Clear();
}

}  // namespace contourfuzz
