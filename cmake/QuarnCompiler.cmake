# Compiler flags shared by every target of the tree.

set(QUARN_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
    -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Generated code declares a template struct and instantiates it as a class: only the Microsoft
  # ABI, which no target of the tree uses, tells the two apart.
  list(APPEND QUARN_WARNING_FLAGS -Wno-mismatched-tags)
endif()
if(QUARN_WARNINGS_AS_ERRORS)
  list(APPEND QUARN_WARNING_FLAGS -Werror)
endif()

if(QUARN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(QUARN_FUZZ)
  # Every library gets libFuzzer's coverage; only the fuzz targets link its driver.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(QUARN_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(WIN32)
  # Windows XP-era API level is not enough for the calls we make; target Windows 7.
  add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 NOMINMAX WIN32_LEAN_AND_MEAN)
endif()

# quarn_warnings(<target>): the project's warning set on one of its own targets.
function(quarn_warnings target)
  target_compile_options(${target} PRIVATE ${QUARN_WARNING_FLAGS})
endfunction()

# The mingw runtime DLLs go beside our binaries, so that wine and a Windows host find them.
function(quarn_copy_mingw_runtime)
  foreach(dll libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      message(FATAL_ERROR "mingw runtime ${dll} not found")
    endif()
    file(COPY ${path} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  endforeach()
endfunction()
if(WIN32)
  quarn_copy_mingw_runtime()
endif()
