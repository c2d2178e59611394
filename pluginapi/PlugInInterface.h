/* The calling interface between Velmo and its plug-ins (PIEs).
 *
 * A plug-in is a shared library that exports GetVLMApiVersion and
 * GetVLMFunctions.  The second hands the program a table of descriptors; each
 * names one offering of one category and points to the category's record,
 * whose callbacks the program calls.  Every call into a plug-in carries an
 * APIEHostContext built on the caller's stack; its first word is the host
 * callback, through which the plug-in reaches the program.
 *
 * Plain C (C99, also C++), natural alignment.  Pointers, callbacks, handles
 * and the project data word are pointer-sized; counts, codes, flags, masks and
 * versions are 32-bit.  The assertions at the end fix every size and offset on
 * x86-64; VLM_API_VERSION is raised whenever a layout changes.
 * docs/plugins.md is the plug-in writer's guide: every call, and the value,
 * memory and error conventions.
 *
 * Ownership: descriptors, records and the texts they point to belong to the
 * plug-in and stay valid while it is loaded (plug-ins are never unloaded).
 * Texts handed back through `const char**` arguments are copied by the host at
 * once.  Blocks that the host hands out (codes 5, 6, 18, 31 and string
 * out-values) come from malloc and go back only through code 7.
 */
#ifndef VELMO_PLUGIN_INTERFACE_H
#define VELMO_PLUGIN_INTERFACE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define VLM_EXTERN_C extern "C"
#else
#define VLM_EXTERN_C
#endif
/* Marks a plug-in's exports; build plug-ins with hidden visibility. */
#define VLM_EXPORT VLM_EXTERN_C __attribute__((visibility("default")))

#define VLM_API_VERSION 1

