; Shared by the installer and the uninstaller: whether the settings file is
; still the template.

; Sets $0 to 1 when the files $1 and $2 hold the same bytes, else to 0.
Function SameBytes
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
