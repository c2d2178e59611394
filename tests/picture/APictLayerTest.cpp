/*
 * Checks the picture layer as the rest of the program meets it: found by its kind, drawn, asked
 * for its menu state, used by plug-ins, and saved and read back. The layer passes its objects to a
 * container, and the tests look into that container to see what a call did. Plug-ins hold objects
 * as bare addresses, so several checks are about handles that are wrong, outside the range or
 * already deleted. A small subclass records the rectangles drawn, which lets outlines and handles
 * be counted without a window.
 */
#include "picture/APictLayer.h"

#include "document/layers/LayerTypeRegistry.h"
#include "document/layers/XPlugInObjects.h"
#include "framework/base/AStream.h"
#include "kit/core/err.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"
#include "picture/APictImage.h"
#include "picture/APictObjectExtraData.h"
#include "picture/ARectangularPictObject.h"
#include "tests/framework/TestApplication.h"
#include "tests/framework/base/StreamTestSupport.h"
#include "tests/picture/PictShapesSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace {

using picturetest::NewPolygon;
using picturetest::NewSquare;

// A picture layer with its own scale that records the rectangles it draws.
class RecordingPictLayer : public APictLayer {
public:
    explicit RecordingPictLayer(ALayerManager* manager) : APictLayer(nullptr, nullptr, {}, "Maps", manager) {
        // The body runs after the members are constructed, so the scale exists when its address is
        // handed over.
        SetScaleManager(&scale);
    }
    // The scale is destroyed before the base class's destructor runs. Without this line the base
    // would be left with a pointer to a dead scale.
    ~RecordingPictLayer() override { SetScaleManager(nullptr); }
    void DrawRect(const ALocalRect& rect) override { rects.push_back(rect); }
    void InvalidateScreenRect(const ALocalRect&) override {}
    AScaleManager scale;
    std::vector<ALocalRect> rects;
};

class PictLayerTest : public ::testing::Test {
protected:
    // Declared before the layer, which takes its address, and so destroyed after it.
    ALayerManager manager;
    RecordingPictLayer layer{&manager};
};

TEST(PictLayerKind, MapsLayersArePictureLayers) {
    const ALayerTypeInfo* record = FindLayerType("Maps");
    ASSERT_NE(record, nullptr);
    // The factory is called through this pointer two lines below, so a null one has to end the
    // test here.
    ASSERT_NE(record->factory, nullptr);
    ALayerManager manager;
    std::unique_ptr<ALayer> layer(record->factory(nullptr, nullptr, "Maps", &manager));
    EXPECT_NE(dynamic_cast<APictLayer*>(layer.get()), nullptr);
    EXPECT_EQ(layer->StreamTag(), AStreamTag("picl"));
    // The kind as plug-ins see it stays 32.
    EXPECT_EQ(record->plugInTypeCode, ALayerTypeInfo::kPlugInMaps);
    EXPECT_EQ(layer->AcceptsSectionText(), 1);
}

TEST_F(PictLayerTest, OnlyTheActiveLayerDrawsHandles) {
    auto* square = new ARectangularPictObject(&layer, ARealRect(0.0, 0.0, 2.0, 2.0));
    layer.AddToContainer(square);
    square->Select(&layer);
    const ALocalRect everything{-10000, -10000, 20000, 20000};
    layer.SetCurrent(0);
    layer.DrawContents(everything);
    // One rectangle is the outline alone. The active layer below draws the same outline and four
    // handles, which makes 5.
    EXPECT_EQ(layer.rects.size(), 1u);
    layer.rects.clear();
    layer.SetCurrent(1);
    layer.DrawContents(everything);
    EXPECT_EQ(layer.rects.size(), 5u);
}

