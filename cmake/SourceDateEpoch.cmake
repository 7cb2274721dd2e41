# KAL_SOURCE_DATE_EPOCH: the time a build writes into what it ships (the
# Debian package's changelog and file times), in seconds since 1970.
# SOURCE_DATE_EPOCH when the environment sets it, else the last commit's
# time: builds of one commit agree, wherever and whenever they are made.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(KAL_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
  if(NOT KAL_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is \"${KAL_SOURCE_DATE_EPOCH}\": it must be seconds since 1970, digits only")
  endif()
else()
  # A checkout owned by another user is still read (CI runs as root).
  set(Git git -c "safe.directory=${CMAKE_SOURCE_DIR}" -C "${CMAKE_SOURCE_DIR}")
  execute_process(COMMAND ${Git} log -1 --format=%ct OUTPUT_VARIABLE KAL_SOURCE_DATE_EPOCH
                  RESULT_VARIABLE Result OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(Result EQUAL 0 AND KAL_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    # A new commit configures again, and so gets its own time.
    execute_process(COMMAND ${Git} rev-parse --path-format=absolute --git-path logs/HEAD
                    OUTPUT_VARIABLE Log OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(EXISTS "${Log}")
      set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${Log}")
    endif()
  else()
    string(TIMESTAMP KAL_SOURCE_DATE_EPOCH "%s" UTC)
    message(WARNING "Neither SOURCE_DATE_EPOCH nor the source's git history gives the release's time: "
                    "the Debian package carries this configure's time and is not reproducible.")
  endif()
endif()
