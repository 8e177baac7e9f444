# Cross-compiles zelbrim.exe for 64-bit Windows with the MinGW-w64 toolchain
# (Debian: apt-get install g++-mingw-w64-x86-64). The windows preset uses it:
#
#   cmake --preset windows && cmake --build --preset windows    # build/windows/zelbrim.exe
#
# or without presets:
#
#   cmake -S . -B build/mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
#   cmake --build build/mingw
#
# The program is linked with -static, so zelbrim.exe needs no MinGW runtime DLL.
# The test suite is not cross-built unless a GoogleTest for MinGW is in the sysroot; the
# end-to-end cases run against zelbrim.exe under Wine from a Linux build (.ci/run shows how).
# When Wine is installed, CMake runs cross-built programs through it
# (CMAKE_CROSSCOMPILING_EMULATOR).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32)

# Debian ships the compiler with two thread models; either builds zelbrim (it
# starts no threads). The posix variant is preferred when present.
find_program(MINGW_CXX NAMES ${MINGW_TRIPLET}-g++-posix ${MINGW_TRIPLET}-g++ REQUIRED)
find_program(MINGW_CC NAMES ${MINGW_TRIPLET}-gcc-posix ${MINGW_TRIPLET}-gcc)
find_program(MINGW_WINDRES NAMES ${MINGW_TRIPLET}-windres windres)

set(CMAKE_CXX_COMPILER "${MINGW_CXX}")
if(MINGW_CC)
  set(CMAKE_C_COMPILER "${MINGW_CC}")
endif()
if(MINGW_WINDRES)
  set(CMAKE_RC_COMPILER "${MINGW_WINDRES}")
endif()

# Libraries and headers come only from the cross sysroot; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static libgcc, libstdc++ and winpthread: the .exe runs on a bare Windows or Wine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# WINEDEBUG=-all keeps Wine's own notes (and Debian's "wine32 is missing" hint)
# off standard error, which the end-to-end tests compare byte for byte.
find_program(WINE_PROGRAM NAMES wine)
find_program(WINE_ENV_PROGRAM NAMES env)
if(WINE_PROGRAM AND WINE_ENV_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${WINE_ENV_PROGRAM};WINEDEBUG=-all;${WINE_PROGRAM}")
elseif(WINE_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${WINE_PROGRAM}")
endif()
