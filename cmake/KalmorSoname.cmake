# The run-time name (SONAME) of a shared library the build found, and the distribution
# package that installs it: the program loads some libraries only when first needed,
# by the name the loader knows them by, and the Debian package must depend on them
# itself since dpkg-shlibdeps sees only what is linked.
#   kalmor_soname(<library file> <name variable> <package variable>)
function(kalmor_soname library name_var package_var)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library}
                  OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
  string(REGEX MATCH "SONAME[ \t]+([^ \t\r\n]+)" line "${headers}")
  if(failed OR NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "no SONAME in ${library}")
  endif()
  set(soname ${CMAKE_MATCH_1})
  get_filename_component(folder ${library} DIRECTORY)
  execute_process(COMMAND dpkg-query -S ${folder}/${soname}
                  OUTPUT_VARIABLE owner ERROR_QUIET)
  # Empty where no dpkg knows the file (a build outside Debian makes no package).
  string(REGEX MATCH "^[^:,]+" package "${owner}")
  set(${name_var} ${soname} PARENT_SCOPE)
  set(${package_var} ${package} PARENT_SCOPE)
endfunction()
