# Every target links vorlena_warnings, so the whole project builds with one warning set.
add_library(vorlena_warnings INTERFACE)
target_compile_options(vorlena_warnings INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -pedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual>)
