# Every target links vorlena_warnings, so the whole project builds with one
# warning set. -pedantic-errors turns any use of a compiler extension that
# the compiler can see into an error, so the code stays standard C++.
add_library(vorlena_warnings INTERFACE)
target_compile_options(vorlena_warnings INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -pedantic-errors -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual>)
