# The installed package as a host developer uses it: installs the build into a fresh folder, then
# configures, builds and runs the host project against the installed tree. On Windows it also
# checks the installed DLL's split debug information and runs the host that loads the DLL by its
# full path from a folder of its own.
#   cmake -DBUILD=<build> -DWORK=<folder> -DPROJECT=<host project> [-DTOOLCHAIN=<file>]
#         [-DEMULATOR=<wine>] [-DPYTHON=<python> -DDEBUG_CHECK=<script>] [-DFLAGS=<flags>]
#         -P install_check.cmake

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  message(STATUS "${what}:\n${output}")
  if(failed)
    message(FATAL_ERROR "${what} failed (${failed})")
  endif()
endfunction()

set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})
run("install" ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})

set(options -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Debug)
if(TOOLCHAIN)
  list(APPEND options -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
endif()
if(FLAGS)
  list(APPEND options "-DCMAKE_C_FLAGS=${FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}")
endif()
run("configure the host project" ${CMAKE_COMMAND} -S ${PROJECT} -B ${WORK}/host ${options})
run("build the host project" ${CMAKE_COMMAND} --build ${WORK}/host)

if(NOT EMULATOR)
  run("run the linked host" ${WORK}/host/linked_host)
  return()
endif()
# Under wine the linked host finds the DLL through WINEPATH, the loading host by the path it is
# given; neither folder holds the other's files.
string(REPLACE "/" "\\" dll_folder "Z:${prefix}/bin")
run("run the linked host" ${CMAKE_COMMAND} -E env "WINEPATH=${dll_folder}" ${EMULATOR}
    ${WORK}/host/linked_host.exe)
run("run the loading host" ${EMULATOR} ${WORK}/host/loading_host.exe
    "${dll_folder}\\libquarnif.dll")
run("check the split debug information" ${PYTHON} ${DEBUG_CHECK} ${prefix}/bin/libquarnif.dll)
