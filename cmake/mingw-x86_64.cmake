# x86_64 Windows: the twin of the release build, its programs run under Wine on this machine.
set(KALVOR_MINGW_TRIPLE x86_64-w64-mingw32)
set(KALVOR_MANIFEST_ARCH amd64)
set(KALVOR_WINE_ARCH win64)
include(${CMAKE_CURRENT_LIST_DIR}/MinGW.cmake)
