# x86_64 Windows: the build whose programs are run and tested under Wine.
set(KALVOR_MINGW_TRIPLE x86_64-w64-mingw32)
set(KALVOR_MANIFEST_ARCH amd64)
include(${CMAKE_CURRENT_LIST_DIR}/MinGW.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-exec.sh)
