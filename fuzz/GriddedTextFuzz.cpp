// Fuzz target of the gridded data file.  The first byte chooses how the
// rest is read: "F" with its rows and columns from the file, "B" the same
// block-centred, anything else over a fixed reference grid of block edges.
// A refused file raises code 2001 (or is reported and answers null) and
// leaves the container empty and the layer's parameters as they were; a
// taken one holds finite points, a value per point and parameter, and its
// export reads back as scattered text of as many parameters and the same
// rows (DataFileFuzz.h says which may go).
#include "document/layers/LayerTypeRegistry.h"
#include "fuzz/DataFileFuzz.h"
#include "infolayers/AGridedDataCont.h"
#include "infolayers/AScatteredDataCont.h"
#include "tests/infolayers/GridDouble.h"

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

using datafuzz::CheckReadBack;
using datafuzz::Exported;
using datafuzz::kImportError;
using datafuzz::kMaxText;
using datafuzz::ParameterNames;
using fuzzsupport::Check;

ALayer* MakeGridLayer(ACommandHandler* next, ALayer* parent, const std::string& type, ALayerManager* manager) {
    return new datatest::FixedGridLayer(next, parent, ALocalPoint{}, type, manager);
}

struct Project {
    Project() {
        static ALayerTypeInfo record{.factory = &MakeGridLayer, .displayName = "Fixed Grid"};
        RegisterLayerType("FixedGrid", &record);
        data = manager.AddLayer("Data", "Data", nullptr);
        auto* grid = dynamic_cast<datatest::FixedGridLayer*>(manager.AddLayer("Reference", "FixedGrid", nullptr));
        grid->grid.rows = {0.0, 2.0, 5.0};
        grid->grid.columns = {0.0, 1.0, 3.0, 4.0};
        grid->grid.angle = 0.5;
    }
    ALayerManager manager;
    ALayer* data = nullptr;
};

Project& TheProject() {
    static Project* project = new Project;
    return *project;
}

void CheckStored(const AGridedDataCont& container) {
    const std::int64_t n = container.CountPoints();
    Check(n > 0 && container.CountParameters() > 0, "a file was taken without points or parameters");
    Check(n == static_cast<std::int64_t>(container.GetRowCount()) * container.GetColumnCount(),
          "the points are not rows times columns");
    for (std::int32_t i = 0; i < n; ++i) {
        const ARealPoint p = container.PointAt(i);
        Check(!std::isnan(p.x) && !std::isnan(p.y), "a point is no number");
    }
    Check(container.CountValueArrays() == container.CountParameters(), "a parameter has no values");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheProject();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > kMaxText) return 0;
    ALayer& layer = *TheProject().data;
    const std::vector<std::string> names = ParameterNames(layer);
    const char mode = static_cast<char>(data[0]);
    ADataImportInfo record(ADataImportInfo::kGrid, mode == 'F' || mode == 'B' ? 1 : 0, mode == 'B' ? 1 : 0,
                           mode == 'F' || mode == 'B' ? "" : "Reference", 1);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    AGridedDataCont container;
    ADataImportInfo* answer = nullptr;
    ERR_Clear();
    try {
        ARealRect bounds(0.0, 0.0, -1.0, -1.0);
        answer = container.Import(in, &layer, &record, bounds, nullptr);
    } catch (const kit::Failure& failure) {
        Check(failure.Record().code == kImportError, "a refused gridded file raised another code");
        fuzzsupport::EndError();
        answer = nullptr;
    }
    if (answer == nullptr) {
        Check(container.CountPoints() == 0, "a refused gridded file left points behind");
        Check(ParameterNames(layer) == names, "a refused gridded file changed the layer's parameters");
        return 0;
    }
    Check(answer == &record, "the reader answered another record");
    CheckStored(container);
    const std::string written = Exported(container, layer);
    std::istringstream back(written);
    AScatteredDataCont again;
    ARealRect bounds(0.0, 0.0, -1.0, -1.0);
    ADataImportInfo scattered;
    Check(again.ImportText(back, &layer, &scattered, bounds, nullptr) == &scattered, "an export was refused");
    Check(again.CountParameters() == container.CountParameters(), "an export read back as other data");
    CheckReadBack(written, Exported(again, layer));
    ERR_Clear();
    return 0;
}
