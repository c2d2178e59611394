/*
 * Streams tag names and values as interleaved pairs after a count, and reads older layouts by the
 * stream's data version. Reading appends to both lists in step, so equal lengths stay equal.
 */
#include "document/layers/TagList.h"

#include "framework/base/AStream.h"
#include "framework/base/AVersion.h"

#include <string>

namespace {

constexpr int kSingleTagVersion = 30;
constexpr int kTagListVersion = 31;

}  // namespace

// The value list must be at least as long as the name list, whose count governs the loop.
void WriteTagList(AStream& stream, const AStringBlock& names, const AStringBlock& values) {
    stream.WriteLong(names.Count());
    for (int i = 0; i < names.Count(); ++i) {
        stream.WriteString(names[i]);
        stream.WriteString(values[i]);
    }
}

void ReadTagList(AStream& stream, AStringBlock& names, AStringBlock& values) {
    const int version = stream.GetVersion().DataVersion();
    // Below version 30 neither branch runs, so nothing is consumed from the stream.
    if (version == kSingleTagVersion) {
        std::string value;
        stream.ReadString(value);
        names.InsertAt("Tag");
        values.InsertAt(value);
    } else if (version >= kTagListVersion) {
        std::int32_t count = 0;
        stream.ReadCount(count);
        for (std::int32_t i = 0; i < count; ++i) {
            std::string name;
            std::string value;
            stream.ReadString(name);
            stream.ReadString(value);
            names.InsertAt(name);
            values.InsertAt(value);
        }
    }
}
