/*
 * Describes one parameter by its name, units, value type, default expression, lock flags and tags,
 * and saves it to a versioned stream. SetHandler and SetTimed change the value type after
 * construction. Read takes the fields in the order Write puts them and gives defaults to those an
 * older stream lacks.
 */
#include "document/layers/AParameterInfo.h"

#include "document/layers/LockFlags.h"
#include "document/layers/TagList.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AStream.h"
#include "framework/base/AVersion.h"

namespace {

// The factory passes no expression; Read supplies it from the stream.
const int gRegistered =
    RegisterStreamFactory([]() -> XSaveable* { return new AParameterInfo(nullptr); }, AStreamTag("ParI"));

// One row per flag serves both LockFlagsText and ParseLockFlags, so a new flag needs a row here to
// be known to either.
const LockKeyword kParameterLocks[] = {
    {AParameterInfo::kLockName, "LOCKNAME", "Lock Name, "},
    {AParameterInfo::kLockUnits, "LOCKUNITS", "Lock Units, "},
    {AParameterInfo::kLockType, "LOCKTYPE", "Lock Type, "},
    {AParameterInfo::kLockInfo, "LOCKINFO", "Lock Info, "},
    {AParameterInfo::kLockDefaultValue, "LOCKDEFVAL", "Lock Def Val, "},
    {AParameterInfo::kLockTime, "LOCKTIME", "Lock Time, "},
    {AParameterInfo::kDontOverride, "DONTOVERRIDE", "Dont Override, "},
    {AParameterInfo::kInhibitDelete, "INHIBITDELETE", "Inhibit Delete, "},
    {AParameterInfo::kLockKind, "LOCKKIND", "Lock Kind, "},
    {AParameterInfo::kDontEvalColor, "DONTEVALCOLOR", "Dont Eval Color, "},
};

// Stream versions that brought fields of the body.
constexpr int kTimedVersion = 46;
constexpr int kLockVersion = 75;

// A timed type's code is its base type's plus this.
constexpr std::int32_t kTimedOffset = 0x3000;

}  // namespace

// Naming gRegistered has no effect at run time; it only counts as a use of the constant.
AParameterInfo::AParameterInfo(AExpression* expression) : fExpression(expression) { (void)gRegistered; }

// The copy refers to the same expression and handler as the original. The list is written out by
// hand, so a new field must be added here too.
AParameterInfo::AParameterInfo(const AParameterInfo& other)
    : AObject(other),
      XSaveable(other),
      fName(other.fName),
      fUnits(other.fUnits),
      fLockFlags(other.fLockFlags),
      fHandler(other.fHandler),
      fExpression(other.fExpression),
      fKind(other.fKind),
      fTimed(other.fTimed),
      fTagNames(other.fTagNames),
      fTagValues(other.fTagValues) {}

AParameterInfo::~AParameterInfo() = default;

void AParameterInfo::SetHandler(ADataHandler* handler) {
    fHandler = handler;
    // The expression is told as well, so that its result type follows the parameter's.
    if (fExpression != nullptr) fExpression->SetDataHandler(handler);
}

void AParameterInfo::SetTimed(std::int32_t timed) {
    // Brought to 0 or 1 first, so that 5 on a timed parameter compares equal and changes nothing.
    timed = timed != 0 ? 1 : 0;
    if (timed == fTimed) return;
    fTimed = timed;
    if (fHandler == nullptr) return;
    // Starting from the base code keeps the offset from being added twice: base 2 becomes 0x3002,
    // and switching back gives 2 again.
    const std::int32_t base = fHandler->GetBaseTypeCode();
    fHandler = HandlerForCode(timed != 0 ? base + kTimedOffset : base);
}

// Name and value are paired by position, so both blocks must take the same index.
void AParameterInfo::AddTag(const std::string& name, const std::string& value, std::int32_t index) {
    fTagNames.InsertAt(name, index);
    fTagValues.InsertAt(value, index);
}

void AParameterInfo::ClearTags() {
    fTagNames.Clear();
    fTagValues.Clear();
}

// The leading colons pick the free function; without them the member of the same name would hide
// it.
std::string AParameterInfo::LockFlagsText(std::int32_t bits) { return ::LockFlagsText(kParameterLocks, bits); }

std::int32_t AParameterInfo::ParseLockFlags(const std::string& text) {
    return ::ParseLockFlags(kParameterLocks, text);
}

void AParameterInfo::Write(AStream& stream) {
    stream.WriteString(fName);
    stream.WriteString(fUnits);
    WriteObjectRef(stream, fExpression);
    // The kind is stored in 16 bits, so larger values would not survive.
    stream.WriteShort(static_cast<std::int16_t>(fKind));
    stream.WriteBool(fTimed != 0);
    stream.WriteLong(fLockFlags);
    WriteHandlerCode(stream, fHandler);
    WriteTagList(stream, fTagNames, fTagValues);
}

// A stream of version 50 holds the timed switch and the type but no lock flags; one of version 40
// has none of the three and yields an untimed, unlocked real parameter.
void AParameterInfo::Read(AStream& stream) {
    const int version = stream.GetVersion().DataVersion();
    stream.ReadString(fName);
    stream.ReadString(fUnits);
    // The parameter's expression is its own (its holder frees the two).
    ReadOwnedObjectRef(stream, fExpression);
    std::int16_t kind = 0;
    stream.ReadShort(kind);
    fKind = kind;
    bool timed = false;
    if (version >= kTimedVersion) stream.ReadBool(timed);
    fTimed = timed ? 1 : 0;
    fLockFlags = 0;
    if (version >= kLockVersion) stream.ReadLong(fLockFlags);
    if (version >= kTimedVersion) {
        ReadHandlerCode(stream, fHandler);
    } else {
        fHandler = HandlerForName("Real");
    }
    // Tags held before are dropped, so the lists start empty for ReadTagList.
    fTagNames = AStringBlock();
    fTagValues = AStringBlock();
    ReadTagList(stream, fTagNames, fTagValues);
}

AStreamTag AParameterInfo::StreamTag() const { return AStreamTag("ParI"); }
