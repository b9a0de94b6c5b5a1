# Debian i386: 32-bit x86
set(VUZ_CROSS_TRIPLET i686-linux-gnu)
set(VUZ_CROSS_PROCESSOR i686)
set(VUZ_CROSS_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
