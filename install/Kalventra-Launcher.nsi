; The Kalventra launcher's Windows installer: the launcher and its tools in
; the program files folder, the settings file from a template, "Open with"
; for project identifier files, a verb on folders, and the uninstaller
; (Uninstall.nsi) that takes back exactly that.
;
; Built by the CMake project (install/CMakeLists.txt), which defines:
;   KAL_VERSION   the product version, three numbers
;   KAL_BINDIR    the folder of the built programs
;   KAL_PROGRAMS  a file of "!insertmacro KalProgram NAME.exe" lines
;   KAL_SOURCE    this folder (settings template, icon)
;   KAL_UNINSTALLER  the uninstaller, built from Uninstall.nsi
;   KAL_OUTFILE   the installer to write
; and, to sign the installer as it is made (the uninstaller comes signed):
;   KAL_SIGN      the signing script (sign-windows.sh)

Unicode true
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma
; No build's file times in the installer: builds of one commit give the
; same bytes. Installed files get the time they were installed.
SetDateSave off
!ifdef KAL_SIGN
  !finalize 'bash "${KAL_SIGN}" "%1"' = 0
!endif

!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include MUI2.nsh

!include "${KAL_SOURCE}/KalventraNames.nsh"
!include "${KAL_SOURCE}/SameBytes.nsh"
!define OPEN_COMMAND '"$INSTDIR\${LAUNCHER}" "%1"'
!define ICON_REF '"$INSTDIR\${LAUNCHER}",0'

Name "${PRODUCT} ${KAL_VERSION}"
OutFile "${KAL_OUTFILE}"
InstallDir "$PROGRAMFILES\Kalventra Launcher"
InstallDirRegKey HKLM "${OWN_KEY}" "InstallDir"
ShowInstDetails show

VIProductVersion "${KAL_VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${KAL_VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${KAL_VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${KAL_SOURCE}/kalventra-launcher.ico"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; The last page offers the settings file: until it names the suite's
; programs, every project is "not recognized". Checked while the file is
; still the template, unchecked once it was edited. A silent install shows
; no page and so opens nothing.
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\${SETTINGS}"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Open the settings file"
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION OpenSettings
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishShow
!define MUI_FINISHPAGE_TEXT "${PRODUCT} is installed in $INSTDIR.$\r$\n$\r$\nThe settings file ${SETTINGS} says which suite program opens a project of each version; its first line is an example to copy."
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_LANGUAGE "English"

Var Installed  ; the folder of an installation this one updates, or empty

Function .onInit
  SetShellVarContext all
  StrCpy $Installed ""
  ReadRegStr $0 HKLM "${OWN_KEY}" "Version"
  ReadRegStr $1 HKLM "${OWN_KEY}" "InstallDir"
  ; An entry whose folder was deleted by hand installs afresh.
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$1\${LAUNCHER}"
    ${VersionCompare} $0 "${KAL_VERSION}" $2
    ${If} $2 == 1
      MessageBox MB_ICONSTOP "${PRODUCT} $0 is installed in $1, newer than this setup (${KAL_VERSION}). Nothing was changed." /SD IDOK
      SetErrorLevel ${EXIT_REFUSED}
      Quit
    ${EndIf}
    StrCpy $Installed $1
  ${EndIf}
FunctionEnd

; One installation a computer: a second folder would leave the first one's
; registration pointing at files nobody updates.
Function CheckFolder
  ${If} $Installed != ""
  ${AndIf} $Installed != $INSTDIR
    MessageBox MB_ICONSTOP "${PRODUCT} is already installed in $Installed. Install into that folder, or uninstall it first. Nothing was changed." /SD IDOK
    SetErrorLevel ${EXIT_REFUSED}
    Quit
  ${EndIf}
FunctionEnd

Section "Install"
  SetShellVarContext all
  Call CheckFolder
  SetOutPath "$INSTDIR"
  !macro KalProgram NAME
    File "${KAL_BINDIR}/${NAME}"
  !macroend
  !include "${KAL_PROGRAMS}"
  !macroundef KalProgram
  ; The settings file is the administrator's once it exists.
  SetOverwrite off
  File "${KAL_SOURCE}/${SETTINGS}"
  SetOverwrite on
  File "/oname=${UNINSTALLER}" "${KAL_UNINSTALLER}"

  ; The project type, offered under "Open with" for .bin and .db; the
  ; default program of those extensions stays whatever it was.
  WriteRegStr HKLM "${CLASSES}\${PROGID}" "" "Kalventra project"
  WriteRegStr HKLM "${CLASSES}\${PROGID}" "FriendlyTypeName" "Kalventra project"
  WriteRegStr HKLM "${CLASSES}\${PROGID}\DefaultIcon" "" '${ICON_REF}'
  WriteRegStr HKLM "${CLASSES}\${PROGID}\shell\open\command" "" '${OPEN_COMMAND}'
  WriteRegNone HKLM "${CLASSES}\.bin\OpenWithProgids" "${PROGID}"
  WriteRegNone HKLM "${CLASSES}\.db\OpenWithProgids" "${PROGID}"
  WriteRegStr HKLM "${APP_KEY}" "FriendlyAppName" "Kalventra launcher"
  WriteRegStr HKLM "${APP_KEY}\DefaultIcon" "" '${ICON_REF}'
  WriteRegStr HKLM "${APP_KEY}\SupportedTypes" ".bin" ""
  WriteRegStr HKLM "${APP_KEY}\SupportedTypes" ".db" ""
  WriteRegStr HKLM "${APP_KEY}\shell\open\command" "" '${OPEN_COMMAND}'

  ; Folders: "Open as Kalventra project".
  WriteRegStr HKLM "${CLASSES}\Directory\shell\${FOLDER_VERB}" "" "Open as Kalventra project"
  WriteRegStr HKLM "${CLASSES}\Directory\shell\${FOLDER_VERB}" "Icon" '${ICON_REF}'
  WriteRegStr HKLM "${CLASSES}\Directory\shell\${FOLDER_VERB}\command" "" '${OPEN_COMMAND}'

  WriteRegStr HKLM "${OWN_KEY}" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${OWN_KEY}" "Version" "${KAL_VERSION}"

  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${KAL_VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" '${ICON_REF}'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

  ; Explorer shows the new verbs without a restart.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

; The finish page: the option checked only while the settings file is still
; the template.
Function FinishShow
  InitPluginsDir
  File "/oname=$PLUGINSDIR\template.ini" "${KAL_SOURCE}/${SETTINGS}"
  StrCpy $1 "$INSTDIR\${SETTINGS}"
  StrCpy $2 "$PLUGINSDIR\template.ini"
  Call SameBytes
  ${If} $0 != 1
    ${NSD_Uncheck} $mui.FinishPage.ShowReadme
  ${EndIf}
FunctionEnd

; As the shell opens an .ini file (Notepad), elevated like the installer, so
; that the file in the program files folder can be saved.
Function OpenSettings
  ClearErrors
  ExecShell "open" "$INSTDIR\${SETTINGS}"
  ${If} ${Errors}
    Exec '"$WINDIR\notepad.exe" "$INSTDIR\${SETTINGS}"'
  ${EndIf}
FunctionEnd
