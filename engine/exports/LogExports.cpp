// Log: QL_AddLog, which takes its argument and does nothing.
#include "engine/exports/ExportGuard.h"
#include "engine/exports/QuillonExports.h"

using quillon::exports::Guarded;

extern "C" {

void QL_AddLog(int32_t) {}

}  // extern "C"
