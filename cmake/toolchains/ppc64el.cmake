# Debian ppc64el: 64-bit POWER, little-endian
set(VUZ_CROSS_TRIPLET powerpc64le-linux-gnu)
set(VUZ_CROSS_PROCESSOR ppc64le)
set(VUZ_CROSS_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
