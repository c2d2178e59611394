// Layer bodies as files of older versions hold them, for the tests of the
// layer kinds' version gates.
#pragma once

#include <functional>
#include <string>

#include "document/layers/ParametersInfoBlock.h"
#include "document/layers/TagList.h"
#include "framework/base/AStream.h"
#include "tests/framework/base/StreamTestSupport.h"

namespace oldlayer {

// The object header and the layer part of a layer of that version: a layer
// "Old" of type "Information" without sub-layers, every capability set and a
// colour block.  A kind's own fields follow.
inline void WriteLayerPart(AStream& out, int version, const char (&tag)[5], bool isRoot, const XSaveable* self) {
    out.WriteObjectRef(self);
    out.WriteTag(AStreamTag(tag));
    WriteObjectRef(out, nullptr);
    out.WriteIntPoint({3, 4});
    // The layer information of those versions.
    out.WriteString("Old");
    out.WriteString("m");
    out.WriteString("Information");
    out.WriteBool(true);
    if (version >= 17) out.WriteShort(0);
    for (int i = 0; i < 4; ++i) out.WriteBool(true);
    out.WriteBool(false);
    out.WriteObjectRef(self);
    WriteObjectRef(out, nullptr);
    WriteObjectRef(out, nullptr);
    ParametersInfoBlock parameters;
    WriteObject(out, parameters);
    WriteObjectRef(out, nullptr);
    out.WriteString("");
    if (version == 30) out.WriteString("");
    if (version > 30) WriteTagList(out, {}, {});
    if (version >= 51) out.WriteString("");
    // The layer's own fields.
    out.WriteUShort(0);
    for (int i = 0; i < (version >= 16 ? 5 : 4); ++i) out.WriteBool(true);
    out.WriteBool(isRoot);
    WriteObjectRef(out, nullptr);
    out.WriteBool(true);
    out.WriteBool(true);
    out.WriteDouble(1.0);
    out.WriteDouble(3.0);
    out.WriteString("Head");
    if (version >= 14) out.WriteBool(true);
    if (version >= 32 && version <= 36) {
        out.WriteBool(true);
        out.WriteBool(true);
        WriteObjectRef(out, nullptr);
    }
}

// The object's end mark, then a word that follows it.
inline constexpr std::int32_t kAfter = 777;
inline void WriteEnd(AStream& out) {
    out.WriteChar('*');
    out.WriteLong(kAfter);
}

// A file of that version holding what the body writes.
inline MemoryFile OldFile(int version, const std::function<void(AStream&)>& body) {
    MemoryFile file;
    streamtest::WriteThrough(file, 1, body);
    const std::string text = std::to_string(version);
    file.bytes.replace(0, text.size(), text);
    return file;
}

// The layer read from the file, and the word after it.
template <typename Layer>
Layer* ReadLayer(MemoryFile& file, std::int32_t& after) {
    Layer* read = nullptr;
    streamtest::ReadThrough(file, 1, [&](AStream& in) {
        ReadObjectRef(in, read);
        in.ReadLong(after);
    });
    return read;
}

}  // namespace oldlayer
