# Makes the Debian binary package: `cmake -P` with the KAL_ variables that
# install/CMakeLists.txt passes. The layout:
#
#   /usr/lib/kalventra-launcher/   Start_Kalventra and ExplainLaunch, in a folder of their
#                                  own, and the settings file beside the launcher as a
#                                  link to the conffile in /etc
#   /usr/bin/                      links to both, and PdxDump
#   /etc/kalventra-launcher/       Start_Kalventra.ini, a conffile
#   /usr/share/                    desktop entry, MIME type, icon, copyright, changelog,
#                                  and kalventra-launcher/windows/Kalventra-Launcher-setup.exe,
#                                  the Windows launcher's installer
#
# The launcher's rule for its settings file (its own path with ".ini", the
# link it was started through followed) finds the conffile unchanged.
cmake_minimum_required(VERSION 3.25)
# The release's time (the changelog's date; dpkg-deb's member times, and the
# file times it clamps to it), the same in every build of a commit.
set(ENV{SOURCE_DATE_EPOCH} "${KAL_SOURCE_DATE_EPOCH}")

set(Root "${KAL_STAGING}/root")
set(Lib "${Root}/usr/lib/kalventra-launcher")
set(Doc "${Root}/usr/share/doc/kalventra-launcher")
file(REMOVE_RECURSE "${KAL_STAGING}")
set(Windows "${Root}/usr/share/kalventra-launcher/windows")
file(MAKE_DIRECTORY "${Lib}" "${Root}/usr/bin" "${Root}/etc/kalventra-launcher" "${Doc}" "${Root}/DEBIAN"
     "${Root}/usr/share/applications" "${Root}/usr/share/mime/packages"
     "${Root}/usr/share/icons/hicolor/scalable/apps" "${Windows}")

function(kal_run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE Result ERROR_VARIABLE Errors OUTPUT_VARIABLE Output)
  if(NOT Result EQUAL 0)
    string(REPLACE ";" " " Command "${ARGN}")
    message(FATAL_ERROR "${Command}: ${Result}\n${Errors}")
  endif()
  set(KAL_OUTPUT "${Output}" PARENT_SCOPE)
endfunction()

# The programs without their debugging symbols, as Debian ships them.
function(kal_program Source Destination)
  file(COPY_FILE "${Source}" "${Destination}")
  kal_run("${KAL_STRIP}" --remove-section=.comment --remove-section=.note --strip-unneeded "${Destination}")
endfunction()
kal_program("${KAL_LAUNCHER}" "${Lib}/Start_Kalventra")
kal_program("${KAL_EXPLAIN}" "${Lib}/ExplainLaunch")
kal_program("${KAL_PDXDUMP}" "${Root}/usr/bin/PdxDump")

# The Windows launcher's installer, which the launcher installs into a Wine
# prefix that has no Windows launcher (after asking). Made by the win32
# build: without it there is no package.
if(NOT EXISTS "${KAL_WINDOWS_SETUP}")
  message(FATAL_ERROR "The package brings the Windows launcher's installer, ${KAL_WINDOWS_SETUP}, which is not "
                      "there: build the Windows release first (cmake --preset win32 && cmake --build --preset "
                      "win32), or name the installer with -DKAL_WINDOWS_SETUP=FILE")
endif()
file(COPY_FILE "${KAL_WINDOWS_SETUP}" "${Windows}/Kalventra-Launcher-setup.exe")

# The settings: the commented template, then the line that hands launches
# to the user's default Wine prefix.
# Byte for byte: the lines end in CR LF, as on Windows.
execute_process(COMMAND cat "${KAL_SOURCE}/Start_Kalventra.ini" "${KAL_SOURCE}/debian/settings-package.ini"
                OUTPUT_FILE "${Root}/etc/kalventra-launcher/Start_Kalventra.ini" COMMAND_ERROR_IS_FATAL ANY)

# The desktop entry runs the launcher by its link on the PATH: a plain path.
set(KAL_EXEC /usr/bin/Start_Kalventra)
set(KAL_TRY_EXEC /usr/bin/Start_Kalventra)
configure_file("${KAL_SOURCE}/kalventra-launcher.desktop.in" "${Root}/usr/share/applications/kalventra-launcher.desktop"
               @ONLY)
