#include "plugins/polyport/DbfTable.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <strings.h>

namespace {

constexpr std::uint8_t kVersion = 3;
constexpr std::uint8_t kHeaderEnd = 0x0D;
constexpr std::uint8_t kFileEnd = 0x1A;
// A real field is 18 wide; one whose values reach 16 digits before the
// point is 24 wide (the width GDAL gives reals), so that it keeps at least
// one decimal and reads back as a real, not as an integer.
constexpr std::int32_t kRealLength = 18;
constexpr std::int32_t kWideRealLength = 24;
constexpr std::size_t kNameLength = 10;
constexpr std::int32_t kDateLength = 8;
constexpr double kTwoTo63 = 9223372036854775808.0;

std::int32_t DecimalDigits(std::uint64_t value) {
    std::int32_t digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

// Digits of the integer part: beyond 2^64 the count comes from the
// logarithm.
std::int32_t IntegerDigits(double magnitude) {
    return magnitude < 1e19 ? DecimalDigits(static_cast<std::uint64_t>(magnitude))
                            : static_cast<std::int32_t>(std::floor(std::log10(magnitude))) + 1;
}

// Whether every value of a real column goes out in fixed decimals at the
// field's length and decimals (NULLs apart).
bool AllWrittenFixed(const DbfField& field) {
    for (std::size_t r = 0; r < field.reals.size(); ++r) {
        if (field.nulls[r] == 0 && !DbfTable::WritesFixed(field.reals[r], field.length, field.decimals)) return false;
    }
    return true;
}

// Whether every value of a real column is a whole number (NULLs apart).
bool HoldsWholeNumbersOnly(const DbfField& field) {
    for (std::size_t r = 0; r < field.reals.size(); ++r) {
        if (field.nulls[r] != 0) continue;
        const double v = field.reals[r];
        if (!std::isfinite(v) || std::trunc(v) != v) return false;
    }
    return true;
}

// A date as dBASE writes it: "YYYYMMDD".
bool IsDate(const std::string& text) {
    if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const int year = std::stoi(text.substr(0, 4));
    const int month = std::stoi(text.substr(4, 2));
    const int day = std::stoi(text.substr(6, 2));
    if (month < 1 || month > 12 || day < 1) return false;
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= (month == 2 && !leap ? 28 : kDays[month - 1]);
}

// Whether a text column holds dates and nothing else but empty texts (no
// date), at least one date: a date field.
bool HoldsDatesOnly(const DbfField& field) {
    bool any = false;
    for (const std::string& text : field.texts) {
        if (text.empty()) continue;
        if (!IsDate(text)) return false;
        any = true;
    }
    return any;
}

std::string Trimmed(const char* text, std::size_t n) {
    std::size_t first = 0;
    while (first < n && (text[first] == ' ' || text[first] == '\0')) ++first;
    std::size_t last = n;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\0')) --last;
    return std::string(text + first, last - first);
}

// A number's text as readers take it: an optional sign (a "+" too), a
// comma for the point (as dbfread reads it), an exponent, "inf" or "nan".
enum class NumberText { kFinite, kNotFinite, kNoNumber };

NumberText ReadNumber(const std::string& text, double& value) {
    value = 0.0;
    std::string t = text;
    std::replace(t.begin(), t.end(), ',', '.');
    const char* begin = t.c_str();
    const char* end = begin + t.size();
    if (*begin == '+') ++begin;
    // What Microsoft's C library writes for infinities and NaNs ("1.#INF",
    // "-1.#IND", "1.#QNAN"), which would read as their leading digit.
    if (t.find("#") != std::string::npos) return NumberText::kNotFinite;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error == std::errc()) return std::isfinite(value) ? NumberText::kFinite : NumberText::kNotFinite;
    if (error != std::errc::result_out_of_range) return NumberText::kNoNumber;
    // Beyond the doubles: infinity (GDAL and dbfread read "1e400" so), or
    // below their smallest, zero.
    const bool negative = *begin == '-';
    long double wide = 0.0L;
    const auto [wideStop, wideError] = std::from_chars(begin, end, wide);
    bool large = false;
    if (wideError == std::errc()) {
        large = std::fabs(wide) > 1.0L;
    } else {
        const std::size_t e = t.find_first_of("eE");
        large = e != std::string::npos && e + 1 < t.size() && t[e + 1] != '-';
    }
    if (!large) {
        value = negative ? -0.0 : 0.0;
        return NumberText::kFinite;
    }
    value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return NumberText::kNotFinite;
}

double ParseReal(const std::string& text) {
    double value = 0.0;
    return ReadNumber(text, value) == NumberText::kFinite ? value : 0.0;
}

// Digits alone, with a sign or none.
bool IsPlainDigits(const std::string& text) {
    const std::size_t from = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    return from < text.size() && text.find_first_not_of("0123456789", from) == std::string::npos;
}

// A whole number of 32 bits; false for one beyond them.
bool ParseInteger(const std::string& text, std::int32_t& value) {
    std::int64_t whole = 0;
    const char* begin = text.c_str();
    if (*begin == '+') ++begin;
    const auto [end, error] = std::from_chars(begin, text.c_str() + text.size(), whole);
    (void)end;
    if (error == std::errc::invalid_argument) {
        value = 0;
        return true;
    }
    if (error != std::errc() || whole < std::numeric_limits<std::int32_t>::min() ||
        whole > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    value = static_cast<std::int32_t>(whole);
    return true;
}

// A byte of the file in a message: the character when it shows, else its
// value.
std::string Shown(std::uint8_t byte) {
    char text[16];
    if (byte > 0x20 && byte < 0x7F) {
        std::snprintf(text, sizeof text, "\"%c\"", static_cast<char>(byte));
    } else {
        std::snprintf(text, sizeof text, "byte 0x%02X", static_cast<unsigned>(byte));
    }
    return text;
}

// The significant digits that fixed decimals must keep of a value they do
// not write exactly: a reader gets it back within the rounding of its 15th
// digit.  Fewer (a small value beside large ones in one field) and the
// value goes out in exponent form.
constexpr int kKeptDigits = 15;

// The value's shortest digits that read back as it: how many, and the
// power of ten of the first (1.5e-12: 2 and -12).
struct ShortestDigits {
    int count = 0;
    int exponent = 0;
};

ShortestDigits DigitsOf(double value) {
    char text[64];
    const std::to_chars_result result =
        std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific);
    ShortestDigits digits;
    const char* begin = text;
    const char* e = std::find(begin, static_cast<const char*>(result.ptr), 'e');
    digits.count = static_cast<int>(std::count_if(begin, e, [](char c) { return c >= '0' && c <= '9'; }));
    if (e != result.ptr) std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), static_cast<const char*>(result.ptr), digits.exponent);
    return digits;
}

