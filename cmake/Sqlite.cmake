# The SQLite library, as SQLite::SQLite3: Debian's libsqlite3-dev natively;
# for Windows, built here as a static library from Debian's source package
# (scripts/fetch-sqlite.sh fetches it once into a cache and checks it), so
# that the programs need no SQLite DLL.
if(WIN32)
  set(KAL_SQLITE_CACHE "" CACHE PATH "Where scripts/fetch-sqlite.sh keeps SQLite's source (empty: its default)")
  execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/fetch-sqlite.sh ${KAL_SQLITE_CACHE}
                  OUTPUT_VARIABLE KAL_SQLITE_SOURCE OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE KAL_SQLITE_FETCHED)
  if(NOT KAL_SQLITE_FETCHED EQUAL 0 OR NOT EXISTS "${KAL_SQLITE_SOURCE}/sqlite3.c")
    message(FATAL_ERROR "SQLite's source for the Windows build could not be had: see scripts/fetch-sqlite.sh's messages above")
  endif()
  message(STATUS "SQLite for Windows from ${KAL_SQLITE_SOURCE}")
  add_library(sqlite3_static STATIC ${KAL_SQLITE_SOURCE}/sqlite3.c)
  target_include_directories(sqlite3_static SYSTEM PUBLIC ${KAL_SQLITE_SOURCE})
  # Double-quoted text is an identifier only; no extensions are loaded.
  target_compile_definitions(sqlite3_static PRIVATE SQLITE_DQS=0 SQLITE_OMIT_LOAD_EXTENSION)
  # SQLite's own code, built as its authors ship it.
  target_compile_options(sqlite3_static PRIVATE -w -O2)
  # Its cache folder lies in the home folder of whoever builds.
  target_compile_options(sqlite3_static PRIVATE -ffile-prefix-map=${KAL_SQLITE_SOURCE}=sqlite)
  add_library(SQLite::SQLite3 ALIAS sqlite3_static)
else()
  find_package(SQLite3 REQUIRED)
endif()
