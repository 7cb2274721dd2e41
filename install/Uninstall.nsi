; The Kalventra launcher's uninstaller, Uninstall.exe in the installed
; folder. It is a program of its own rather than NSIS's uninstaller form:
; that one hands the work to a copy of itself in the temporary folder and
; ends at once with exit code 0, so "Uninstall.exe /S" could not say that
; files in use kept it from removing anything. This one does the work in
; its own process and ends with the work's exit code; its own file and the
; folder are removed just after it ends, by a copy of it in the temporary
; folder that waits for that end.
;
;   Uninstall.exe [/S]                 the installation this file is in
;   Uninstall.exe [/S] _?=FOLDER       the installation in FOLDER (last)
;
; Exit codes: 0 removed; 1 cancelled; 2 not removed: files in use (then
; nothing is removed, unless a running program is among them: the
; programs before it in the list are gone), or nothing installed there.
;
; Built by install/CMakeLists.txt, which defines KAL_VERSION, KAL_PROGRAMS,
; KAL_SOURCE and KAL_OUTFILE as for the installer, and KAL_SIGN (the
; signing script) to sign it as it is made.

Unicode true
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma
; No build's file times: builds of one commit give the same bytes.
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

Name "${PRODUCT}"
Caption "${PRODUCT} ${KAL_VERSION} Uninstall"
OutFile "${KAL_OUTFILE}"
ShowInstDetails show
CompletedText "Removed"

VIProductVersion "${KAL_VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${KAL_VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${KAL_VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} uninstall"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${KAL_SOURCE}/kalventra-launcher.ico"
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "Uninstall"
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "${PRODUCT} was removed."
!define MUI_INSTFILESPAGE_ABORTHEADER_TEXT "Uninstall"
!define MUI_INSTFILESPAGE_ABORTHEADER_SUBTEXT "Nothing was removed."
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var Finishing  ; the process whose end the finishing copy waits for, or empty

Function .onInit
  SetShellVarContext all
  ${GetParameters} $R0
  ; Like NSIS's own uninstaller: "_?=FOLDER", last, names the installation.
  ClearErrors
  ${WordFind} $R0 "_?=" "E+1}" $R1
  ${If} ${Errors}
    StrCpy $INSTDIR $EXEDIR
  ${Else}
    StrCpy $2 $R1 1 -1
    ${If} $2 == "\"
      StrCpy $R1 $R1 -1
    ${EndIf}
    StrCpy $INSTDIR $R1
  ${EndIf}
  StrCpy $Finishing ""
  ClearErrors
  ${GetOptions} $R0 "/FINISH=" $Finishing
  ${If} $Finishing != ""
    ; Only a copy, and only for an installation already taken back.
    ReadRegStr $0 HKLM "${OWN_KEY}" "InstallDir"
    ${If} $EXEPATH == "$INSTDIR\${UNINSTALLER}"
    ${OrIf} $0 == $INSTDIR
      SetErrorLevel ${EXIT_REFUSED}
      Quit
    ${EndIf}
    Call Finish
    SetErrorLevel 0
    Quit
  ${EndIf}

  ; Only an installation this uninstaller belongs to: run a second time, or
  ; for a folder installed elsewhere, it changes nothing.
  ReadRegStr $0 HKLM "${OWN_KEY}" "InstallDir"
  ${If} $0 != $INSTDIR
  ${AndIfNot} ${FileExists} "$INSTDIR\${LAUNCHER}"
    MessageBox MB_ICONINFORMATION "${PRODUCT} is not installed in $INSTDIR. Nothing was removed." /SD IDOK
    SetErrorLevel ${EXIT_REFUSED}
    Quit
  ${EndIf}
  MessageBox MB_YESNO|MB_ICONQUESTION "Remove ${PRODUCT} from $INSTDIR?" /SD IDYES IDYES +3
    SetErrorLevel 1
    Quit
FunctionEnd

