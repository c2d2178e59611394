// One parameter criterion of a search: the parameter's name, the test and
// its bounds as texts.  Saved with the stream tag "pRqs".
#pragma once

#include "framework/base/AObject.h"
#include "framework/base/GeneralValue.h"
#include "framework/base/XSaveable.h"

#include <cstdint>
#include <string>

class ADataHandler;

class AParameterRequest : public AObject, public XSaveable {
public:
    AParameterRequest();
    // Copies the criterion; the parsed bounds stay empty.
    AParameterRequest(const AParameterRequest& other);
    AParameterRequest& operator=(const AParameterRequest&) = delete;

    // The kind of the parameter's value handler; all false without one.
    bool IsNumeric() const;
    bool IsString() const;
    bool IsBoolean() const;
    // Parses the bounds with the handler (a string criterion's text is
    // upper-cased first); a text that does not parse leaves the handler's
    // failure value.
    void Prepare();
    // 0 only for a numeric "between" whose From lies above its To.
    std::int32_t IsRangeValid() const;
    // Whether the evaluated value meets the criterion (Prepare first).
    bool Matches(const GeneralValue& value) const;

    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override;

    std::int32_t enabled = 0;
    std::string paramName;
    // Numbers and texts: whether the test must hold; booleans: the value
    // wanted.
    std::int32_t isParam = 1;
    // Numbers: 0 between, 1 =, 2 >, 3 >=, 4 <, 5 <=; texts: 0 contains,
    // 1 equals, 2 begins with, 3 ends with.
    std::int32_t rangeType = 0;
    std::string fromText = "0";
    std::string toText = "0";
    ADataHandler* dataHandler;  // not owned; "Real" by default
    // The bounds parsed by the handler; a cache that copies do not carry.
    GeneralValue fromValue;
    GeneralValue toValue;
};
