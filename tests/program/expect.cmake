# Runs a command and checks its exit status and what it writes on standard
# error.  Variables: COMMAND (a list), EXPECT_STATUS ("zero" or "nonzero"),
# EXPECT_STDERR (a regular expression, optional), EXPECT_STDERR_LINES (the
# number of lines on standard error, optional).
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_VARIABLE out
                TIMEOUT 60)
if(EXPECT_STATUS STREQUAL "zero" AND NOT status EQUAL 0)
  message(FATAL_ERROR "expected exit status 0, got ${status}\nstderr: ${err}")
endif()
if(EXPECT_STATUS STREQUAL "nonzero" AND (status EQUAL 0 OR NOT status MATCHES "^[0-9]+$"))
  message(FATAL_ERROR "expected a non-zero exit status, got ${status}\nstderr: ${err}")
endif()
if(DEFINED EXPECT_STDERR AND NOT err MATCHES "${EXPECT_STDERR}")
  message(FATAL_ERROR "standard error does not match \"${EXPECT_STDERR}\":\n${err}")
endif()
if(DEFINED EXPECT_STDERR_LINES)
  string(REGEX REPLACE "\n$" "" text "${err}")
  string(REGEX MATCHALL "\n" breaks "${text}")
  list(LENGTH breaks count)
  math(EXPR lines "${count} + 1")
  if(text STREQUAL "")
    set(lines 0)
  endif()
  if(NOT lines EQUAL EXPECT_STDERR_LINES)
    message(FATAL_ERROR "expected ${EXPECT_STDERR_LINES} line(s) on standard error, got ${lines}:\n${err}")
  endif()
endif()
