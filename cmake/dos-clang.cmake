# Builds zep.com for MS-DOS with Debian's clang and GNU ld: 32-bit code
# for the 386 and later, started in real mode and run in protected mode
# (src/platform/start-dos.S), one MZ program of the layout in dos-exe.ld.
# No C or C++ runtime library is linked: the DOS platform layer has what
# the program needs of one. The C++ library's headers are libstdc++'s,
# for i386 (g++-multilib); glibc's i386 headers only declare.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(ZEP_DOS ON)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_ASM_COMPILER clang)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(ZEP_DOS_FLAGS "-m32 -march=i386 -fno-pic -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-stack-protector -fno-threadsafe-statics -ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "${ZEP_DOS_FLAGS}")
set(CMAKE_ASM_FLAGS_INIT "-m32")
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-m32 -nostdlib -static -fuse-ld=bfd -Wl,--gc-sections -Wl,--no-warn-rwx-segments -Wl,-T,${CMAKE_CURRENT_LIST_DIR}/dos-exe.ld")
# The smallest program: DOS has 640 KB for code, data and the listing's
# buffers.
set(CMAKE_BUILD_TYPE MinSizeRel CACHE STRING "")