// The decimals that show a value to its own digits, at most kKeptDigits
// of them: a reader that shows a field with its decimals (GDAL) then shows
// each value as it is.
int DecimalsFor(double value) {
    if (value == 0.0 || !std::isfinite(value)) return 0;
    const ShortestDigits digits = DigitsOf(value);
    return std::max(0, std::min(digits.count, kKeptDigits) - 1 - digits.exponent);
}

// A value in fixed decimals within the length: its shortest form that
// reads back as it, padded with zeros to the decimals, or rounded to them
// where it has more; with fewer decimals, down to none but the point kept
// (so that no reader takes its last digits for implied decimals), where
// the length leaves no room for them.  Empty when none fits.
std::string FixedText(double value, std::int32_t length, std::int32_t decimals) {
    char shortest[400];
    const std::to_chars_result result =
        std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::fixed);
    if (result.ec != std::errc()) return {};
    const std::string digits(shortest, result.ptr);
    const std::size_t point = digits.find('.');
    const int own = point == std::string::npos ? 0 : static_cast<int>(digits.size() - point - 1);
    const auto width = static_cast<std::size_t>(length);
    for (int d = static_cast<int>(decimals); d >= 0; --d) {
        std::string text;
        if (d >= own) {
            text = digits;
            if (d > 0 || decimals > 0) {
                if (point == std::string::npos) text += '.';
                text.append(static_cast<std::size_t>(d - own), '0');
            }
        } else {
            char rounded[400];
            std::snprintf(rounded, sizeof rounded, d == 0 ? "%#.*f" : "%.*f", d, value);
            text = rounded;
        }
        // A blank stands where a minus would.
        if (text[0] != '-') text.insert(text.begin(), ' ');
        if (text.size() <= width) return std::string(width - text.size(), ' ') + text;
    }
    return {};
}

