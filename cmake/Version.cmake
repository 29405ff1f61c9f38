# The programs' version is set once, by project() in the top CMakeLists.txt.
# A target that links vs_version may include "core/Version.h", generated into
# the build folder, which holds it as kProgramVersion.
configure_file(${PROJECT_SOURCE_DIR}/core/Version.h.in ${PROJECT_BINARY_DIR}/generated/core/Version.h @ONLY)
add_library(vs_version INTERFACE)
target_include_directories(vs_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
