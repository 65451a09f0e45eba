# libFuzzer builds: configure a separate tree with -DZG_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++.
#
# With ZG_FUZZ on, every C++ (and clang-compiled C) target of the tree is built with libFuzzer's
# coverage instrumentation (-fsanitize=fuzzer-no-link) and with AddressSanitizer and
# UndefinedBehaviorSanitizer, so a fuzz executable sees the edges of the engine and game libraries it
# links, and a bad read or write in them stops the run. Only the fuzz executables link libFuzzer's
# own main(). This file must be included before any target is declared: compile options apply only
# to targets created after them.
#
# zg_fuzz(NAME SOURCES src... LIBS lib... [DICT file])
#   A libFuzzer executable NAME and a ctest "fuzz.NAME" (label fuzz) that runs it for ZG_FUZZ_RUNS
#   inputs (at most ZG_FUZZ_MAX_TIME seconds) on a scratch copy of the seed corpus
#   tests/fuzz/corpus/NAME, so runs never write into the source tree. Crashing inputs are kept in
#   <build>/tests/fuzz/NAME.run/artifacts. With ZG_FUZZ off it does nothing, so it may be called
#   unconditionally from any CMakeLists.txt.

set(ZG_FUZZ_RUNS 20000 CACHE STRING "Inputs each fuzz test runs")
set(ZG_FUZZ_MAX_TIME 60 CACHE STRING "Time guard of each fuzz test, seconds")

if(ZG_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ZG_FUZZ=ON needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  set(zg_fuzz_flags -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  # A C compiler that is not clang (the CI passes only the C++ compiler) gets no flags: its objects
  # simply stay uninstrumented.
  add_compile_options("$<$<COMPILE_LANG_AND_ID:CXX,Clang>:${zg_fuzz_flags}>"
                      "$<$<COMPILE_LANG_AND_ID:C,Clang>:${zg_fuzz_flags}>")
  add_link_options("$<$<LINK_LANG_AND_ID:CXX,Clang>:-fsanitize=address,undefined>")
endif()

function(zg_fuzz name)
  cmake_parse_arguments(F "" "DICT" "SOURCES;LIBS" ${ARGN})
  if(NOT ZG_FUZZ)
    return()
  endif()
  set(seeds ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
  file(GLOB seed_files ${seeds}/*)
  if(NOT seed_files)
    message(FATAL_ERROR "zg_fuzz(${name}): put at least one seed input into ${seeds}")
  endif()

  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  zg_warnings(${name})

  set(dict "")
  if(F_DICT)
    get_filename_component(dict ${F_DICT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  add_test(NAME fuzz.${name}
    COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${name}> -DSEEDS=${seeds}
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${name}.run -DRUNS=${ZG_FUZZ_RUNS}
            -DMAX_TIME=${ZG_FUZZ_MAX_TIME} -DDICT=${dict}
            -P ${PROJECT_SOURCE_DIR}/tests/fuzz/RunFuzzer.cmake)
  math(EXPR timeout "${ZG_FUZZ_MAX_TIME} + 60")
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT ${timeout})
endfunction()
