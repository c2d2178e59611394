// A "Maps" layer for the tests of picture objects: its own scale manager,
// what it drew as rectangles and what it invalidated, without a window.
#pragma once

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "tests/document/OldLayerStream.h"
#include "tests/framework/base/StreamTestSupport.h"

#include <vector>

namespace picturetest {

class RecordingLayer : public ALayer {
public:
    explicit RecordingLayer(ALayerManager* manager) : ALayer(nullptr, nullptr, {}, "Maps", manager) {
        SetScaleManager(&scale);
    }
    ~RecordingLayer() override { SetScaleManager(nullptr); }

    void DrawRect(const ALocalRect& rect) override { rects.push_back(rect); }
    void InvalidateScreenRect(const ALocalRect& rect) override { invalidated.push_back(rect); }

    // The screen pixel of a real point.
    ALocalPoint Pixel(double x, double y) {
        ALocalPoint p;
        RealToScreen(ARealPoint(x, y), p);
        return p;
    }

    AScaleManager scale;
    std::vector<ALocalRect> rects;
    std::vector<ALocalRect> invalidated;
};

// The object written by reference and then the word oldlayer::kAfter: the
// bytes of the file that oldlayer::ReadLayer read it from.
inline MemoryFile WrittenAgain(XSaveable* object) {
    MemoryFile again;
    streamtest::WriteThrough(again, 1, [&](AStream& out) {
        WriteObjectRef(out, object);
        out.WriteLong(oldlayer::kAfter);
    });
    return again;
}

// Reading the file's object is refused as a bad file format, and nothing
// of the half-read object is left.
template <class T>
void ExpectRefusedObject(MemoryFile& file) {
    T* read = nullptr;
    streamtest::ExpectRefused(streamtest::ErrorOf([&] {
                                  streamtest::ReadThrough(file, 1, [&](AStream& in) {
                                      ReadOwnedObjectRef(in, read, [](T* half) { delete half; });
                                  });
                              }),
                              "Bad file format.");
    EXPECT_EQ(read, nullptr);
}

}  // namespace picturetest