// Whether a value's fixed text reads back as the value, or keeps its first
// kKeptDigits digits.
bool FixedKeeps(const std::string& text, double value) {
    if (ParseReal(Trimmed(text.data(), text.size())) == value) return true;
    const std::size_t first = text.find_first_of("123456789");
    if (first == std::string::npos) return false;
    const auto digits = std::count_if(text.begin() + static_cast<std::ptrdiff_t>(first), text.end(),
                                      [](char c) { return c >= '0' && c <= '9'; });
    return digits >= kKeptDigits;
}

// A value in exponent form within the length: its shortest form that reads
// back as the value, else as many digits as fit.
std::string ExponentText(double value, std::int32_t length) {
    const auto width = static_cast<std::size_t>(length);
    char text[64];
    text[0] = ' ';
    const std::to_chars_result shortest =
        std::to_chars(text + 1, text + sizeof text, value, std::chars_format::scientific);
    // A blank stands where a minus would, as in the fixed form.
    const char* begin = value < 0 || std::signbit(value) ? text + 1 : text;
    const std::string form(begin, static_cast<const char*>(shortest.ptr));
    if (shortest.ec == std::errc() && form.size() <= width) return std::string(width - form.size(), ' ') + form;
    for (int precision = static_cast<int>(length) - 7; precision >= 0; --precision) {
        std::snprintf(text, sizeof text, "% *.*e", static_cast<int>(length), precision, value);
        if (std::strlen(text) <= width) return text;
    }
    return std::string(width, '*');
}

}  // namespace

const void* DbfValue::Word() const {
    switch (type) {
        case dbfvalue::kBoolean:
        case dbfvalue::kInteger:
            return &integer;
        case dbfvalue::kReal:
            return &real;
        default:
            return text.c_str();
    }
}

// --- Writing ---

std::string DbfTable::UniqueFieldName(const std::string& name, const std::vector<DbfField>& earlier) {
    std::string candidate = textencoding::CutUtf8(name, kNameLength);
    // The trailing digits are the start number, the rest the base.
    std::size_t digitsStart = candidate.size();
    while (digitsStart > 0 && candidate[digitsStart - 1] >= '0' && candidate[digitsStart - 1] <= '9') --digitsStart;
    std::string base = candidate.substr(0, digitsStart);
    std::uint64_t v = 0;
    if (digitsStart < candidate.size()) {
        // At most ten digits: no overflow.
        v = std::stoull(candidate.substr(digitsStart));
    }
    auto collides = [&](const std::string& text) {
        return std::any_of(earlier.begin(), earlier.end(),
                           [&](const DbfField& f) { return strcasecmp(f.name.c_str(), text.c_str()) == 0; });
    };
    while (collides(candidate)) {
        ++v;
        const std::string number = std::to_string(v);
        const std::size_t room = number.size() < kNameLength ? kNameLength - number.size() : 0;
        candidate = textencoding::CutUtf8(base, room) + number;
    }
    return candidate;
}

bool DbfTable::AddField(const std::string& parameterName, std::int32_t valueType) {
    DbfField field;
    switch (valueType) {
        case dbfvalue::kBoolean: field.type = 'L'; break;
        case dbfvalue::kInteger:
        case dbfvalue::kReal: field.type = 'N'; break;
        case dbfvalue::kText: field.type = 'C'; break;
        default: return false;
    }
    field.valueType = valueType;
    field.name = UniqueFieldName(parameterName, fields_);
    fields_.push_back(std::move(field));
    return true;
}

