# vorlena-ltas on ten minutes of audio in three formats, against only
# decoding the same files; and the built command on an hour of 44.1 kHz stereo
# beside sox and Praat (each skipped where it is not installed).
# Skipped with vorlena-ltas where libsndfile or soxr is missing.
if(TARGET Ltas)
  vorlena_add_benchmark(bench_ltas
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_ltas.cpp
    LIBS Ltas
  )
  target_compile_definitions(bench_ltas PRIVATE VORLENA_LTAS="$<TARGET_FILE:vorlena-ltas>")
  add_dependencies(bench_ltas vorlena-ltas)
endif()
