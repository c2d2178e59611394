// What a layer's TransformObjects changed, kept so that Undo of a scale or
// rotation puts every object back as it was, bit for bit, rather than
// applying the inverse transform (which rounding, a tiny factor or a
// collapse of the objects onto one point would keep from returning them).
#pragma once

#include <functional>
#include <utility>

#include "framework/base/AObject.h"

class ATransformRecord : public AObject {
public:
    explicit ATransformRecord(std::function<void()> restore) : fRestore(std::move(restore)) {}

    // Makes the layer's undo record (made here when there is none) the one
    // that puts back with `restore`.
    static void Keep(AObject*& record, std::function<void()> restore);
    // Puts back what the transform changed; false when the record is not
    // one of these (nothing was kept).
    static bool Restore(AObject* record);

private:
    std::function<void()> fRestore;
};
