/*
 * Holds the conditions of a search as plain fields plus a list of owned parameter criteria, and
 * supplies the text and number comparisons for them. A condition takes part when its own flag is
 * not 0; HasCriteria and HasValidRanges look at those flags to tell whether there is something to
 * search for and whether the ranges make sense. Write stores the current layout, while Read also
 * accepts older ones and fills the gaps. Copying duplicates the criteria, so two requests never
 * share one.
 */
#include "document/layers/ASearchRequest.h"

#include "document/layers/AParameterRequest.h"
#include "framework/base/AStream.h"
#include "framework/base/AVersion.h"

namespace {

const int gRegistered =
    RegisterStreamFactory([]() -> XSaveable* { return new ASearchRequest(); }, AStreamTag("sRqs"));

// Data versions from which Read expects the icon fields, the name fields with the range types, and
// a criteria list of free length.
constexpr int kIconVersion = 11;
constexpr int kNameVersion = 21;
constexpr int kAnyCriteriaVersion = 48;
constexpr std::size_t kCriteria = 3;

// Keeps the low 16 bits, so the value must fit a short to come back unchanged.
void WriteShort(AStream& stream, std::int32_t value) { stream.WriteShort(static_cast<std::int16_t>(value)); }

// Flags are held as integers but stored as booleans: a 2 written here is read back as 1.
void WriteFlag(AStream& stream, std::int32_t value) { stream.WriteBool(value != 0); }

std::int32_t ReadShort(AStream& stream) {
    std::int16_t value = 0;
    stream.ReadShort(value);
    return value;
}

std::int32_t ReadFlag(AStream& stream) {
    bool value = false;
    stream.ReadBool(value);
    return value ? 1 : 0;
}

}  // namespace

ASearchRequest::ASearchRequest() {
    (void)gRegistered;
    // Later code may address the first three criteria without checking, so a new request starts
    // with them; Read tops the list up to the same number.
    for (std::size_t i = 0; i < kCriteria; ++i) criteria.push_back(std::make_unique<AParameterRequest>());
}

// The bases start afresh instead of being copied, and the assignment does the rest on an empty
// criteria list.
ASearchRequest::ASearchRequest(const ASearchRequest& other) : AObject(), XSaveable() { *this = other; }

ASearchRequest& ASearchRequest::operator=(const ASearchRequest& other) {
    // Without this test, assigning a request to itself would clear the criteria it is about to
    // copy.
    if (this == &other) return *this;
    // Copied field by field, so a new member must be added here as well as in Write and Read.
    searchFor = other.searchFor;
    paramKinds = other.paramKinds;
    boundary = other.boundary;
    areBoundary = other.areBoundary;
    name = other.name;
    nameDoes = other.nameDoes;
    nameMatch = other.nameMatch;
    namePattern = other.namePattern;
    number = other.number;
    isNumber = other.isNumber;
    numRangeType = other.numRangeType;
    numberFrom = other.numberFrom;
    numberTo = other.numberTo;
    number2 = other.number2;
    isNumber2 = other.isNumber2;
    numRangeType2 = other.numRangeType2;
    number2From = other.number2From;
    number2To = other.number2To;
    contour = other.contour;
    isContour = other.isContour;
    contourType = other.contourType;
    icon = other.icon;
    iconIs = other.iconIs;
    iconNumber = other.iconNumber;
    criteria.clear();
    // Each criterion is dereferenced, so the list must not hold null pointers; Read skips them for
    // that reason.
    for (const auto& criterion : other.criteria) criteria.push_back(std::make_unique<AParameterRequest>(*criterion));
    selectionMode = other.selectionMode;
    return *this;
}

ASearchRequest::~ASearchRequest() = default;

