# Loading shared libraries by name (the clients load the engine library so).
target_link_libraries(platform PUBLIC ${CMAKE_DL_LIBS})
