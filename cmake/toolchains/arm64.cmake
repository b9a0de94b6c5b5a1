# Debian arm64: 64-bit Arm, little-endian
set(VUZ_CROSS_TRIPLET aarch64-linux-gnu)
set(VUZ_CROSS_PROCESSOR aarch64)
set(VUZ_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
