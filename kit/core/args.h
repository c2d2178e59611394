// The program's argument vector, kept by the kit.
#pragma once

// Keeps a copy of the argument vector (count entries; a null entry ends it
// early).  A later call replaces the kept vector.
void ARGS_Init(int count, const char* const* vector);

// The number of kept arguments, the program's own name included.
int ARGS_GetNum();
