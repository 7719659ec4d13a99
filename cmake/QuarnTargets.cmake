# Helpers that give every library and program of the tree the same shape.

# quarn_shared_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [EXPORT_MACRO <macro>])
# A shared library whose public headers live in <folder>/include. Symbols are hidden by default;
# headers mark what is exported with the macro <PREFIX>_API (default: <NAME>_API), which exports
# while <PREFIX>_BUILDING is defined, as it is while the library itself builds.
function(quarn_shared_library name)
  cmake_parse_arguments(ARG "" "EXPORT_MACRO" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  string(TOUPPER ${name} upper)
  if(NOT ARG_EXPORT_MACRO)
    set(ARG_EXPORT_MACRO ${upper}_API)
  endif()
  if(NOT ARG_EXPORT_MACRO MATCHES "^([A-Z][A-Z0-9_]*)_API$")
    message(FATAL_ERROR "quarn_shared_library(${name}): EXPORT_MACRO ${ARG_EXPORT_MACRO} does "
                        "not have the form <PREFIX>_API")
  endif()
  add_library(${name} SHARED ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  target_compile_definitions(${name} PRIVATE ${CMAKE_MATCH_1}_BUILDING)
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
                                           PREFIX "lib")
  quarn_warnings(${name})
endfunction()

# quarn_executable(<name> SOURCES ... [LIBS ...])
function(quarn_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  quarn_warnings(${name})
endfunction()

