; The Kalventra launcher's Windows installer: the launcher and its tools in
; the program files folder, the settings file from a template, "Open with"
; for project identifier files, a verb on folders, and an uninstaller that
; takes back exactly that.
;
; Built by the CMake project (install/CMakeLists.txt), which defines:
;   KAL_VERSION   the product version, three numbers
;   KAL_BINDIR    the folder of the built programs
;   KAL_PROGRAMS  a file of "!insertmacro KalProgram NAME.exe" lines
;   KAL_SOURCE    this folder (settings template, icon)
;   KAL_OUTFILE   the installer to write
; and, to sign the uninstaller and the installer as they are made:
;   KAL_SIGN                the signing script (sign-windows.sh)
;   KAL_SIGNED_UNINSTALLER  where a copy of the signed uninstaller is kept

Unicode true
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma
; No build's file times in the installer: builds of one commit give the
; same bytes. Installed files get the time they were installed.
SetDateSave off
!ifdef KAL_SIGN
  !uninstfinalize 'bash "${KAL_SIGN}" "%1" && cp "%1" "${KAL_SIGNED_UNINSTALLER}"' = 0
  !finalize 'bash "${KAL_SIGN}" "%1"' = 0
!endif

!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include MUI2.nsh

!define PRODUCT "Kalventra Launcher"
!define PUBLISHER "Kalventra launcher developers"
!define LAUNCHER "Start_Kalventra.exe"
!define SETTINGS "Start_Kalventra.ini"
!define PROGID "Kalventra.Project"
!define FOLDER_VERB "Kalventra.OpenProject"
!define OWN_KEY "Software\Kalventra\Launcher"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KalventraLauncher"
!define CLASSES "Software\Classes"
!define APP_KEY "${CLASSES}\Applications\${LAUNCHER}"
!define OPEN_COMMAND '"$INSTDIR\${LAUNCHER}" "%1"'
!define ICON_REF '"$INSTDIR\${LAUNCHER}",0'

Name "${PRODUCT} ${KAL_VERSION}"
OutFile "${KAL_OUTFILE}"
InstallDir "$PROGRAMFILES\Kalventra Launcher"
InstallDirRegKey HKLM "${OWN_KEY}" "InstallDir"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${KAL_VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${KAL_VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${KAL_VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${KAL_SOURCE}/kalventra-launcher.ico"
!define MUI_UNICON "${KAL_SOURCE}/kalventra-launcher.ico"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Exit codes besides NSIS's own 0 (done) and 1 (cancelled).
!define EXIT_REFUSED 2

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
  WriteUninstaller "$INSTDIR\Uninstall.exe"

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
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

  ; Explorer shows the new verbs without a restart.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

; Sets $0 to 1 when the files $1 and $2 hold the same bytes, else to 0.
Function un.SameBytes
  StrCpy $0 0
  ClearErrors
  FileOpen $3 $1 r
  ${If} ${Errors}
    Return
  ${EndIf}
  FileOpen $4 $2 r
  ${IfNot} ${Errors}
    ${Do}
      ; $7 and $8: 1 once a file has no more bytes.
      StrCpy $7 0
      StrCpy $8 0
      ClearErrors
      FileReadByte $3 $5
      IfErrors 0 +2
        StrCpy $7 1
      ClearErrors
      FileReadByte $4 $6
      IfErrors 0 +2
        StrCpy $8 1
      ${If} $7 == 1
      ${AndIf} $8 == 1
        StrCpy $0 1
        ${Break}
      ${EndIf}
      ${If} $7 != $8
      ${OrIf} $5 != $6
        ${Break}
      ${EndIf}
    ${Loop}
    FileClose $4
  ${EndIf}
  FileClose $3
FunctionEnd

Function un.onInit
  SetShellVarContext all
  ; Only an installation this uninstaller belongs to: run a second time, or
  ; for a folder installed elsewhere, it changes nothing.
  ReadRegStr $0 HKLM "${OWN_KEY}" "InstallDir"
  ${If} $0 != $INSTDIR
  ${AndIfNot} ${FileExists} "$INSTDIR\${LAUNCHER}"
    MessageBox MB_ICONINFORMATION "${PRODUCT} is not installed in $INSTDIR. Nothing was removed." /SD IDOK
    SetErrorLevel ${EXIT_REFUSED}
    Quit
  ${EndIf}
FunctionEnd

Section "Uninstall"
  SetShellVarContext all
  ; Files first: while one is held open, nothing else is removed and the
  ; uninstaller says so, so that running it again finishes the job.
  StrCpy $9 ""
  !macro KalProgram NAME
    Delete "$INSTDIR\${NAME}"
    ${If} ${FileExists} "$INSTDIR\${NAME}"
      StrCpy $9 "$9$\r$\n$INSTDIR\${NAME}"
    ${EndIf}
  !macroend
  !include "${KAL_PROGRAMS}"
  !macroundef KalProgram
  ${If} $9 != ""
    MessageBox MB_ICONSTOP "These files are in use and were not removed:$9$\r$\nClose them and uninstall again." /SD IDOK
    SetErrorLevel ${EXIT_REFUSED}
    Abort
  ${EndIf}

  ; The settings file stays when it holds anything besides the template.
  InitPluginsDir
  File "/oname=$PLUGINSDIR\template.ini" "${KAL_SOURCE}/${SETTINGS}"
  StrCpy $1 "$INSTDIR\${SETTINGS}"
  StrCpy $2 "$PLUGINSDIR\template.ini"
  Call un.SameBytes
  ${If} $0 == 1
    Delete "$INSTDIR\${SETTINGS}"
  ${EndIf}
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"

  DeleteRegKey HKLM "${CLASSES}\${PROGID}"
  DeleteRegValue HKLM "${CLASSES}\.bin\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty HKLM "${CLASSES}\.bin\OpenWithProgids"
  DeleteRegKey /ifempty HKLM "${CLASSES}\.bin"
  DeleteRegValue HKLM "${CLASSES}\.db\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty HKLM "${CLASSES}\.db\OpenWithProgids"
  DeleteRegKey /ifempty HKLM "${CLASSES}\.db"
  DeleteRegKey HKLM "${APP_KEY}"
  DeleteRegKey HKLM "${CLASSES}\Directory\shell\${FOLDER_VERB}"
  DeleteRegKey HKLM "${OWN_KEY}"
  DeleteRegKey /ifempty HKLM "Software\Kalventra"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
