// Fuzz target of the binary object stream: a project file with any mix of
// records (values of every handler, points, rectangles, polygons,
// transforms, topology handlers and expressions, embedded and by reference,
// in either sub-mode; by reference any object the program saves, grids
// among them).
//
// After the header each record starts with one character naming its kind
// (see ReadRecord).  The target checks what the stream promises:
// - a refused stream fails with "Bad file format." and nothing else;
// - the records read before a refusal survive a write and a read back: the
//   second write gives the bytes of the first;
// - what was read is safe for the geometry and the evaluation that use it.
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AFileStream.h"
#include "framework/base/GeneralValue.h"
#include "fuzz/FuzzSupport.h"
#include "geometry/APolygon.h"
#include "geometry/ARealRect.h"
#include "geometry/ARealSegment.h"
#include "geometry/ATopologyHandler.h"
#include "geometry/AXformMatrix.h"
#include "grid/AGraphicGrid.h"
#include "tests/framework/base/MemoryFile.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

using fuzzsupport::Check;

namespace {

struct ValueRecord {
    ADataHandler* handler = nullptr;
    GeneralValue value;
};
struct Mode {
    char binary = 0;
};
struct ObjectRef {
    XSaveable* object = nullptr;
};

using Record = std::variant<Mode, ValueRecord, ARealPoint, ARealRect, APolygon, AXformMatrix, AHomogeneousPoint,
                            std::unique_ptr<ATopologyHandler>, std::unique_ptr<AExpression>, ObjectRef,
                            std::string>;

// The objects read by reference; a reference back to an object read before
// answers the same object, so each is deleted once.
class Owned {
public:
    ~Owned() {
        for (XSaveable* object : objects_) delete object;
    }
    void Keep(XSaveable* object) {
        if (object != nullptr) objects_.insert(object);
    }

private:
    std::set<XSaveable*> objects_;
};

char KindOf(const Record& record) {
    static const char kinds[] = "mvPRpxhteos";
    return kinds[record.index()];
}

bool ReadRecord(AStream& stream, char kind, std::vector<Record>& records, Owned& owned) {
    switch (kind) {
        case 'm': {
            Mode mode;
            stream.ReadChar(mode.binary);
            stream.SetBinary(mode.binary == 'B' ? 1 : 0);
            records.emplace_back(mode);
            return true;
        }
        case 'v': {
            ValueRecord record;
            ReadHandlerCode(stream, record.handler);
            Check(record.handler != nullptr, "a handler code read as no handler");
            record.handler->ReadValue(stream, record.value);
            records.emplace_back(std::move(record));
            return true;
        }
        case 'P': {
            ARealPoint point;
            ReadRealPoint(stream, point);
            records.emplace_back(point);
            return true;
        }
        case 'R': {
            ARealRect rect;
            ReadRealRect(stream, rect);
            records.emplace_back(rect);
            return true;
        }
        case 'p': {
            APolygon polygon;
            ReadPolygon(stream, polygon);
            records.emplace_back(std::move(polygon));
            return true;
        }
        case 'x': {
            AXformMatrix matrix;
            ReadXformMatrix(stream, matrix);
            records.emplace_back(matrix);
            return true;
        }
        case 'h': {
            AHomogeneousPoint point;
            ReadHomogeneousPoint(stream, point);
            records.emplace_back(point);
            return true;
        }
        case 't': {
            auto handler = std::make_unique<ATopologyHandler>();
            ReadObject(stream, *handler);
            records.emplace_back(std::move(handler));
            return true;
        }
        case 'e': {
            auto expression = std::make_unique<AExpression>();
            ReadObject(stream, *expression);
            records.emplace_back(std::move(expression));
            return true;
        }
        case 'o': {
            XSaveable* object = nullptr;
            try {
                ReadObjectRef(stream, object);
            } catch (...) {
                owned.Keep(object);
                throw;
            }
            // Kept here, so that a later refusal does not free it too; an
            // object that another object of the stream owns already (the
            // extra data of a picture object) is that owner's to free.
            if (stream.ClaimObject(object)) owned.Keep(object);
            records.emplace_back(ObjectRef{object});
            return true;
        }
        case 's': {
            std::string text;
            stream.ReadString(text);
            records.emplace_back(std::move(text));
            return true;
        }
        default:
            return false;
    }
}

void WriteRecord(AStream& stream, Record& record) {
    stream.WriteChar(KindOf(record));
    std::visit(
        [&stream](auto& r) {
            using T = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<T, Mode>) {
                stream.WriteChar(r.binary);
                stream.SetBinary(r.binary == 'B' ? 1 : 0);
            } else if constexpr (std::is_same_v<T, ValueRecord>) {
                WriteHandlerCode(stream, r.handler);
                r.handler->WriteValue(stream, r.value);
            } else if constexpr (std::is_same_v<T, ARealPoint>) {
                WriteRealPoint(stream, r);
            } else if constexpr (std::is_same_v<T, ARealRect>) {
                WriteRealRect(stream, r);
            } else if constexpr (std::is_same_v<T, APolygon>) {
                WritePolygon(stream, r);
            } else if constexpr (std::is_same_v<T, AXformMatrix>) {
                WriteXformMatrix(stream, r);
            } else if constexpr (std::is_same_v<T, AHomogeneousPoint>) {
                WriteHomogeneousPoint(stream, r);
            } else if constexpr (std::is_same_v<T, ObjectRef>) {
                WriteObjectRef(stream, r.object);
            } else if constexpr (std::is_same_v<T, std::string>) {
                stream.WriteString(r);
            } else {
                WriteObject(stream, *r);
            }
        },
        record);
}

