// The X server's bell, rung through a connection of its own (opened at the
// first ring, on the display that DISPLAY names).
#pragma once

namespace kit {

class XBell {
public:
    XBell() = default;
    ~XBell() { Close(); }
    XBell(const XBell&) = delete;
    XBell& operator=(const XBell&) = delete;

    // Rings the bell; false when the display cannot be reached.
    bool Ring();
    void Close();

private:
    void* display_ = nullptr;  // Display*
};

}  // namespace kit
