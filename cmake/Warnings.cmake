# Warnings for the project's own targets; third-party headers come in as system includes.
function(spyglass_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor
    -Woverloaded-virtual -Wno-unused-parameter -Wno-missing-field-initializers)
  if(SPYGLASS_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
