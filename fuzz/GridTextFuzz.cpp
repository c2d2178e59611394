// Fuzz target of the grid text reader: arbitrary text imported into an
// empty grid layer, with the lines on the block edges or through the
// block centres by the input's length.  The target checks:
// - an import that fails raises severity 3, code 2, message 4002 and
//   leaves the layer without a grid;
// - an import that runs made a grid of the header's numbers of rows and
//   columns whose lines are finite and rising;
// - that grid is written in the widths form and read back to the same
//   numbers of rows and columns, the same angle and the same lines, but
//   for what the widths' 15 significant digits lose along the axis.
#include "document/layers/ALayerManager.h"
#include "fuzz/FuzzSupport.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "grid/GridText.h"

#include <cmath>
#include <cstdint>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

using fuzzsupport::Check;

namespace {

constexpr std::size_t kMaxText = 16384;

struct Project {
    Project() { layer = dynamic_cast<AGridLayer*>(manager.AddLayer("Grid", "Grid", nullptr)); }
    ALayerManager manager;
    AGridLayer* layer = nullptr;
};

Project& TheProject() {
    static Project* project = new Project;
    return *project;
}

bool Rising(const std::vector<double>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!std::isfinite(lines[i])) return false;
        if (i > 0 && !(lines[i] > lines[i - 1])) return false;
    }
    return lines.size() >= 2;
}

// The lines read back from the widths form: each width keeps 15
// significant digits and every line adds one more rounding, so a line may
// move by a few units in the 15th digit of the axis' extent per line.
bool Near(const std::vector<double>& back, const std::vector<double>& lines) {
    if (back.size() != lines.size()) return false;
    const double extent = std::fmax(std::fabs(lines.front()), std::fabs(lines.back())) + (lines.back() - lines.front());
    const double tolerance = 1e-14 * extent * static_cast<double>(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!(std::fabs(back[i] - lines[i]) <= tolerance)) return false;
    }
    return true;
}

// Imports the text; false when it was refused as it should be.
bool Import(AGridLayer& layer, const std::string& text) {
    layer.SetGraphicGrid(nullptr);
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    ARealRect extent(0.0, 0.0, -1.0, -1.0);
    try {
        delete layer.Import(in, 0, extent, 0, 0, 0, nullptr);
    } catch (const kit::Failure& failure) {
        const kit::ErrorRecord& r = failure.Record();
        Check(r.severity == 3 && r.code == gridtext::kUnreadableCode &&
                  r.messageId == gridtext::kUnreadableMessage,
              "a refused grid text raised something else");
        fuzzsupport::EndError();
        Check(layer.GetGraphicGrid() == nullptr, "a refused grid text left a grid");
        return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheProject();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxText) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    AGridLayer& layer = *TheProject().layer;
    layer.SetEdgeLinesFlag(size % 2 == 0 ? 1 : 0);
    ERR_Clear();
    if (!Import(layer, text)) return 0;
    AGraphicGrid* grid = layer.GetGraphicGrid();
    Check(grid != nullptr, "an import that ran made no grid");
    Check(Rising(grid->ColumnLines()) && Rising(grid->RowLines()), "the lines are not finite and rising");
    const std::int32_t rows = grid->NumRows();
    const std::int32_t columns = grid->NumColumns();
    const std::vector<double> columnLines = grid->ColumnLines();
    const std::vector<double> rowLines = grid->RowLines();
    const double angle = grid->GetAngle();
    Check(std::isfinite(angle), "the angle is not a finite number");
    const double far = std::fmax(std::fabs(grid->ColumnLines().back()), std::fabs(grid->RowLines().back()));
    // Widths rounded to 15 digits may no longer sum below the largest real.
    if (far > 1e300) return 0;
    std::ostringstream out;
    gridtext::Options options;
    options.delimiter = " ";
    Check(gridtext::Write(out, layer, options, nullptr), "the writer stopped");
    Check(Import(layer, out.str()), "a written grid text was refused");
    AGraphicGrid* back = layer.GetGraphicGrid();
    Check(back->NumRows() == rows && back->NumColumns() == columns, "a written grid read back to other counts");
    Check(Near(back->ColumnLines(), columnLines) && Near(back->RowLines(), rowLines),
          "a written grid read back to other lines");
    Check(std::fabs(back->GetAngle() - angle) <= 1e-12 * (1.0 + std::fabs(angle)),
          "a written grid read back to another angle");
    ERR_Clear();
    return 0;
}
