// The attribute table of a shapefile set: a dBASE III file of fixed-width
// text records.  The writer collects one column per field, sizes the fields
// from their values and writes header, descriptors and records; the reader
// takes the header apart, lets the caller mark the chosen fields and
// converts their texts record by record.
#pragma once

#include "plugins/polyport/ShapeStream.h"
#include "plugins/polyport/TextEncoding.h"

#include <cstdint>
#include <string>
#include <vector>

// Value types of the host (pluginapi/PlugInInterface.h).
namespace dbfvalue {
constexpr std::int32_t kBoolean = 16;
constexpr std::int32_t kInteger = 32;
constexpr std::int32_t kReal = 48;
constexpr std::int32_t kText = 4160;
}  // namespace dbfvalue

struct DbfField {
    // Up to 10 characters.
    std::string name;
    char type = 'N';
    // Inside a record, after the deletion flag.
    std::int32_t offset = 0;
    std::int32_t length = 0;
    std::int32_t decimals = 0;
    bool chosen = false;

    // Writer: the host's value type and the column of values.
    std::int32_t valueType = 0;
    std::vector<std::int32_t> integers;  // booleans and integers
    std::vector<double> reals;
    std::vector<std::string> texts;
    // Rows without a value (NULL), one flag per row.
    std::vector<std::uint8_t> nulls;
    double smallest = 0.0;
    double largest = 0.0;
    bool ranged = false;  // smallest and largest hold a value
    std::size_t longest = 0;
    // Reader: the name as the file holds it.
    std::string rawName;
    // Reader: a field of whole numbers ("N" without decimals) that holds
    // one beyond 32 bits, or one written with a point or an exponent; such
    // values are read as reals.
    bool beyond32Bits = false;
};

// One converted value of the reader.
struct DbfValue {
    std::int32_t type = 0;
    std::int32_t integer = 0;
    double real = 0.0;
    std::string text;
    // The field holds no value (NULL): "*" or blanks in a number, "?" or a
    // blank in a logical field, zeros or blanks in a date.
    bool null = false;
    // A number field whose text gives no finite number ("1e400", "inf",
    // "nan", no number at all): NULL as well, its text in `text`.
    bool unreadable = false;
    // The value word the host reads: the integer's or real's address, or the
    // text itself.
    const void* Word() const;
};

class DbfTable {
public:
    // The longest "C" field written; dBASE readers take the length from one
    // byte.
    static constexpr std::int32_t kLongestText = 254;

    // --- Writing ---
    // A field for the host value type under the parameter's name, made unique
    // among the earlier fields; false for a type the table cannot hold.
    bool AddField(const std::string& parameterName, std::int32_t valueType);
    // The field "ID" of a table without chosen parameters: 0 in every row.
    void AddIdField();
    // The next row's value of field i: address of an int32_t (boolean,
    // integer), of a double (real) or a NUL-ended UTF-8 text.
    void AppendValue(std::size_t i, const void* word);
    // The next row of field i holds no value: written as NULL ("*" in a
    // number, "?" in a logical field, blanks in a text).
    void AppendNull(std::size_t i);
    // One more row of the ID field.
    void AppendIdRow();
    // Lengths, decimals, offsets and the record length from the columns.  A
    // text column of dates alone ("YYYYMMDD"; an empty text for none)
    // becomes a date field, a real column of whole numbers reaching beyond
    // 32 bits (and within 64) a field of whole numbers.  A real column is
    // 18 wide, or 24 when its largest value or a value whose digits its
    // decimals would lose needs it; a column that holds values in exponent
    // form even so is of type "F".
    void SizeFields();
    // Header and descriptors, dated; then the records and the end byte.
    void WriteHeader(ShapeStream& out, int year, int month, int day) const;
    void WriteRecords(ShapeStream& out) const;
    // The header's fields as unique dBASE names: the name cut to 10 bytes
    // (never inside a character), trailing digits counted up while it meets
    // an earlier name in any letter case.
    static std::string UniqueFieldName(const std::string& name, const std::vector<DbfField>& earlier);
    // The text of one value in exactly the field's length.
    static std::string FormatInteger(std::int64_t value, std::int32_t length);
    // A real in fixed decimals (fewer when the integer part leaves no room
    // for them) where that reads back as the value or keeps its first 15
    // digits; else in exponent form, the shortest that reads back as the
    // value ("1.5e-12"), or as many digits as the length holds.
    static std::string FormatReal(double value, std::int32_t length, std::int32_t decimals);
    // Whether FormatReal writes the value in fixed decimals.
    static bool WritesFixed(double value, std::int32_t length, std::int32_t decimals);