void DbfTable::AddIdField() {
    DbfField field;
    field.name = "ID";
    field.type = 'N';
    field.valueType = dbfvalue::kInteger;
    fields_.push_back(std::move(field));
}

void DbfTable::AppendValue(std::size_t i, const void* word) {
    assert(i < fields_.size());
    DbfField& field = fields_[i];
    auto range = [&](double v) {
        if (!field.ranged) {
            field.smallest = field.largest = v;
            field.ranged = true;
        } else {
            field.smallest = std::min(field.smallest, v);
            field.largest = std::max(field.largest, v);
        }
    };
    switch (field.valueType) {
        case dbfvalue::kBoolean: {
            const std::int32_t v = word != nullptr ? *static_cast<const std::int32_t*>(word) : 0;
            field.integers.push_back(v != 0 ? 1 : 0);
            break;
        }
        case dbfvalue::kInteger: {
            const std::int32_t v = word != nullptr ? *static_cast<const std::int32_t*>(word) : 0;
            range(v);
            field.integers.push_back(v);
            break;
        }
        case dbfvalue::kReal: {
            const double v = word != nullptr ? *static_cast<const double*>(word) : 0.0;
            if (std::isfinite(v)) range(v);
            field.reals.push_back(v);
            break;
        }
        default: {
            // At most the longest field, never cut inside a character.
            std::string text = textencoding::CutUtf8(word != nullptr ? static_cast<const char*>(word) : "",
                                                     static_cast<std::size_t>(kLongestText));
            field.longest = std::max(field.longest, text.size());
            field.texts.push_back(std::move(text));
            break;
        }
    }
    field.nulls.push_back(0);
    if (i == 0) ++rows_;
}

void DbfTable::AppendNull(std::size_t i) {
    assert(i < fields_.size());
    DbfField& field = fields_[i];
    switch (field.valueType) {
        case dbfvalue::kBoolean:
        case dbfvalue::kInteger: field.integers.push_back(0); break;
        case dbfvalue::kReal: field.reals.push_back(0.0); break;
        default: field.texts.emplace_back(); break;
    }
    field.nulls.push_back(1);
    if (i == 0) ++rows_;
}

void DbfTable::AppendIdRow() {
    assert(!fields_.empty());
    const std::int32_t zero = 0;
    AppendValue(0, &zero);
}

void DbfTable::SizeFields() {
    std::int32_t offset = 0;
    for (DbfField& field : fields_) {
        switch (field.valueType) {
            case dbfvalue::kBoolean:
                field.length = 1;
                field.decimals = 0;
                break;
            case dbfvalue::kInteger: {
                const double larger = std::max(std::fabs(field.smallest), std::fabs(field.largest));
                const auto magnitude = static_cast<std::uint64_t>(larger);
                field.length = magnitude == 0 ? 2 : DecimalDigits(magnitude) + 1;
                field.decimals = 0;
                break;
            }
            case dbfvalue::kReal: {
                const double larger = std::max(std::fabs(field.smallest), std::fabs(field.largest));
                const std::int32_t d = IntegerDigits(larger);
                if (larger > std::numeric_limits<std::int32_t>::max() && larger < kTwoTo63 &&
                    HoldsWholeNumbersOnly(field)) {
                    // Whole numbers beyond 32 bits, within the 64 bits that
                    // readers take whole numbers in (a field of such numbers
                    // read back): a whole-number field as wide as they need.
                    field.length = d + 1;
                    field.decimals = 0;
                    break;
                }
                field.type = 'N';
                field.length = d < 16 ? kRealLength : kWideRealLength;
                field.decimals = std::max(1, field.length - 2 - d);
                // A value that the decimals the largest leaves would not
                // show (1.5e-12 beside 123456.789): the field is as wide as
                // readers make reals, with the decimals that show the
                // smallest (as far as the width allows them), and a value
                // that fixed decimals still lose goes out in exponent form,
                // as the "F" type allows.
                std::int32_t needed = 0;
                for (std::size_t r = 0; r < field.reals.size(); ++r) {
                    if (field.nulls[r] == 0) needed = std::max(needed, DecimalsFor(field.reals[r]));
                }
                if (needed > field.decimals || !AllWrittenFixed(field)) {
                    field.length = kWideRealLength;
                    field.decimals = std::clamp(std::max(needed, field.length - 2 - d), 1, field.length - 2);
                    if (!AllWrittenFixed(field)) field.type = 'F';
                }
                break;
            }
            default:
                if (HoldsDatesOnly(field)) {
                    field.type = 'D';
                    field.length = kDateLength;
                } else {
                    field.length = std::max<std::int32_t>(1, static_cast<std::int32_t>(field.longest));
                }
                field.decimals = 0;
                break;
        }
        field.offset = offset;
        offset += field.length;
    }
    recordLength_ = 1 + offset;
    headerLength_ = 32 * static_cast<std::int32_t>(fields_.size()) + 33;
    recordCount_ = rows_;
}

