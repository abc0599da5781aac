# The XML service parses and writes documents with libxml2.
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
target_link_libraries(${lib} PUBLIC PkgConfig::LIBXML2)
