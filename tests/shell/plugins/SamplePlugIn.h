/* What the sample plug-in lets the tests see and steer: counts of its
 * callbacks and the arguments they got, and what its commands do next.  The
 * tests reach the one record through the plug-in's export SampleState.
 */
#ifndef VELMO_TESTS_SAMPLE_PLUGIN_H
#define VELMO_TESTS_SAMPLE_PLUGIN_H

#include "pluginapi/PlugInInterface.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SAMPLE_TEXT_SIZE 256

typedef struct SamplePlugInState {
    /* Interpolation: "NN2D" prepares, evaluates and frees; "Plain" only
       evaluates (x + y). */
    int32_t prepares;
    int32_t evaluates;
    int32_t frees;
    int32_t lastPreparedCount; /* n of the last prepare */
    void* lastHandle;          /* the handle of the last evaluate */
    void* lastFreed;           /* the handle of the last free */

    /* Import commands: each creates `contours` triangles in every layer named
       in `layers` (a null name: the context's layer) through code 39 and
       answers `result` (versions 3 on).  Triangle c of layer i has its
       corners at (10c + 50i, 0), 5 to the right and 5 up. */
    int32_t imports;
    char lastFile[SAMPLE_TEXT_SIZE];
    void* lastTarget;
    void* lastOwner;
    const char* layers[2];
    int32_t contours;
    int32_t result;
    int32_t created; /* handles code 39 gave back, nonzero ones */

    /* Export command: stores exportText (null does nothing). */
    int32_t exports;
    const char* exportText;

    /* Document type "T". */
    int32_t newProjects;
    int32_t projectCommands;
    int32_t projectFrees;
    int32_t saves;
    int32_t opens;
    char openedText[SAMPLE_TEXT_SIZE];
    intptr_t lastFreedData;

    /* Nonzero: the import commands make picture polygons through code 42
       (in the layers named, or the context's maps layer) instead of
       contours. */
    int32_t pictures;
} SamplePlugInState;

typedef SamplePlugInState* (*SampleStateFn)(void);
/* SampleReadBlocks: every block of a grid layer read through the host. */
typedef int32_t (*SampleReadBlocksFn)(APIEHostContext* ctx, void* layer, int16_t parameter, double* sum,
                                      intptr_t* last);

/* The layer description text of a new project of type "T", the text it
   saves with a project, and the project data word of a new project. */
#define SAMPLE_PROJECT_LAYERS \
    "Layer:\r\n{\r\n\tName: \"T Contours\"\r\n\tType: \"Information\"\r\n}\r\nLayer:\r\n{\r\n\tName: \"T Maps\"\r\n\tType: \"Maps\"\r\n}\r\n"
#define SAMPLE_SAVED_TEXT "T project: 2 layers"
#define SAMPLE_PROJECT_DATA 4711

#ifdef __cplusplus
}
#endif

#endif /* VELMO_TESTS_SAMPLE_PLUGIN_H */