file(COPY_FILE "${KAL_SOURCE}/kalventra-project.xml" "${Root}/usr/share/mime/packages/kalventra-project.xml")
file(COPY_FILE "${KAL_SOURCE}/kalventra-launcher.svg"
     "${Root}/usr/share/icons/hicolor/scalable/apps/kalventra-launcher.svg")

set(KAL_DEB_VERSION "${KAL_VERSION}")
set(KAL_DEB_MAINTAINER "${KAL_MAINTAINER}")
string(TIMESTAMP KAL_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(COPY_FILE "${KAL_SOURCE}/debian/copyright" "${Doc}/copyright")
configure_file("${KAL_SOURCE}/debian/changelog.in" "${Doc}/changelog" @ONLY)
kal_run(gzip -9nf "${Doc}/changelog")

# Modes as Debian has them, whatever the umask: programs 0755, the rest 0644.
file(CHMOD_RECURSE "${Root}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(CHMOD "${Lib}/Start_Kalventra" "${Lib}/ExplainLaunch" "${Root}/usr/bin/PdxDump"
     PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The links, made after the modes were set (a mode set on a link is set on
# what it leads to). Within /usr relative; from /usr to /etc absolute, as
# Debian has links between top-level folders.
file(CREATE_LINK ../lib/kalventra-launcher/Start_Kalventra "${Root}/usr/bin/Start_Kalventra" SYMBOLIC)
file(CREATE_LINK ../lib/kalventra-launcher/ExplainLaunch "${Root}/usr/bin/ExplainLaunch" SYMBOLIC)
file(CREATE_LINK /etc/kalventra-launcher/Start_Kalventra.ini "${Lib}/Start_Kalventra.ini" SYMBOLIC)

# Depends: the shared libraries the programs load, as dpkg-shlibdeps names
# them. It wants a debian/control to read; one with just the package serves.
set(Shlibs "${KAL_STAGING}/shlibdeps")
file(WRITE "${Shlibs}/debian/control" "Source: kalventra-launcher\n\nPackage: kalventra-launcher\nArchitecture: any\n")
execute_process(COMMAND dpkg-shlibdeps -O "${Lib}/Start_Kalventra" "${Lib}/ExplainLaunch" "${Root}/usr/bin/PdxDump"
                WORKING_DIRECTORY "${Shlibs}" RESULT_VARIABLE Result OUTPUT_VARIABLE Substvars ERROR_VARIABLE Errors)
string(REGEX MATCH "shlibs:Depends=([^\n]*)" Found "${Substvars}")
if(NOT Result EQUAL 0 OR CMAKE_MATCH_1 STREQUAL "")
  message(FATAL_ERROR "dpkg-shlibdeps found no dependencies (${Result}):\n${Errors}")
endif()
set(KAL_DEB_DEPENDS "${CMAKE_MATCH_1}")
file(REMOVE_RECURSE "${Shlibs}")

# Installed-Size in KiB and md5sums, over the files (links count nothing).
file(GLOB_RECURSE Files LIST_DIRECTORIES FALSE RELATIVE "${Root}" "${Root}/*")
list(FILTER Files EXCLUDE REGEX "^DEBIAN/")
list(SORT Files)
set(Sums "")
set(KiB 0)
foreach(Each IN LISTS Files)
  if(IS_SYMLINK "${Root}/${Each}")
    continue()
  endif()
  file(MD5 "${Root}/${Each}" Sum)
  string(APPEND Sums "${Sum}  ${Each}\n")
  file(SIZE "${Root}/${Each}" Bytes)
  math(EXPR KiB "${KiB} + (${Bytes} + 1023) / 1024")
endforeach()
set(KAL_DEB_SIZE ${KiB})
set(KAL_DEB_ARCH "${KAL_ARCH}")
file(WRITE "${Root}/DEBIAN/md5sums" "${Sums}")
configure_file("${KAL_SOURCE}/debian/control.in" "${Root}/DEBIAN/control" @ONLY)
file(COPY_FILE "${KAL_SOURCE}/debian/conffiles" "${Root}/DEBIAN/conffiles")
file(CHMOD "${Root}/DEBIAN/control" "${Root}/DEBIAN/md5sums" "${Root}/DEBIAN/conffiles"
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

get_filename_component(DebFolder "${KAL_DEB_FILE}" DIRECTORY)
file(MAKE_DIRECTORY "${DebFolder}")
kal_run(dpkg-deb --root-owner-group -Zxz --build "${Root}" "${KAL_DEB_FILE}")
message(STATUS "Built ${KAL_DEB_FILE}")
