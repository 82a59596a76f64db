# Settings shared by every Windows target of the project.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
# Static C and C++ runtimes: the programs need nothing but the DLLs of Windows itself.
add_link_options(-static)

# The program's own Windows code throws nothing and asks no type at run time;
# leaving both out keeps the executable small.
function(kalvor_windows_code target)
  kalvor_warnings(${target})
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti -ffunction-sections -fdata-sections)
endfunction()
enable_language(RC)
