# Helpers shared by every folder of the tree.

# Adds, in a stable order, every direct or nested subfolder of DIR that holds a CMakeLists.txt.
# Nested folders are added before their parents' siblings so that module dependencies declared by
# name resolve at generate time (CMake allows linking to targets defined later anyway).
function(gw_add_subdirs dir)
  file(GLOB_RECURSE lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir}
       ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(l ${lists})
    get_filename_component(d ${l} DIRECTORY)
    add_subdirectory(${dir}/${d})
  endforeach()
endfunction()

# gw_module(NAME SOURCES_DIR DEPS...)
# A static library of every .cpp under the calling folder. Component types register themselves by
# static initialisers, so executables link modules whole (see gw_link_modules).
function(gw_module name)
  cmake_parse_arguments(M "" "" "DEPS;PUBLIC_LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    # A module being started: an interface target keeps dependants configurable.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${GW_ROOT}/src)
    target_link_libraries(${name} INTERFACE ${M_DEPS} ${M_PUBLIC_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${GW_ROOT}/src)
  target_compile_definitions(${name} PUBLIC GW_CONTENT_DIR="${GW_CONTENT_DIR}")
  # Modules link each other whole, the same way executables link them, so CMake sees one feature per
  # library whichever path reaches it.
  foreach(d ${M_DEPS})
    target_link_libraries(${name} PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,${d}>")
  endforeach()
  target_link_libraries(${name} PUBLIC ${M_PUBLIC_LIBS})
  set_property(GLOBAL APPEND PROPERTY GW_MODULES ${name})
endfunction()

# Links game modules into an executable so that their self-registering component types are kept.
# Name only the modules at the top of what the executable needs: their own dependencies come along,
# and naming a module beside one that depends on it would link its objects twice.
function(gw_link_modules target)
  foreach(m ${ARGN})
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${m}>")
  endforeach()
endfunction()

# gw_test(NAME MODULES...): one GoogleTest executable of every .cpp under the calling folder,
# registered with CTest and labelled by its folder.
function(gw_test name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    message(STATUS "${name}: no test sources yet")
    return()
  endif()
  add_executable(${name} ${srcs})
  gw_link_modules(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${name} PRIVATE ${GW_ROOT}/tests)
  file(RELATIVE_PATH label ${GW_ROOT}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  include(GoogleTest)
  gtest_discover_tests(${name} PROPERTIES LABELS "${label}" DISCOVERY_TIMEOUT 60
                       WORKING_DIRECTORY ${GW_ROOT})
endfunction()

# gw_bench(NAME SOURCES MODULES...)
function(gw_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;MODULES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  gw_link_modules(${name} ${B_MODULES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${B_LIBS})
endfunction()
