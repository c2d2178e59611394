// The overlay base record of a stream version, written by hand as files of
// that version hold it, for the tests of the base and of the kinds' records.
#pragma once

#include "framework/base/AStream.h"

namespace overlaytest {

// An overlay record of the version, by hand, in the order files hold it;
// the fields a version lacks are left out.  Every field differs from its
// default.
inline void WriteOverlayBody(AStream& out, int version) {
    out.WriteInt(2);
    for (double v : {1.0, 2.0, 3.0, 4.0}) out.WriteDouble(v);
    out.WriteString("Heads");
    for (double v : {0.0, 0.0, 10.0, 5.0}) out.WriteDouble(v);   // extent
    for (double v : {1.0, 1.0, 20.0, 10.0}) out.WriteDouble(v);  // bound rectangle
    for (double v : {0.5, -0.5, 2.0, 3.0}) out.WriteDouble(v);   // offset, scale
    out.WriteBool(false);                                        // show legend
    out.WriteBool(false);                                        // draw axes
    if (version >= 82) out.WriteBool(false);                     // draw bounding box
    out.WriteBool(true);                                         // over the source data
    out.WriteBool(true);                                         // revert X
    out.WriteBool(true);                                         // revert Y
    if (version >= 56) {
        out.WriteBool(true);
        out.WriteString("Head");
        out.WriteBool(true);
        out.WriteString("X");
        out.WriteString("Y");
    }
    out.WriteBool(false);                   // keep ratio
    if (version >= 40) out.WriteLong(12);  // placement
    out.WriteDouble(-1.0);
    out.WriteDouble(9.0);
    if (version >= 67) {
        out.WriteShort(0x21);
        for (double v : {1.0, 0.0, 0.0, 0.0, 0.0, 8.0}) out.WriteDouble(v);
    }
    if (version >= 81) {
        out.WriteInt(4).WriteInt(1).WriteDouble(5.0).WriteDouble(2.0);
    } else if (version >= 79) {
        out.WriteInt(4).WriteDouble(5.0);
    }
}

}  // namespace overlaytest