std::string DbfTable::FormatInteger(std::int64_t value, std::int32_t length) {
    char text[32];
    std::snprintf(text, sizeof text, "% *lld", static_cast<int>(length), static_cast<long long>(value));
    std::string out = text;
    // Never longer than the field.
    if (out.size() > static_cast<std::size_t>(length)) out.assign(static_cast<std::size_t>(length), '*');
    return out;
}

std::string DbfTable::FormatReal(double value, std::int32_t length, std::int32_t decimals) {
    const std::string fixed = FixedText(value, length, decimals);
    if (!fixed.empty() && FixedKeeps(fixed, value)) return fixed;
    return ExponentText(value, length);
}

bool DbfTable::WritesFixed(double value, std::int32_t length, std::int32_t decimals) {
    if (!std::isfinite(value)) return true;
    const std::string fixed = FixedText(value, length, decimals);
    return !fixed.empty() && FixedKeeps(fixed, value);
}

void DbfTable::WriteHeader(ShapeStream& out, int year, int month, int day) const {
    // The lengths are 16-bit fields of the header.
    if (headerLength_ > UINT16_MAX || recordLength_ > UINT16_MAX) out.Fail();
    std::uint8_t header[32] = {};
    header[0] = kVersion;
    header[1] = static_cast<std::uint8_t>(year - 1900);
    header[2] = static_cast<std::uint8_t>(month);
    header[3] = static_cast<std::uint8_t>(day);
    shapebytes::PutInt32LE(header + 4, recordCount_);
    header[8] = static_cast<std::uint8_t>(headerLength_);
    header[9] = static_cast<std::uint8_t>(headerLength_ >> 8);
    header[10] = static_cast<std::uint8_t>(recordLength_);
    header[11] = static_cast<std::uint8_t>(recordLength_ >> 8);
    out.WriteBytes(header, sizeof header);
    for (const DbfField& field : fields_) {
        std::uint8_t descriptor[32] = {};
        std::memcpy(descriptor, field.name.data(), std::min(field.name.size(), kNameLength));
        descriptor[11] = static_cast<std::uint8_t>(field.type);
        if (field.type == 'C') {
            descriptor[16] = static_cast<std::uint8_t>(field.length);
            descriptor[17] = static_cast<std::uint8_t>(field.length >> 8);
        } else {
            descriptor[16] = static_cast<std::uint8_t>(field.length);
            descriptor[17] = static_cast<std::uint8_t>(field.type == 'N' || field.type == 'F' ? field.decimals : 0);
        }
        out.WriteBytes(descriptor, sizeof descriptor);
    }
    out.WriteByte(kHeaderEnd);
}

