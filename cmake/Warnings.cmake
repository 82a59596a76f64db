# Strict warnings for the project's own targets (not for GoogleTest).
function(kalvor_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Werror)
endfunction()
