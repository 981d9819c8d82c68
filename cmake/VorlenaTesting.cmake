# vorlena_add_test(<name> SOURCES <files...> LIBS <targets...>
#                  [REAL_PATH] [PROGRAM] [LABELS <labels...>] [ENVIRONMENT <VAR=value...>]
#                  [DEFINITIONS <NAME=value...>])
#
# Builds one Qt Test executable and registers it with ctest.
# In-process tests run on the offscreen platform and carry the label "unit"
# (they also run under the sanitizer presets). REAL_PATH tests start real
# processes (Xvfb, PulseAudio, the built program) themselves; they carry the
# label "realpath" and get no platform override. PROGRAM tests are real-path
# tests of the built program: they drive it through vorlena_programdriver,
# know it as VORLENA_PROGRAM and its leak suppressions as
# VORLENA_LSAN_SUPPRESSIONS, are built after it and run offscreen themselves.
# LABELS select tests for the presets: "threads" for ThreadSanitizer,
# "sound-backend" for the Qt Multimedia back end.
# Every test has a home
# folder of its own, build/<folder>/<name>-home.
function(vorlena_add_test name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(ARG "REAL_PATH;PROGRAM" "" "SOURCES;LIBS;LABELS;ENVIRONMENT;DEFINITIONS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test vorlena_warnings ${ARG_LIBS})
  if(ARG_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
  endif()
  if(ARG_PROGRAM)
    set(ARG_REAL_PATH TRUE)
    list(PREPEND ARG_ENVIRONMENT QT_QPA_PLATFORM=offscreen)
    target_link_libraries(${name} PRIVATE vorlena_programdriver)
    target_compile_definitions(${name} PRIVATE VORLENA_PROGRAM="$<TARGET_FILE:vorlena>"
                               VORLENA_LSAN_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/sanitizers/lsan.supp")
    add_dependencies(${name} vorlena)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  if(ARG_REAL_PATH)
    set(env ${ARG_ENVIRONMENT})
    set(labels realpath ${ARG_LABELS})
  else()
    set(env QT_QPA_PLATFORM=offscreen ${ARG_ENVIRONMENT})
    set(labels unit ${ARG_LABELS})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}")
  # A home of the test's own in the build: what the program and the tools it
  # drives keep there (the file dialog's state, libpulse's runtime link,
  # openbox's log) stays out of the user's home.
  set(home ${CMAKE_CURRENT_BINARY_DIR}/${name}-home)
  file(MAKE_DIRECTORY ${home})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION
    "HOME=set:${home};XDG_CONFIG_HOME=unset:;XDG_CACHE_HOME=unset:;XDG_DATA_HOME=unset:;XDG_STATE_HOME=unset:")
  if(env)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
  endif()
endfunction()

# vorlena_test_in_locale(<test> <language_COUNTRY.UTF-8>)
#
# Runs a registered test in the given locale. A setup test compiles the
# locale with localedef into the build's own folder, found through LOCPATH,
# so the system's list of locales is never changed.
function(vorlena_test_in_locale test locale)
  set(dir ${PROJECT_BINARY_DIR}/locale)
  file(MAKE_DIRECTORY ${dir})
  set(fixture locale_${locale})
  if(NOT TEST ${fixture})
    string(REGEX REPLACE "\\..*$" "" source ${locale})
    add_test(NAME ${fixture} COMMAND localedef -i ${source} -f UTF-8 ${dir}/${locale})
    set_tests_properties(${fixture} PROPERTIES FIXTURES_SETUP ${fixture} LABELS unit)
  endif()
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT LANG=${locale} LC_ALL=${locale} LOCPATH=${dir})
  set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED ${fixture})
endfunction()
