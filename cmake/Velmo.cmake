# Shared build settings and helpers for the Velmo libraries.

add_library(velmo_options INTERFACE)
target_include_directories(velmo_options INTERFACE "${CMAKE_SOURCE_DIR}")
target_compile_options(velmo_options INTERFACE -Wall -Wextra)
if(VELMO_WERROR)
  target_compile_options(velmo_options INTERFACE -Werror)
endif()
# gcc 12 warns of overlapping copies inside std::string's own appends and
# inserts once they are inlined at -O2 (gcc bug 105329, mended in gcc 13):
# two dozen of our lines that build a string with + set it off in the
# release build.  The warning is kept for every other compiler.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(velmo_options INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>)
endif()
# Debug information is kept compressed, in objects and in what is linked:
# every test program holds the whole program, so a debug build with its tests
# would otherwise take several gigabytes of disk.  gdb and the sanitizers'
# symbolizer read compressed sections.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-g -gz")
set(CMAKE_REQUIRED_LINK_OPTIONS "-gz")
check_cxx_source_compiles("int main() { return 0; }" VELMO_HAVE_GZ)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(VELMO_HAVE_GZ)
  target_compile_options(velmo_options INTERFACE -gz)
  target_link_options(velmo_options INTERFACE -gz)
endif()
if(VELMO_SANITIZE)
  # A real converted to an integer it does not fit is undefined; clang's
  # "undefined" checks it, gcc's needs it named.
  target_compile_options(velmo_options INTERFACE
    -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(velmo_options INTERFACE -fsanitize=address,undefined,float-cast-overflow)
endif()

# velmo_library(<name> [SHARED] [DEPENDS <lib>...] [PACKAGES <target>...])
# Builds the library <name> from every .cpp below the calling folder: a
# static one, or with SHARED a shared one ("lib<name>.so" in bin/ of the
# build tree, beside the program and found through the build's run path).
function(velmo_library name)
  cmake_parse_arguments(ARG "SHARED" "" "DEPENDS;PACKAGES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  # The program's main function is built into the executable, not the library.
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(ARG_SHARED)
    add_library(${name} SHARED ${sources})
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_link_libraries(${name} PUBLIC velmo_options ${ARG_DEPENDS} ${ARG_PACKAGES})
  set_property(GLOBAL APPEND PROPERTY VELMO_LIBRARIES ${name})
endfunction()

# velmo_take_objects(<target> <library>...): <target> takes every object
# file of each static library named, so that files that only register
# themselves through static initialisers (start-up functions, stream
# factories, widget classes, tools), which nothing references, are not left
# out.  A shared library is loaded whole and is only linked: its objects
# taken as well would make a second copy of its globals.
function(velmo_take_objects target)
  foreach(library IN LISTS ARGN)
    get_target_property(type ${library} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      target_sources(${target} PRIVATE $<TARGET_OBJECTS:${library}>)
    endif()
  endforeach()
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
