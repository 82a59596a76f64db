# 32-bit x86 Windows: the release build. Its programs cannot run here, so it has no emulator.
set(KALVOR_MINGW_TRIPLE i686-w64-mingw32)
set(KALVOR_MANIFEST_ARCH x86)
include(${CMAKE_CURRENT_LIST_DIR}/MinGW.cmake)
