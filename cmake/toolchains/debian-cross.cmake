# Common part of the toolchain files beside it: Debian's cross compiler for the triplet the
# including file names, the cross sysroot Debian installs under /usr/<triplet>, and qemu-user as
# the emulator through which CMake's checks, GoogleTest's discovery and ctest run the programs.
# The including file sets VUZ_CROSS_TRIPLET, VUZ_CROSS_PROCESSOR and VUZ_CROSS_QEMU.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${VUZ_CROSS_PROCESSOR})
set(CMAKE_LIBRARY_ARCHITECTURE ${VUZ_CROSS_TRIPLET})

set(CMAKE_C_COMPILER ${VUZ_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VUZ_CROSS_TRIPLET}-g++)

set(VUZ_CROSS_SYSROOT /usr/${VUZ_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH ${VUZ_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# binfmt_misc need not be registered for the foreign format: qemu is named, and -L makes it
# load the foreign dynamic loader and libraries from the cross sysroot.
find_program(VUZ_CROSS_QEMU_PATH ${VUZ_CROSS_QEMU} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VUZ_CROSS_QEMU_PATH} -L ${VUZ_CROSS_SYSROOT})
# The host's compiled locales are in its own byte order; a big-endian target reads locales
# compiled for it from this folder instead (scripts/cross-test makes them).
if(VUZ_CROSS_LOCPATH)
  list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -E LOCPATH=${VUZ_CROSS_LOCPATH})
endif()
