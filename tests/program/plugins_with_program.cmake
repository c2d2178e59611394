# Fails unless building the program builds every plug-in that the build
# makes: asks Ninja what the program's file depends on.
#   cmake -DNINJA=... -DBUILD_DIR=... -DPROGRAM=bin/velmo -DPLUGINS="a.pie;b.pie" -P plugins_with_program.cmake
execute_process(COMMAND "${NINJA}" -C "${BUILD_DIR}" -t query "${PROGRAM}"
                OUTPUT_VARIABLE query RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ninja -t query ${PROGRAM} failed (${status})")
endif()
foreach(plugin IN LISTS PLUGINS)
  string(FIND "${query}" "${plugin}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "building ${PROGRAM} does not build ${plugin}")
  endif()
endforeach()
