# gfx decodes pictures through FreeImage, which ships no pkg-config file.
find_library(FREEIMAGE_LIB freeimage REQUIRED)
find_path(FREEIMAGE_INCLUDE_DIR FreeImage.h REQUIRED)
target_include_directories(platform PUBLIC ${FREEIMAGE_INCLUDE_DIR})
target_link_libraries(platform PUBLIC ${FREEIMAGE_LIB})
# The AVX-512 span routine repeats the per-pixel routine's arithmetic step by step: its target
# allows fused multiply-adds, which GCC would otherwise form (one rounding instead of two).
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/gfx/Span3dFused512.cpp PROPERTIES COMPILE_OPTIONS -ffp-contract=off)
