# The embedded web page is WebKitGTK (its headers only in WebKitBrowser.cpp).
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
target_link_libraries(${lib} PRIVATE PkgConfig::QX_WEBKIT)
