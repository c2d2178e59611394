/* A plug-in for the plug-in manager's tests.  Each build chooses what it
 * offers:
 *   PIE_NAME1, PIE_CATEGORY1 ... PIE_NAME3, PIE_CATEGORY3  up to three descriptors
 *   PIE_API_VERSION      the version it answers (default VLM_API_VERSION)
 *   PIE_NO_VERSION       no GetVLMApiVersion
 *   PIE_NO_FUNCTIONS     no GetVLMFunctions
 *   PIE_COUNT            the descriptor count it answers (default: its table's)
 *   PIE_NO_TABLE         it answers no table
 *   PIE_PRODUCT          GetVLMModuleText answers texts with this product
 */
#include "pluginapi/PlugInInterface.h"

#ifndef PIE_API_VERSION
#define PIE_API_VERSION VLM_API_VERSION
#endif

static const InterpolationMethodRecord kRecord = {1, "Test", 0, NULL, NULL, NULL};

#ifdef PIE_NAME1
static const APIEDescriptor kFirst = {0, "Velmo tests", 0, PIE_NAME1, PIE_CATEGORY1, &kRecord};
#endif
#ifdef PIE_NAME2
static const APIEDescriptor kSecond = {0, "Velmo tests", 0, PIE_NAME2, PIE_CATEGORY2, &kRecord};
#endif
#ifdef PIE_NAME3
static const APIEDescriptor kThird = {0, "Velmo tests", 0, PIE_NAME3, PIE_CATEGORY3, &kRecord};
#endif

static const APIEDescriptor* const kTable[] = {
#ifdef PIE_NAME1
    &kFirst,
#endif
#ifdef PIE_NAME2
    &kSecond,
#endif
#ifdef PIE_NAME3
    &kThird,
#endif
    NULL};

#ifndef PIE_NO_FUNCTIONS
VLM_EXPORT void GetVLMFunctions(int32_t* count, const APIEDescriptor* const** table) {
#ifdef PIE_COUNT
    *count = PIE_COUNT;
#else
    *count = (int32_t)(sizeof kTable / sizeof kTable[0]) - 1;
#endif
#ifdef PIE_NO_TABLE
    *table = NULL;
#else
    *table = kTable;
#endif
}
#endif

#ifndef PIE_NO_VERSION
VLM_EXPORT int32_t GetVLMApiVersion(void) { return PIE_API_VERSION; }
#endif

#ifdef PIE_PRODUCT
VLM_EXPORT const char* GetVLMModuleText(int32_t id) {
    switch (id) {
        case 10001: return "Velmo tests";
        case 10002: return PIE_PRODUCT;
        case 10003: return "1.0";
        case 10004: return "Offers test descriptors.";
        default: return NULL;
    }
}
#endif

/* Keeps the table and the record referenced in every build. */
VLM_EXPORT const void* TestPlugInTable(void) { return kTable; }
VLM_EXPORT const void* TestPlugInRecord(void) { return &kRecord; }
