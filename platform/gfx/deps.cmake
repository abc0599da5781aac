# gfx decodes pictures through FreeImage, which ships no pkg-config file.
find_library(FREEIMAGE_LIB freeimage REQUIRED)
find_path(FREEIMAGE_INCLUDE_DIR FreeImage.h REQUIRED)
target_include_directories(${lib} PUBLIC ${FREEIMAGE_INCLUDE_DIR})
target_link_libraries(${lib} PUBLIC ${FREEIMAGE_LIB})
# The AVX-512 span routine repeats the per-pixel routine's arithmetic step by step: its target
# allows fused multiply-adds, which GCC would otherwise form (one rounding instead of two).
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/gfx/Span3dFused512.cpp PROPERTIES COMPILE_OPTIONS -ffp-contract=off)
# The rasteriser's edge walks step a few 64-bit integers each row: GCC's straight-line
# vectoriser packs pairs of them into SSE registers and back, which costs more than it saves.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/gfx/Rasterizer.cpp
                            PROPERTIES COMPILE_OPTIONS $<$<CXX_COMPILER_ID:GNU>:-fno-tree-slp-vectorize>)
