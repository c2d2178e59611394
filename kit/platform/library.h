// Shared libraries (plug-ins).
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace kit {

// A loaded shared library; unloaded when destroyed.
class SharedLibrary {
public:
    // Loads the library at the path, made absolute against the current folder
    // so that no search path is consulted.  All symbols are bound now and
    // none is made visible to libraries loaded later.  Answers null and the
    // system's text in *error when it cannot be loaded.
    static std::unique_ptr<SharedLibrary> Open(std::string_view path, std::string* error);

    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The address of an exported symbol, or null and the system's text in
    // *error (when given).
    void* Symbol(const char* name, std::string* error = nullptr) const;

    // The absolute path the library was loaded from.
    const std::string& Path() const { return path_; }

private:
    SharedLibrary(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}

    void* handle_;
    std::string path_;
};

}  // namespace kit
