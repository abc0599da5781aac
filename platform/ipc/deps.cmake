# Posting between processes delivers through the window service's message queue.
if(NOT "window" IN_LIST QX_PLATFORM_SERVICES)
  message(FATAL_ERROR "the ipc service needs the window service")
endif()
