// The test host's view of libQuillonEx.so: loaded by file name, functions found by name and called through the types of the exports header.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/exports/QuillonExports.h"

namespace qxtest {

void* Library();
void* Symbol(const char* name);

template <class F>
F Fn(void* address) {
    return reinterpret_cast<F>(address);
}

template <class F>
F Resolve(const char* name) {
    return Fn<F>(Symbol(name));
}

// One export called with zero and null arguments, and what it must answer without an engine.
struct NoEngineCase {
    const char* name;
    double (*call)(void* function);
    double expected;
};
const std::vector<NoEngineCase>& NoEngineCases();

// A fresh empty folder under the system's temporary folder, ending in "/".
std::string MakeTempFolder();
// The lines of a text file (without their line ends); none when it is missing.
std::vector<std::string> ReadLines(const std::string& path);

}  // namespace qxtest

#define QX_FN(name) qxtest::Resolve<decltype(&name)>(#name)
