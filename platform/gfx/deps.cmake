# gfx decodes pictures through FreeImage, which ships no pkg-config file.
find_library(FREEIMAGE_LIB freeimage REQUIRED)
find_path(FREEIMAGE_INCLUDE_DIR FreeImage.h REQUIRED)
target_include_directories(platform PUBLIC ${FREEIMAGE_INCLUDE_DIR})
target_link_libraries(platform PUBLIC ${FREEIMAGE_LIB})
