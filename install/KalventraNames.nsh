; The names the installer and the uninstaller share: what one writes, the
; other takes back.
!define PRODUCT "Kalventra Launcher"
!define PUBLISHER "Kalventra launcher developers"
!define LAUNCHER "Start_Kalventra.exe"
!define SETTINGS "Start_Kalventra.ini"
!define UNINSTALLER "Uninstall.exe"
!define PROGID "Kalventra.Project"
!define FOLDER_VERB "Kalventra.OpenProject"
!define OWN_KEY "Software\Kalventra\Launcher"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KalventraLauncher"
!define CLASSES "Software\Classes"
!define APP_KEY "${CLASSES}\Applications\${LAUNCHER}"

; Exit codes besides NSIS's own 0 (done) and 1 (cancelled): refused, or
; nothing removed, with nothing changed.
!define EXIT_REFUSED 2
