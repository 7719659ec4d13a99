# quarn_generate_host_tables(TABLES <file>...)
#
# Generates the C++ of the host tables (see tools/hostgen/README.md) in one run, checked against
# the interface descriptions of the quarn set, so call it after the interface folders are added.
# The public header gets the top-level project's version (CMAKE_PROJECT_VERSION).
# Defines the target quarn_generate_host and sets in the caller's scope:
#   QUARN_HOST_INCLUDE           the folder of the generated headers
#   QUARN_HOST_SOURCES_<folder>  the generated sources of the tables below a top folder
#                                (QUARN_HOST_SOURCES_session, QUARN_HOST_SOURCES_host)
#   QUARN_HOST_C_SOURCES         the generated C sources (the demo's printing host)
#   QUARN_HOST_DEFINITION_FILE   the DLL's generated module-definition file

set(QUARN_HOSTGEN_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "The host table generator's folder")

function(quarn_generate_host_tables)
  cmake_parse_arguments(ARG "" "" "TABLES" ${ARGN})
  get_property(descriptions GLOBAL PROPERTY QUARN_IDL_quarn_DESCRIPTIONS)
  if(NOT descriptions)
    message(FATAL_ERROR "quarn_generate_host_tables: the interface folders are not added yet")
  endif()
  set(output ${CMAKE_BINARY_DIR}/generated/host)
  set(tables "")
  foreach(table ${ARG_TABLES})
    get_filename_component(table ${table} ABSOLUTE)
    list(APPEND tables ${table})
  endforeach()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  find_program(QUARN_CLANG_FORMAT clang-format REQUIRED)
  set(command ${Python3_EXECUTABLE} ${QUARN_HOSTGEN_DIR}/hostgen.py --output ${output}
              --source-root ${CMAKE_SOURCE_DIR} --clang-format ${QUARN_CLANG_FORMAT}
              --style ${CMAKE_SOURCE_DIR}/.clang-format --version ${CMAKE_PROJECT_VERSION}
              --descriptions ${descriptions} --tables ${tables})
  execute_process(COMMAND ${command} --list OUTPUT_VARIABLE listed ERROR_VARIABLE fault
                  RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed)
    message(FATAL_ERROR "${fault}")
  endif()

  set(generated "")
  foreach(file ${listed})
    list(APPEND generated ${output}/${file})
    if(file MATCHES "^src/([^/]+)/.*\\.cpp$")
      list(APPEND sources_${CMAKE_MATCH_1} ${output}/${file})
    elseif(file MATCHES "\\.c$")
      list(APPEND c_sources ${output}/${file})
    elseif(file MATCHES "\\.def$")
      set(definition_file ${output}/${file})
    endif()
  endforeach()
  set(stamp ${output}/generated.stamp)
  # Rewritten only when the version changes, so that a new version regenerates the header.
  set(version_file ${CMAKE_BINARY_DIR}/generated/host_version.txt)
  file(CONFIGURE OUTPUT ${version_file} CONTENT "${CMAKE_PROJECT_VERSION}\n")
  file(GLOB generator ${QUARN_HOSTGEN_DIR}/hostgen.py ${QUARN_HOSTGEN_DIR}/hostgen/*.py
       ${QUARN_IDLGEN_DIR}/idlgen/*.py)
  add_custom_command(OUTPUT ${stamp} BYPRODUCTS ${generated}
                     COMMAND ${command} --stamp ${stamp}
                     DEPENDS ${tables} ${descriptions} ${generator} ${version_file}
                     COMMENT "Generating the host tables" VERBATIM)
  add_custom_target(quarn_generate_host DEPENDS ${stamp})
  set_source_files_properties(${generated} PROPERTIES GENERATED TRUE)
  set(QUARN_HOST_INCLUDE ${output}/include PARENT_SCOPE)
  set(QUARN_HOST_C_SOURCES ${c_sources} PARENT_SCOPE)
  set(QUARN_HOST_DEFINITION_FILE ${definition_file} PARENT_SCOPE)
  foreach(folder session host)
    set(QUARN_HOST_SOURCES_${folder} ${sources_${folder}} PARENT_SCOPE)
  endforeach()
endfunction()
