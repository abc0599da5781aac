# The font manager renders glyphs with FreeType 2.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
target_link_libraries(quillon_core PUBLIC PkgConfig::FREETYPE)
