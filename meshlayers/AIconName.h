// The icon name of a mesh node or element.  Almost every object of a large
// mesh has none, so the name takes one pointer and is only allocated when it
// is set to a non-empty text.
#pragma once

#include <memory>
#include <string>

class AIconName {
public:
    AIconName() = default;

    const std::string& Get() const { return text_ ? *text_ : Empty(); }
    void Set(const std::string& name) {
        if (name.empty()) {
            text_.reset();
        } else if (text_) {
            *text_ = name;
        } else {
            text_ = std::make_unique<std::string>(name);
        }
    }

private:
    static const std::string& Empty() {
        static const std::string empty;
        return empty;
    }
    std::unique_ptr<std::string> text_;
};
