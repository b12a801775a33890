// Standard output written byte for byte: Windows would turn "\n" into "\r\n".
#pragma once

void useBinaryStdout();
