# Debian armhf: 32-bit Arm (ARMv7, hard float), little-endian
set(VUZ_CROSS_TRIPLET arm-linux-gnueabihf)
set(VUZ_CROSS_PROCESSOR arm)
set(VUZ_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
