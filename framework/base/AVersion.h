// The program's version record, copied into the header of every stream.
#pragma once

#include "framework/base/AObject.h"

#include <cstdint>
#include <string>

class AStream;

class AVersion : public AObject {
public:
    // Builds the version text "<name> <major>.<minor>.<release>", followed by
    // "(s)" when the flag is 1.
    AVersion(std::int32_t major, std::int32_t minor, std::int32_t release, std::int32_t kind,
             std::int32_t sFlag, std::string displayText, std::int16_t dataVersion,
             std::int16_t oldestDataVersion, std::string name);
    AVersion(const AVersion&) = default;
    AVersion& operator=(const AVersion&) = default;
    ~AVersion() override = default;

    std::int32_t Major() const { return major_; }
    std::int32_t Minor() const { return minor_; }
    std::int32_t Release() const { return release_; }
    std::int32_t Kind() const { return kind_; }
    std::int32_t SFlag() const { return sFlag_; }
    const std::string& DisplayText() const { return displayText_; }
    const std::string& VersionText() const { return versionText_; }
    std::int16_t DataVersion() const { return dataVersion_; }
    std::int16_t OldestDataVersion() const { return oldestDataVersion_; }
    const std::string& Name() const { return name_; }

    // The short form: major, ".", the minor number's tens, ".", its units and
    // the letter of the release (blank for 0, "a" for 1 ... "z" from 26 on).
    std::string GetVersionText() const;

    // Whether a version read from a file can be read by this program: this
    // program's name begins the other's version text, and the other's data
    // version lies between this one's oldest and current data versions.
    bool IsCompatible(const AVersion& other) const;

    // The stream header fields: data version, major, minor, release, the kind
    // word, the version text and the display text.
    void WriteVersion(AStream& stream) const;
    void ReadVersion(AStream& stream);

private:
    std::int32_t major_;
    std::int32_t minor_;
    std::int32_t release_;
    std::int32_t kind_;
    std::int32_t sFlag_;
    std::string displayText_;
    std::string versionText_;
    std::int16_t dataVersion_;
    std::int16_t oldestDataVersion_;
    std::string name_;
};

// The version of this program: "Loomwright" 4.20.23, kind 3, data version 82,
// oldest readable data version 4.
const AVersion& ProgramVersion();

extern const AVersion* gVersion;
