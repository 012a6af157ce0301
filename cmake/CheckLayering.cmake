# cmake -DMAP=<build>/LayeringMap.cmake -DSOURCE_DIR=<checkout> -P CheckLayering.cmake
# Fails when a file of an area library includes a header of an area that is
# not below it (one the library does not link, directly or not). Written by
# tavix_check_layering at configure time; run as the test layering_includes.
cmake_minimum_required(VERSION 3.25)
include("${MAP}")

# The folder of every area file names its library.
foreach(area IN LISTS areas)
  foreach(source IN LISTS sources_${area})
    get_filename_component(folder "${source}" DIRECTORY)
    string(MAKE_C_IDENTIFIER "${folder}" key)
    set(owner_${key} ${area})
  endforeach()
endforeach()

set(faults "")
set(checked 0)
foreach(area IN LISTS areas)
  foreach(source IN LISTS sources_${area})
    if(NOT EXISTS "${source}")
      continue()
    endif()
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${source}" includes
         REGEX "^[ \t]*#[ \t]*include[ \t]*\"(Runtime|Classes|tools|tests|bench|fuzz)/[^\"]+\"")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" header "${include}")
      get_filename_component(folder "${SOURCE_DIR}/${header}" DIRECTORY)
      string(MAKE_C_IDENTIFIER "${folder}" key)
      set(owner "${owner_${key}}")
      if(NOT header MATCHES "^Runtime/")
        set(owner "the application, its tools or tests")  # above every area
      endif()
      if(owner AND NOT owner STREQUAL area AND NOT owner IN_LIST below_${area})
        file(RELATIVE_PATH file "${SOURCE_DIR}" "${source}")
        string(APPEND faults "  ${file} (${area}) includes ${header} (${owner})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

list(LENGTH areas area_count)
if(faults)
  message(FATAL_ERROR "Includes of areas above the including one (link the area if it is below, "
                      "else reach it through a seam):\n${faults}")
endif()
message(STATUS "${checked} files of ${area_count} area libraries include only their own and lower areas")
