# The public headers in a host's settings, compiled for syntax only: warnings as errors, C++14
# to C++20 and C, each runtime, the host's own logger header or the stand-in's before them,
# and paramtrans.h included from inside include/paramtrans. With Microsoft's ABI, a host whose
# runtime is not the DLL's (Debug, iterator debugging) does not compile a call of the C++ entry
# nor the stand-in's header, and says why; the C entries compile under any runtime.
# The headers are laid out as the package installs them.
#   cmake -DSTYLE=msvc|gnu -DCXX=... -DCC=... -DHEADER=.../paramtrans.h -DVERSION_HEADER=...
#         -DSTANDIN_DIR=... -DHOST_LOGGER_DIR=... -DSOURCE_DIR=... -DWORK_DIR=...
#         -P hostHeaders_compile.cmake
cmake_minimum_required(VERSION 3.16)

file(REMOVE_RECURSE ${WORK_DIR})
set(include ${WORK_DIR}/include)
file(COPY ${HEADER} ${VERSION_HEADER} DESTINATION ${include}/paramtrans)
set(host -I${HOST_LOGGER_DIR})
set(standin -I${STANDIN_DIR})

# Each case: what the compiler must say ("ok": nothing, and succeed), the language, the flags.
set(cases "")
set(mismatch "this host's runtime is not the DLL's")
if(STYLE STREQUAL "msvc")
  set(strict /nologo /Zs /W4 /WX /permissive- /Zc:__cplusplus /EHsc)
  set(c_strict /nologo /Zs /W4 /WX /TC)
  foreach(standard c++14 c++17 c++20)
    foreach(runtime /MD /MT)
      list(APPEND cases
        "ok|cxx|/std:${standard} ${runtime} -I${include}"
        "ok|cxx|/std:${standard} ${runtime} /DINSIDE -I${include}/paramtrans")
    endforeach()
  endforeach()
  # The loggers' headers include <string>. The toolchain kit's standard library compiles in
  # C++17 with a release runtime only (its stand-in for the compiler's runtime headers lacks
  # what the C++14, C++20 and debug modes of those headers use), so they are compiled so here.
  foreach(runtime /MD /MT)
    list(APPEND cases
      "ok|cxx|/std:c++17 ${runtime} /DOWN_LOGGER ${host} -I${include}"
      "ok|cxx|/std:c++17 ${runtime} /DOWN_LOGGER ${standin} -I${include}")
  endforeach()
  list(APPEND cases
    "ok|c|/MD -I${include}" "ok|c|/MT -I${include}" "ok|c|/MDd -I${include}"
    "${mismatch}|cxx|/std:c++17 /MDd -I${include}"
    "${mismatch}|cxx|/std:c++20 /MTd -I${include}"
    "${mismatch}|cxx|/std:c++14 /MD /D_ITERATOR_DEBUG_LEVEL=1 -I${include}"
    "ok|cxx|/std:c++17 /MDd /DC_ENTRIES_ONLY -I${include}"
    "tracewell stand-in: Tracewell's members pass std::string|cxx|/std:c++17 /MDd /DC_ENTRIES_ONLY /DOWN_LOGGER ${standin} -I${include}"
    "the DLL is a Debug build|cxx|/std:c++17 /MD /DPARAMTRANS_DEBUG_DLL -I${include}"
    "ok|cxx|/std:c++17 /MDd /DPARAMTRANS_DEBUG_DLL -I${include}")
else()
  set(strict -fsyntax-only -Wall -Wextra -Wpedantic -Werror)
  set(c_strict ${strict})
  foreach(standard c++14 c++17 c++20)
    list(APPEND cases
      "ok|cxx|-std=${standard} -I${include}"
      "ok|cxx|-std=${standard} -DINSIDE -I${include}/paramtrans"
      "ok|cxx|-std=${standard} -DOWN_LOGGER ${host} -I${include}"
      "ok|cxx|-std=${standard} -DOWN_LOGGER ${standin} -I${include}")
  endforeach()
  list(APPEND cases
    "ok|cxx|-std=c++17 -D_DEBUG -DOWN_LOGGER ${standin} -I${include}"
    "ok|c|-std=c99 -I${include}" "ok|c|-std=c11 -I${include}")
endif()

set(failed "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 expected)
  list(GET parts 1 language)
  list(GET parts 2 flagText)
  separate_arguments(flags UNIX_COMMAND "${flagText}")
  if(language STREQUAL "c")
    set(command ${CC} ${c_strict} ${flags})
    set(source ${SOURCE_DIR}/hostHeaders_compile.c)
  else()
    set(command ${CXX} ${strict} ${flags})
    set(source ${SOURCE_DIR}/hostHeaders_compile.cpp)
  endif()
  if(STYLE STREQUAL "msvc" AND CXX MATCHES "clang")
    list(APPEND command --)  # a source path from the root would read as an option
  endif()
  execute_process(COMMAND ${command} ${source} RESULT_VARIABLE result
    OUTPUT_VARIABLE out ERROR_VARIABLE out)
  # Microsoft's compiler names each source it compiles.
  string(REGEX REPLACE "^hostHeaders_compile\\.cp?p?\r?\n" "" out "${out}")
  if(expected STREQUAL "ok")
    if(NOT result EQUAL 0 OR NOT out STREQUAL "")
      string(APPEND failed "\n${language} ${flagText}: expected to compile cleanly:\n${out}")
    endif()
  else()
    string(FIND "${out}" "${expected}" at)
    if(result EQUAL 0 OR at EQUAL -1)
      string(APPEND failed "\n${language} ${flagText}: expected to fail with \"${expected}\":\n${out}")
    endif()
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "${failed}")
endif()
