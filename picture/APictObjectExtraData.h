// The extra-info text of a picture object: a free text the user attaches to
// a drawing (a name, a note), written with the object and into the picture
// description.  Saved under "PcED".
#pragma once

#include "framework/base/AObject.h"
#include "framework/base/XSaveable.h"

#include <iosfwd>
#include <string>

class APictObjectExtraData : public AObject, public XSaveable {
public:
    APictObjectExtraData() = default;
    explicit APictObjectExtraData(std::string text) : fText(std::move(text)) {}

    const std::string& GetText() const { return fText; }
    void SetText(const std::string& text) { fText = text; }

    // The bare text: no quotes, no line end.
    void WriteText(std::ostream& out) const;
    // The "Extra Info: " line of the picture description, the text escaped
    // between double quotes.
    void WriteDescription(std::ostream& out) const;

    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override { return AStreamTag("PcED"); }

private:
    std::string fText;
};
