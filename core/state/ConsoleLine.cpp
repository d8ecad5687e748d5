/*
 * Defines the single shared buffer that the header declares extern.
 */
#include "state/ConsoleLine.h"

char ConsoleLine[kConsoleLineSize];
