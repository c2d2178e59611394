/*
 * Compares the record sizes and offsets seen by C++ with those reported by C code, then lets C
 * code call a C++ host function through the context it is handed.
 */
#include "pluginapi/PlugInInterface.h"

#include <gtest/gtest.h>

extern "C" size_t CLayoutOf(int which);
extern "C" intptr_t CAskVersion(APIEHostContext* ctx, int32_t* major);

namespace {

TEST(PlugInInterfaceTest, CAndCxxAgreeOnEveryLayout) {
    // The order must follow the cases of CLayoutOf, since entry i is compared with case i; an
    // index without a case returns 0 there.
    const size_t cxx[] = {sizeof(APIEDescriptor),      sizeof(APIEHostContext),
                          offsetof(APIEHostContext, message), sizeof(PlugInFunctionRecord),
                          offsetof(PlugInFunctionRecord, optionalCount), sizeof(FileCommandRecord),
                          sizeof(ExportCommandRecord), sizeof(DocumentTypeRecord),
                          sizeof(InterpolationMethodRecord), sizeof(VLMArg)};
    for (int i = 0; i < static_cast<int>(std::size(cxx)); ++i) EXPECT_EQ(CLayoutOf(i), cxx[i]) << i;
    EXPECT_EQ(sizeof(APIEHostContext), 576u);
    EXPECT_EQ(sizeof(APIEDescriptor), 48u);
}

intptr_t HostVersion(APIEHostContext* ctx, int32_t code, const VLMArg* args) {
    ctx->message[0] = '\0';
    if (code != kPIEVersion) return 0;
    *static_cast<int32_t*>(const_cast<void*>(args[0].p)) = 4;
    return 1;
}

TEST(PlugInInterfaceTest, APlugInReachesTheHostThroughWordZeroOfItsContext) {
    APIEHostContext host{};
    host.callback = &HostVersion;
    // The mark is overwritten by HostVersion, which shows that the callback received this very
    // context.
    host.message[0] = 'x';
    int32_t major = 0;
    EXPECT_EQ(CAskVersion(&host, &major), 1);
    EXPECT_EQ(major, 4);
    EXPECT_EQ(host.message[0], '\0');
}

}  // namespace
