# Warnings for the project's own targets; PIXO_WERROR (on in CI) makes them
# errors.
function(pixo_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wnon-virtual-dtor)
  if(PIXO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
