# vorlena-ltas on ten minutes of audio in three formats, against only
# decoding the same files.
# Skipped with vorlena-ltas where libsndfile or soxr is missing.
if(TARGET Ltas)
  vorlena_add_benchmark(bench_ltas
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_ltas.cpp
    LIBS Ltas
  )
endif()
