# Packs the MSVC-ABI build with cpack and checks that the ZIP holds what a host's developers
# need: the DLL and its import library, tracewell.dll to try it with, the headers, the driver
# and the program databases.
#   cmake -DCPACK=... -DCONFIG=.../CPackConfig.cmake -DBUILD_TYPE=... -DOUT=... -DNAME=...
#         -P package_msvc.cmake
cmake_minimum_required(VERSION 3.16)

file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${CPACK} -G ZIP -C ${BUILD_TYPE} --config ${CONFIG} -B ${OUT}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${output}")
endif()
set(archive ${OUT}/${NAME}.zip)
if(NOT EXISTS ${archive})
  message(FATAL_ERROR "cpack made no ${archive}:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${archive}
  OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${archive} cannot be listed")
endif()
# Each program database belongs to its binary: the DLL's and the driver's are two files.
foreach(binary paramtrans.dll paramtrans.exe)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${archive} ${NAME}/bin/${binary}
    WORKING_DIRECTORY ${OUT})
endforeach()
file(STRINGS ${OUT}/${NAME}/bin/paramtrans.dll dll_pdb REGEX "paramtrans\\.pdb")
file(STRINGS ${OUT}/${NAME}/bin/paramtrans.exe exe_pdb REGEX "paramtrans_cli\\.pdb")
if(NOT dll_pdb OR NOT exe_pdb)
  message(SEND_ERROR "the DLL names no paramtrans.pdb or the driver no paramtrans_cli.pdb")
endif()

foreach(member
    bin/paramtrans.dll bin/paramtrans.pdb bin/tracewell.dll bin/tracewell.pdb
    bin/paramtrans.exe bin/paramtrans_cli.pdb lib/paramtrans.lib lib/tracewell.lib
    include/paramtrans/paramtrans.h include/paramtrans/version.h
    include/paramtrans/Tracewell.h include/paramtrans/exportMacros.h
    lib/cmake/paramtrans/paramtransConfig.cmake)
  string(FIND "${listing}" "${NAME}/${member}\n" at)
  if(at EQUAL -1)
    message(SEND_ERROR "${archive} lacks ${member}:\n${listing}")
  endif()
endforeach()
