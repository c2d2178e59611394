/* The interface header as a plug-in written in C sees it: its layout
   assertions hold here too, and the sizes and offsets below are C's. */
#include "pluginapi/PlugInInterface.h"

size_t CLayoutOf(int which) {
    switch (which) {
    case 0: return sizeof(APIEDescriptor);
    case 1: return sizeof(APIEHostContext);
    case 2: return offsetof(APIEHostContext, message);
    case 3: return sizeof(PlugInFunctionRecord);
    case 4: return offsetof(PlugInFunctionRecord, optionalCount);
    case 5: return sizeof(FileCommandRecord);
    case 6: return sizeof(ExportCommandRecord);
    case 7: return sizeof(DocumentTypeRecord);
    case 8: return sizeof(InterpolationMethodRecord);
    case 9: return sizeof(VLMArg);
    default: return 0;
    }
}

/* Asks the host for its version through the context, as a plug-in does. */
intptr_t CAskVersion(APIEHostContext* ctx, int32_t* major) {
    VLMArg args[5];
    args[0].p = major;
    args[1].p = NULL;
    args[2].p = NULL;
    args[3].p = NULL;
    args[4].i = 0;
    return ctx->callback(ctx, kPIEVersion, args);
}
