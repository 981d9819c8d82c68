# Loading a long wave against reading its bytes, and one redraw of the view.
vorlena_add_benchmark(bench_wavegraph
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_wavegraph.cpp
  LIBS WaveGraph
)