TEST_F(PictLayerTest, ExportNeedsADescribableObjectAndCopyASelectedOne) {
    layer.AddToContainer(new APictImage(AIcon(), ARealRect(0.0, 0.0, 1.0, 1.0)));
    // The states are compared only after a call to UpdateMenuState, so each change to the contents
    // or the selection is followed by one.
    layer.UpdateMenuState();
    EXPECT_EQ(layer.IsExportEnabled(), 0);
    APictPolygon* square = NewSquare(0.0, 0.0);
    layer.AddToContainer(square);
    layer.UpdateMenuState();
    EXPECT_EQ(layer.IsExportEnabled(), 1);
    // Export asks for a describable object anywhere in the layer, copy for a selected one. The
    // square satisfies the first at once and the second only after Select.
    EXPECT_EQ(layer.IsCopyEnabled(), 0);
    square->Select(&layer);
    layer.UpdateMenuState();
    EXPECT_EQ(layer.IsCopyEnabled(), 1);
    EXPECT_EQ(layer.IsCutEnabled(), 1);
    // What the layer stores of its abilities stays as it was.
    EXPECT_EQ(layer.CanExport(), 1);
    EXPECT_EQ(layer.CanCopy(), 1);
    EXPECT_EQ(layer.ContentEditable(), 1);
}

TEST_F(PictLayerTest, PlugInsNameAndChangePictureObjects) {
    APictPolygon* polygon = NewPolygon({{1.0, 2.0}, {3.0, 4.0}});
    auto* circle = new APictCircle(ARealPoint(0.0, 0.0), 1.0);
    layer.AddToContainer(polygon);
    layer.AddToContainer(circle);
    // Every object kind counts the picture objects.
    for (std::int32_t kind : {1, 2, 4, 8, 16, 32}) EXPECT_EQ(layer.CountPlugInObjects(nullptr, kind), 2) << kind;
    void* handle = layer.GetPlugInObject(nullptr, 16, 0);
    // The handle is the address of the APictObject part. The polygon is cast to that base before
    // void*, because a direct cast could give another address if the base did not lie at the
    // start.
    EXPECT_EQ(handle, static_cast<void*>(static_cast<APictObject*>(polygon)));

    XPlugInObjects& access = XPlugInObjects::For(ALayer::kPlugInPictureObjects);
    EXPECT_EQ(access.KindCode(handle), APictObject::kPolygonKind);
    EXPECT_EQ(access.VertexCount(handle), 2);
    // The circle is a valid object without vertices, so it answers 0.
    EXPECT_EQ(access.VertexCount(layer.GetPlugInObject(nullptr, 16, 1)), 0);
    double x = -7.0;
    double y = -7.0;
    EXPECT_EQ(access.VertexAt(handle, 1, x, y), 1);
    EXPECT_EQ(x, 3.0);
    EXPECT_EQ(y, 4.0);
    // An index outside leaves x and y as they are.
    for (std::int32_t index : {-1, 2, 1 << 30}) {
        x = -7.0;
        y = -7.0;
        EXPECT_EQ(PictPolygonVertexAt(polygon, index, x, y), 0);
        EXPECT_EQ(x, -7.0);
        EXPECT_EQ(y, -7.0);
    }
    // An address that is no live picture object answers nothing.
    int stranger = 0;
    // The handle is the address of an int. It has to be recognised as unknown before anything is
    // read through it as an object.
    EXPECT_EQ(access.KindCode(&stranger), 0);
    EXPECT_EQ(layer.SetObjectParameterValues(nullptr, 16, &stranger, 0, nullptr, nullptr, nullptr), 0);

    // Values become the extra-info text, each quoted and escaped.
    const double number = 1.5;
    const char* text = "say \"hi\"";
    const std::int32_t types[] = {48, 4160};
    const std::int16_t parameters[] = {0, 1};
    // The three arrays run in parallel, one entry a value. A number is passed by its address,
    // while a text is passed as the character pointer itself.
    const void* values[] = {&number, text};
    EXPECT_EQ(layer.SetObjectParameterValues(nullptr, 16, handle, 2, types, parameters, values), 1);
    ASSERT_NE(polygon->GetExtraData(), nullptr);
    std::ostringstream extra;
    // Each value is put in quotes with a space behind it, the last one too. Quotes inside get a
    // backslash: say "hi" becomes "say \"hi\"".
    polygon->GetExtraData()->WriteText(extra);
    // The number's text is the "String" handler's (it pads numbers).
    EXPECT_THAT(extra.str(), ::testing::MatchesRegex("\" *1\\.5\" \"say \\\\\"hi\\\\\"\" "));
}

