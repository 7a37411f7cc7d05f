# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix threads, which
# std::thread needs). The third-party parts are found in the folders listed in
# QUORLEN_WINDOWS_PARTS (a CMake list or the environment variable of that name), as
# scripts/windows-parts prints them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT DEFINED QUORLEN_WINDOWS_PARTS)
    set(QUORLEN_WINDOWS_PARTS "$ENV{QUORLEN_WINDOWS_PARTS}")
endif()
string(REPLACE ":" ";" QUORLEN_WINDOWS_PARTS "${QUORLEN_WINDOWS_PARTS}")
set(QUORLEN_WINDOWS_PARTS "${QUORLEN_WINDOWS_PARTS}" CACHE STRING
    "Folders of the Windows builds of the third-party parts")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUORLEN_WINDOWS_PARTS)

set(CMAKE_FIND_ROOT_PATH ${QUORLEN_WINDOWS_PARTS} /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config (gumbo, cpp-httplib) looks only at the parts, never at the build machine's.
set(pkg_config_dirs "")
foreach(part IN LISTS QUORLEN_WINDOWS_PARTS)
    list(APPEND pkg_config_dirs "${part}/lib/pkgconfig")
endforeach()
string(REPLACE ";" ":" pkg_config_dirs "${pkg_config_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${pkg_config_dirs}")
set(ENV{PKG_CONFIG_PATH} "")
