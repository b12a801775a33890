// Windows: standard output leaves text mode, so the upload text keeps its bytes.
#include "binary_stdout.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

void useBinaryStdout() { _setmode(_fileno(stdout), _O_BINARY); }
