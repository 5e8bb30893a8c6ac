# Builds own_logger_host/ (a host project with its own tracewell) from the cpack ZIP with
# find_package(paramtrans) and its POST_BUILD copy of $<TARGET_RUNTIME_DLLS:host>, and runs it:
# beside the program there is no logger but its own, and that logger receives every line the
# translation logs (the lines the stand-in writes for the same call, run by the C example of
# the build tree).
#   cmake -DARCHIVE=... -DNAME=... -DWORK_DIR=... -DHOST_DIR=... -DTOOLCHAIN=... -DGENERATOR=...
#         -DEMULATOR=... -DEXAMPLES=... -DSTANDIN_HOST=... -P ownLoggerHost.cmake
cmake_minimum_required(VERSION 3.21)

function(run what dir)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out
    WORKING_DIRECTORY ${dir})
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${out}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
run("unpacking ${ARCHIVE}" ${WORK_DIR} ${CMAKE_COMMAND} -E tar xf ${ARCHIVE})
set(package ${WORK_DIR}/${NAME})
run("configuring the host" ${WORK_DIR} ${CMAKE_COMMAND} -S ${HOST_DIR} -B ${WORK_DIR}/build
  -G ${GENERATOR} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_BUILD_TYPE=RelWithDebInfo
  -Dparamtrans_DIR=${package}/lib/cmake/paramtrans)
run("building the host" ${WORK_DIR} ${CMAKE_COMMAND} --build ${WORK_DIR}/build)

# What the copy takes: the package's library and the host's own logger, in either order, and
# nothing else; so beside the program there is nothing else either.
file(READ ${WORK_DIR}/build/runtime-dlls.txt copied)
list(SORT copied)
if(NOT copied STREQUAL "${WORK_DIR}/build/logger/tracewell.dll;${package}/bin/paramtrans.dll")
  message(FATAL_ERROR "$<TARGET_RUNTIME_DLLS:host> is ${copied}")
endif()
set(app ${WORK_DIR}/build/app)
file(GLOB dlls RELATIVE ${app} ${app}/*.dll)
list(SORT dlls)
if(NOT dlls STREQUAL "paramtrans.dll;tracewell.dll")
  message(FATAL_ERROR "DLLs beside the host: ${dlls}")
endif()
file(SHA256 ${app}/tracewell.dll beside)
file(SHA256 ${WORK_DIR}/build/logger/tracewell.dll own)
if(NOT beside STREQUAL own)
  message(FATAL_ERROR "the tracewell.dll beside the host is not the host's own")
endif()

# The same translation through the host and through the stand-in, each in a folder of its own.
foreach(run host standin)
  set(dir ${WORK_DIR}/run_${run})
  file(MAKE_DIRECTORY ${dir}/out)
  file(COPY ${EXAMPLES}/settings ${EXAMPLES}/userconfig/copper.json DESTINATION ${dir})
endforeach()
run("the host" ${WORK_DIR}/run_host ${EMULATOR} ${app}/host.exe copper.json settings out)
run("the stand-in's host" ${WORK_DIR}/run_standin
  ${EMULATOR} ${STANDIN_HOST} copper.json settings out)

if(EXISTS ${WORK_DIR}/run_host/DebugMessage)
  message(FATAL_ERROR "a log was written beside the host's own logger: run_host/DebugMessage")
endif()
set(recordFile ${WORK_DIR}/run_host/host-logger.txt)
if(NOT EXISTS ${recordFile})
  message(FATAL_ERROR "the host's logger received no line")
endif()
# "<log file>\t[function] message" against "YYYY-MM-DD HH:MM:SS.mmm [function] message\r\n".
file(READ ${recordFile} record)
string(REPLACE "\nDebugMessage/Quarvel.log\t" "\n" received "\n${record}")
if(received MATCHES "\t")
  message(FATAL_ERROR "the host's logger received lines for another log:\n${record}")
endif()
file(READ ${WORK_DIR}/run_standin/DebugMessage/Quarvel.log logged)
string(REPLACE "\r\n" "\n" logged "\n${logged}")
string(REGEX REPLACE "\n[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9:.]+ " "\n" logged "${logged}")
if(NOT received STREQUAL logged OR NOT received MATCHES "Start transform")
  message(FATAL_ERROR "the host's logger received\n${received}\nwhere the stand-in logged\n${logged}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