// Reads records until the stream ends or refuses; the refusal must be a bad
// file format.  Answers whether the whole stream was read.
bool ReadAll(MemoryFile& file, std::vector<Record>& records, Owned& owned) {
    ERR_Clear();
    try {
        AFileStream stream(file, AStream::kReadMode);
        while (static_cast<std::size_t>(file.position) < file.bytes.size()) {
            char kind = 0;
            stream.ReadChar(kind);
            if (!ReadRecord(stream, kind, records, owned)) return false;
        }
        return true;
    } catch (const kit::Failure& failure) {
        fuzzsupport::CheckBadFormat(failure);
        fuzzsupport::EndError();
        return false;
    }
}

std::string WriteAll(std::vector<Record>& records) {
    MemoryFile file;
    AFileStream stream(file, AStream::kWriteMode);
    for (Record& record : records) WriteRecord(stream, record);
    stream.Flush();
    return file.bytes;
}

// What the grid layer asks of a grid it read: blocks under points, their
// geometry and marks, and a line added and taken out again (which re-keys
// every table there and back).
void UseGrid(AGraphicGrid& grid) {
    const std::int32_t columns = grid.NumColumns();
    const std::int32_t rows = grid.NumRows();
    const ABlockKey middle = grid.BlockAtPoint(grid.GetExtent().Center());
    if (columns > 0) Check(middle.Column() >= 1 && middle.Column() <= columns, "a point's block lies beyond the grid");
    if (rows > 0) Check(middle.Row() >= 1 && middle.Row() <= rows, "a point's block lies beyond the grid");
    for (const ABlockKey key : {middle, ABlockKey(1, 1), ABlockKey(columns, rows), ABlockKey(columns + 1, 0)}) {
        (void)grid.GetBlockCentre(key);
        (void)grid.GetBlockRect(key);
        (void)grid.BlockOnBoundary(key);
        (void)grid.GetBlockIcon(key);
        (void)grid.IsBlockSelected(key);
    }
    constexpr std::int64_t kFewBlocks = 10000;
    if (static_cast<std::int64_t>(columns) * rows <= kFewBlocks) (void)grid.GetActiveArea();
    if (grid.CountColumnLines() >= 2) {
        const double between = (grid.GetColumnLine(0) + grid.GetColumnLine(1)) / 2.0;
        const std::int32_t at = grid.AddColumnLine(nullptr, between, 0);
        if (at < grid.CountColumnLines() - 1) grid.RemoveColumnLine(at);
    }
}

// What the program does with what it read.
void Use(const std::vector<Record>& records) {
    const APolygon* previous = nullptr;
    for (const Record& record : records) {
        if (const auto* polygon = std::get_if<APolygon>(&record)) {
            for (int i = 0; i < polygon->VertexCount(); ++i) {
                const ARealPoint v = polygon->GetVertex(i);
                Check(std::isfinite(v.x) && std::isfinite(v.y), "a polygon read with a non-finite vertex");
            }
            (void)polygon->Area();
            (void)polygon->IsSimple();
            (void)polygon->Bounds();
            (void)polygon->ClassifyPoint(polygon->InteriorPoint());
            ASortedBlock indices;
            // A length that overflows to infinity asks for an infinite spacing.
            polygon->SampleIndices(indices, polygon->Length() / 16);
            // Empty polygons answer as disjoint everywhere.
            if (previous != nullptr) {
                (void)polygon->RelationTo(*previous);
                (void)previous->RelationTo(*polygon);
                (void)polygon->ClassifyPolygon(*previous);
                (void)polygon->IntersectionArea(*previous);
                (void)polygon->LengthInside(*previous);
                if (previous->VertexCount() > 1)
                    (void)polygon->ClassifySegment(ARealSegment(previous->GetVertex(0), previous->GetVertex(1)));
            }
            previous = polygon;
        } else if (const auto* handler = std::get_if<std::unique_ptr<ATopologyHandler>>(&record)) {
            const ATopologyHandler& topology = **handler;
            for (std::int32_t t = 0; t < topology.TriangleCount(); ++t)
                for (std::int32_t k = 0; k < 3; ++k) {
                    const std::int32_t around = topology.TrianglesAroundVertex(t, k);
                    Check(around >= 0 && around <= topology.TriangleCount(),
                          "a node's list of triangles is longer than the triangles");
                    if (around > 0) (void)topology.NthTriangleAroundVertex(t, k, around - 1);
                    (void)topology.VertexPoint(topology.TriangleVertex(t, k));
                }
        } else if (const auto* reference = std::get_if<ObjectRef>(&record)) {
            if (auto* grid = dynamic_cast<AGraphicGrid*>(reference->object)) UseGrid(*grid);
        } else if (const auto* expression = std::get_if<std::unique_ptr<AExpression>>(&record)) {
            AEvaluateContext context;
            GeneralValue result;
            (*expression)->Evaluate(context, result);
            ERR_Clear();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Owned owned;
    std::vector<Record> records;
    MemoryFile input(std::string(reinterpret_cast<const char*>(data), size));
    ReadAll(input, records, owned);
    Use(records);

    const std::string first = WriteAll(records);
    Owned ownedAgain;
    std::vector<Record> again;
    MemoryFile written(first);
    Check(ReadAll(written, again, ownedAgain), "a written stream was refused when read back");
    Check(again.size() == records.size(), "a written stream read back to another record count");
    for (std::size_t i = 0; i < records.size(); ++i)
        Check(KindOf(again[i]) == KindOf(records[i]), "a record read back as another kind");
    Check(WriteAll(again) == first, "a stream read back writes other bytes");
    return 0;
}
