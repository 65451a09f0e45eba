# Shared build helpers: our warning set, the engine's module libraries and the test executables.
include(GoogleTest)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)

# -Wall -Wextra -Werror on our own code only (third-party headers come in as SYSTEM).
function(zg_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# stage_module(NAME [DIRS dir...] [DEPS target...])
# A static library stage_NAME from every .cpp in engine/NAME (or the listed engine/ folders).
# Nothing is built for a module that has no sources yet.
function(stage_module name)
  cmake_parse_arguments(M "" "" "DIRS;DEPS" ${ARGN})
  if(NOT M_DIRS)
    set(M_DIRS ${name})
  endif()
  set(srcs)
  foreach(d ${M_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/engine/${d}/*.cpp ${PROJECT_SOURCE_DIR}/engine/${d}/*.c)
    list(APPEND srcs ${found})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_library(stage_${name} STATIC ${srcs})
  target_include_directories(stage_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(stage_${name} PUBLIC ${M_DEPS})
  zg_warnings(stage_${name})
  set_property(GLOBAL APPEND PROPERTY STAGE_MODULES stage_${name})
endfunction()

# Every test executable starts with the build's paths in its environment (ZG_RESOURCES: the generated
# resources, ZG_SOURCE: the source tree) and the silent audio driver, unless the caller set them already.
# (ctest's ENVIRONMENT property cannot carry more than one variable through test discovery.)
file(WRITE ${PROJECT_BINARY_DIR}/TestEnvironment.cpp.in [=[
#include <cstdlib>
namespace {
const int testEnvironment = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ZG_RESOURCES", "@PROJECT_BINARY_DIR@/Resources", 0);
    setenv("ZG_SOURCE", "@PROJECT_SOURCE_DIR@", 0);
    return 0;
}();
}  // namespace
]=])
configure_file(${PROJECT_BINARY_DIR}/TestEnvironment.cpp.in ${PROJECT_BINARY_DIR}/TestEnvironment.cpp @ONLY)

# zg_test(NAME SOURCES src... LIBS lib... LABEL label)
# A GoogleTest executable whose cases are registered with ctest under the label.
function(zg_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${PROJECT_BINARY_DIR}/TestEnvironment.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  zg_warnings(${name})
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    PROPERTIES LABELS ${T_LABEL})
endfunction()
