# Installs the build into a fresh prefix, builds a consumer project against the installed
# package with find_package(paramtrans) and runs it; also runs the installed driver.
# Arguments: BUILD_DIR, WORK_DIR, CONSUMER_DIR, GENERATOR, SANITIZE (may be empty).

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out
                  WORKING_DIRECTORY ${runDir})
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${out}")
  endif()
endfunction()

set(prefix ${WORK_DIR}/prefix)
set(runDir ${WORK_DIR})
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(installed include/paramtrans/paramtrans.h bin/paramtrans
    include/tracewell-standin/Tracewell.h share/doc/paramtrans/THIRD-PARTY-NOTICES.txt)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()
file(READ ${prefix}/share/doc/paramtrans/THIRD-PARTY-NOTICES.txt notices)
foreach(words "Copyright (c) 2013-2022 Niels Lohmann"
    "The above copyright notice and this permission notice shall be included")
  string(FIND "${notices}" "${words}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "THIRD-PARTY-NOTICES.txt lacks \"${words}\"")
  endif()
endforeach()
file(GLOB_RECURSE libraries ${prefix}/*/libparamtrans.so ${prefix}/*/libtracewell.so)
list(LENGTH libraries count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "libraries installed: ${libraries}")
endif()
# The versioned file, its SONAME link and the unversioned link beside it.
list(FILTER libraries INCLUDE REGEX "libparamtrans[.]so$")
get_filename_component(libDir ${libraries} DIRECTORY)
file(GLOB versioned RELATIVE ${libDir} ${libDir}/libparamtrans.so.*)
list(SORT versioned)
if(NOT versioned MATCHES "^libparamtrans[.]so[.][0-9]+;libparamtrans[.]so[.][0-9]+[.][0-9]+[.][0-9]+$")
  message(FATAL_ERROR "versioned names installed: ${versioned}")
endif()
# The stand-in logger is a folder of its own, not beside the library.
file(GLOB besideTheLibrary ${libDir}/libtracewell.so* ${prefix}/include/paramtrans/Tracewell.h)
if(besideTheLibrary)
  message(FATAL_ERROR "the stand-in logger lies beside the library: ${besideTheLibrary}")
endif()
if(NOT EXISTS ${prefix}/include/paramtrans/version.h)
  message(FATAL_ERROR "not installed: include/paramtrans/version.h")
endif()

set(flags)
if(SANITIZE)
  set(flags "-DCMAKE_C_FLAGS=-fsanitize=${SANITIZE}" "-DCMAKE_CXX_FLAGS=-fsanitize=${SANITIZE}"
            "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=${SANITIZE}")
endif()
run("configuring the consumer" ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build
    -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${prefix} ${flags})
run("building the consumer" ${CMAKE_COMMAND} --build ${WORK_DIR}/build)

foreach(program consumer_c consumer_cpp)
  set(runDir ${WORK_DIR}/run_${program})
  file(MAKE_DIRECTORY ${runDir})
  run(${program} ${WORK_DIR}/build/${program})
endforeach()
set(runDir ${WORK_DIR})
run("the installed driver" ${prefix}/bin/paramtrans --help)
run("the installed driver's version" ${prefix}/bin/paramtrans --version)
file(REMOVE_RECURSE ${WORK_DIR})
