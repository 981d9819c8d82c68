# vorlena-ltas on ten minutes of audio in three formats, against only
# decoding the same files; and the built command on an hour of 44.1 kHz stereo
# beside sox and Praat (each skipped where it is not installed). And the
# command's table of 200 takes on every core beside one Praat script over the
# same takes. Skipped with vorlena-ltas where libsndfile or soxr is missing.
if(TARGET Ltas)
  add_library(bench_childusage STATIC ${CMAKE_CURRENT_LIST_DIR}/ChildUsage.h ${CMAKE_CURRENT_LIST_DIR}/ChildUsage.cpp)
  target_include_directories(bench_childusage PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(bench_childusage PUBLIC benchmark::benchmark PRIVATE Qt6::Core vorlena_warnings)

  vorlena_add_benchmark(bench_ltas
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_ltas.cpp
    LIBS Ltas bench_childusage
  )
  target_compile_definitions(bench_ltas PRIVATE VORLENA_LTAS="$<TARGET_FILE:vorlena-ltas>")
  add_dependencies(bench_ltas vorlena-ltas)

  vorlena_add_benchmark(bench_table
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_table.cpp
    LIBS Ltas bench_childusage
  )
  target_compile_definitions(bench_table PRIVATE VORLENA_LTAS="$<TARGET_FILE:vorlena-ltas>")
  add_dependencies(bench_table vorlena-ltas)
endif()
