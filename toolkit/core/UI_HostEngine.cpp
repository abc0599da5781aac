/*
 * Keeps one table for the process, which SetHostEngine replaces whole, null members included.
 */
#include "toolkit/core/UI_HostEngine.h"

namespace toolkit {
namespace {
UI_HostEngineFunctions g_hostEngine;
}

const UI_HostEngineFunctions& HostEngine() { return g_hostEngine; }

void SetHostEngine(const UI_HostEngineFunctions& functions) { g_hostEngine = functions; }

}  // namespace toolkit
