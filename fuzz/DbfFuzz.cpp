// Fuzz target of the DBF table reader: the input read as a table whose every
// field is chosen, record after record, as "Import Shapefile..." reads it.
// The target checks:
// - a header that is taken lays every field inside the record;
// - every value converts to one of the four host types, or the table stops
//   at the field it cannot convert;
// - no more records are read than the file holds;
// - a table read whole, written back by the export's writer, reads again
//   to fields of the same value types and records of the same values:
//   integers, logicals and NULLs exactly, reals to the 16 significant
//   digits the writer gives them.  What the writer legitimately changes:
//   a non-finite real is written as NULL; a text ends at a NUL byte, keeps
//   at most 254 bytes (never cut inside a character) and, like every text
//   read, loses its outer blanks, so that an empty text and a NULL one,
//   and a date written as text, read back alike.
#include "fuzz/FuzzSupport.h"
#include "plugins/polyport/DbfTable.h"

#include <unistd.h>

#include <cmath>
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

using Row = std::vector<DbfValue>;

std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The text the writer keeps of a value, as the reader gives it back.
std::string WrittenText(const DbfValue& value) { return value.null ? "" : Trim(value.text.c_str()); }

void CheckSameValue(const DbfValue& read, const DbfValue& back, double largest) {
    switch (read.type) {
        case dbfvalue::kText: {
            // A text longer than the field may hold loses at most its last
            // character, cut, and the blanks before it.
            const std::string expected = WrittenText(read);
            const auto longest = static_cast<std::size_t>(DbfTable::kLongestText);
            Check(back.text == expected ||
                      (expected.size() > longest && expected.starts_with(back.text) &&
                       back.text.size() >= Trim(expected.substr(0, longest - 3)).size()),
                  "a text read back changed");
            break;
        }
        case dbfvalue::kBoolean:
        case dbfvalue::kInteger:
            Check(back.null == read.null, "a NULL read back as a value, or a value as NULL");
            if (!read.null) Check(back.integer == read.integer, "an integer or a logical read back changed");
            break;
        default: {
            const bool written = !read.null && std::isfinite(read.real);
            Check(back.null == !written, "a real read back as NULL, or NULL as a real");
            if (written) {
                Check(std::fabs(back.real - read.real) <= 1e-14 * std::fmax(1.0, largest),
                      "a real read back changed");
            }
            break;
        }
    }
}

// A field of whole numbers that holds a real in any record is imported as
// a field of reals, its whole numbers with it (as the import widens them).
std::vector<Row> Widened(std::vector<Row> rows) {
    for (std::size_t i = 0; !rows.empty() && i < rows.front().size(); ++i) {
        bool real = false;
        bool integer = false;
        for (const Row& row : rows) {
            real = real || row[i].type == dbfvalue::kReal;
            integer = integer || row[i].type == dbfvalue::kInteger;
        }
        if (!real || !integer) continue;
        for (Row& row : rows) {
            if (row[i].type != dbfvalue::kInteger) continue;
            row[i].type = dbfvalue::kReal;
            row[i].real = row[i].integer;
        }
    }
    return rows;
}

// The records read, written by the export's writer and read again.
void CheckWrittenBack(const DbfTable& table, const std::vector<Row>& read) {
    if (read.empty()) return;
    const std::vector<Row> rows = Widened(read);
    DbfTable writer;
    std::vector<double> largest(table.Fields().size(), 0.0);
    for (std::size_t i = 0; i < table.Fields().size(); ++i) {
        Check(writer.AddField(table.Fields()[i].name, rows.front()[i].type), "a value type the writer lacks");
    }
    for (const Row& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            Check(row[i].type == rows.front()[i].type, "a field changed its value type between records");
            if (row[i].null) {
                writer.AppendNull(i);
            } else {
                writer.AppendValue(i, row[i].Word());
                if (row[i].type == dbfvalue::kReal && std::isfinite(row[i].real)) {
                    largest[i] = std::fmax(largest[i], std::fabs(row[i].real));
                }
            }
        }
    }
    writer.SizeFields();
    // Too wide for the header's 16-bit lengths: the export refuses it.
    if (writer.RecordLength() > UINT16_MAX || writer.HeaderLength() > UINT16_MAX) return;
    const std::string path = Path() + ".back.dbf";
    {
        ShapeStream out;
        Check(out.OpenForWriting(path), "temporary file");
        writer.WriteHeader(out, 2024, 1, 1);
        writer.WriteRecords(out);
        Check(out.IsGood(), "a written table failed");
        out.Close();
    }
    ShapeStream in;
    Check(in.OpenForReading(path), "a written table could not be opened");
    DbfTable back;
    Check(back.ReadHeader(in) && back.Fields().size() == table.Fields().size(), "a written table read back badly");
    Check(back.RecordCount() == static_cast<std::int32_t>(rows.size()), "a written table holds other records");
    DbfValue value;
    for (const Row& row : rows) {
        Check(back.ReadNextRecord(in), "a written record could not be read");
        for (std::size_t i = 0; i < row.size(); ++i) {
            Check(back.ReadValue(i, value), "a written value could not be read");
            Check(value.type == row[i].type, "a field read back as another value type");
            CheckSameValue(row[i], value, largest[i]);
        }
    }
    Check(!back.ReadNextRecord(in), "a written table read back to more records");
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
    std::vector<Row> rows;
    bool whole = true;
    std::int64_t held = 0;
    while (table.ReadNextRow(in)) {
        Check(++held <= table.RowsHeld(), "more rows than the table holds whole");
        if (table.RowDeleted()) continue;
        ++records;
        Check(records * table.RecordLength() <= static_cast<std::int64_t>(size), "more records than the file holds");
        if (!table.ReadChosenValues(in, types, words)) {
            Check(!in.IsGood(), "a failed conversion left the stream going");
            whole = false;
            break;
        }
        for (std::size_t i = 0; i < types.size(); ++i) {
            Check(types[i] == 16 || types[i] == 32 || types[i] == 48 || types[i] == 4160, "an unknown value type");
            Check(words[i] != nullptr, "a value without its word");
        }
        Row& row = rows.emplace_back(table.Fields().size());
        for (std::size_t i = 0; i < row.size(); ++i) table.ReadValue(i, row[i]);
    }
    if (whole && !table.Fields().empty()) CheckWrittenBack(table, rows);
    return 0;
}
