/* A sample plug-in with an offering of every category, for the tests of
 * plug-in functions, import and export commands, document types and
 * interpolation.  Its callbacks count their calls in one record that the
 * tests read and steer through the export SampleState (SamplePlugIn.h).
 *
 * Functions: SampleTwice (version 1; its restriction flag is ignored),
 * SampleOnlyT (version 2, projects of type "T" only), SampleNowhere (version
 * 2, restricted with a null type name: in no project), SampleHidden (version
 * 2, hidden) and SampleText (a text result).
 * Import commands: "Sample Import" (version 3), "Sample Import 2" (version 2),
 * "Sample Import File" (version 3, asks for a file) and "Sample Import To"
 * (version 3, asks for a target among Group layers).
 * Export command: "Sample Export" (no dialog, no file question).
 * Document type: "T" with every callback.
 * Interpolation: "NN2D" (nearest point; prepare and free) and "Plain" (x + y;
 * neither).
 */
#include "tests/shell/plugins/SamplePlugIn.h"

#include <stdlib.h>
#include <string.h>

/* Static storage starts this record zeroed and nothing in the plug-in resets it, so counts add up
   across tests until a test clears them. While contours is 0 the import commands create nothing. */
static SamplePlugInState gState;

/* Bounded copy into one of the record's text fields, which must hold SAMPLE_TEXT_SIZE bytes. A
   null source gives an empty text, and the result is terminated in every case. */
static void CopyText(char* to, const char* from) {
    size_t n = from != NULL ? strlen(from) : 0;
    /* Leaves room for the terminator: of a 300 character text the first 255 are kept and to[255]
       becomes the zero. */
    if (n >= SAMPLE_TEXT_SIZE) n = SAMPLE_TEXT_SIZE - 1;
    if (n > 0) memcpy(to, from, n);
    to[n] = '\0';
}

/* --- Functions --- */

static int32_t Twice(const double* x, const double* y, int32_t count, const void* const* args,
                     APIEHostContext* ctx, void* result) {
    (void)x, (void)y, (void)ctx;
    *(double*)result = count > 0 ? 2.0 * *(const double*)args[0] : 0.0;
    /* args[0] is read as a pointer to a double, so 3.5 gives 7.0. Without arguments args is not
       touched and the result is 0.0. */
    return 0;
}

/* Shared by SampleOnlyT and SampleNowhere, so a 7 does not tell which of the two was called. */
static int32_t Seven(const double* x, const double* y, int32_t count, const void* const* args,
                     APIEHostContext* ctx, void* result) {
    (void)x, (void)y, (void)count, (void)args, (void)ctx;
    *(int32_t*)result = 7;
    return 0;
}

/* Differs from the 7 of Seven, so that a result of SampleHidden can be told from those of the
   restricted functions. */
static int32_t Three(const double* x, const double* y, int32_t count, const void* const* args,
                     APIEHostContext* ctx, void* result) {
    (void)x, (void)y, (void)count, (void)args, (void)ctx;
    *(int32_t*)result = 3;
    return 0;
}

/* "<" + the text + ">", whatever its length. */
static int32_t Bracketed(const double* x, const double* y, int32_t count, const void* const* args,
                         APIEHostContext* ctx, void* result) {
    /* The result lives in this buffer, which the plug-in owns. It is valid only until the next
       call, so a caller that wants to keep the text has to copy it first. */
    static char* text = NULL;
    const char* in = count > 0 ? (const char*)args[0] : "";
    size_t n = strlen(in);
    (void)x, (void)y, (void)ctx;
    /* Frees the result of the call before; on the first call, or after a failed allocation, the
       pointer is null and free does nothing. */
    free(text);
    /* Two brackets and the terminator come on top of the text: "ab" takes 5 bytes and becomes
       "<ab>". */
    text = (char*)malloc(n + 3);
    /* When memory runs out *result stays as the caller set it, and the answer is 0 as on success. */
    if (text == NULL) return 0;
    text[0] = '<';
    memcpy(text + 1, in, n);
    text[n + 1] = '>';
    text[n + 2] = '\0';
    *(const char**)result = text;
    return 0;
}

