# Shared build settings and helpers for the Velmo libraries.

add_library(velmo_options INTERFACE)
target_include_directories(velmo_options INTERFACE "${CMAKE_SOURCE_DIR}")
target_compile_options(velmo_options INTERFACE -Wall -Wextra)
if(VELMO_WERROR)
  target_compile_options(velmo_options INTERFACE -Werror)
endif()
if(VELMO_SANITIZE)
  target_compile_options(velmo_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(velmo_options INTERFACE -fsanitize=address,undefined)
endif()

# velmo_library(<name> [DEPENDS <lib>...] [PACKAGES <target>...])
# Builds the static library <name> from every .cpp below the calling folder.
function(velmo_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;PACKAGES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  # The program's main function is built into the executable, not the library.
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC velmo_options ${ARG_DEPENDS} ${ARG_PACKAGES})
  set_property(GLOBAL APPEND PROPERTY VELMO_LIBRARIES ${name})
endfunction()
