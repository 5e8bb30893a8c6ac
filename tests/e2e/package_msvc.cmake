# Packs the MSVC-ABI build with cpack and checks that the ZIP holds what a host's developers
# need, each part in its place: the DLL, its import library, the headers, the CMake package and
# the third-party notices; the stand-in logger and the driver apart, in tracewell-standin/; the
# program databases. The library's part names no logger: a host brings its own.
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
foreach(binary bin/paramtrans.dll tracewell-standin/bin/paramtrans.exe)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${archive} ${NAME}/${binary}
    WORKING_DIRECTORY ${OUT})
endforeach()
file(STRINGS ${OUT}/${NAME}/bin/paramtrans.dll dll_pdb REGEX "paramtrans\\.pdb")
file(STRINGS ${OUT}/${NAME}/tracewell-standin/bin/paramtrans.exe exe_pdb REGEX "paramtrans_cli\\.pdb")
if(NOT dll_pdb OR NOT exe_pdb)
  message(SEND_ERROR "the DLL names no paramtrans.pdb or the driver no paramtrans_cli.pdb")
endif()

set(standin tracewell-standin)
foreach(member
    bin/paramtrans.dll bin/paramtrans.pdb lib/paramtrans.lib
    include/paramtrans/paramtrans.h include/paramtrans/version.h
    lib/cmake/paramtrans/paramtransConfig.cmake share/doc/paramtrans/THIRD-PARTY-NOTICES.txt
    ${standin}/bin/tracewell.dll ${standin}/bin/tracewell.pdb ${standin}/lib/tracewell.lib
    ${standin}/include/Tracewell.h ${standin}/include/exportMacros.h
    ${standin}/bin/paramtrans.exe ${standin}/bin/paramtrans_cli.pdb
    lib/cmake/paramtrans/paramtransTracewellStandinTargets.cmake)
  string(FIND "${listing}" "${NAME}/${member}\n" at)
  if(at EQUAL -1)
    message(SEND_ERROR "${archive} lacks ${member}:\n${listing}")
  endif()
endforeach()
foreach(misplaced bin/tracewell.dll lib/tracewell.lib include/paramtrans/Tracewell.h)
  string(FIND "${listing}" "${NAME}/${misplaced}\n" at)
  if(NOT at EQUAL -1)
    message(SEND_ERROR "${archive} holds ${misplaced} beside the library")
  endif()
endforeach()

# The library's targets name no library of the package that a host's copy of its runtime DLLs
# would take along.
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${archive} ${NAME}/lib/cmake/paramtrans
  WORKING_DIRECTORY ${OUT})
file(GLOB targets ${OUT}/${NAME}/lib/cmake/paramtrans/paramtransTargets*.cmake)
foreach(file IN LISTS targets)
  file(READ ${file} text)
  if(text MATCHES "IMPORTED_LINK_DEPENDENT_LIBRARIES|tracewell")
    message(SEND_ERROR "${file} names the stand-in logger:\n${text}")
  endif()
endforeach()

# The notices of what the DLL contains: the JSON library's and Microsoft's STL's.
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${archive}
  ${NAME}/share/doc/paramtrans/THIRD-PARTY-NOTICES.txt WORKING_DIRECTORY ${OUT})
file(READ ${OUT}/${NAME}/share/doc/paramtrans/THIRD-PARTY-NOTICES.txt notices)
foreach(words "Copyright (c) 2013-2022 Niels Lohmann"
    "The above copyright notice and this permission notice shall be included"
    "Microsoft C++ Standard Library" "LLVM Exceptions to the Apache 2.0 License"
    "TERMS AND CONDITIONS FOR USE, REPRODUCTION, AND DISTRIBUTION")
  string(FIND "${notices}" "${words}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "THIRD-PARTY-NOTICES.txt lacks \"${words}\"")
  endif()
endforeach()
