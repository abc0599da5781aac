# The window service shows its windows through GTK 3.
pkg_check_modules(QX_GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
target_link_libraries(${lib} PRIVATE PkgConfig::QX_GTK3)

# Window timers read the system service's clock.
if(NOT "system" IN_LIST QX_PLATFORM_SERVICES)
  message(FATAL_ERROR "the window service needs the system service (its clock)")
endif()
