; The Windows installer of vaultscope-cli: installs the program with its
; README, licence and the GPL's text for the user who runs it, below their
; local application data, registers an uninstaller with Add/Remove Programs
; and puts the folder on the user's PATH. It needs no administrator rights.
; Built by scripts/package-windows.sh, which passes every input:
;   makensis -DVERSION=1.0 -DEXE=... -DREADME=... -DLICENSE=... -DCOPYING=...
;            -DOUTFILE=... packaging/windows/vaultscope-cli.nsi

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include WinMessages.nsh

!define PRODUCT "Corvina Vaultscope"
!define PUBLISHER "The Corvina Vaultscope developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\CorvinaVaultscope"
; The user's own variables, which Windows puts after the machine's.
!define ENVIRONMENT_KEY "Environment"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
RequestExecutionLevel user
ShowInstDetails show
ShowUninstDetails show

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${COPYING}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Splits the PATH in $0 at ";" and leaves in $1 the same entries without
; those that name $2 (with or without a trailing backslash), and in $3 how
; many were left out. Windows compares paths without case, as StrCmp does.
!macro FILTER_PATH PREFIX
Function ${PREFIX}FilterPath
  Push $4
  Push $5
  Push $6
  StrCpy $1 ""
  StrCpy $3 0
  StrCpy $4 $0
  ${DoWhile} $4 != ""
    StrCpy $5 0
    ${Do}
      StrCpy $6 $4 1 $5
      ${IfThen} $6 == "" ${|} ${ExitDo} ${|}
      ${IfThen} $6 == ";" ${|} ${ExitDo} ${|}
      IntOp $5 $5 + 1
    ${Loop}
    StrCpy $6 $4 $5
    IntOp $5 $5 + 1
    StrCpy $4 $4 "" $5
    ${If} $6 == $2
    ${OrIf} $6 == "$2\"
      IntOp $3 $3 + 1
    ${ElseIf} $1 == ""
      StrCpy $1 $6
    ${Else}
      StrCpy $1 "$1;$6"
    ${EndIf}
  ${Loop}
  Pop $6
  Pop $5
  Pop $4
FunctionEnd
!macroend
!insertmacro FILTER_PATH ""
!insertmacro FILTER_PATH "un."

!define /math PATH_ROOM ${NSIS_MAX_STRLEN} - 1

Function PathNotChanged
  DetailPrint "Your PATH was not changed: add $INSTDIR to it by hand."
  MessageBox MB_ICONEXCLAMATION "Your PATH is too long to be changed safely. Add $INSTDIR to it by hand." /SD IDOK
FunctionEnd

Function .onInit
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "vaultscope-cli"
  SetOutPath "$INSTDIR"
  File "/oname=vaultscope-cli.exe" "${EXE}"
  File "/oname=README.md" "${README}"
  File "/oname=LICENSE" "${LICENSE}"
  File "/oname=COPYING.txt" "${COPYING}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} command line ${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1

  ; NSIS strings hold ${NSIS_MAX_STRLEN} characters: a longer PATH cannot be
  ; read whole, and writing back a cut one would lose the other programs'
  ; entries, so it is then left alone. A reinstall finds the folder on PATH
  ; already and leaves PATH as it is. A user without a PATH of their own has
  ; none to read.
  ClearErrors
  ReadRegStr $0 HKCU "${ENVIRONMENT_KEY}" "Path"
  ${IfThen} ${Errors} ${|} StrCpy $0 "" ${|}
  StrCpy $2 "$INSTDIR"
  Call FilterPath
  ${If} $3 == 0
    ${If} $0 == ""
      StrCpy $0 "$INSTDIR"
    ${Else}
      StrCpy $0 "$0;$INSTDIR"
    ${EndIf}
    StrLen $4 $0
    ${If} $4 >= ${PATH_ROOM}
      Call PathNotChanged
    ${Else}
      WriteRegExpandStr HKCU "${ENVIRONMENT_KEY}" "Path" $0
      SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
    ${EndIf}
  ${EndIf}
SectionEnd

Section "Uninstall"
  StrCpy $3 0
  ClearErrors
  ReadRegStr $0 HKCU "${ENVIRONMENT_KEY}" "Path"
  StrLen $4 $0
  ${If} $4 >= ${PATH_ROOM}
    ; Perhaps cut short in the reading: written back, it would lose entries.
    DetailPrint "Your PATH is too long to be changed safely: remove $INSTDIR from it by hand."
  ${ElseIfNot} ${Errors}
    StrCpy $2 "$INSTDIR"
    Call un.FilterPath
  ${EndIf}
  ${If} $3 != 0
    ; The PATH the install made holds nothing else: it goes with it.
    ${If} $1 == ""
      DeleteRegValue HKCU "${ENVIRONMENT_KEY}" "Path"
    ${Else}
      WriteRegExpandStr HKCU "${ENVIRONMENT_KEY}" "Path" $1
    ${EndIf}
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  ${EndIf}

  Delete "$INSTDIR\vaultscope-cli.exe"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\LICENSE"
  Delete "$INSTDIR\COPYING.txt"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
