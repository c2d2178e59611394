// The overlay services that the picture drawing tools use: which kinds may
// go on a layer, and a new frame around an overlay whose dialog the user
// confirmed.
#include <gtest/gtest.h>

#include "overlays/AOverlayKindRegistry.h"
#include "picture/APictOverlayServices.h"
#include "picture/APictPostProc.h"
#include "tests/overlays/TestOverlayKind.h"
#include "tests/picture/PictLayerSupport.h"

namespace {

// The test kind with a dialog that answers as told.
class AnsweringOverlay : public overlaytest::ATestOverlay {
public:
    static inline bool answer = true;
    bool InfoDialog(ALayer*) override { return answer; }
};

AOverlay* MakeAnswering() { return new AnsweringOverlay; }

class PictOverlayServicesTest : public picturetest::MapsProjectTest {
protected:
    void SetUp() override {
        MapsProjectTest::SetUp();
        RegisterOverlayKind(&record);
    }
    void TearDown() override {
        RestoreOverlayKinds(saved);
        MapsProjectTest::TearDown();
    }

    AOverlayKindMap saved = SavedOverlayKinds();
    AOverlayKindRecord record{"Answering", "Answering Chart", &MakeAnswering, nullptr};
};

TEST_F(PictOverlayServicesTest, AConfirmedOverlayComesBackFramedOverTheRectangle) {
    const APictOverlayServices& services = PictOverlayServices();
    ASSERT_NE(services.kindAvailable, nullptr);
    ASSERT_NE(services.newFrame, nullptr);
    EXPECT_TRUE(services.kindAvailable("Answering", layer));
    EXPECT_FALSE(services.kindAvailable("Unknown", layer));

    const ARealRect rect(1.0, 2.0, 6.0, 4.0);
    AnsweringOverlay::answer = true;
    std::unique_ptr<APictObject> made(services.newFrame(*layer, "Answering", rect));
    auto* frame = dynamic_cast<APictPostProc*>(made.get());
    ASSERT_NE(frame, nullptr);
    auto* overlay = dynamic_cast<AnsweringOverlay*>(frame->GetOverlay());
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->GetBoundRect(), rect);
    EXPECT_EQ(overlay->GetLayer(), layer);

    // A cancelled dialog, or a kind nobody registered, gives nothing (and
    // the leak checker sees that the overlay went).
    AnsweringOverlay::answer = false;
    EXPECT_EQ(services.newFrame(*layer, "Answering", rect), nullptr);
    EXPECT_EQ(services.newFrame(*layer, "Unknown", rect), nullptr);
}

}  // namespace
