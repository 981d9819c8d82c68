# CPU use, frames drawn and resident memory of the running program, on a
# live input and with no sound server. Frames are counted with XDamage.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XDAMAGE QUIET IMPORTED_TARGET x11 xdamage)
if(NOT XDAMAGE_FOUND)
  message(STATUS "measure_program: skipped, XDamage not found (libxdamage-dev)")
  return()
endif()
add_executable(measure_program ${CMAKE_CURRENT_LIST_DIR}/measure_program.cpp
               ${CMAKE_CURRENT_LIST_DIR}/DamageCounter.h ${CMAKE_CURRENT_LIST_DIR}/DamageCounter.cpp)
target_link_libraries(measure_program PRIVATE testsupport PkgConfig::XDAMAGE vorlena_warnings)
target_compile_definitions(measure_program PRIVATE VORLENA_PROGRAM="$<TARGET_FILE:vorlena>")
add_dependencies(measure_program vorlena)
