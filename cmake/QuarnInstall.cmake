# quarn_install_package(<library>)
# What `cmake --install` lays out for a host project: the public header (include/quarnif.h), the
# library (bin/ on Windows, lib/ elsewhere), its import libraries (lib/libquarnif.dll.a and the
# MSVC-style lib/quarnif.lib) and a CMake package configuration (lib/cmake/quarnif) with the
# project's version. On Windows the installed DLL is stripped, its symbols in libquarnif.dll.debug
# beside it, linked by gnu_debuglink. On Linux the library and the platform's shared libraries
# beside it carry the project's version (libquarnif.so.1.0.0, SONAME libquarnif.so.1); the
# library finds them there ($ORIGIN).
include(CMakePackageConfigHelpers)

function(quarn_install_package library)
  set(package_folder lib/cmake/quarnif)
  # The package holds one build, imported under its configuration's name.
  string(TOUPPER "${CMAKE_BUILD_TYPE}" QUARNIF_CONFIGURATION)
  if(NOT QUARNIF_CONFIGURATION)
    set(QUARNIF_CONFIGURATION NOCONFIG)
  endif()
  set_target_properties(${library} PROPERTIES VERSION ${PROJECT_VERSION})
  if(WIN32)
    set(QUARNIF_LIBRARY bin/lib${library}.dll)
    set(QUARNIF_IMPORT_LIBRARY lib/lib${library}.dll.a)
    set(QUARNIF_MSVC_IMPORT_LIBRARY lib/${library}.lib)
    install(TARGETS ${library} RUNTIME DESTINATION bin ARCHIVE DESTINATION lib)
    install(FILES ${CMAKE_ARCHIVE_OUTPUT_DIRECTORY}/${library}.lib DESTINATION lib)
    install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\" -DOBJCOPY=${CMAKE_OBJCOPY}
                  -DSTRIP=${CMAKE_STRIP} -DFILE=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/lib${library}.dll
                  -P \"${CMAKE_SOURCE_DIR}/cmake/SplitDebugInfo.cmake\" RESULT_VARIABLE failed)
                  if(failed)
                    message(FATAL_ERROR \"splitting the DLL's debug information failed\")
                  endif()")
  else()
    set(QUARNIF_SONAME lib${library}.so.${PROJECT_VERSION_MAJOR})
    set(QUARNIF_LIBRARY lib/${QUARNIF_SONAME})
    set(platform_libraries yutil ygeom yom ywin32)
    set_target_properties(${library} ${platform_libraries} PROPERTIES
                          INSTALL_RPATH "\$ORIGIN" VERSION ${PROJECT_VERSION}
                          SOVERSION ${PROJECT_VERSION_MAJOR})
    install(TARGETS ${library} ${platform_libraries} LIBRARY DESTINATION lib)
  endif()
  install(FILES ${CMAKE_SOURCE_DIR}/include/quarnif.h DESTINATION include)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/quarnifConfig.cmake.in
                 ${CMAKE_CURRENT_BINARY_DIR}/quarnifConfig.cmake @ONLY)
  # From 1.0 on a release keeps the interface of every earlier one of its major version.
  write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/quarnifConfigVersion.cmake
                                   VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/quarnifConfig.cmake
                ${CMAKE_CURRENT_BINARY_DIR}/quarnifConfigVersion.cmake
          DESTINATION ${package_folder})
endfunction()
