# One static library per source folder. Sources are picked up by glob so that adding a
# file to a folder needs no build edit; CONFIGURE_DEPENDS re-globs on every build.
#
#   kalmor_library(util DEPENDS Qt6::Widgets)
#   -> target kalmor_util from every .cpp/.h in the current folder (not subfolders
#      unless listed in SUBDIRS), include root = src/
function(kalmor_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;SUBDIRS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(sub IN LISTS ARG_SUBDIRS)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.h)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(NOT cpp)
    # A layer whose sources have not been written yet still takes part in the graph.
    add_library(kalmor_${name} INTERFACE)
    target_include_directories(kalmor_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(kalmor_${name} INTERFACE ${ARG_DEPENDS})
    return()
  endif()
  add_library(kalmor_${name} STATIC ${sources})
  target_include_directories(kalmor_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(kalmor_${name} PUBLIC ${ARG_DEPENDS})
  target_compile_options(kalmor_${name} PRIVATE -Wall -Wextra)
  target_compile_definitions(kalmor_${name} PUBLIC
    KALMOR_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    KALMOR_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    KALMOR_VERSION_PATCH=${PROJECT_VERSION_PATCH})
endfunction()

# Every tst_*.cpp in the current folder becomes one test executable linked with LIBS
# and the test support library, registered with CTest under "<folder>/<name>".
function(kalmor_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(src IN LISTS tests)
    get_filename_component(base ${src} NAME_WE)
    set(target ${folder}_${base})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE kalmor_test_support ${ARG_LIBS} Qt6::Test)
    add_test(NAME ${folder}/${base} COMMAND ${target})
    set_tests_properties(${folder}/${base} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
      TIMEOUT 600)
  endforeach()
endfunction()
