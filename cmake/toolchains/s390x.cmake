# Debian s390x: 64-bit IBM Z, big-endian
set(VUZ_CROSS_TRIPLET s390x-linux-gnu)
set(VUZ_CROSS_PROCESSOR s390x)
set(VUZ_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
