# One redraw of the spectrum chart as the main window sets it up, against a
# plain fill of the same picture, the same in a shown window, and a redraw
# with nothing changed.
vorlena_add_benchmark(bench_wykres
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_wykres.cpp
  LIBS Wykres Spectrum
)
