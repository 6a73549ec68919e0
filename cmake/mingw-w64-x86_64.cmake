# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the posix-thread
# variant, whose libstdc++ has std::thread and std::mutex). The runtime of
# GCC is linked statically so the .exe files run under Wine or on a bare
# Windows without extra DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZEV_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZEV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZEV_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${ZEV_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ZEV_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# libwinpthread is linked statically as well (-static), otherwise the posix
# variant needs libwinpthread-1.dll at run time.
# With ZEV_MINGW_STATIC_RUNTIME=OFF the programs use the runtime DLLs instead:
# the Qt DLLs are linked against them, and one program should hold one C++
# runtime, not a static copy beside the DLLs' one.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZEV_MINGW_STATIC_RUNTIME)
if(NOT DEFINED ZEV_MINGW_STATIC_RUNTIME OR ZEV_MINGW_STATIC_RUNTIME)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
endif()

# Libraries and headers come from the MinGW sysroot and from the folders
# named in CMAKE_PREFIX_PATH (the cross-built OpenSSL and GoogleTest); the
# build machine's own libraries must never be picked up.
# ZEV_MINGW_DEPS lists the install prefixes of those cross-built libraries.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZEV_MINGW_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${ZEV_MINGW_TRIPLE} ${ZEV_MINGW_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Lets try_run and gtest_discover_tests run the Windows programs.
find_program(ZEV_WINE NAMES wine wine64)
if(ZEV_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZEV_WINE})
endif()
