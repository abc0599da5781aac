# Loading shared libraries by name (the clients load the engine library so).
target_link_libraries(${lib} PUBLIC ${CMAKE_DL_LIBS})