    // --- Reading ---
    // Header and descriptors; the stream is left at the first record.  False
    // (and the stream stopped) for a table that cannot be read safely or
    // would be read shifted: a header length that is not where the
    // descriptors end (but for the zero bytes some writers pad it with, and
    // Visual FoxPro's 263-byte link), a record length other than the
    // deletion flag and the fields, a field that leaves the record.
    bool ReadHeader(ShapeStream& in);
    // The language driver byte of the header read.
    std::uint8_t LanguageDriver() const { return languageDriver_; }
    // The encoding of the table's texts: its field names and text values
    // are turned into UTF-8 from it (see textencoding::ToUtf8).
    void SetEncoding(const textencoding::Encoding& encoding);
    void MarkChosen(std::size_t i);
    std::int32_t ChosenCount() const { return chosen_; }
    // The next record, deleted or not (RowDeleted says which); false when
    // no record could be read: the header's records are read, the file
    // ended, or a record does not begin with a deletion flag (a blank or
    // "*") and so is out of step.  Record i belongs to shape i of its set
    // whether deleted or not.
    bool ReadNextRow(ShapeStream& in);
    // Whether the row just read is marked deleted ("*").
    bool RowDeleted() const { return rowDeleted_; }
    // The next record that is not deleted (ReadNextRow, skipping deleted
    // records).
    bool ReadNextRecord(ShapeStream& in);
    // Field i of the current record; false for a type letter it cannot
    // convert.  A number with a point or an exponent is read as written;
    // plain digits of a field with decimals take the point before its last
    // decimals.  In a field without decimals a number beyond 32 bits, or
    // written with a point or an exponent, comes as a real.  A number text
    // that gives no finite number is NULL and marked unreadable.
    bool ReadValue(std::size_t i, DbfValue& value) const;
    // The chosen fields of the current record in field order: their value
    // types and value words (valid until the next record).  A field that
    // cannot be converted stops the stream.
    bool ReadChosenValues(ShapeStream& in, std::vector<std::int32_t>& types, std::vector<const void*>& words);
    // The field list's type label: "[Char]", "[Number - Real]" ...
    static const char* TypeLabel(const DbfField& field);
    // Notes that field i of the current record could not be converted.
    void NoteUnreadable(std::size_t i);
    // What made the header or a record unreadable, or ended the records, as
    // a sentence about "the table"; empty while nothing did.
    const std::string& Fault() const { return fault_; }

    const std::vector<DbfField>& Fields() const { return fields_; }
    std::vector<DbfField>& Fields() { return fields_; }
    std::int32_t RecordCount() const { return recordCount_; }
    // The records the file holds whole after its header, at most the
    // header's count (known once the header is read).
    std::int32_t RowsHeld() const { return rowsHeld_; }
    std::int32_t RowCount() const { return rows_; }
    std::int32_t HeaderLength() const { return headerLength_; }
    std::int32_t RecordLength() const { return recordLength_; }

private:
    // Whether the header length is where the records begin, the
    // descriptors' terminator being the byte before `descriptorsEnd`.
    bool HeaderEndsAt(ShapeStream& in, std::int64_t descriptorsEnd) const;

    std::vector<DbfField> fields_;
    std::int32_t rows_ = 0;
    std::int32_t recordCount_ = 0;
    std::int32_t headerLength_ = 0;
    std::int32_t recordLength_ = 0;
    std::int32_t chosen_ = 0;
    std::uint8_t version_ = 0;
    std::uint8_t languageDriver_ = 0;
    // Records read or skipped so far.
    std::int32_t recordsRead_ = 0;
    std::int32_t rowsHeld_ = 0;
    bool rowDeleted_ = false;
    std::string fault_;
    textencoding::Encoding encoding_;
    std::vector<char> record_;
    std::vector<DbfValue> values_;
};
