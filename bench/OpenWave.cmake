# Resident memory of the running program over many "Open Wave..." commands,
# driven as a user gives them (the program tests' driver, so only where the
# tests are built).
if(NOT TARGET vorlena_programdriver)
  message(STATUS "measure_open_wave: skipped, it drives the program with the tests' driver (BUILD_TESTING)")
  return()
endif()
add_executable(measure_open_wave ${CMAKE_CURRENT_LIST_DIR}/measure_open_wave.cpp)
target_link_libraries(measure_open_wave PRIVATE vorlena_programdriver vorlena_warnings)
target_compile_definitions(measure_open_wave PRIVATE VORLENA_PROGRAM="$<TARGET_FILE:vorlena>")
add_dependencies(measure_open_wave vorlena)
