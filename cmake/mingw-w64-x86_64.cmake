# Cross-builds for 64-bit Windows with Debian's mingw-w64 (posix threads).
# Extra library prefixes for the target (static libpng and libjpeg) come in through
# -DCMAKE_FIND_ROOT_PATH=...; the mingw sysroot is always searched.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(CINDRAL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CINDRAL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CINDRAL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${CINDRAL_MINGW_TRIPLE}-windres)

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${CINDRAL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages may be the target's (PNG, JPEG) or the build machine's (JUCE and its juceaide).
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Debian's JUCE serves the cross build too: juceaide runs here, the modules compile for Windows.
set(JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "Debian's JUCE package configuration")

# Windows has no zlib, libstdc++, libgcc or winpthread DLLs: link them in.
set(ZLIB_USE_STATIC_LIBS ON)
set(CINDRAL_MINGW_STATIC_RUNTIME "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${CINDRAL_MINGW_STATIC_RUNTIME}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${CINDRAL_MINGW_STATIC_RUNTIME}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${CINDRAL_MINGW_STATIC_RUNTIME}")
