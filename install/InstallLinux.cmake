# Run by `cmake --install` (install/CMakeLists.txt sets the KAL_ variables).

# The settings file: the template when none exists, never overwritten. A
# kept one is listed in the install manifest all the same: it is ours to
# remove with the rest.
set(Settings "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${KAL_BINDIR}/Start_Kalventra.ini")
if(NOT EXISTS "${Settings}")
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${KAL_BINDIR}" TYPE FILE
       FILES "${KAL_SOURCE}/Start_Kalventra.ini")
else()
  message(STATUS "Kept: ${Settings}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${Settings}")
endif()

# The desktop entry runs the launcher by its installed path. Exec quoting:
# \ " ` $ are escaped inside the quotes, then every backslash is doubled as
# in any string value, and % is doubled.
set(Launcher "${CMAKE_INSTALL_PREFIX}/${KAL_BINDIR}/Start_Kalventra")
string(REPLACE "\\" "\\\\" Quoted "${Launcher}")
foreach(Special "\"" "`" "$")
  string(REPLACE "${Special}" "\\${Special}" Quoted "${Quoted}")
endforeach()
string(REPLACE "\\" "\\\\" Quoted "${Quoted}")
string(REPLACE "%" "%%" Quoted "${Quoted}")
set(KAL_EXEC "\"${Quoted}\"")
string(REPLACE "\\" "\\\\" KAL_TRY_EXEC "${Launcher}")
configure_file("${KAL_SOURCE}/kalventra-launcher.desktop.in" "${KAL_STAGING}/kalventra-launcher.desktop" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${KAL_DATADIR}/applications" TYPE FILE
     FILES "${KAL_STAGING}/kalventra-launcher.desktop")

# Registered at once, unless staged for a package (whose own triggers do it).
if("$ENV{DESTDIR}" STREQUAL "")
  find_program(KAL_UPDATE_MIME update-mime-database)
  find_program(KAL_UPDATE_DESKTOP update-desktop-database)
  if(KAL_UPDATE_MIME)
    execute_process(COMMAND "${KAL_UPDATE_MIME}" "${CMAKE_INSTALL_PREFIX}/${KAL_DATADIR}/mime")
  endif()
  if(KAL_UPDATE_DESKTOP)
    execute_process(COMMAND "${KAL_UPDATE_DESKTOP}" "${CMAKE_INSTALL_PREFIX}/${KAL_DATADIR}/applications")
  endif()
endif()
