# quarn_generate_interfaces(<target> DESCRIPTIONS <file>... [SET <set>])
#
# Generates the C++ of the folder's interface descriptions (.iface) and types (.types) and makes
# <target>, an OBJECT library of the generated interface sources (so that no registrar is dropped
# by the linker). Its users see the generated headers ("lmkapp/kernel.h") and the remoting
# machinery. Every folder's descriptions join one set (default "quarn"); the set is generated in
# one run at the end of configuration, because a description may name interfaces, enumerations
# and records of other folders. The set also gets <set>_interface_descriptors, an OBJECT library
# with the descriptor tables of all its interfaces ("remoting/<set>_descriptors.h"). The global
# property QUARN_IDL_<set>_LIBRARIES lists the set's interface libraries, for the targets that
# link all of them.
#
# A folder's CMakeLists.txt:
#   file(GLOB descriptions CONFIGURE_DEPENDS *.iface *.types)
#   quarn_generate_interfaces(quarn_model DESCRIPTIONS ${descriptions})

set(QUARN_IDLGEN_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "The interface generator's folder")

function(quarn_generate_interfaces target)
  cmake_parse_arguments(ARG "" "SET" "DESCRIPTIONS" ${ARGN})
  if(NOT ARG_SET)
    set(ARG_SET quarn)
  endif()
  set(output ${CMAKE_BINARY_DIR}/generated/${ARG_SET})
  set(descriptions "")
  set(sources "")
  foreach(file ${ARG_DESCRIPTIONS})
    get_filename_component(file ${file} ABSOLUTE)
    list(APPEND descriptions ${file})
    if(file MATCHES "\\.iface$")
      get_filename_component(stem ${file} NAME_WE)
      list(APPEND sources ${output}/src/${stem}.cpp)
    endif()
  endforeach()
  set_source_files_properties(${sources} PROPERTIES GENERATED TRUE)

  add_library(${target} OBJECT ${sources})
  target_include_directories(${target} PUBLIC ${output}/include)
  target_link_libraries(${target} PUBLIC quarn_remoting_runtime)
  quarn_warnings(${target})
  add_dependencies(${target} quarn_generate_${ARG_SET})

  set_property(GLOBAL APPEND PROPERTY QUARN_IDL_${ARG_SET}_DESCRIPTIONS ${descriptions})
  set_property(GLOBAL APPEND PROPERTY QUARN_IDL_${ARG_SET}_SOURCES ${sources})
  set_property(GLOBAL APPEND PROPERTY QUARN_IDL_${ARG_SET}_LIBRARIES ${target})
  get_property(scheduled GLOBAL PROPERTY QUARN_IDL_${ARG_SET}_SCHEDULED)
  if(NOT scheduled)
    set_property(GLOBAL PROPERTY QUARN_IDL_${ARG_SET}_SCHEDULED TRUE)
    # A deferred call reads its arguments when it runs: pass the set's name as a literal.
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]]
                                             CALL _quarn_generate_set [[${ARG_SET}]])")
  endif()
endfunction()

# quarn_link_interfaces(<target> [SET <set>])
#
# Links <target> with the remoting machinery, every interface library of the set and the set's
# descriptor tables. Call it after the folders of the set have been added: a call before any of
# them stops the configuration, and so does, at its end, a call that missed some of them.
function(quarn_link_interfaces target)
  cmake_parse_arguments(ARG "" "SET" "" ${ARGN})
  if(NOT ARG_SET)
    set(ARG_SET quarn)
  endif()
  get_property(libraries GLOBAL PROPERTY QUARN_IDL_${ARG_SET}_LIBRARIES)
  if(NOT libraries)
    message(FATAL_ERROR "quarn_link_interfaces(${target}): the set ${ARG_SET} has no interfaces "
                        "yet; add the folders of its descriptions before this one")
  endif()
  target_link_libraries(${target} PRIVATE quarn_remoting_runtime ${libraries}
                                          ${ARG_SET}_interface_descriptors)
  list(LENGTH libraries linked)
  set_property(GLOBAL APPEND PROPERTY QUARN_IDL_${ARG_SET}_LINKED "${target}:${linked}")
endfunction()

# The one generator run of a set, once every folder has added its descriptions.
function(_quarn_generate_set set)
  _quarn_check_links(${set})
  get_property(descriptions GLOBAL PROPERTY QUARN_IDL_${set}_DESCRIPTIONS)
  get_property(sources GLOBAL PROPERTY QUARN_IDL_${set}_SOURCES)
  set(output ${CMAKE_BINARY_DIR}/generated/${set})
  set(stamp ${output}/generated.stamp)
  set(table ${output}/src/${set}_descriptors.cpp)
  file(GLOB generator ${QUARN_IDLGEN_DIR}/idlgen.py ${QUARN_IDLGEN_DIR}/idlgen/*.py)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  find_program(QUARN_CLANG_FORMAT clang-format REQUIRED)
  set(style ${CMAKE_SOURCE_DIR}/.clang-format)
  add_custom_command(
    OUTPUT ${stamp}
    BYPRODUCTS ${sources} ${table}
    COMMAND ${Python3_EXECUTABLE} ${QUARN_IDLGEN_DIR}/idlgen.py --set ${set} --output ${output}
            --source-root ${CMAKE_SOURCE_DIR} --stamp ${stamp} --clang-format ${QUARN_CLANG_FORMAT}
            --style ${style} ${descriptions}
    DEPENDS ${descriptions} ${generator} ${style}
    COMMENT "Generating the ${set} interfaces"
    VERBATIM)
  add_custom_target(quarn_generate_${set} DEPENDS ${stamp})

  set_source_files_properties(${table} PROPERTIES GENERATED TRUE)
  add_library(${set}_interface_descriptors OBJECT ${table})
  target_include_directories(${set}_interface_descriptors PUBLIC ${output}/include)
  target_link_libraries(${set}_interface_descriptors PUBLIC quarn_remoting_runtime)
  quarn_warnings(${set}_interface_descriptors)
  add_dependencies(${set}_interface_descriptors quarn_generate_${set})
endfunction()

# Every target that quarn_link_interfaces linked with the set got all of its libraries.
function(_quarn_check_links set)
  get_property(libraries GLOBAL PROPERTY QUARN_IDL_${set}_LIBRARIES)
  list(LENGTH libraries all)
  get_property(links GLOBAL PROPERTY QUARN_IDL_${set}_LINKED)
  foreach(link ${links})
    string(REPLACE ":" ";" link ${link})
    list(GET link 0 target)
    list(GET link 1 linked)
    if(linked LESS all)
      message(FATAL_ERROR "quarn_link_interfaces(${target}) ran before every folder of the set "
                          "${set} was added: it links ${linked} of its ${all} interface libraries")
    endif()
  endforeach()
endfunction()
