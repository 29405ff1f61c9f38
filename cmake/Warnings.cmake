# One interface target carries the project's warning flags; every target of
# ours links it. With VS_WERROR a warning anywhere fails the build; a plain
# build keeps going, so that a newer compiler's new warnings break nothing.
add_library(vs_warnings INTERFACE)
target_compile_options(vs_warnings INTERFACE
  -Wall -Wextra -Wpedantic
  -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-align
  -Wformat=2 -Wimplicit-fallthrough -Wmisleading-indentation
  $<$<CXX_COMPILER_ID:GNU>:-Wduplicated-cond -Wlogical-op>
  # GCC 12 at -O3 reports impossible overlaps inside std::string's own
  # inlined copies (GCC bug 105329); the warning says nothing about our code.
  $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>
  $<$<BOOL:${VS_WERROR}>:-Werror>)
