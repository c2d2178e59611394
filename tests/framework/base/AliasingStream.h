// A write stream that writes one object in place of another, as a damaged
// file can name it: the second holder then holds the first object's id
// alone (or no object, for a target of null).
#pragma once

#include "framework/base/AFileStream.h"

class AliasingStream : public AFileStream {
public:
    AliasingStream(XFileAccess& file, const XSaveable* alias, const XSaveable* target)
        : AFileStream(file, kWriteMode), alias_(alias), target_(target) {}
    int WriteObjectRef(const XSaveable* object) override {
        return AFileStream::WriteObjectRef(object == alias_ ? target_ : object);
    }

private:
    const XSaveable* alias_;
    const XSaveable* target_;
};