static const char* const kValueName[] = {"value"};
static const int32_t kRealType[] = {kVLMReal};
static const char* const kTextName[] = {"text"};
static const int32_t kStringType[] = {kVLMString};

/* Carries the restriction flag with a null type name, as kNowhere does; only its version 1 keeps
   it from being restricted to no project. */
static const PlugInFunctionRecord kTwice = {1, kPIEFunctionForDocumentType | kPIEFunctionHidden, "SampleTwice", Twice,
                                            kVLMReal, 1, 0, kValueName, kRealType, {0, 0}, NULL};
/* The type name at the end must stay equal to the name in kTypeT, or no project of that type would
   offer the function. */
static const PlugInFunctionRecord kOnlyT = {2, kPIEFunctionForDocumentType, "SampleOnlyT", Seven, kVLMInteger,
                                            0, 0, NULL, NULL, {0, 0}, "T"};
static const PlugInFunctionRecord kNowhere = {2, kPIEFunctionForDocumentType, "SampleNowhere", Seven, kVLMInteger,
                                              0, 0, NULL, NULL, {0, 0}, NULL};
static const PlugInFunctionRecord kHidden = {2, kPIEFunctionHidden, "SampleHidden", Three, kVLMInteger,
                                             0, 0, NULL, NULL, {0, 0}, NULL};
static const PlugInFunctionRecord kText = {1, 0, "SampleText", Bracketed, kVLMString,
                                           1, 0, kTextName, kStringType, {0, 0}, NULL};

/* --- Import and export commands --- */

static intptr_t Call(APIEHostContext* ctx, int32_t code, const VLMArg* args) {
    /* Every host service goes through this one callback, chosen by the code. The answer is a bare
       word, which callers cast to the handle or count that the code stands for. */
    return ctx->callback(ctx, code, args);
}

/* Body of all four import commands. It first records what it was called with, then draws its
   triangles in up to two layers, so imports alone does not tell which command ran. */
static int32_t Import(APIEHostContext* ctx, const char* fileName, void* targetLayer) {
    int i;
    ++gState.imports;
    /* Copied, not kept as a pointer, so that a test can still read the name after the command has
       returned. */
    CopyText(gState.lastFile, fileName);
    gState.lastTarget = targetLayer;
    gState.lastOwner = ctx->ownerCommand;
    for (i = 0; i < 2; ++i) {
        void* layer = NULL;
        int32_t c;
        /* A null second name ends the work, while a null first name goes on with a null layer.
           With both names null the triangles are therefore made once, not twice. */
        if (i == 1 && gState.layers[1] == NULL) break;
        if (gState.layers[i] != NULL) {
            VLMArg name[1];
            name[0].p = gState.layers[i];
            layer = (void*)Call(ctx, kPIEFindLayer, name);
            /* A name that the host does not find is skipped without a trace in the record; the
               other layer still gets its triangles. */
            if (layer == NULL) continue;
        }
        for (c = 0; c < gState.contours; ++c) {
            /* The shift of 50 keeps the two layers' triangles apart for up to five contours. With
               c = 2 and i = 1, x is 70 and the corners are (70, 0), (75, 0) and (70, 5). */
            const double x = 10.0 * c + 50.0 * i;
            const double xy[6] = {x, 0.0, x + 5.0, 0.0, x, 5.0};
            VLMArg args[3];
            args[0].p = layer;
            /* The number of points, not of doubles: xy holds two doubles for each. The array lives
               only for this pass of the loop. */
            args[1].i = 3;
            args[2].p = xy;
            /* Only nonzero answers count, so created falls short of contours times layers when the
               host refuses some. */
            if (Call(ctx, gState.pictures != 0 ? kPIENewPicturePolygon : kPIENewContour, args) != 0) ++gState.created;
        }
    }
    return gState.result;
}

