# Runs one libFuzzer executable (cmake -P, from the fuzz.NAME tests that zg_fuzz registers).
#   FUZZER    the executable          SEEDS     the committed seed corpus (read only)
#   WORK      scratch directory       RUNS      number of inputs     MAX_TIME  seconds guard
#   DICT      optional dictionary
# The seeds are copied into WORK/corpus, which the fuzzer may grow; crashing inputs land in
# WORK/artifacts. The test fails when the fuzzer finds a crash, a leak or a sanitizer report.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
file(GLOB seeds ${SEEDS}/*)
if(NOT seeds)
  message(FATAL_ERROR "no seed inputs in ${SEEDS}")
endif()
file(COPY ${seeds} DESTINATION ${WORK}/corpus)

set(args -runs=${RUNS} -max_total_time=${MAX_TIME} -artifact_prefix=${WORK}/artifacts/ -print_final_stats=1)
if(DICT)
  list(APPEND args -dict=${DICT})
endif()
execute_process(COMMAND ${FUZZER} ${args} ${WORK}/corpus WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(GLOB found ${WORK}/artifacts/*)
  message(FATAL_ERROR "${FUZZER} failed (exit ${rc}); inputs that fail: ${found}")
endif()