#ifdef __cplusplus
extern "C" {
#endif

/* Descriptor categories. */
enum {
    kAPIEFunction = 1,       /* PlugInFunctionRecord: expression functions */
    kAPIEFileCommand = 2,    /* FileCommandRecord: layer menu file commands */
    kAPIEExportCommand = 8,  /* ExportCommandRecord: layer export commands */
    kAPIEDocumentType = 16,  /* DocumentTypeRecord: project types */
    kAPIEInterpolation = 32  /* InterpolationMethodRecord: interpolation methods */
};

/* Value type codes of value words and function arguments. */
enum {
    kVLMBoolean = 16,
    kVLMInteger = 32,
    kVLMReal = 48,
    kVLMString = 4160
};

typedef struct APIEHostContext APIEHostContext;

/* One argument slot of the host callback: integers, counts, flags, masks and
   indices in .i, doubles in .d, addresses, texts, layers and handles in .p. */
typedef union VLMArg {
    int64_t i;
    double d;
    const void* p;
} VLMArg;

/* The host callback: the context the plug-in was given, a code and the code's
   arguments, one slot each in order.  Unknown codes answer 0. */
typedef intptr_t (*PIEHostCallbackFn)(APIEHostContext* ctx, int32_t code, const VLMArg* args);

struct APIEHostContext {
    PIEHostCallbackFn callback; /* the host callback */
    void* layer;                /* the layer of the call, or null */
    intptr_t reserved[4];       /* zero */
    void* document;             /* the project document, or null */
    char message[512];          /* emptied by the host at the start of every callback */
    void* ownerCommand;         /* the running import command, or null */
};

typedef struct APIEDescriptor {
    intptr_t reserved0;  /* 0 */
    const char* maker;   /* not read by the program */
    intptr_t reserved2;  /* 0 */
    const char* name;    /* the key under which the program registers the offering */
    int32_t category;    /* kAPIEFunction ... kAPIEInterpolation */
    const void* record;  /* the category record */
} APIEDescriptor;

/* Category 1.  Arguments follow the value-word rule: args[i] addresses an
   int32_t (16, 32), a double (48) or is the text itself (4160).  A number
   result goes into the 8-byte payload at `result` (an int32_t in its first
   four bytes, or a double); for a string, `result` addresses a `const char*`
   slot where the plug-in stores its own text, valid until it returns, which
   the host copies.  The return value is ignored. */
typedef int32_t (*PIEFunctionFn)(const double* x, const double* y, int32_t count, const void* const* args,
                                 APIEHostContext* ctx, void* result);

enum {
    kPIEFunctionForDocumentType = 1, /* offered only in projects of documentTypeName (version 2 on) */
    kPIEFunctionHidden = 8           /* registered hidden: listings skip it (version 2 on) */
};

typedef struct PlugInFunctionRecord {
    int32_t version;
    int32_t flags;
    const char* name;
    PIEFunctionFn function;
    int32_t resultType;
    int16_t requiredCount;
    int16_t optionalCount;          /* negative: any number */
    const char* const* argumentNames;
    const int32_t* argumentTypes;
    intptr_t unused[2];
    const char* documentTypeName;   /* with kPIEFunctionForDocumentType */
} PlugInFunctionRecord;

/* Category 2. */
enum {
    kPIEFileAskFile = 1,         /* ask for a file to read before the call */
    kPIEFileAskTarget = 2,       /* let the user choose a target layer */
    kPIEFileForDocumentType = 4, /* only in projects of documentTypeName */
    kPIEFileAlwaysEnabled = 8    /* enabled even on a layer that cannot import */
};

typedef int32_t (*PIEFileCommandFn)(APIEHostContext* ctx, const char* fileName, void* targetLayer);

typedef struct FileCommandRecord {
    int32_t version;             /* from 3 the callback's result counts */
    const char* label;
    int32_t flags;
    int32_t layerTypeMask;
    int32_t targetLayerTypeMask;
    PIEFileCommandFn command;
    const char* documentTypeName;
} FileCommandRecord;

/* Category 8. */
enum {
    kPIEExportNoDialog = 1,        /* run the template without the export dialog */
    kPIEExportNoFileAsked = 2,     /* run it without asking for the output file */
    kPIEExportForDocumentType = 0x20
};

/* Stores the address of an export template text, or null to do nothing. */
typedef void (*PIEExportCommandFn)(APIEHostContext* ctx, const char** templateText);

typedef struct ExportCommandRecord {
    int32_t version;
    const char* label;
    int32_t layerTypeMask;
    int32_t flags;
    PIEExportCommandFn command;
    intptr_t unused[2];
    const char* documentTypeName;
} ExportCommandRecord;

/* Category 16. */
enum {
    kPIEDocumentSavesText = 2,
    kPIEDocumentHasCommand = 4,
    kPIEDocumentHasFree = 8,
    kPIEDocumentCommandOnNew = 16
};

typedef int32_t (*PIENewProjectFn)(APIEHostContext* ctx, intptr_t* projectData, const char** layerText);
typedef int32_t (*PIEProjectCommandFn)(APIEHostContext* ctx, intptr_t projectData);
typedef void (*PIEProjectFreeFn)(APIEHostContext* ctx, intptr_t projectData);
typedef void (*PIEProjectSaveFn)(APIEHostContext* ctx, intptr_t projectData, const char** savedText);
typedef void (*PIEProjectOpenFn)(APIEHostContext* ctx, intptr_t* projectData, const char* savedText);
typedef int32_t (*PIEOverrideNotifyFn)(APIEHostContext* ctx, intptr_t projectData, int32_t event, void* layer,
                                       int32_t objectKind, int32_t rowCount, const int32_t* rowParameters,
                                       intptr_t zero, int32_t selectedCount, void* const* objects,
                                       int32_t currentIndex, intptr_t last);
typedef void (*PIEObjectsNotifyFn)(APIEHostContext* ctx, intptr_t projectData, void* layer, int32_t count,
                                   void* const* objects, int32_t event);

typedef struct DocumentTypeRecord {
    int32_t version;
    const char* name;            /* the document type name */
    int32_t flags;
    PIENewProjectFn newProject;
    PIEProjectCommandFn projectCommand;
    PIEProjectFreeFn free;
    PIEProjectSaveFn save;
    PIEProjectOpenFn open;
    PIEOverrideNotifyFn overrideNotify; /* version 3 on */
    PIEObjectsNotifyFn objectsNotify;   /* version 3 on */
} DocumentTypeRecord;

/* Category 32. */
enum {
    kPIEInterpolationHasPrepare = 2,
    kPIEInterpolationHasFree = 4
};

typedef void (*PIEInterpolationPrepareFn)(APIEHostContext* ctx, void** handle, int32_t count, const double* x,
                                          const double* y, const double* values);
typedef void (*PIEInterpolationEvaluateFn)(APIEHostContext* ctx, void* handle, double x, double y,
                                           double* result);
typedef void (*PIEInterpolationFreeFn)(APIEHostContext* ctx, void* handle);

typedef struct InterpolationMethodRecord {
    int32_t version;
    const char* name;            /* compared exactly with a layer's method name */
    int32_t flags;
    PIEInterpolationPrepareFn prepare;
    PIEInterpolationEvaluateFn evaluate;
    PIEInterpolationFreeFn free;
} InterpolationMethodRecord;

/* Host callback codes.  Each comments its slots in order; "layer" and
   "handle" slots are .p, numbers .i unless marked double (.d).  Value words:
   in, a `const void*` per value (address of an int32_t for 16 and 32, of a
   double for 48, the text itself for 4160); out, the host stores an int32_t,
   a double or a malloc'ed `char*` copy (free it with code 7) at the address.
   A missing value ("$N/A") or a failed evaluation ("$NaN") reaches a real
   out-word (48) as a quiet NaN, never as 0; an integer or boolean word gets
   0 and a string word the text "$N/A" or "$NaN" (codes 34, 44, 56, 58, 62,
   79).  Texts copied into plug-in buffers always end in NUL (cut to size - 1;
   size 0 writes nothing).  docs/plugins.md tells every code. */
enum {
    /* Program, memory, files. */
    kPIEVersion = 0,            /* int32_t* major, int32_t* minor, int32_t* release, char* buffer, size */
    kPIEProjectData = 1,        /* intptr_t* out: the project's plug-in data word */
    kPIEKeepAlive = 2,          /* none: lets the interface breathe at most every 500 ms */
    kPIEDocumentChanged = 4,    /* none */
    kPIEAllocate = 6,           /* void** out, int64_t* size: a host block */
    kPIEFree = 7,               /* void** block: releases a host block */
    kPIEChooseFolder = 10,      /* prompt, int word, char* buffer, size */
    kPIEChooseFile = 11,        /* prompt, unused, default name, save flag, char* buffer, size */
    kPIESetCurrentFolder = 12,  /* folder */
    kPIEGetCurrentFolder = 13,  /* char* buffer, size */
    kPIEChooseFileFiltered = 35,/* prompt, start folder, default name, save flag, buffer, size,
                                   pattern, description, file type code */
    kPIEWindowHandle = 75,      /* none: the main window's native handle */
    /* Alerts, choices, progress. */
    kPIEInfoAlert = 19,         /* text */
    kPIEWarningAlert = 20,      /* text */
    kPIEConfirmAlert = 21,      /* text */
    kPIEChooseOne = 22,         /* const char* const* items, first text, second text */
    kPIEChooseSeveral = 31,     /* items, first text, second text, int32_t* count, int32_t** indices (host block) */
    kPIEOpenProgress = 50,      /* minimum, maximum, title */
    kPIECloseProgress = 51,     /* none */
    kPIEUpdateProgress = 52,    /* value */
    kPIEStepProgress = 53,      /* none */
    kPIEProgressTitle = 63,     /* text */
    kPIERedraw = 76,            /* layer or null */
    /* Layers. */
    kPIEImportText = 3,         /* text: imported into the context's layer */
    kPIEImportTextInto = 17,    /* layer, text */
    kPIEExportText = 5,         /* layer, char** out (host block) */
    kPIEFindLayer = 14,         /* name: the layer or 0 */
    kPIEUniqueLayerName = 55,   /* base name, size, char* buffer */
    kPIEAddLayers = 15,         /* layer description text, anchor layer or null */
    kPIEApplyLayerText = 29,    /* layer, layer description text, parser option */
    kPIELayerNames = 18,        /* layer type mask: a host block of names ended by NULL */
    kPIEDeleteObjects = 16,     /* layer, selected-only flag */
    kPIERemoveLayer = 23,       /* layer, reassign flag */
    kPIERenameLayer = 24,       /* layer, name */
    kPIEContextLayer = 40,      /* none */
    kPIELayerTypeCode = 41,     /* layer */
    kPIESetCurrentLayer = 54,   /* layer */
    kPIECountLayers = 69,       /* none */
    kPIELayerAt = 70,           /* index */
    /* Parameters, properties, settings. */
    kPIECountParameters = 25,   /* layer, kind mask */
    kPIEParameterIndex = 26,    /* layer, name */
    kPIERenameParameter = 27,   /* layer, index, new name */
    kPIESetParameterText = 28,  /* layer, index, expression text */
    kPIEDeleteParameter = 30,   /* layer, index */
    kPIEGetLayerProperty = 44,  /* layer, key, value type, out address */
    kPIESetLayerProperty = 45,  /* layer, key, value type, value word */
    kPIEGetParameterProperty = 56, /* layer, parameter index, key, value type, out address */
    kPIESetParameterProperty = 57, /* layer, parameter index, key, value type, value word */
    kPIEGetSetting = 58,        /* key, value type, out address */
    kPIESetSetting = 59,        /* key, value type, value word */
    /* Objects, data and grids. */
    kPIECountObjects = 36,      /* layer, object kind */
    kPIEObjectAt = 37,          /* layer, object kind, index: a handle */
    kPIESetObjectValues = 38,   /* layer or null, kind, handle, count, const int32_t* types,
                                   const int16_t* parameters, const void* const* value words */
    kPIEGetObjectValues = 62,   /* layer or null, kind, handle, count, types, parameters, out addresses;
                                   a missing value: NaN in a real word */
    kPIEObjectOwnValues = 80,   /* layer or null, kind, handle, count, parameters, int32_t* out flags: 1
                                   where the object holds a value of its own for the parameter (an
                                   override), 0 where it gives the parameter's own */
    kPIENewContour = 39,        /* information layer or null, count, const double* xy pairs */
    kPIENewPicturePolygon = 42, /* maps layer or null, count, const double* xy pairs */
    kPIEContourVertexCount = 60,/* contour handle */
    kPIEContourVertex = 61,     /* contour handle, index, double* x, double* y */
    kPIENodePosition = 65,      /* node handle, double* x, double* y */
    kPIEElementNodeCount = 66,  /* element handle */
    kPIEElementNode = 67,       /* element handle, node index, double* x, double* y */
    kPIEPictureKind = 72,       /* picture object handle */
    kPIEPictureVertexCount = 73,/* picture object handle */
    kPIEPictureVertex = 74,     /* picture object handle, index, double* x, double* y */
    kPIEDataPoint = 64,         /* data layer, point number from 1, double* x, double* y */
    kPIEGridCell = 68,          /* grid layer, cell code, double* 4 x, double* 4 y */
    kPIEScatteredData = 32,     /* data layer or null, six words (typed with the data layer) */
    kPIEFillScatteredData = 33, /* data layer, ten words: count, const double* x, const double* y, seven more */
    kPIEGriddedData = 43,       /* data layer, const double* three addresses, seven words */
    /* Evaluation. */
    kPIEEvaluate = 34,          /* layer or null, value type, expression text, out address;
                                   a failed evaluation: NaN in a real word */
    kPIEPrepareEvaluation = 77, /* layer or null, value type, expression text: a handle */
    kPIEReleaseEvaluation = 78, /* handle */
    kPIEEvaluateAt = 79         /* handle, const double* x, const double* y, out address (NaN as
                                   for code 34) */
};

/* Exports of a plug-in.  GetVLMApiVersion answers VLM_API_VERSION and is
   called before anything else; GetVLMModuleText (optional) answers the static
   texts 10001 vendor, 10002 product, 10003 version, 10004 description and
   10006 further text, or null. */
typedef void (*GetVLMFunctionsFn)(int32_t* count, const APIEDescriptor* const** table);
typedef int32_t (*GetVLMApiVersionFn)(void);
typedef const char* (*GetVLMModuleTextFn)(int32_t id);

#ifdef __cplusplus
}
#endif

