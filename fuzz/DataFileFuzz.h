// What the fuzz targets of the data files share: a project with a data
// layer and a small mesh layer, and the checks every reader must keep:
// - a file it refuses raises code 2001 (or is reported and answers null)
//   and leaves the layer's parameters and a fresh container as they were;
// - a file it takes stores triangles over its own points only, finite
//   points, a value per point and parameter, and its export reads back as
//   scattered text to the same parameters and the same rows: each point
//   with its values, in the order the reader sorts them, but for points
//   that the export's 15 significant digits make one (one of them stays,
//   with its own values).  Points are compared as numbers: 0 and -0 are
//   the same place, whichever of the two the kept row writes.
#pragma once

#include "document/layers/ALayerManager.h"
#include "fuzz/FuzzSupport.h"
#include "infolayers/ADataImportInfo.h"
#include "infolayers/AScatteredDataCont.h"
#include "meshlayers/AGraphicTriElement.h"
#include "meshlayers/AGraphicQuadElement.h"
#include "meshlayers/AMeshLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <locale>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace datafuzz {

using fuzzsupport::Check;

constexpr std::size_t kMaxText = 16384;
constexpr std::int32_t kImportError = 2001;

struct Project {
    Project() {
        data = manager.AddLayer("Data", "Data", nullptr);
        auto* mesh = dynamic_cast<AMeshLayer*>(manager.AddLayer("Reference", "QuadMesh", nullptr));
        // A quadrilateral and a triangle over five nodes.
        auto* a = new AGraphicNode(ARealPoint(0.0, 0.0));
        auto* b = new AGraphicNode(ARealPoint(1.0, 0.0));
        auto* c = new AGraphicNode(ARealPoint(1.0, 1.0));
        auto* d = new AGraphicNode(ARealPoint(0.0, 1.0));
        auto* e = new AGraphicNode(ARealPoint(2.0, 0.0));
        mesh->GetGraphicMesh().AddElement(new AGraphicQuadElement(a, b, c, d));
        mesh->GetGraphicMesh().AddElement(new AGraphicTriElement(b, e, c));
    }
    ALayerManager manager;
    ALayer* data = nullptr;
};

inline Project& TheProject() {
    static Project* project = new Project;
    return *project;
}

inline std::vector<std::string> ParameterNames(ALayer& layer) {
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < layer.CountParameters(ALayer::kAllParameters); ++i) {
        std::string name;
        layer.GetParameterName(name, ALayer::kAllParameters, i);
        names.push_back(name);
    }
    return names;
}

inline void CheckStored(const AScatteredDataCont& container) {
    const std::int32_t n = container.CountPoints();
    Check(n > 0 && container.CountParameters() > 0, "a file was taken without points or parameters");
    for (std::int32_t i = 0; i < n; ++i) {
        const ARealPoint p = container.PointAt(i);
        Check(std::isfinite(p.x) && std::isfinite(p.y), "a point is not finite");
    }
    for (std::int32_t t = 0; t < container.CountTriangles(); ++t) {
        for (int k = 0; k < 3; ++k) {
            const std::int32_t corner = container.TriangleCorner(t, k);
            Check(corner >= 0 && corner < n, "a triangle corner lies outside the points");
        }
    }
    Check(container.CountValueArrays() == container.CountParameters(), "a parameter has no values");
}

// The rows of an export after its counts line, sorted; a row's point is
// its text up to the second tab.
inline std::vector<std::string> SortedRows(const std::string& text) {
    std::vector<std::string> rows;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        if (!line.empty()) rows.push_back(line);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The point a row starts with, as numbers; a zero of either sign is 0.
inline std::pair<double, double> PointOf(const std::string& row) {
    std::istringstream in(row);
    in.imbue(std::locale::classic());
    double x = 0.0, y = 0.0;
    in >> x >> y;
    return {x + 0.0, y + 0.0};
}

inline std::string Exported(ADataContainer& container, ALayer& layer) {
    std::ostringstream out;
    container.Export(out, &layer);
    return out.str();
}

// What the export of the data read back holds against the export it was
// read from: every row it holds was written, and every finite point
// written is held.
inline void CheckReadBack(const std::string& written, const std::string& readBack) {
    const std::vector<std::string> before = SortedRows(written);
    const std::vector<std::string> after = SortedRows(readBack);
    Check(std::includes(before.begin(), before.end(), after.begin(), after.end()),
          "an export read back holds a row that was not written");
    std::set<std::pair<double, double>> points;
    for (const std::string& row : after) points.insert(PointOf(row));
    for (const std::string& row : before) {
        std::istringstream in(row);
        in.imbue(std::locale::classic());
        double x = 0.0, y = 0.0;
        if (!(in >> x >> y) || !std::isfinite(x) || !std::isfinite(y)) continue;
        Check(points.count(PointOf(row)) == 1, "an export read back lost a point");
    }
}

// Reads the text with the reader; checks what it did either way.
inline void Run(const std::uint8_t* bytes, std::size_t size,
                const std::function<ADataImportInfo*(AScatteredDataCont&, std::istream&, ADataImportInfo&)>& read) {
    if (size > kMaxText) return;
    ALayer& layer = *TheProject().data;
    const std::vector<std::string> names = ParameterNames(layer);
    std::istringstream in(std::string(reinterpret_cast<const char*>(bytes), size));
    AScatteredDataCont container;
    ADataImportInfo record;
    ADataImportInfo* answer = nullptr;
    ERR_Clear();
    try {
        answer = read(container, in, record);
    } catch (const kit::Failure& failure) {
        Check(failure.Record().code == kImportError, "a refused data file raised another code");
        fuzzsupport::EndError();
        answer = nullptr;
    }
    if (answer == nullptr) {
        Check(container.CountPoints() == 0, "a refused data file left points behind");
        Check(ParameterNames(layer) == names, "a refused data file changed the layer's parameters");
        return;
    }
    Check(answer == &record, "a reader answered another record");
    CheckStored(container);
    const std::string written = Exported(container, layer);
    std::istringstream back(written);
    AScatteredDataCont again;
    ARealRect bounds(0.0, 0.0, -1.0, -1.0);
    Check(again.ImportText(back, &layer, &record, bounds, nullptr) == &record, "an export was refused");
    Check(again.CountPoints() <= container.CountPoints() && again.CountParameters() == container.CountParameters(),
          "an export read back as other data");
    CheckReadBack(written, Exported(again, layer));
    ERR_Clear();
}

}  // namespace datafuzz
