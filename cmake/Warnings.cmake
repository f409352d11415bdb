option(VANDREL_WERROR "Treat warnings as errors" ON)

function(vandrel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion)
  if(VANDREL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
