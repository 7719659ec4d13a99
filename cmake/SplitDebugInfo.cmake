# Splits a library's debug information off: FILE keeps its code, stripped, and names FILE.debug,
# which then holds its symbols, in its .gnu_debuglink section (with the file's checksum).
#   cmake -DOBJCOPY=<objcopy> -DSTRIP=<strip> -DFILE=<library> -P SplitDebugInfo.cmake
foreach(variable OBJCOPY STRIP FILE)
  if(NOT ${variable})
    message(FATAL_ERROR "SplitDebugInfo.cmake needs -D${variable}=...")
  endif()
endforeach()
get_filename_component(folder ${FILE} DIRECTORY)
get_filename_component(name ${FILE} NAME)
set(steps "${OBJCOPY}|--only-keep-debug|${name}|${name}.debug"
          "${STRIP}|--strip-all|${name}"
          "${OBJCOPY}|--add-gnu-debuglink=${name}.debug|${name}")
foreach(step ${steps})
  string(REPLACE "|" ";" command "${step}")
  execute_process(COMMAND ${command} WORKING_DIRECTORY ${folder} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${command} failed in ${folder}")
  endif()
endforeach()
