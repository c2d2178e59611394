// The shared frame of the fuzz targets that read one object by reference
// from a stream (the mesh and contour-family bodies).  After the header the
// stream holds, in the binary sub-mode, a count and that many expressions by
// reference (the parameter expressions that a project reads before the
// body: the body's value tables use them as keys), then the object.  A
// refused stream must fail as a bad file format and leave nothing behind;
// what was read is written, read back and written again to the same bytes.
#pragma once

#include "expression/AExpression.h"
#include "framework/base/AFileStream.h"
#include "framework/base/AMemoryFile.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace fuzzbody {

// What a project would hold around the body: the keys, and the body.
template <class T>
struct Read {
    std::vector<std::unique_ptr<AExpression>> keys;
    T* object = nullptr;
    ~Read() { delete object; }
};

// Reads the keys as their parameters own them and the object as its layer
// owns it; false when the stream refused it (the refusal checked).
template <class T>
bool ReadInto(const std::vector<char>& bytes, Read<T>& read) {
    ERR_Clear();
    try {
        AMemoryFile file(bytes);
        AFileStream stream(file, AStream::kReadMode);
        stream.SetBinary(1);
        std::int32_t count = 0;
        stream.ReadCount(count);
        for (std::int32_t i = 0; i < count; ++i) {
            AExpression* key = nullptr;
            ReadOwnedObjectRef(stream, key, [](AExpression* half) { delete half; });
            read.keys.emplace_back(key);
        }
        ReadOwnedObjectRef(stream, read.object, [](T* half) { delete half; });
    } catch (const kit::Failure& failure) {
        fuzzsupport::CheckBadFormat(failure);
        fuzzsupport::EndError();
        return false;
    }
    return read.object != nullptr;
}

template <class T>
std::vector<char> Written(const Read<T>& read) {
    AMemoryFile file;
    {
        AFileStream stream(file, AStream::kWriteMode);
        stream.SetBinary(1);
        stream.WriteInt(static_cast<std::int32_t>(read.keys.size()));
        for (const auto& key : read.keys) WriteObjectRef(stream, key.get());
        WriteObjectRef(stream, read.object);
        stream.Flush();
    }
    return file.Bytes();
}

// Reads the object, lets `use` work with it, and checks that it survives a
// write and a read back.
template <class T>
void Run(const std::uint8_t* data, std::size_t size, const std::function<void(T&)>& use) {
    const std::vector<char> bytes(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
    std::vector<char> first;
    {
        Read<T> read;
        if (!ReadInto(bytes, read)) return;
        use(*read.object);
        first = Written(read);
    }
    Read<T> back;
    fuzzsupport::Check(ReadInto(first, back), "what was read was refused when read back");
    fuzzsupport::Check(first == Written(back), "what was read changed through a write and a read back");
}

}  // namespace fuzzbody