/* Layouts on x86-64. */
#if defined(__x86_64__) || defined(_M_X64)
#ifdef __cplusplus
#define VLM_STATIC_ASSERT(condition, text) static_assert(condition, text)
#else
#define VLM_STATIC_ASSERT(condition, text) _Static_assert(condition, text)
#endif
VLM_STATIC_ASSERT(sizeof(VLMArg) == 8, "VLMArg");
VLM_STATIC_ASSERT(sizeof(APIEDescriptor) == 48, "APIEDescriptor size");
VLM_STATIC_ASSERT(offsetof(APIEDescriptor, name) == 24, "APIEDescriptor name");
VLM_STATIC_ASSERT(offsetof(APIEDescriptor, category) == 32, "APIEDescriptor category");
VLM_STATIC_ASSERT(offsetof(APIEDescriptor, record) == 40, "APIEDescriptor record");
VLM_STATIC_ASSERT(sizeof(APIEHostContext) == 576, "APIEHostContext size");
VLM_STATIC_ASSERT(offsetof(APIEHostContext, layer) == 8, "APIEHostContext layer");
VLM_STATIC_ASSERT(offsetof(APIEHostContext, reserved) == 16, "APIEHostContext reserved");
VLM_STATIC_ASSERT(offsetof(APIEHostContext, document) == 48, "APIEHostContext document");
VLM_STATIC_ASSERT(offsetof(APIEHostContext, message) == 56, "APIEHostContext message");
VLM_STATIC_ASSERT(offsetof(APIEHostContext, ownerCommand) == 568, "APIEHostContext owner");
VLM_STATIC_ASSERT(sizeof(PlugInFunctionRecord) == 72, "PlugInFunctionRecord size");
VLM_STATIC_ASSERT(offsetof(PlugInFunctionRecord, name) == 8, "PlugInFunctionRecord name");
VLM_STATIC_ASSERT(offsetof(PlugInFunctionRecord, function) == 16, "PlugInFunctionRecord function");
VLM_STATIC_ASSERT(offsetof(PlugInFunctionRecord, resultType) == 24, "PlugInFunctionRecord result");
VLM_STATIC_ASSERT(offsetof(PlugInFunctionRecord, requiredCount) == 28, "PlugInFunctionRecord required");
VLM_STATIC_ASSERT(offsetof(PlugInFunctionRecord, optionalCount) == 30, "PlugInFunctionRecord optional");
VLM_STATIC_ASSERT(offsetof(PlugInFunctionRecord, argumentNames) == 32, "PlugInFunctionRecord names");
VLM_STATIC_ASSERT(offsetof(PlugInFunctionRecord, argumentTypes) == 40, "PlugInFunctionRecord types");
VLM_STATIC_ASSERT(offsetof(PlugInFunctionRecord, documentTypeName) == 64, "PlugInFunctionRecord document");
VLM_STATIC_ASSERT(sizeof(FileCommandRecord) == 48, "FileCommandRecord size");
VLM_STATIC_ASSERT(offsetof(FileCommandRecord, flags) == 16, "FileCommandRecord flags");
VLM_STATIC_ASSERT(offsetof(FileCommandRecord, command) == 32, "FileCommandRecord command");
VLM_STATIC_ASSERT(offsetof(FileCommandRecord, documentTypeName) == 40, "FileCommandRecord document");
VLM_STATIC_ASSERT(sizeof(ExportCommandRecord) == 56, "ExportCommandRecord size");
VLM_STATIC_ASSERT(offsetof(ExportCommandRecord, command) == 24, "ExportCommandRecord command");
VLM_STATIC_ASSERT(offsetof(ExportCommandRecord, documentTypeName) == 48, "ExportCommandRecord document");
VLM_STATIC_ASSERT(sizeof(DocumentTypeRecord) == 80, "DocumentTypeRecord size");
VLM_STATIC_ASSERT(offsetof(DocumentTypeRecord, newProject) == 24, "DocumentTypeRecord new");
VLM_STATIC_ASSERT(offsetof(DocumentTypeRecord, objectsNotify) == 72, "DocumentTypeRecord objects");
VLM_STATIC_ASSERT(sizeof(InterpolationMethodRecord) == 48, "InterpolationMethodRecord size");
VLM_STATIC_ASSERT(offsetof(InterpolationMethodRecord, prepare) == 24, "InterpolationMethodRecord prepare");
VLM_STATIC_ASSERT(offsetof(InterpolationMethodRecord, free) == 40, "InterpolationMethodRecord free");
#undef VLM_STATIC_ASSERT
#endif

#endif /* VELMO_PLUGIN_INTERFACE_H */
