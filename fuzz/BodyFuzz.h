// The shared frame of the fuzz targets that read one object by reference
// from a stream (the mesh and contour-family bodies): the stream is read as
// a project body is, a refused stream must fail as a bad file format, and
// what was read is written, read back and written again to the same bytes.
#pragma once

#include "framework/base/AFileStream.h"
#include "framework/base/AMemoryFile.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace fuzzbody {

// Reads an object of class T by reference, as its owner in a project does;
// null when the stream refused it (the refusal checked) or named none.
template <class T>
T* ReadOwned(const std::vector<char>& bytes) {
    T* object = nullptr;
    ERR_Clear();
    try {
        AMemoryFile file(bytes);
        AFileStream stream(file, AStream::kReadMode);
        stream.SetBinary(1);
        ReadOwnedObjectRef(stream, object, [](T* half) { delete half; });
    } catch (const kit::Failure& failure) {
        fuzzsupport::CheckBadFormat(failure);
        fuzzsupport::EndError();
        delete object;
        return nullptr;
    }
    return object;
}

template <class T>
std::vector<char> Written(T* object) {
    AMemoryFile file;
    {
        AFileStream stream(file, AStream::kWriteMode);
        stream.SetBinary(1);
        WriteObjectRef(stream, object);
        stream.Flush();
    }
    return file.Bytes();
}

// Reads the object, lets `use` work with it, and checks that it survives a
// write and a read back.
template <class T>
void Run(const std::uint8_t* data, std::size_t size, const std::function<void(T&)>& use) {
    const std::vector<char> bytes(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
    T* object = ReadOwned<T>(bytes);
    if (object == nullptr) return;
    use(*object);
    const std::vector<char> first = Written(object);
    delete object;
    T* back = ReadOwned<T>(first);
    fuzzsupport::Check(back != nullptr, "what was read was refused when read back");
    const std::vector<char> second = Written(back);
    delete back;
    fuzzsupport::Check(first == second, "what was read changed through a write and a read back");
}

}  // namespace fuzzbody