static const FileCommandRecord kImport = {3, "Sample Import", 0, 0xff, 0, Import, NULL};
/* Same callback as the version 3 commands, so Import returns its result here too, although that
   answer has a meaning only from version 3 on. */
static const FileCommandRecord kImport2 = {2, "Sample Import 2", 0, 0xff, 0, Import, NULL};
static const FileCommandRecord kImportFile = {3, "Sample Import File", kPIEFileAskFile, 0xff, 0, Import, NULL};
static const FileCommandRecord kImportTo = {3, "Sample Import To", kPIEFileAskTarget, 0xff, 128, Import, NULL};

/* Hands over the test's own pointer without a copy, so the text must stay alive until the host has
   finished with it. */
static void Export(APIEHostContext* ctx, const char** templateText) {
    (void)ctx;
    ++gState.exports;
    *templateText = gState.exportText;
}

static const ExportCommandRecord kExport = {1, "Sample Export", 0xff, kPIEExportNoDialog | kPIEExportNoFileAsked,
                                            Export, {0, 0}, NULL};

/* --- Document type "T" --- */

static int32_t NewProject(APIEHostContext* ctx, intptr_t* projectData, const char** layerText) {
    (void)ctx;
    /* The project data is a plain constant and not allocated memory, which is why ProjectFree has
       nothing to release. */
    ++gState.newProjects;
    *projectData = SAMPLE_PROJECT_DATA;
    *layerText = SAMPLE_PROJECT_LAYERS;
    return 1;
}

static int32_t ProjectCommand(APIEHostContext* ctx, intptr_t projectData) {
    (void)ctx, (void)projectData;
    ++gState.projectCommands;
    return 1;
}

static void ProjectFree(APIEHostContext* ctx, intptr_t projectData) {
    (void)ctx;
    ++gState.projectFrees;
    /* Both NewProject and ProjectOpen give out SAMPLE_PROJECT_DATA, so a test can expect that
       value here however the project came about. */
    gState.lastFreedData = projectData;
}

static void ProjectSave(APIEHostContext* ctx, intptr_t projectData, const char** savedText) {
    (void)ctx, (void)projectData;
    ++gState.saves;
    *savedText = SAMPLE_SAVED_TEXT;
}

static void ProjectOpen(APIEHostContext* ctx, intptr_t* projectData, const char* savedText) {
    (void)ctx;
    ++gState.opens;
    /* Kept as a copy for comparison with SAMPLE_SAVED_TEXT; the project data does not depend on
       what the text says. */
    CopyText(gState.openedText, savedText);
    *projectData = SAMPLE_PROJECT_DATA;
}

/* Answers 1 for every event and leaves no trace in the record, as ObjectsNotify does; tests cannot
   count either of them. */
static int32_t OverrideNotify(APIEHostContext* ctx, intptr_t projectData, int32_t event, void* layer,
                              int32_t objectKind, int32_t rowCount, const int32_t* rowParameters, intptr_t zero,
                              int32_t selectedCount, void* const* objects, int32_t currentIndex, intptr_t last) {
    (void)ctx, (void)projectData, (void)event, (void)layer, (void)objectKind, (void)rowCount, (void)rowParameters;
    (void)zero, (void)selectedCount, (void)objects, (void)currentIndex, (void)last;
    return 1;
}

static void ObjectsNotify(APIEHostContext* ctx, intptr_t projectData, void* layer, int32_t count,
                          void* const* objects, int32_t event) {
    (void)ctx, (void)projectData, (void)layer, (void)count, (void)objects, (void)event;
}

static const DocumentTypeRecord kTypeT = {
    3, "T", kPIEDocumentSavesText | kPIEDocumentHasCommand | kPIEDocumentHasFree,
    NewProject, ProjectCommand, ProjectFree, ProjectSave, ProjectOpen, OverrideNotify, ObjectsNotify};

/* --- Interpolation --- */

