# Build helpers shared by every folder.

# The warnings every target of ours is compiled with: the program's libraries, the tests,
# the benchmarks and the fuzz targets alike.
function(kalmor_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# One static library per source folder, from the folder's own list of files:
#
#   kalmor_library(util SOURCES Clock.h Clock.cpp ... DEPENDS Qt6::Widgets)
#   -> target kalmor_util; includes are written from src/ ("util/Clock.h")
#
# The layering test (tests/layering) checks that every file of the folder is listed and
# that the folder includes and links only the layers below it.
function(kalmor_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(kalmor_${name} STATIC ${ARG_SOURCES})
  target_include_directories(kalmor_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(kalmor_${name} PUBLIC ${ARG_DEPENDS})
  kalmor_warnings(kalmor_${name})
endfunction()

# One test executable per name in TESTS (<name>.cpp of the current folder), linked with
# LIBS and the test support library, registered with CTest as "<folder>/<name>".
function(kalmor_tests folder)
  cmake_parse_arguments(ARG "" "" "TESTS;LIBS" ${ARGN})
  foreach(base IN LISTS ARG_TESTS)
    set(target ${folder}_${base})
    add_executable(${target} ${base}.cpp)
    target_link_libraries(${target} PRIVATE kalmor_test_support ${ARG_LIBS} Qt6::Test)
    kalmor_warnings(${target})
    add_test(NAME ${folder}/${base} COMMAND ${target})
    set_tests_properties(${folder}/${base} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
      TIMEOUT 600)
  endforeach()
endfunction()
