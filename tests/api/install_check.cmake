# The installed package as a host developer uses it: installs the build into a fresh folder,
# checks the package's version file and (on Linux) the libraries' SONAMEs against the project's
# version, then configures, builds (as a Debug host) and runs the host project against the
# installed tree. On Windows it also checks the installed DLL's split debug information, runs the
# host that loads the DLL by its full path from a folder of its own and the host that runs a view
# capture against the stand-in viewer of the build's test installation.
#   cmake -DBUILD=<build> -DWORK=<folder> -DPROJECT=<host project> -DVERSION=<major.minor.patch>
#         -DCONFIGURATION=<build type> [-DOBJDUMP=<objdump>]
#         [-DTOOLCHAIN=<file> -DEMULATOR=<wine> -DVIEWER=<test installation>
#          -DPYTHON=<python> -DDEBUG_CHECK=<script>]
#         -P install_check.cmake

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  message(STATUS "${what}:\n${output}")
  if(failed)
    message(FATAL_ERROR "${what} failed (${failed})")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

# The installed library and the platform's libraries beside it: each a file named with the full
# version, its SONAME the major version's name, which a link of that name and the development
# link lead to.
function(check_sonames folder)
  foreach(library quarnif yutil ygeom yom ywin32)
    set(file ${folder}/lib${library}.so.${VERSION})
    set(soname lib${library}.so.${major})
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "${file} is not installed")
    endif()
    run("the dynamic section of lib${library}" ${OBJDUMP} -p ${file})
    if(NOT output MATCHES "SONAME +${soname}\n")
      message(FATAL_ERROR "lib${library}'s SONAME is not ${soname}")
    endif()
    foreach(link ${soname} lib${library}.so)
      file(REAL_PATH ${folder}/${link} target)
      if(NOT target STREQUAL file)
        message(FATAL_ERROR "${link} does not lead to ${file}")
      endif()
    endforeach()
  endforeach()
endfunction()

string(REGEX MATCH "^[0-9]+" major "${VERSION}")
set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})
run("install" ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})

set(PACKAGE_FIND_VERSION ${VERSION})
include(${prefix}/lib/cmake/quarnif/quarnifConfigVersion.cmake)
if(NOT PACKAGE_VERSION STREQUAL VERSION)
  message(FATAL_ERROR "the package's version file gives ${PACKAGE_VERSION}, not ${VERSION}")
endif()
if(NOT EMULATOR)
  check_sonames(${prefix}/lib)
endif()

set(options -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Debug)
if(TOOLCHAIN)
  list(APPEND options -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
endif()
run("configure the host project" ${CMAKE_COMMAND} -S ${PROJECT} -B ${WORK}/host ${options})
string(TOUPPER "${CONFIGURATION}" configuration)
if(NOT output MATCHES "quarnif ${VERSION} \\(${configuration}\\)")
  message(FATAL_ERROR "the package does not import the ${configuration} build of ${VERSION}")
endif()
run("build the host project" ${CMAKE_COMMAND} --build ${WORK}/host)

if(NOT EMULATOR)
  run("the linked host's dynamic section" ${OBJDUMP} -p ${WORK}/host/linked_host)
  if(NOT output MATCHES "NEEDED +libquarnif\\.so\\.${major}\n")
    message(FATAL_ERROR "the linked host does not need libquarnif.so.${major}")
  endif()
  run("run the linked host" ${WORK}/host/linked_host)
  return()
endif()
# Under wine the linked hosts find the DLL through WINEPATH, the loading host by the path it is
# given; neither folder holds the other's files.
function(windows_path variable path)
  string(REPLACE "/" "\\" path "Z:${path}")
  set(${variable} "${path}" PARENT_SCOPE)
endfunction()
windows_path(dll_folder ${prefix}/bin)
run("run the linked host" ${CMAKE_COMMAND} -E env "WINEPATH=${dll_folder}" ${EMULATOR}
    ${WORK}/host/linked_host.exe)
run("run the loading host" ${EMULATOR} ${WORK}/host/loading_host.exe
    "${dll_folder}\\libquarnif.dll")
run("check the split debug information" ${PYTHON} ${DEBUG_CHECK} ${prefix}/bin/libquarnif.dll)

# The stand-in viewer completes the capture's image as it is asked for it.
set(scenario ${WORK}/capture_scenario.txt)
file(WRITE ${scenario} "include default\non view SaveImage\n    call $4 OnComplete 0\nend\n")
windows_path(viewer_folder ${VIEWER})
windows_path(scenario ${scenario})
run("run the capture host" ${CMAKE_COMMAND} -E env "WINEPATH=${dll_folder}"
    "QUARN_INSTALLATION=${viewer_folder}" "QUARN_VIEWER_SCENARIO=${scenario}"
    ${EMULATOR} ${WORK}/host/capture_host.exe)
