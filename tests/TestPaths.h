// Where a test program finds its own data, the programs of its build, the sample installation and
// the source tree. The folders are written into a small file of each test program when the build
// is configured, so that no other file of the program names a folder of this machine and the
// compiler cache hits across build folders.
#pragma once

namespace qx::test {
const char* DataDir();
const char* BinDir();
const char* InstallDir();
const char* SourceDir();
}  // namespace qx::test

#define QX_TEST_DATA_DIR (::qx::test::DataDir())
#define QX_BIN_DIR (::qx::test::BinDir())
#define QX_INSTALL_DIR (::qx::test::InstallDir())
