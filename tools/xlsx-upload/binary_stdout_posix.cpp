// POSIX standard output is always byte for byte.
#include "binary_stdout.h"

void useBinaryStdout() {}
