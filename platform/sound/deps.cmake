# The sound service decodes Ogg Vorbis with libvorbisfile and WAVE files with SDL, and plays
# through SDL2_mixer.
pkg_check_modules(QX_SOUND REQUIRED IMPORTED_TARGET SDL2_mixer sdl2 vorbisfile)
target_link_libraries(${lib} PUBLIC PkgConfig::QX_SOUND)
