/*
 * Storage for the four program-wide pointers declared in program.h.
 */
#include "app/program.h"

TfMenuParvolen* fMenuParvolen = nullptr;
TdmCon* dmCon = nullptr;
TfrmLogin* frmLogin = nullptr;
TfImportIncasariSameday* fImportIncasariSameday = nullptr;
