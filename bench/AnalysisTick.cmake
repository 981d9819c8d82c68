# One whole analysis tick of the main window: copy, transform, weighted
# amplitudes, gate and chart redraw.
vorlena_add_benchmark(bench_analysistick
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_analysistick.cpp
  LIBS vorlena_app
)
