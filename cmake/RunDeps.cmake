# The target run_deps: what `make run` runs and nothing more. Every program, library and sample
# data target built by default in the product's folders (QX_SUBDIRS), without the tests and the
# benchmarks; of tools/ only the server stand-ins tools/run-main.sh starts, the package maker
# that tools/publish-update.sh publishes from, qx-runtree that starts the launcher and the round
# record's uploader the game client starts from the installation (the data tools come with the
# sample data that needs them, the fake programs stay with the tests).
set(QX_RUN_TOOLS qx-hallpeer qx-gamepeer qx-httppeer qx-patchpack qx-runtree Reporter)

# qx_run_deps_collect(dir out): the default-built targets of dir and below.
function(qx_run_deps_collect dir out)
  set(_found ${${out}})
  file(RELATIVE_PATH _rel "${CMAKE_SOURCE_DIR}" "${dir}")
  get_property(_dir_excluded DIRECTORY "${dir}" PROPERTY EXCLUDE_FROM_ALL)
  if(NOT _dir_excluded)
    get_property(_targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${_targets})
      get_target_property(_type ${t} TYPE)
      get_target_property(_excluded ${t} EXCLUDE_FROM_ALL)
      if(_excluded OR NOT _type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY|UTILITY)$")
        continue()
      endif()
      if(_rel MATCHES "^tools(/|$)" AND NOT t IN_LIST QX_RUN_TOOLS)
        continue()
      endif()
      list(APPEND _found ${t})
    endforeach()
    get_property(_subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(d ${_subdirs})
      qx_run_deps_collect("${d}" _found)
    endforeach()
  endif()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

function(qx_run_deps)
  set(_all)
  foreach(dir ${QX_SUBDIRS})
    if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
      qx_run_deps_collect(${CMAKE_SOURCE_DIR}/${dir} _all)
    endif()
  endforeach()
  add_custom_target(run_deps)
  if(_all)
    add_dependencies(run_deps ${_all})
  endif()
endfunction()
