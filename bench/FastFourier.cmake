# The transform against its literal form, the voice analysis's real transform,
# and the numeric part of one analysis tick.
vorlena_add_benchmark(bench_fastfourier
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/bench_fastfourier.cpp
    ${PROJECT_SOURCE_DIR}/FastFourier/tests/LiteralFourier.cpp
  LIBS FastFourier Spectrum VoiceAnalysis
)
