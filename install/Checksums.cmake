# Writes SHA256SUMS into a release folder, in the form `sha256sum -c` reads:
#   cmake -DKAL_DIR=FOLDER -DKAL_FILES=NAME|NAME... -P Checksums.cmake
# The names are given, not found: a file left from an older build is not
# listed as part of this release.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" Names "${KAL_FILES}")
set(Lines "")
foreach(Name IN LISTS Names)
  if(NOT EXISTS "${KAL_DIR}/${Name}")
    message(FATAL_ERROR "${KAL_DIR}/${Name}: no such file to list in SHA256SUMS")
  endif()
  file(SHA256 "${KAL_DIR}/${Name}" Sum)
  string(APPEND Lines "${Sum}  ${Name}\n")
endforeach()
file(WRITE "${KAL_DIR}/SHA256SUMS.partial" "${Lines}")
file(RENAME "${KAL_DIR}/SHA256SUMS.partial" "${KAL_DIR}/SHA256SUMS")