typedef struct Points {
    int32_t count;
    /* Interleaved and owned by this struct: point i takes xyv[3i] to xyv[3i + 2]. It may be null
       only while count is not above 0. */
    double* xyv; /* x, y and value of each point */
} Points;

/* Copies the points, so the caller's arrays are not needed afterwards. The block given out through
   *handle belongs to the host until it passes it to Release. */
static void Prepare(APIEHostContext* ctx, void** handle, int32_t count, const double* x, const double* y,
                    const double* values) {
    Points* points = (Points*)malloc(sizeof(Points));
    int32_t i;
    (void)ctx;
    ++gState.prepares;
    gState.lastPreparedCount = count;
    *handle = points;
    /* The handle is then null, which Nearest and Release both accept. */
    if (points == NULL) return;
    points->count = count;
    /* Asks for at least one triple, because malloc of 0 bytes may answer null and would look like
       a failure. */
    points->xyv = (double*)malloc(3 * sizeof(double) * (size_t)(count > 0 ? count : 1));
    /* Turns a failed allocation into an empty set, so that neither the loop below nor Nearest
       reads through the null pointer. */
    if (points->xyv == NULL) points->count = 0;
    for (i = 0; i < points->count; ++i) {
        points->xyv[3 * i] = x[i];
        points->xyv[3 * i + 1] = y[i];
        points->xyv[3 * i + 2] = values[i];
    }
}

/* The value of the nearest point; 0 without points. */
static void Nearest(APIEHostContext* ctx, void* handle, double x, double y, double* result) {
    const Points* points = (const Points*)handle;
    /* Squared distances are never negative, so a negative value marks that no point has been taken
       yet. */
    double best = -1.0;
    int32_t i;
    (void)ctx;
    ++gState.evaluates;
    gState.lastHandle = handle;
    *result = 0.0;
    for (i = 0; points != NULL && i < points->count; ++i) {
        const double dx = points->xyv[3 * i] - x;
        const double dy = points->xyv[3 * i + 1] - y;
        /* The square root is left out, since squared distances have the same order. */
        const double d = dx * dx + dy * dy;
        /* The strict comparison keeps the earlier of two equally near points. With value 5 at (0,
           0) and 9 at (4, 0), x = 1 gives 5, and so does the tie at x = 2. */
        if (best < 0.0 || d < best) {
            best = d;
            *result = points->xyv[3 * i + 2];
        }
    }
}

static void Release(APIEHostContext* ctx, void* handle) {
    Points* points = (Points*)handle;
    (void)ctx;
    ++gState.frees;
    /* Kept only to be compared with lastHandle; after this call it must not be followed. */
    gState.lastFreed = handle;
    /* The coordinates go first, as their pointer is lost with the struct. */
    if (points != NULL) free(points->xyv);
    free(points);
}

static void Sum(APIEHostContext* ctx, void* handle, double x, double y, double* result) {
    (void)ctx;
    /* The same counter that Nearest uses, so a test of one method should look at the difference
       and not at the total. */
    ++gState.evaluates;
    gState.lastHandle = handle;
    *result = x + y;
}

static const InterpolationMethodRecord kNN2D = {1, "NN2D", kPIEInterpolationHasPrepare | kPIEInterpolationHasFree,
                                                Prepare, Nearest, Release};
static const InterpolationMethodRecord kPlain = {1, "Plain", 0, NULL, Sum, NULL};

/* --- Exports --- */

#define SAMPLE_MAKER "Velmo tests"
/* The record pointer has no type of its own: the category beside it tells the reader which struct
   it leads to, so the two must be changed together. The names repeat those inside the records. */