TEST_F(PictLayerTest, PlugInPolygonsComeAndGo) {
    ARealRect extent(1.0, 1.0, 1.0, 1.0);
    EXPECT_EQ(layer.MakePolygonObject(0, nullptr, extent), nullptr);
    // The extent started out filled, so a failed call has to empty it and not leave the old
    // values.
    EXPECT_TRUE(extent.IsEmpty());
    // Three vertices as x and y in turn: (1, 2), (5, -1) and (3, 4). x runs from 1 to 5 and y from
    // -1 to 4, which gives the extent (1, -1) with a width of 4 and a height of 5.
    const double xy[] = {1.0, 2.0, 5.0, -1.0, 3.0, 4.0};
    void* handle = layer.NewPlugInPolygon(nullptr, 3, xy, extent);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(extent, ARealRect(1.0, -1.0, 4.0, 5.0));
    // Making a polygon does not add it. It enters the container, selected, only by the insert.
    EXPECT_EQ(layer.GetContainer().Count(), 0);
    layer.InsertPlugInObject(16, handle, 0);
    ASSERT_EQ(layer.GetContainer().Count(), 1);
    EXPECT_EQ(layer.GetContainer().GetObject(0)->IsSelected(), 1);
    // Other kinds add nothing; a kept removal leaves the object in.
    layer.RemovePlugInObject(16, handle, 1);
    EXPECT_EQ(layer.GetContainer().Count(), 1);
    layer.RemovePlugInObject(16, handle, 0);
    EXPECT_EQ(layer.GetContainer().Count(), 0);
    // Removing took the object out without deleting it, so it needs this second call. In this
    // order the container has no pointer to it when it dies.
    layer.DeletePlugInObject(16, handle);
    // The handle is stale by now. Asking for its kind must give 0, which works only if the address
    // is looked up and not followed.
    EXPECT_EQ(XPlugInObjects::For(ALayer::kPlugInPictureObjects).KindCode(handle), 0);
}

TEST_F(PictLayerTest, TheLayerReadsBackWithItsObjects) {
    layer.SetName("Pictures");
    layer.AddToContainer(NewSquare(1.0, 1.0));
    // The arc runs from 350 to 10 and so passes 0; here just its kind and its place are compared.
    layer.AddToContainer(new APictArc(ARealPoint(0.0, 0.0), 2.0, 350.0, 10.0));
    MemoryFile file;
    streamtest::WriteThrough(file, 1, [&](AStream& out) { WriteObjectRef(out, static_cast<XSaveable*>(&layer)); });
    APictLayer* read = nullptr;
    streamtest::ReadThrough(file, 1, [&](AStream& in) { ReadOwnedObjectRef(in, read); });
    ASSERT_NE(read, nullptr);
    // The layer that was read comes with a manager of its own, which the test has to free. The
    // layer is deleted by hand at the end, and the manager goes after it when the scope closes.
    std::unique_ptr<ALayerManager> ownManager(read->GetLayerManager());
    EXPECT_EQ(read->GetName(), "Pictures");
    ASSERT_EQ(read->GetContainer().Count(), 2);
    EXPECT_EQ(read->GetContainer().GetObject(1)->KindCode(), APictObject::kArcKind);
    // The selection runs in the container.
    EXPECT_EQ(read->GetEffectiveHandler(), static_cast<XSelectionHandler*>(&read->GetContainer()));
    delete read;
}

}  // namespace
