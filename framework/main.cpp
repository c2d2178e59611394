// The velmo program.
#include "kit/core/err.h"

int main(int, char**) {
    return kit::RunOutermost([] {
        ERR_Master();
        ERR_Init();
        return 0;
    });
}
