# Debian riscv64: 64-bit RISC-V, little-endian
set(VUZ_CROSS_TRIPLET riscv64-linux-gnu)
set(VUZ_CROSS_PROCESSOR riscv64)
set(VUZ_CROSS_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
