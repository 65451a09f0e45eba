# Runs zigarden-sim twice on one script with the same arguments and checks that both runs print the
# same, line for line: with one seed and the virtual clock, a run is repeatable. Both runs get the same
# writable directory, emptied before each (the game logs its path).
#   cmake -DSIM=<zigarden-sim> -DSCRIPT=<file> [-DARGS=<a,b,...>] -P sim_same_output.cmake
string(REPLACE "," ";" args "${ARGS}")
set(home ${CMAKE_CURRENT_BINARY_DIR}/sim_same_output_home)
foreach(run first second)
  file(REMOVE_RECURSE ${home})
  file(MAKE_DIRECTORY ${home})
  execute_process(COMMAND ${SIM} ${args} --writable ${home} --script ${SCRIPT}
                  RESULT_VARIABLE status_${run} OUTPUT_VARIABLE out_${run})
  if(NOT status_${run} STREQUAL "0")
    message(FATAL_ERROR "the ${run} run exited with ${status_${run}}:\n${out_${run}}")
  endif()
endforeach()
if(NOT out_first STREQUAL out_second)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/sim_same_output_first.txt "${out_first}")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/sim_same_output_second.txt "${out_second}")
  message(FATAL_ERROR "two runs with the same seed printed differently (both outputs are in ${CMAKE_CURRENT_BINARY_DIR})")
endif()
string(LENGTH "${out_first}" length)
message("both runs printed the same ${length} characters")
