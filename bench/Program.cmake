# CPU use and resident memory of the running program on a live input.
add_executable(measure_program ${CMAKE_CURRENT_LIST_DIR}/measure_program.cpp)
target_link_libraries(measure_program PRIVATE testsupport vorlena_warnings)
target_compile_definitions(measure_program PRIVATE VORLENA_PROGRAM="$<TARGET_FILE:vorlena>")
add_dependencies(measure_program vorlena)
