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

# velmo_plugin(<target> SOURCES <file>... [OUTPUT_NAME <name>]
#              [OUTPUT_DIRECTORY <dir>] [DEFINITIONS <definition>...])
# Builds a plug-in: a shared object "<name>.pie" (the target's name unless
# OUTPUT_NAME says otherwise) whose symbols are hidden but for VLM_EXPORT's,
# with the project's compile options (sanitizers included), linked only to
# the plug-in interface.  It goes to bin/VELMOPIE of the build tree, where the
# program looks for plug-ins, unless OUTPUT_DIRECTORY names another folder.
function(velmo_plugin target)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME;OUTPUT_DIRECTORY" "SOURCES;DEFINITIONS" ${ARGN})
  if(NOT ARG_OUTPUT_DIRECTORY)
    set(ARG_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin/VELMOPIE")
  endif()
  if(NOT ARG_OUTPUT_NAME)
    set(ARG_OUTPUT_NAME "${target}")
  endif()
  add_library(${target} MODULE ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX ".pie" OUTPUT_NAME "${ARG_OUTPUT_NAME}"
    LIBRARY_OUTPUT_DIRECTORY "${ARG_OUTPUT_DIRECTORY}"
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_compile_definitions(${target} PRIVATE ${ARG_DEFINITIONS})
  target_link_libraries(${target} PRIVATE velmo_options pluginapi)
endfunction()
