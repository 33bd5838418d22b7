# gw_fuzz(NAME SOURCES ... MODULES ...): one libFuzzer target. tools/run-fuzz configures a clang build
# that instruments every library with -fsanitize=fuzzer-no-link,address,undefined; each target adds
# the fuzzer's main. Each fuzz folder includes this file; without clang no target is added.
include_guard(GLOBAL)

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(WARNING "GW_FUZZ needs clang (libFuzzer); no fuzz targets are added")
endif()

function(gw_fuzz name)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;MODULES" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_include_directories(${name} PRIVATE ${GW_ROOT}/fuzz)
  target_link_libraries(${name} PRIVATE ${F_MODULES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
                         -fno-omit-frame-pointer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
endfunction()
