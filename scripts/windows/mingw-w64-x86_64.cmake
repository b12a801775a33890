# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix threads).
# WPV_WINDOWS_PREFIX (cache variable or environment) is the folder the
# libraries for Windows are installed into; it is searched before anything else.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_wpv_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_wpv_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_wpv_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_wpv_triple}-windres)
set(CMAKE_AR ${_wpv_triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${_wpv_triple}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT WPV_WINDOWS_PREFIX AND DEFINED ENV{WPV_WINDOWS_PREFIX})
  set(WPV_WINDOWS_PREFIX "$ENV{WPV_WINDOWS_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${_wpv_triple} ${WPV_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# try_compile projects see the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES WPV_WINDOWS_PREFIX)

if(WPV_WINDOWS_PREFIX)
  # pkg-config finds only the libraries built for Windows.
  set(ENV{PKG_CONFIG_LIBDIR} "${WPV_WINDOWS_PREFIX}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
