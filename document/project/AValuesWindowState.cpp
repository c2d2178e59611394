/*
 * Keeps the frame and settings of a layer's values window across closing, saving and loading.
 * While a window is open, Keep copies its present state into frame and record; Write and
 * WindowClosing call it first, so what they use is current. WindowClosing serves a window that
 * closes by itself, CloseWindow one that the layer closes.
 */
#include "document/project/AValuesWindowState.h"

#include "framework/AWindow.h"
#include "document/project/ADataValuesWindow.h"
#include "document/project/ADataValuesWindowInformationRecord.h"
#include "kit/core/err.h"

AValuesWindowState::AValuesWindowState() = default;

AValuesWindowState::~AValuesWindowState() {
    kit::QuietFrame([this] { CloseWindow(); });
}

void AValuesWindowState::Keep() {
    if (window == nullptr) return;
    const AWindowFrame now = window->GetFrame();
    frame = AShortRect{{now.x, now.y}, {now.width, now.height}};
    if (auto* values = dynamic_cast<ADataValuesWindow*>(window)) {
        if (!record) record = std::make_unique<ADataValuesWindowInformationRecord>();
        values->SaveSettings(*record);
    }
}

void AValuesWindowState::Write(AStream& stream) {
    Keep();
    stream.WriteBool(open != 0);
    stream.WriteShortRect(frame);
    ADataValuesWindowInformationRecord defaults;
    // A record is written even when none was kept, so the stream has the same layout either way.
    WriteObject(stream, record ? *record : defaults);
}

void AValuesWindowState::Read(AStream& stream, int version, int firstVersionWithFrame) {
    open = 0;
    frame = AShortRect{};
    if (version >= firstVersionWithFrame) {
        bool flag = false;
        stream.ReadBool(flag);
        open = flag ? 1 : 0;
        stream.ReadShortRect(frame);
    }
    record = std::make_unique<ADataValuesWindowInformationRecord>();
    if (version >= ADataValuesWindowInformationRecord::kFirstVersionWithSettings) ReadObject(stream, *record);
}

bool AValuesWindowState::WindowClosing(AObject* sender, AChangeData packedFrame) {
    // The null test matters: with no window open, a null sender would otherwise match.
    if (sender == nullptr || sender != window) return false;
    Keep();
    if (packedFrame != 0) {
        const auto packed = static_cast<std::uint64_t>(packedFrame);
        // For example, 0x00C8012C0014000A unpacks to origin 10, 20 and extent 300, 200. The signed
        // cast lets 0xFFFF come out as -1.
        frame.origin.x = static_cast<std::int16_t>(packed & 0xffff);
        frame.origin.y = static_cast<std::int16_t>((packed >> 16) & 0xffff);
        frame.extent.x = static_cast<std::int16_t>((packed >> 32) & 0xffff);
        frame.extent.y = static_cast<std::int16_t>((packed >> 48) & 0xffff);
    }
    open = 0;
    window = nullptr;
    return true;
}

void AValuesWindowState::CloseWindow() {
    if (window == nullptr) return;
    AWindow* closing = window;
    // Cleared before Close, so a closing notice arriving during that call no longer matches and is
    // ignored.
    window = nullptr;
    if (auto* values = dynamic_cast<ADataValuesWindow*>(closing)) values->ForgetSource();
    closing->Close(0);
}
