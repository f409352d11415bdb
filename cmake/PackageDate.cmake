# Read by CPack before each generator runs. The zip stores file times: they
# are the last commit's (or SOURCE_DATE_EPOCH's when it is set), in UTC, so
# packages made from the same sources are the same byte for byte.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_VANDREL_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0 OR NOT date MATCHES "^[0-9]+$")
    set(date 315532800)  # 1980-01-01, the earliest time a zip can hold
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${date})
endif()
set(ENV{TZ} UTC)
