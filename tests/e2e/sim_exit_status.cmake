# Runs zigarden-sim on a script and checks its exit status (ctest only tells zero from non-zero).
#   cmake -DSIM=<zigarden-sim> -DSCRIPT=<file> -DEXPECTED=<status> [-DSTDIN=1] [-DEXPECT_OUTPUT=<text>]
#         -P sim_exit_status.cmake
# With STDIN the script is fed on the standard input instead of --script. EXPECT_OUTPUT, when given,
# must appear in the standard output.
if(STDIN)
  execute_process(COMMAND ${SIM} INPUT_FILE ${SCRIPT} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
else()
  execute_process(COMMAND ${SIM} --script ${SCRIPT} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
endif()
message("${out}${err}")
if(NOT status STREQUAL "${EXPECTED}")
  message(FATAL_ERROR "zigarden-sim exited with ${status}, expected ${EXPECTED}")
endif()
if(DEFINED EXPECT_OUTPUT AND NOT out MATCHES "${EXPECT_OUTPUT}")
  message(FATAL_ERROR "zigarden-sim did not print '${EXPECT_OUTPUT}'")
endif()
