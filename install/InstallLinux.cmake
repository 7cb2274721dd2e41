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

# The desktop entry runs the launcher by its installed path. xdg-open, on a
# desktop it does not know, reads Exec itself: the first blank-separated word
# is the program, quote marks and all. So a path of plain characters goes in
# bare, which every reader takes alike. Any other path must be quoted as the
# desktop entry format has it: \ " ` $ escaped inside the quotes, then every
# backslash doubled as in any string value. With a blank, that xdg-open still
# opens the file: it splits its data folders at blanks, never finds the entry
# itself and hands the file to mimeopen, which reads the quotes. (Quote marks
# or a $ in the prefix are beyond its reader.)
set(Launcher "${CMAKE_INSTALL_PREFIX}/${KAL_BINDIR}/Start_Kalventra")
set(Plain TRUE)
foreach(Code RANGE 1 127)
  string(ASCII ${Code} Character)
  if(NOT Character MATCHES "[A-Za-z0-9/._+,@:=-]")
    string(FIND "${Launcher}" "${Character}" At)
    if(At GREATER -1)
      set(Plain FALSE)
      break()
    endif()
  endif()
endforeach()
if(Plain)
  set(KAL_EXEC "${Launcher}")
else()
  string(REPLACE "\\" "\\\\" Quoted "${Launcher}")
  foreach(Special "\"" "`" "$")
    string(REPLACE "${Special}" "\\${Special}" Quoted "${Quoted}")
  endforeach()
  string(REPLACE "\\" "\\\\" Quoted "${Quoted}")
  set(KAL_EXEC "\"${Quoted}\"")
endif()
string(REPLACE "%" "%%" KAL_EXEC "${KAL_EXEC}")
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
