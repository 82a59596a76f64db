# kalvor_delay_load(TARGET DLL FUNCTION...) links TARGET so that DLL is loaded at
# the first call of one of its FUNCTIONs rather than when the program starts.
# Name each function as the 32-bit stdcall export (ShellExecuteW@24); the
# decoration is dropped for 64-bit builds, which have none.
function(kalvor_delay_load target dll)
  find_program(KALVOR_DLLTOOL ${KALVOR_MINGW_TRIPLE}-dlltool REQUIRED)
  set(exports "")
  foreach(function IN LISTS ARGN)
    if(NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
      string(REGEX REPLACE "@[0-9]+$" "" function "${function}")
    endif()
    string(APPEND exports "${function}\n")
  endforeach()
  set(def ${CMAKE_CURRENT_BINARY_DIR}/${dll}-delay.def)
  set(library ${CMAKE_CURRENT_BINARY_DIR}/lib${dll}-delay.a)
  file(WRITE ${def} "LIBRARY ${dll}.dll\nEXPORTS\n${exports}")
  add_custom_command(OUTPUT ${library}
                     COMMAND ${KALVOR_DLLTOOL} --input-def ${def} --output-delaylib ${library} --kill-at
                     DEPENDS ${def}
                     COMMENT "Delay-load import library for ${dll}.dll")
  add_custom_target(${target}_${dll}_delay DEPENDS ${library})
  add_dependencies(${target} ${target}_${dll}_delay)
  # Linked after the target's own libraries and before the ordinary import libraries
  # they bring, so that these functions resolve here.
  target_link_libraries(${target} PRIVATE ${library} delayimp)
endfunction()
