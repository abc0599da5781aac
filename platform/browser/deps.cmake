# The embedded web page is WebKitGTK (its headers only in webkit/WebKitBrowser.cpp), in a library
# of its own that the browser service loads at the first rendered page (not with the program).
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
add_library(platform_webkit SHARED ${CMAKE_CURRENT_LIST_DIR}/webkit/WebKitBrowser.cpp)
target_link_libraries(platform_webkit PRIVATE ${lib} PkgConfig::QX_WEBKIT)
