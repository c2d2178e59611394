/*
 * Keeps one text for a picture object, streams it as a string and writes it out either bare or as
 * a quoted description line.
 */
#include "picture/APictObjectExtraData.h"

#include "framework/base/AResourceParser.h"
#include "framework/base/AStream.h"

#include <ostream>

namespace {
XSaveable* MakeExtraData() { return new APictObjectExtraData; }
const int registered = RegisterStreamFactory(&MakeExtraData, AStreamTag("PcED"));
}  // namespace

void APictObjectExtraData::WriteText(std::ostream& out) const { out << fText; }

void APictObjectExtraData::WriteDescription(std::ostream& out) const {
    // Escaped so that a quote inside the text does not end the value early.
    out << "Extra Info: \"" << EscapeText(fText) << "\"\r\n";
}

void APictObjectExtraData::Write(AStream& stream) { stream.WriteString(fText); }

void APictObjectExtraData::Read(AStream& stream) {
    (void)registered;
    stream.ReadString(fText);
}
