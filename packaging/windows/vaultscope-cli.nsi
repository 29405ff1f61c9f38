; The Windows installer of vaultscope-cli: installs the program with its
; README, licence and the GPL's text into Program Files, registers an
; uninstaller with Add/Remove Programs and puts the folder on the system PATH.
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
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
RequestExecutionLevel admin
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
  DetailPrint "The system PATH was not changed: add $INSTDIR to it by hand."
  MessageBox MB_ICONEXCLAMATION "The system PATH is too long to be changed safely. Add $INSTDIR to it by hand." /SD IDOK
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

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} command line ${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

  ; NSIS strings hold ${NSIS_MAX_STRLEN} characters: a longer PATH cannot be
  ; read whole, and writing back a cut one would lose the other programs'
  ; entries, so it is then left alone. A reinstall finds the folder on PATH
  ; already and leaves PATH as it is.
  ClearErrors
  ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
  ${If} ${Errors}
    Call PathNotChanged
  ${Else}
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
        WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" $0
        SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
      ${EndIf}
    ${EndIf}
  ${EndIf}
SectionEnd

Section "Uninstall"
  ClearErrors
  ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
  ${IfNot} ${Errors}
    StrCpy $2 "$INSTDIR"
    Call un.FilterPath
  ${Else}
    DetailPrint "The system PATH could not be read; remove $INSTDIR from it by hand."
    StrCpy $3 0
  ${EndIf}
  ${If} $3 != 0
    WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" $1
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  ${EndIf}

  Delete "$INSTDIR\vaultscope-cli.exe"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\LICENSE"
  Delete "$INSTDIR\COPYING.txt"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
