# 32-bit x86 Windows: the release build. Its programs run under 32-bit Wine, which this machine
# does not install: its tests run through scripts/wine32-run.sh.
set(KALVOR_MINGW_TRIPLE i686-w64-mingw32)
set(KALVOR_MANIFEST_ARCH x86)
set(KALVOR_WINE_ARCH win32)
include(${CMAKE_CURRENT_LIST_DIR}/MinGW.cmake)