void DbfTable::WriteRecords(ShapeStream& out) const {
    std::string record;
    record.reserve(static_cast<std::size_t>(recordLength_));
    for (std::int32_t row = 0; row < rows_ && out.IsGood(); ++row) {
        record.assign(1, ' ');
        const auto r = static_cast<std::size_t>(row);
        for (const DbfField& field : fields_) {
            const auto length = static_cast<std::size_t>(field.length);
            std::string text;
            if (field.nulls[r] != 0) {
                // NULL as dBASE readers know it.
                const char mark = field.valueType == dbfvalue::kBoolean ? '?'
                                  : field.valueType == dbfvalue::kText  ? ' '
                                                                        : '*';
                record.append(length, mark);
                continue;
            }
            switch (field.valueType) {
                case dbfvalue::kBoolean:
                    text = field.integers[r] != 0 ? "T" : "F";
                    break;
                case dbfvalue::kInteger:
                    text = FormatInteger(field.integers[r], field.length);
                    break;
                case dbfvalue::kReal:
                    text = std::isfinite(field.reals[r]) ? FormatReal(field.reals[r], field.length, field.decimals)
                                                         : std::string(length, '*');
                    break;
                default:
                    text = field.texts[r];
                    break;
            }
            text.resize(length, ' ');
            record += text;
        }
        out.WriteBytes(record.data(), record.size());
    }
    out.WriteByte(kFileEnd);
}

// --- Reading ---

bool DbfTable::ReadHeader(ShapeStream& in) {
    fields_.clear();
    chosen_ = 0;
    recordsRead_ = 0;
    rowsHeld_ = 0;
    rowDeleted_ = false;
    fault_.clear();
    version_ = in.ReadByte();
    in.ReadByte();  // year
    in.ReadByte();  // month
    in.ReadByte();  // day
    recordCount_ = in.ReadInt32LE();
    headerLength_ = static_cast<std::uint16_t>(in.ReadInt16LE());
    recordLength_ = static_cast<std::uint16_t>(in.ReadInt16LE());
    in.Skip(16);
    in.ReadByte();  // flags
    languageDriver_ = in.ReadByte();
    in.Skip(2);
    fields_.reserve(headerLength_ != 0 ? static_cast<std::size_t>(headerLength_ / 32) : 10);
    std::int32_t running = 0;
    while (in.IsGood()) {
        const int next = in.Peek();
        if (next < 0 || next == 0x0D || next == 0x0A) break;
        DbfField field;
        char name[12] = {};
        in.ReadBytes(name, 11);
        field.rawName = std::string(name, strnlen(name, 11));
        field.name = textencoding::ToUtf8(field.rawName, encoding_);
        field.type = static_cast<char>(in.ReadByte());
        field.offset = static_cast<std::uint16_t>(in.ReadInt16LE());
        in.Skip(2);
        if (field.type == 'C') {
            field.length = static_cast<std::uint16_t>(in.ReadInt16LE());
        } else {
            field.length = in.ReadByte();
            if (field.type == 'N' || field.type == 'F') {
                field.decimals = in.ReadByte();
            } else {
                in.Skip(1);
            }
        }
        in.Skip(14);
        if (field.offset == 0) field.offset = running;
        running = field.offset + field.length;
        fields_.push_back(std::move(field));
    }
    // Visual FoxPro counts each field's displacement from the record's
    // start, its deletion flag included.
    std::int32_t fromStart = 1;
    bool countsFlag = !fields_.empty();
    for (const DbfField& field : fields_) {
        countsFlag = countsFlag && field.offset == fromStart;
        fromStart += field.length;
    }
    if (countsFlag) {
        for (DbfField& field : fields_) --field.offset;
    }
    // The descriptors end with their terminator; the records follow.
    const std::int64_t descriptorsEnd = in.Position() + 1;
    in.ReadByte();
    if (!in.IsGood()) {
        fault_ = "The table ends inside its header, at byte " + std::to_string(in.Size()) + ".";
    } else if (recordCount_ < 0) {
        fault_ = "The table's header gives a negative number of records.";
    } else if (headerLength_ != 0 && !HeaderEndsAt(in, descriptorsEnd)) {
        fault_ = "The table's header says it is " + std::to_string(headerLength_) + " bytes long, but its " +
                 std::to_string(fields_.size()) + (fields_.size() == 1 ? " field makes" : " fields make") + " it " +
                 std::to_string(descriptorsEnd) + ".";
    }
    // Every field inside the record, the record the deletion flag and the
    // fields: no read may leave the record, and none may drift.
    std::int64_t fieldBytes = 0;
    for (const DbfField& field : fields_) {
        if (!fault_.empty()) break;
        fieldBytes += field.length;
        if (field.length <= 0) {
            fault_ = "Field " + field.name + " of the table has no length.";
        } else if (field.offset + field.length > recordLength_ - 1) {
            fault_ = "Field " + field.name + " of the table runs to byte " +
                     std::to_string(1 + field.offset + field.length) + " of records of " +
                     std::to_string(recordLength_) + " bytes.";
        }
    }
    if (fault_.empty() && recordLength_ != 1 + fieldBytes) {
        fault_ = "The table's header says each record is " + std::to_string(recordLength_) + " bytes long, but its " +
                 (fields_.size() == 1 ? "field makes" : "fields make") + " it " + std::to_string(1 + fieldBytes) + ".";
    }
    if (!fault_.empty()) {
        in.Fail();
        return false;
    }
    if (headerLength_ != 0) in.SeekTo(headerLength_);
    // The whole records after the header, whatever the header counts.
    rowsHeld_ = static_cast<std::int32_t>(
        std::clamp<std::int64_t>((in.Size() - in.Position()) / recordLength_, 0, recordCount_));
    record_.assign(static_cast<std::size_t>(recordLength_ - 1), ' ');
    values_.assign(fields_.size(), DbfValue{});
    return in.IsGood();
}

