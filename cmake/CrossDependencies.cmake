# What a cross build takes from the build machine: the header-only libraries
# (CLI11, nlohmann-json) from Debian's packages, seen through a folder of
# their own so that the build machine's C library headers stay out of sight,
# and GoogleTest built from Debian's source.
set(vs_host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${vs_host_headers})
foreach(library CLI nlohmann)
  if(NOT EXISTS /usr/include/${library})
    message(FATAL_ERROR "/usr/include/${library} is missing: install libcli11-dev and nlohmann-json3-dev")
  endif()
  file(CREATE_LINK /usr/include/${library} ${vs_host_headers}/${library} SYMBOLIC)
endforeach()
add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${vs_host_headers})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${vs_host_headers})

set(VS_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source, built for the cross build")
