/*
 * Wraps dlopen, dlsym and dlclose in an object that owns one library handle. Open is the only way
 * to get such an object, so its handle is never null and the destructor can close it unchecked.
 * Addresses from Symbol must not be used once the object is gone.
 */
#include "kit/platform/library.h"

#include "kit/files/fname.h"

#include <dlfcn.h>
#include <filesystem>

namespace kit {
namespace {

// dlerror clears its message as it answers, so it is called once per failure and the text is
// copied.
std::string LastError(const char* fallback) {
    const char* text = dlerror();
    return text != nullptr ? std::string(text) : std::string(fallback);
}

}  // namespace

std::unique_ptr<SharedLibrary> SharedLibrary::Open(std::string_view path, std::string* error) {
    std::error_code ec;
    const std::filesystem::path native(files::NativePath(path));
    std::string absolute = native.empty() ? std::string() : std::filesystem::absolute(native, ec).string();
    if (absolute.empty() || ec) {
        if (error != nullptr) *error = "cannot make an absolute path of \"" + std::string(path) + "\"";
        return nullptr;
    }
    // Drops any message left by an earlier call.
    dlerror();
    void* handle = dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        if (error != nullptr) *error = LastError("cannot load the library");
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique here.
    return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle, std::move(absolute)));
}

SharedLibrary::~SharedLibrary() { dlclose(handle_); }

void* SharedLibrary::Symbol(const char* name, std::string* error) const {
    dlerror();
    void* address = dlsym(handle_, name);
    if (address == nullptr) {
        // A symbol may legitimately be null: only dlerror tells.
        const char* text = dlerror();
        if (error != nullptr) *error = text != nullptr ? text : "symbol is null";
    }
    return address;
}

}  // namespace kit
