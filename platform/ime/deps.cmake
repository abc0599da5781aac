# The input-method service talks to the IBus daemon through its client library (which brings
# GIO's D-Bus), and reads the user's engine list from GSettings.
pkg_check_modules(QX_IBUS REQUIRED IMPORTED_TARGET ibus-1.0 gio-2.0)
target_link_libraries(${lib} PRIVATE PkgConfig::QX_IBUS)
