# CPU use, frames drawn and resident memory of the running program, on a
# live input and with no sound server, beside an empty window woken as often
# (idle_window). Frames are counted with XDamage. The spoken-recording case
# reads espeak-ng's recording with vorlena-ltas's reader, so it is built
# only where that is.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XDAMAGE QUIET IMPORTED_TARGET x11 xdamage)
if(NOT XDAMAGE_FOUND)
  message(STATUS "measure_program: skipped, XDamage not found (libxdamage-dev)")
  return()
endif()
add_executable(measure_program ${CMAKE_CURRENT_LIST_DIR}/measure_program.cpp
               ${CMAKE_CURRENT_LIST_DIR}/ProgramRun.h ${CMAKE_CURRENT_LIST_DIR}/ProgramRun.cpp
               ${CMAKE_CURRENT_LIST_DIR}/ProgramCost.h ${CMAKE_CURRENT_LIST_DIR}/ProgramCost.cpp
               ${CMAKE_CURRENT_LIST_DIR}/ProgramLatency.h ${CMAKE_CURRENT_LIST_DIR}/ProgramLatency.cpp
               ${CMAKE_CURRENT_LIST_DIR}/DamageCounter.h ${CMAKE_CURRENT_LIST_DIR}/DamageCounter.cpp)
target_link_libraries(measure_program PRIVATE testsupport PkgConfig::XDAMAGE vorlena_warnings)
add_executable(idle_window ${CMAKE_CURRENT_LIST_DIR}/idle_window.cpp)
target_link_libraries(idle_window PRIVATE Qt6::Widgets vorlena_warnings)
target_compile_definitions(measure_program PRIVATE VORLENA_PROGRAM="$<TARGET_FILE:vorlena>"
                           VORLENA_IDLE_WINDOW="$<TARGET_FILE:idle_window>")
add_dependencies(measure_program vorlena idle_window)
if(TARGET Ltas)
  target_link_libraries(measure_program PRIVATE Ltas)
  target_compile_definitions(measure_program PRIVATE VORLENA_SPOKEN_CASE)
else()
  message(STATUS "measure_program: the spoken-recording case skipped, it reads with vorlena-ltas's reader")
endif()