std::string ASearchRequest::UpperCased(std::string text) {
    for (char& c : text) {
        // Changes the letters a to z only, whatever the locale; other bytes, such as those of
        // accented letters, pass through.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

bool ASearchRequest::TextMatches(const std::string& text, const std::string& pattern, std::int32_t kind) {
    // The kinds are contains, equals, begins with and ends with. Case matters, so a search that
    // ignores it has to pass both strings through UpperCased. An empty pattern matches any text
    // except under kind 1, where the text must be empty too.
    switch (kind) {
        case 0: return text.find(pattern) != std::string::npos;
        case 1: return text == pattern;
        case 2: return text.size() >= pattern.size() && text.compare(0, pattern.size(), pattern) == 0;
        case 3:
            // The length test must come first: with a longer pattern the subtraction would wrap
            // round, and compare would throw.
            return text.size() >= pattern.size() &&
                   text.compare(text.size() - pattern.size(), pattern.size(), pattern) == 0;
        default: return false;
    }
}

bool ASearchRequest::NumberMatches(std::int32_t n, std::int32_t kind, std::int32_t from, std::int32_t to) {
    // Kind 0 includes both ends, so 3 to 7 accepts 3 and 7. The other kinds compare with from and
    // ignore to.
    switch (kind) {
        case 0: return from <= n && n <= to;
        case 1: return n == from;
        case 2: return n > from;
        case 3: return n >= from;
        case 4: return n < from;
        case 5: return n <= from;
        default: return false;
    }
}

bool ASearchRequest::HasCriteria() const {
    bool any = boundary != 0 || name != 0 || number != 0 || number2 != 0 || contour != 0 || icon != 0;
    for (const auto& criterion : criteria) any = any || criterion->enabled != 0;
    return any;
}

bool ASearchRequest::HasValidRanges() const {
    // Only the from-to kind uses both numbers. Equal ends are refused too: 5 to 5 fails here, and
    // a single number is asked for with kind 1.
    if (number != 0 && numRangeType == 0 && numberTo <= numberFrom) return false;
    if (number2 != 0 && numRangeType2 == 0 && number2To <= number2From) return false;
    for (const auto& criterion : criteria) {
        // A criterion that is switched off may hold an unfinished range without blocking the
        // search.
        if (criterion->enabled != 0 && criterion->IsRangeValid() == 0) return false;
    }
    return true;
}

void ASearchRequest::Write(AStream& stream) {
    // Writes the full current layout without regard to older versions. The order must match Read.
    WriteShort(stream, searchFor);
    WriteShort(stream, paramKinds);
    WriteFlag(stream, boundary);
    WriteFlag(stream, areBoundary);
    WriteFlag(stream, name);
    WriteFlag(stream, nameDoes);
    WriteShort(stream, nameMatch);
    stream.WriteString(namePattern);
    WriteFlag(stream, number);
    WriteFlag(stream, isNumber);
    WriteShort(stream, numRangeType);
    stream.WriteInt(numberFrom);
    stream.WriteInt(numberTo);
    WriteFlag(stream, number2);
    WriteFlag(stream, isNumber2);
    WriteShort(stream, numRangeType2);
    stream.WriteInt(number2From);
    stream.WriteInt(number2To);
    WriteFlag(stream, contour);
    WriteFlag(stream, isContour);
    WriteShort(stream, contourType);
    WriteFlag(stream, icon);
    WriteFlag(stream, iconIs);
    stream.WriteShort(iconNumber);
    // The count goes ahead of the references because Read loops by it.
    WriteShort(stream, static_cast<std::int32_t>(criteria.size()));
    for (const auto& criterion : criteria) WriteObjectRef(stream, criterion.get());
    stream.WriteShort(selectionMode);
}

void ASearchRequest::Read(AStream& stream) {
    const int version = stream.GetVersion().DataVersion();
    searchFor = ReadShort(stream);
    paramKinds = ReadShort(stream);
    boundary = ReadFlag(stream);
    areBoundary = ReadFlag(stream);
    // Streams older than version 21 go straight on to the number fields. The values set instead
    // switch the name condition off and clear what a reused object may have held.
    if (version >= kNameVersion) {
        name = ReadFlag(stream);
        nameDoes = ReadFlag(stream);
        nameMatch = ReadShort(stream);
        stream.ReadString(namePattern);
    } else {
        name = 0;
        nameDoes = 1;
        nameMatch = 0;
        namePattern.clear();
    }
    number = ReadFlag(stream);
    isNumber = ReadFlag(stream);
    // Older streams carry no range type; 0 makes the two numbers that follow a from-to range.
    numRangeType = version >= kNameVersion ? ReadShort(stream) : 0;
    stream.ReadInt(numberFrom);
    stream.ReadInt(numberTo);
    number2 = ReadFlag(stream);
    isNumber2 = ReadFlag(stream);
    numRangeType2 = version >= kNameVersion ? ReadShort(stream) : 0;
    stream.ReadInt(number2From);
    stream.ReadInt(number2To);
    contour = ReadFlag(stream);
    isContour = ReadFlag(stream);
    contourType = ReadShort(stream);
    // For streams before version 11 the icon fields keep the values they had.
    if (version >= kIconVersion) {
        icon = ReadFlag(stream);
        iconIs = ReadFlag(stream);
        stream.ReadShort(iconNumber);
    }
    criteria.clear();
    const std::int32_t count = ReadShort(stream);
    for (std::int32_t i = 0; i < count; ++i) {
        AParameterRequest* criterion = nullptr;
        ReadOwnedObjectRef(stream, criterion, [](AParameterRequest* half) { delete half; });
        // A null reference, or a second reference to a criterion already
        // taken, adds nothing.
        bool taken = criterion == nullptr;
        // Taking the same object twice would give it two owners and delete it twice.
        for (const auto& held : criteria) taken = taken || held.get() == criterion;
        if (!taken) criteria.emplace_back(criterion);
    }
    // Follows the criteria in the stream, so the whole list must have been consumed first,
    // including references that added nothing.
    stream.ReadShort(selectionMode);
    // Before version 48 a request had room for three criteria; further ones in such a stream are
    // dropped from the end, while newer streams keep theirs.
    if (version < kAnyCriteriaVersion) {
        while (criteria.size() > kCriteria) criteria.pop_back();
    }
    // The search dialog addresses criteria 1 to 3 directly.
    while (criteria.size() < kCriteria) criteria.push_back(std::make_unique<AParameterRequest>());
}

// Must equal the tag given to RegisterStreamFactory above, under which the factory is found.
AStreamTag ASearchRequest::StreamTag() const { return AStreamTag("sRqs"); }