bool DbfTable::HeaderEndsAt(ShapeStream& in, std::int64_t descriptorsEnd) const {
    if (headerLength_ < descriptorsEnd) return false;
    // Visual FoxPro keeps the link to its database after the descriptors.
    constexpr std::int64_t kFoxProLink = 263;
    const bool foxPro = version_ == 0x30 || version_ == 0x31 || version_ == 0x32;
    if (foxPro && headerLength_ == descriptorsEnd + kFoxProLink) return true;
    // Other bytes between the descriptors and the header length are zeros
    // of padding, never a record: a record begins with a blank or "*".
    std::vector<std::uint8_t> gap(static_cast<std::size_t>(headerLength_ - descriptorsEnd));
    in.ReadBytes(gap.data(), gap.size());
    return in.IsGood() && std::all_of(gap.begin(), gap.end(), [](std::uint8_t b) { return b == 0; });
}

void DbfTable::SetEncoding(const textencoding::Encoding& encoding) {
    encoding_ = encoding;
    for (DbfField& field : fields_) field.name = textencoding::ToUtf8(field.rawName, encoding_);
}

void DbfTable::MarkChosen(std::size_t i) {
    if (i >= fields_.size() || fields_[i].chosen) return;
    fields_[i].chosen = true;
    ++chosen_;
}

bool DbfTable::ReadNextRow(ShapeStream& in) {
    rowDeleted_ = false;
    if (recordLength_ < 1) {
        in.Fail();
        return false;
    }
    auto stop = [&](std::string fault) {
        if (fault_.empty()) fault_ = std::move(fault);
        in.Fail();
        return false;
    };
    if (!in.IsGood()) return false;
    if (recordsRead_ >= recordCount_) {
        return stop("The table holds " + std::to_string(recordCount_) + (recordCount_ == 1 ? " record." : " records."));
    }
    const std::int32_t number = ++recordsRead_;
    const auto ended = [&] {
        return "The table ends after " + std::to_string(number - 1) + " of the " + std::to_string(recordCount_) +
               " records its header gives.";
    };
    const std::uint8_t flag = in.ReadByte();
    // The end-of-file mark ends the records as well.
    if (!in.IsGood() || flag == kFileEnd) return stop(ended());
    if (flag != ' ' && flag != '*') {
        return stop("Record " + std::to_string(number) + " of the table begins with " + Shown(flag) +
                    " where a blank or \"*\" belongs.");
    }
    in.ReadBytes(record_.data(), record_.size());
    if (!in.IsGood()) return stop(ended());
    rowDeleted_ = flag == '*';
    return true;
}