; The finishing copy: once the uninstaller (process $Finishing) has ended,
; its file and the folder, when nothing else is left in it, go; the copy
; itself goes when Windows next starts, as NSIS's own uninstaller copy does.
Function Finish
  System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i $Finishing) p.r1'
  ${If} $1 <> 0
    System::Call 'kernel32::WaitForSingleObject(p r1, i -1) i.r2'
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
  ; The system may hold an ended program's file a moment longer.
  ${For} $3 1 100
    ClearErrors
    Delete "$INSTDIR\${UNINSTALLER}"
    ${IfNot} ${FileExists} "$INSTDIR\${UNINSTALLER}"
      ${Break}
    ${EndIf}
    Sleep 100
  ${Next}
  RMDir "$INSTDIR"
  System::Call 'kernel32::MoveFileExW(w "$EXEPATH", p 0, i 4)'
  System::Call 'kernel32::MoveFileExW(w "$EXEDIR", p 0, i 4)'
FunctionEnd

Section "Remove"
  SetShellVarContext all
  ; Files first, all or none: each program is moved aside, which a program
  ; held open refuses just as it refuses its removal. When one refuses, the
  ; others are put back, nothing is removed, the uninstaller says so and ends
  ; with exit code 2, and running it again finishes the job.
  StrCpy $9 ""
  !macro KalProgram NAME
    Delete "$INSTDIR\${NAME}.removing"
    ${If} ${FileExists} "$INSTDIR\${NAME}"
      ClearErrors
      Rename "$INSTDIR\${NAME}" "$INSTDIR\${NAME}.removing"
      ${If} ${Errors}
        StrCpy $9 "$9$\r$\n$INSTDIR\${NAME}"
      ${EndIf}
    ${EndIf}
  !macroend
  !include "${KAL_PROGRAMS}"
  !macroundef KalProgram
  ; A running program may be moved, not removed: it is put back, in use.
  ${If} $9 == ""
    !macro KalProgram NAME
      Delete "$INSTDIR\${NAME}.removing"
      ${If} ${FileExists} "$INSTDIR\${NAME}.removing"
        StrCpy $9 "$9$\r$\n$INSTDIR\${NAME}"
      ${EndIf}
    !macroend
    !include "${KAL_PROGRAMS}"
    !macroundef KalProgram
  ${EndIf}
  ${If} $9 != ""
    !macro KalProgram NAME
      ${If} ${FileExists} "$INSTDIR\${NAME}.removing"
        Rename "$INSTDIR\${NAME}.removing" "$INSTDIR\${NAME}"
      ${EndIf}
    !macroend
    !include "${KAL_PROGRAMS}"
    !macroundef KalProgram
    MessageBox MB_ICONSTOP "These files are in use and were not removed:$9$\r$\nClose them and uninstall again." /SD IDOK
    DetailPrint "Files in use: the uninstall stopped."
    SetErrorLevel ${EXIT_REFUSED}
    Abort
  ${EndIf}

  ; The settings file stays when it holds anything besides the template.
  InitPluginsDir
  File "/oname=$PLUGINSDIR\template.ini" "${KAL_SOURCE}/${SETTINGS}"
  StrCpy $1 "$INSTDIR\${SETTINGS}"
  StrCpy $2 "$PLUGINSDIR\template.ini"
  Call SameBytes
  ${If} $0 == 1
    Delete "$INSTDIR\${SETTINGS}"
  ${EndIf}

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

  ; This program's own file: a copy run from elsewhere removes it now; run
  ; from the folder, it cannot remove itself, so a copy in the temporary
  ; folder waits for its end and removes it and the folder then.
  Delete "$INSTDIR\${UNINSTALLER}"
  ${IfNot} ${FileExists} "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
  ${Else}
    GetTempFileName $R2
    Delete $R2
    CreateDirectory $R2
    CopyFiles /SILENT "$EXEPATH" "$R2\${UNINSTALLER}"
    System::Call 'kernel32::GetCurrentProcessId() i.r0'
    ${If} ${FileExists} "$R2\${UNINSTALLER}"
      SetOutPath $R2
      Exec '"$R2\${UNINSTALLER}" /FINISH=$0 /S _?=$INSTDIR'
      SetOutPath $TEMP
    ${Else}
      ; No copy: the file goes when Windows next starts.
      Delete /REBOOTOK "$INSTDIR\${UNINSTALLER}"
      RMDir /REBOOTOK "$INSTDIR"
    ${EndIf}
  ${EndIf}
SectionEnd
