# Runs zigarden-sim on a script and checks its exit status (ctest only tells zero from non-zero).
#   cmake -DSIM=<zigarden-sim> -DSCRIPT=<file> -DEXPECTED=<status> [-DSTDIN=1] [-DARGS=<a,b,...>]
#         [-DEXPECT_OUTPUT=<text>] [-DEXPECT_ERROR=<text>] -P sim_exit_status.cmake
# With STDIN the script is fed on the standard input instead of --script. ARGS are more arguments,
# separated by commas. EXPECT_OUTPUT, when given, must appear in the standard output, EXPECT_ERROR in
# the standard error.
string(REPLACE "," ";" args "${ARGS}")
if(STDIN)
  execute_process(COMMAND ${SIM} ${args} INPUT_FILE ${SCRIPT} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
else()
  execute_process(COMMAND ${SIM} ${args} --script ${SCRIPT} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
endif()
message("${out}${err}")
if(NOT status STREQUAL "${EXPECTED}")
  message(FATAL_ERROR "zigarden-sim exited with ${status}, expected ${EXPECTED}")
endif()
if(DEFINED EXPECT_OUTPUT AND NOT out MATCHES "${EXPECT_OUTPUT}")
  message(FATAL_ERROR "zigarden-sim did not print '${EXPECT_OUTPUT}'")
endif()
if(DEFINED EXPECT_ERROR AND NOT err MATCHES "${EXPECT_ERROR}")
  message(FATAL_ERROR "zigarden-sim did not report '${EXPECT_ERROR}'")
endif()
