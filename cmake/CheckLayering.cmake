# The engine's layering, checked on the sources (run by the engine_layering test):
#   cmake -DROOT=<source dir> [-DCXX=<c++ compiler>] -P cmake/CheckLayering.cmake
#
#   1. Each engine module includes only the modules below it (the table below, which is the DEPS of
#      engine/CMakeLists.txt): the renderer knows nothing of the scene, the scene nothing of a device.
#   2. A module's internal/ headers are its own: no other module includes them.
#   3. Engine headers that include a device or system library (SDL, GL, EGL, curl, Chipmunk, fontconfig)
#      live in an internal/ folder, and every internal/ header stops a compile that defines
#      STAGE_PUBLIC_HEADERS_ONLY (as the game's library does); with CXX given, that is tried for each.
#   4. Classes/ (the game) includes no internal header, no platform/ or tools/ header, and none of
#      those libraries.
# Prints the import structure (module -> modules it includes) and fails with every violation listed.

if(NOT ROOT)
  message(FATAL_ERROR "CheckLayering: pass -DROOT=<source dir>")
endif()

# The modules each engine folder may include besides its own. scene, actions and input are one module.
set(allowed_base "")
set(allowed_assets base)
set(allowed_render base assets)
set(allowed_scene base assets render scene actions input)
set(allowed_audio base assets)
set(allowed_layout base assets render scene actions input)
set(allowed_ui base assets render scene actions input)
set(allowed_physics base assets render scene actions input)
set(allowed_net base)
set(allowed_host base assets render scene actions input audio)
set(allowed_actions ${allowed_scene})
set(allowed_input ${allowed_scene})

set(device_headers "(SDL[_a-z0-9]*\\.h|SDL2/|GLES2/|EGL/|curl/|chipmunk/|fontconfig/)")
set(guard STAGE_PUBLIC_HEADERS_ONLY)
set(problems "")

# --- 1 to 3: the engine --------------------------------------------------------------------------
file(GLOB_RECURSE engine_files RELATIVE ${ROOT} ${ROOT}/engine/*.h ${ROOT}/engine/*.cpp)
list(SORT engine_files)
set(modules "")
foreach(file ${engine_files})
  string(REGEX MATCH "^engine/([a-z0-9_]+)/" _ ${file})
  set(module ${CMAKE_MATCH_1})
  if(NOT DEFINED allowed_${module})
    list(APPEND problems "${file}: module '${module}' has no entry in cmake/CheckLayering.cmake")
    continue()
  endif()
  list(APPEND modules ${module})
  file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${includes})
    if(line MATCHES "\"engine/([a-z0-9_]+)/(internal/)?")
      set(used ${CMAKE_MATCH_1})
      set(internal ${CMAKE_MATCH_2})
      if(NOT used STREQUAL module)
        list(FIND allowed_${module} ${used} at)
        if(at EQUAL -1)
          list(APPEND problems "${file}: ${module} may not include ${used} (${line})")
        elseif(internal)
          list(APPEND problems "${file}: the internal headers of ${used} are its own (${line})")
        else()
          list(APPEND imports_${module} ${used})
        endif()
      endif()
    elseif(line MATCHES "[<\"]${device_headers}" AND file MATCHES "\\.h$" AND NOT file MATCHES "/internal/")
      list(APPEND problems "${file}: a public header includes a device library; move it to internal/ (${line})")
    endif()
  endforeach()
  if(file MATCHES "/internal/[^/]+\\.h$")
    file(READ ${ROOT}/${file} text)
    if(NOT text MATCHES "#ifdef ${guard}\n#error")
      list(APPEND problems "${file}: an internal header without the ${guard} guard")
    elseif(CXX)
      execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -Wfatal-errors -D${guard} -I${ROOT} -include ${file} -x c++ /dev/null
                      WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
      if(status EQUAL 0 OR NOT out MATCHES "engine-internal header")
        list(APPEND problems "${file}: compiles in the game (with ${guard} defined)")
      endif()
    endif()
  endif()
endforeach()

# --- 4: the game ---------------------------------------------------------------------------------
file(GLOB_RECURSE game_files RELATIVE ${ROOT} ${ROOT}/Classes/*.h ${ROOT}/Classes/*.cpp)
foreach(file ${game_files})
  file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${includes})
    if(line MATCHES "\"engine/[a-z0-9_]+/internal/" OR line MATCHES "\"(platform|tools)/"
       OR line MATCHES "[<\"]${device_headers}")
      list(APPEND problems "${file}: the game includes public engine headers only (${line})")
    endif()
  endforeach()
endforeach()

# --- report --------------------------------------------------------------------------------------
list(REMOVE_DUPLICATES modules)
foreach(module ${modules})
  set(list "")
  if(imports_${module})
    list(REMOVE_DUPLICATES imports_${module})
    list(SORT imports_${module})
    list(JOIN imports_${module} " " list)
  endif()
  message(STATUS "${module} -> ${list}")
endforeach()
if(problems)
  list(LENGTH problems count)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "layering: ${count} problem(s):\n  ${text}")
endif()
message(STATUS "layering: ok")
