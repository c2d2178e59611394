// Fuzz target of the DBF table reader: the input read as a table whose every
// field is chosen, record after record, as "Import Shapefile..." reads it.
// The target checks:
// - a header that is taken lays every field inside the record;
// - every value converts to one of the four host types, or the table stops
//   at the field it cannot convert;
// - no more records are read than the file holds.
#include "fuzz/FuzzSupport.h"
#include "plugins/polyport/DbfTable.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using fuzzsupport::Check;

namespace {

constexpr std::size_t kMaxInput = 1 << 16;

std::string Path() {
    static const std::string path = [] {
        std::string pattern = "/tmp/velmo-fuzz-dbf-XXXXXX";
        Check(mkdtemp(pattern.data()) != nullptr, "no temporary folder");
        return pattern + "/t.dbf";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    FILE* file = std::fopen(Path().c_str(), "wb");
    Check(file != nullptr, "temporary file");
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);

    ShapeStream in;
    if (!in.OpenForReading(Path())) return 0;
    DbfTable table;
    if (!table.ReadHeader(in)) {
        Check(!in.IsGood(), "a refused header left the stream going");
        return 0;
    }
    for (const DbfField& field : table.Fields()) {
        Check(field.length > 0 && field.offset >= 0 && field.offset + field.length <= table.RecordLength() - 1,
              "a field outside the record");
    }
    for (std::size_t i = 0; i < table.Fields().size(); ++i) table.MarkChosen(i);
    Check(table.ChosenCount() == static_cast<std::int32_t>(table.Fields().size()), "chosen count");
    std::int64_t records = 0;
    std::vector<std::int32_t> types;
    std::vector<const void*> words;
    while (table.ReadNextRecord(in)) {
        ++records;
        Check(records * table.RecordLength() <= static_cast<std::int64_t>(size), "more records than the file holds");
        if (!table.ReadChosenValues(in, types, words)) {
            Check(!in.IsGood(), "a failed conversion left the stream going");
            break;
        }
        for (std::size_t i = 0; i < types.size(); ++i) {
            Check(types[i] == 16 || types[i] == 32 || types[i] == 48 || types[i] == 4160, "an unknown value type");
            Check(words[i] != nullptr, "a value without its word");
        }
    }
    return 0;
}
