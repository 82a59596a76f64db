# Settings shared by every Windows target of the project.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
# Static C and C++ runtimes: the programs need nothing but the DLLs of Windows itself.
add_link_options(-static)

# The program's own Windows code throws nothing and asks no type at run time;
# leaving both out keeps the executable small. It is optimised across its files at link
# time (the framework's small calls inline into the dialog's), which keeps the 32-bit
# program within its size goal without bending the code's layout to the optimiser.
function(kalvor_windows_code target)
  kalvor_warnings(${target})
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti -ffunction-sections -fdata-sections)
  set_property(TARGET ${target} PROPERTY INTERPROCEDURAL_OPTIMIZATION ON)
  # 32-bit code unwinds with DWARF tables that only C++ exceptions read, and nothing is
  # thrown: leave them out. (64-bit code keeps its unwind data, which Windows itself uses.)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_compile_options(${target} PRIVATE -fno-asynchronous-unwind-tables -fno-unwind-tables)
  endif()
endfunction()

# A GUI program of the project: the Unicode entry point, no symbols, no unused sections,
# ASLR and DEP, and no link time in the header, so that the same sources give the same bytes.
function(kalvor_windows_program target)
  kalvor_windows_code(${target})
  target_link_options(${target} PRIVATE -municode -s -Wl,--gc-sections -Wl,--dynamicbase -Wl,--nxcompat
                      -Wl,--no-insert-timestamp)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # No code of the image registers a structured exception handler (none touches the handler
    # chain at %fs:0), so it declares that none of its code may be called as one.
    target_link_options(${target} PRIVATE -Wl,--no-seh)
  else()
    # ASLR over the whole 64-bit address space.
    target_link_options(${target} PRIVATE -Wl,--high-entropy-va)
  endif()
endfunction()
enable_language(RC)