static const APIEDescriptor kDescriptors[] = {
    {0, SAMPLE_MAKER, 0, "SampleTwice", kAPIEFunction, &kTwice},
    {0, SAMPLE_MAKER, 0, "SampleOnlyT", kAPIEFunction, &kOnlyT},
    {0, SAMPLE_MAKER, 0, "SampleNowhere", kAPIEFunction, &kNowhere},
    {0, SAMPLE_MAKER, 0, "SampleHidden", kAPIEFunction, &kHidden},
    {0, SAMPLE_MAKER, 0, "SampleText", kAPIEFunction, &kText},
    {0, SAMPLE_MAKER, 0, "Sample Import", kAPIEFileCommand, &kImport},
    {0, SAMPLE_MAKER, 0, "Sample Import 2", kAPIEFileCommand, &kImport2},
    {0, SAMPLE_MAKER, 0, "Sample Import File", kAPIEFileCommand, &kImportFile},
    {0, SAMPLE_MAKER, 0, "Sample Import To", kAPIEFileCommand, &kImportTo},
    {0, SAMPLE_MAKER, 0, "Sample Export", kAPIEExportCommand, &kExport},
    {0, SAMPLE_MAKER, 0, "T", kAPIEDocumentType, &kTypeT},
    {0, SAMPLE_MAKER, 0, "NN2D", kAPIEInterpolation, &kNN2D},
    {0, SAMPLE_MAKER, 0, "Plain", kAPIEInterpolation, &kPlain},
};
#define SAMPLE_COUNT ((int32_t)(sizeof kDescriptors / sizeof kDescriptors[0]))
static const APIEDescriptor* kTable[SAMPLE_COUNT];

VLM_EXPORT void GetVLMFunctions(int32_t* count, const APIEDescriptor* const** table) {
    int32_t i;
    /* Writes the same addresses on each call, so repeated calls do no harm. The table is static
       and stays valid after the return. */
    for (i = 0; i < SAMPLE_COUNT; ++i) kTable[i] = &kDescriptors[i];
    *count = SAMPLE_COUNT;
    *table = kTable;
}

VLM_EXPORT int32_t GetVLMApiVersion(void) { return VLM_API_VERSION; }

VLM_EXPORT const char* GetVLMModuleText(int32_t id) {
    switch (id) {
        case 10001: return "Velmo tests";
        case 10002: return "Sample";
        case 10003: return "1.0";
        case 10004: return "Offers one of each kind of plug-in offering.";
        default: return NULL;
    }
}

/* Gives the live record, not a copy: what a test writes here steers the next callback. */
VLM_EXPORT SamplePlugInState* SampleState(void) { return &gState; }

/* Reads every block (object kind 2) of a grid layer through the host
   callback, as a plug-in command would: the count, each block's handle by
   index, and the parameter's value of the block as a real.  Answers the
   blocks whose value came; their sum goes to *sum and the last handle to
   *last. */
VLM_EXPORT int32_t SampleReadBlocks(APIEHostContext* ctx, void* layer, int16_t parameter, double* sum,
                                    intptr_t* last) {
    VLMArg args[7];
    int32_t count, i, read = 0;
    args[0].p = layer;
    args[1].i = 2;
    count = (int32_t)Call(ctx, kPIECountObjects, args);
    *sum = 0.0;
    for (i = 0; i < count; ++i) {
        double value = 0.0;
        void* outs[1];
        int32_t type = kVLMReal;
        /* A local copy, because the host takes the parameter index by address. */
        int16_t index = parameter;
        void* block;
        args[0].p = layer;
        args[1].i = 2;
        /* Set anew in each pass, since the same slot holds the block's handle for the value call
           below. */
        args[2].i = i;
        block = (void*)Call(ctx, kPIEObjectAt, args);
        /* A null handle is passed over before *last is written. If no block comes at all, *last
           stays as the caller set it. */
        if (block == NULL) continue;
        *last = (intptr_t)block;
        outs[0] = &value;
        args[2].p = block;
        args[3].i = 1;
        args[4].p = &type;
        args[5].p = &index;
        args[6].p = outs;
        /* A block without a value still leaves its handle in *last. Of three blocks with 1.5, no
           value and 2.0, the sum is 3.5 and the answer 2. */
        if (Call(ctx, kPIEGetObjectValues, args) == 1) {
            *sum += value;
            ++read;
        }
    }
    return read;
}
