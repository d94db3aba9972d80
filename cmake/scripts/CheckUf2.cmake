# Refuses to embed a firmware file the RP2040 boot ROM would reject or flash only partly.
#
#   cmake -DUF2_FILE=<path> [-DUF2_CHECK_TOOL=<check-uf2>] -P cmake/scripts/CheckUf2.cmake
#
# The updater copies the embedded UF2 to the instrument's boot drive as is, so a damaged file
# must stop the build, not reach a user. The rules are the project's UF2 reader's, in the
# check-uf2 tool of tools/uf2 (also found through the environment as RX47_UF2_CHECK); this is
# the build's step around it, which the build check's test runs as the build does.

cmake_minimum_required(VERSION 3.22)

if(NOT DEFINED UF2_CHECK_TOOL)
    set(UF2_CHECK_TOOL "$ENV{RX47_UF2_CHECK}")
endif()
if(NOT DEFINED UF2_FILE OR UF2_FILE STREQUAL "" OR UF2_CHECK_TOOL STREQUAL "")
    message(FATAL_ERROR "CheckUf2: pass the file as -DUF2_FILE=<path> and the tool as -DUF2_CHECK_TOOL=<path>")
endif()

execute_process(COMMAND "${UF2_CHECK_TOOL}" "${UF2_FILE}"
    RESULT_VARIABLE failed
    OUTPUT_VARIABLE report ERROR_VARIABLE report
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
if(failed)
    message(FATAL_ERROR "CheckUf2: ${report}")
endif()
message(STATUS "CheckUf2: ${report}")
