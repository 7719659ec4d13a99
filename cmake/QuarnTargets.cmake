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


# quarn_embed(<library> TARGETS <target>...)
# Compiles the targets' code into <library> itself (quarn_embedded_objects) and links it with
# their system libraries, once the configuration has defined every target (the interface sets'
# descriptor tables come last).
function(quarn_embed library)
  cmake_parse_arguments(ARG "" "" "TARGETS" ${ARGN})
  string(REPLACE ";" "]] [[" targets "${ARG_TARGETS}")
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]]
                                           CALL _quarn_embed [[${library}]] [[${targets}]])")
endfunction()

function(_quarn_embed library)
  quarn_embedded_objects(objects TARGETS ${ARGN})
  target_sources(${library} PRIVATE ${objects})
  target_link_libraries(${library} PRIVATE ${objects_SYSTEM_LIBRARIES})
endfunction()

# quarn_embedded_objects(<variable> TARGETS <target>...)
# For a library that holds the targets' code itself (the Windows DLL, which stands on its own): an
# OBJECT library <target>_embedded per target, compiled once more from its sources with its
# include folders, definitions and options, and with every platform library's <PREFIX>_STATIC
# defined, so that their API is neither exported nor imported. Sets <variable> to the objects'
# generator expressions and <variable>_SYSTEM_LIBRARIES to the system libraries the targets link.
function(quarn_embedded_objects variable)
  cmake_parse_arguments(ARG "" "" "TARGETS" ${ARGN})
  set(objects "")
  set(system "")
  foreach(target ${ARG_TARGETS})
    get_target_property(folder ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    set(embedded ${target}_embedded)
    add_library(${embedded} OBJECT)
    foreach(source ${sources})
      if(NOT IS_ABSOLUTE "${source}")
        set(source ${folder}/${source})
      endif()
      target_sources(${embedded} PRIVATE ${source})
    endforeach()
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if(NOT libraries)
      set(libraries "")
    endif()
    target_link_libraries(${embedded} PRIVATE ${libraries})
    target_include_directories(${embedded} PRIVATE
                               $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${embedded} PRIVATE
                               $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>
                               YUTIL_STATIC YGEOM_STATIC YOM_STATIC YWIN32_STATIC)
    target_compile_options(${embedded} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS>)
    add_dependencies(${embedded} ${target})
    list(APPEND objects $<TARGET_OBJECTS:${embedded}>)
    foreach(library ${libraries})
      if(NOT TARGET ${library})
        list(APPEND system ${library})
      else()
        get_target_property(type ${library} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY")
          get_target_property(interface ${library} INTERFACE_LINK_LIBRARIES)
          list(APPEND system ${interface})
        endif()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES system)
  set(${variable} ${objects} PARENT_SCOPE)
  set(${variable}_SYSTEM_LIBRARIES ${system} PARENT_SCOPE)
endfunction()
