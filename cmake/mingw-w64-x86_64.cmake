# Cross-build of the Windows 64-bit DLL with Debian's MinGW-w64 (posix thread model); the tests
# run through Wine.
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PARAMTRANS_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PARAMTRANS_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PARAMTRANS_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${PARAMTRANS_MINGW_TRIPLET}-windres)

# Libraries and packages come from the MinGW root only, programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${PARAMTRANS_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The test programs and googletest's discovery run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)

# Header-only and source packages of the host that the cross build uses as they are: the JSON
# library's package (its headers are given to the compiler on their own, see CMakeLists.txt)
# and the googletest sources, built with the cross compiler.
set(nlohmann_json_DIR /usr/share/cmake/nlohmann_json CACHE PATH "nlohmann json's CMake package")
set(PARAMTRANS_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "googletest sources to build")
