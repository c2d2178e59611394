/*
 * Builds the program's version record, turns it into text and moves it through streams. The
 * constructor composes the long text whose beginning IsCompatible compares, and WriteVersion and
 * ReadVersion have to keep the same field order. ReadVersion leaves name_ and oldestDataVersion_
 * alone, so IsCompatible is to be asked of the program's own record, with the read one as its
 * argument.
 */
#include "framework/base/AVersion.h"

#include "framework/base/AStream.h"

#include <utility>

AVersion::AVersion(std::int32_t major, std::int32_t minor, std::int32_t release,
                   std::int32_t kind, std::int32_t sFlag, std::string displayText,
                   std::int16_t dataVersion, std::int16_t oldestDataVersion, std::string name)
    : major_(major),
      minor_(minor),
      release_(release),
      kind_(kind),
      sFlag_(sFlag),
      displayText_(std::move(displayText)),
      dataVersion_(dataVersion),
      oldestDataVersion_(oldestDataVersion),
      name_(std::move(name)) {
    versionText_ = name_ + " " + std::to_string(major_) + "." + std::to_string(minor_) + "." +
                   std::to_string(release_);
    if (sFlag_ == 1) versionText_ += "(s)";
}

// Version 4.20.23 gives "4.2.0w": the minor number 20 is split into 2 and 0, and w is the 23rd
// letter.
std::string AVersion::GetVersionText() const {
    static const char kLetters[] = " abcdefghijklmnopqrstuvwxyz";
    std::int32_t minor = minor_ < 0 ? 0 : minor_;
    std::int32_t release = release_ < 0 ? 0 : (release_ > 26 ? 26 : release_);
    std::string text = std::to_string(major_);
    text += '.';
    text += static_cast<char>('0' + (minor / 10) % 10);
    text += '.';
    text += static_cast<char>('0' + minor % 10);
    text += kLetters[release];
    return text;
}

bool AVersion::IsCompatible(const AVersion& other) const {
    if (!other.versionText_.starts_with(name_)) return false;
    // Both ends are included: with data version 82 and oldest 4, a file of version 4 or 82 passes
    // and one of 83 does not.
    return other.dataVersion_ >= oldestDataVersion_ && other.dataVersion_ <= dataVersion_;
}

void AVersion::WriteVersion(AStream& stream) const {
    stream.WriteShort(dataVersion_);
    stream.WriteInt(major_).WriteInt(minor_).WriteInt(release_);
    stream.WriteUShort(static_cast<std::uint16_t>(kind_ & 0xFFFF));
    stream.WriteString(versionText_);
    stream.WriteString(displayText_);
}

void AVersion::ReadVersion(AStream& stream) {
    std::uint16_t kindWord = 0;
    stream.ReadShort(dataVersion_);
    stream.ReadInt(major_).ReadInt(minor_).ReadInt(release_);
    stream.ReadUShort(kindWord);
    kind_ = kindWord & 0xF;
    sFlag_ = kindWord >> 8;
    stream.ReadStringChecked(versionText_, 20, 1);
    stream.ReadStringChecked(displayText_, 128, 1);
}

const AVersion& ProgramVersion() {
    static const AVersion version(4, 20, 23, 3, 0,
                                  "Loomwright 4.20.23 - Velmo, pre- and post-processing for "
                                  "groundwater flow and transport models",
                                  82, 4, "Loomwright");
    return version;
}

// Set during static initialisation, so initialisers in other source files may still find null
// here; ProgramVersion() builds its record on the first call and works at that stage too.
const AVersion* gVersion = &ProgramVersion();
