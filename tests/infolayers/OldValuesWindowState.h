// The state of a layer's values window as files of older versions hold it
// at the end of an information or grid layer: from version 63 the open flag
// (set) and the frame (origin 1, 2, extent 3, 4), from version 66 the
// settings record (page 3).
#pragma once

#include "framework/base/AStream.h"
#include "document/project/ADataValuesWindowInformationRecord.h"

namespace oldlayer {

inline void WriteValuesWindowState(AStream& out, int version) {
    if (version >= 63) {
        out.WriteBool(true);
        out.WriteShortRect(AShortRect{{1, 2}, {3, 4}});
    }
    if (version >= 66) {
        ADataValuesWindowInformationRecord record;
        record.SetCurrentPage(3);
        WriteObject(out, record);
    }
}

}  // namespace oldlayer