bool DbfTable::ReadNextRecord(ShapeStream& in) {
    while (ReadNextRow(in)) {
        if (!rowDeleted_) return true;
    }
    return false;
}

bool DbfTable::ReadValue(std::size_t i, DbfValue& value) const {
    if (i >= fields_.size()) return false;
    const DbfField& field = fields_[i];
    // ReadHeader made sure that every field lies inside the record.
    const std::string text = Trimmed(record_.data() + field.offset, static_cast<std::size_t>(field.length));
    value.null = false;
    switch (field.type) {
        case 'C':
        case 'M':
            value.type = dbfvalue::kText;
            value.text = textencoding::ToUtf8(text, encoding_);
            return true;
        case 'D':
            value.type = dbfvalue::kText;
            // A damaged date may hold any bytes: the host, like every text
            // of the table, gets them as UTF-8.
            value.text = textencoding::ToUtf8(text, encoding_);
            value.null = text.empty() || text == "0" || text == "00000000";
            return true;
        case 'F':
        case 'N': {
            value.null = text.find_first_not_of('*') == std::string::npos;
            value.unreadable = false;
            if (value.null) {
                value.type = field.decimals > 0 ? dbfvalue::kReal : dbfvalue::kInteger;
                value.real = 0.0;
                value.integer = 0;
                return true;
            }
            if (field.decimals == 0 && IsPlainDigits(text) && ParseInteger(text, value.integer)) {
                value.type = dbfvalue::kInteger;
                return true;
            }
            value.type = dbfvalue::kReal;
            std::string written = text;
            if (field.decimals > 0 && IsPlainDigits(text)) {
                // Implied decimals: the point goes before the last ones.
                std::string sign;
                std::string digits = text;
                if (digits[0] == '-' || digits[0] == '+') {
                    sign = digits.substr(0, 1);
                    digits.erase(0, 1);
                }
                const auto d = static_cast<std::size_t>(field.decimals);
                if (digits.size() < d) digits.insert(0, d - digits.size(), '0');
                digits.insert(digits.size() - d, ".");
                written = sign + digits;
            }
            // Anything else is read as written ("5e-05", "2.5" in a field
            // without decimals, a whole number beyond 32 bits).  A text
            // that gives no finite number (1e400, "inf", "nan", no number
            // at all) has no value a layer could hold: it is NULL, marked
            // unreadable, its text kept for the message.
            if (ReadNumber(written, value.real) != NumberText::kFinite) {
                value.real = 0.0;
                value.null = true;
                value.unreadable = true;
                value.text = text;
            }
            return true;
        }
        case 'L':
            value.type = dbfvalue::kBoolean;
            value.integer = !text.empty() && std::strchr("1TYty", text[0]) != nullptr ? 1 : 0;
            value.null = text.empty() || text[0] == '?';
            return true;
        default:
            return false;
    }
}

bool DbfTable::ReadChosenValues(ShapeStream& in, std::vector<std::int32_t>& types, std::vector<const void*>& words) {
    types.clear();
    words.clear();
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (!fields_[i].chosen) continue;
        if (!ReadValue(i, values_[i])) {
            NoteUnreadable(i);
            in.Fail();
            return false;
        }
        types.push_back(values_[i].type);
        words.push_back(values_[i].Word());
    }
    return true;
}

void DbfTable::NoteUnreadable(std::size_t i) {
    if (!fault_.empty() || i >= fields_.size()) return;
    fault_ = "Field " + fields_[i].name + " of the table is of type " +
             Shown(static_cast<std::uint8_t>(fields_[i].type)) + ", which cannot be read.";
}

const char* DbfTable::TypeLabel(const DbfField& field) {
    switch (field.type) {
        case 'C': return "[Char]";
        case 'D': return "[Date]";
        case 'F':
        case 'N': return field.decimals > 0 ? "[Number - Real]" : "[Number - Integer]";
        case 'L': return "[Logical]";
        case 'M': return "[MEMO]";
        default: return "[Unknown]";
    }
}
