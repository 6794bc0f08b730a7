; The Windows installer, made by scripts/windows.sh with NSIS:
;   makensis -DVERSION=1.0.0 -DEXE32=... -DEXE64=... -DICON=... -DOUTFILE=... installer.nsi
; Installs for the current user only, without administrator rights, into
; %LOCALAPPDATA%\Programs\DefenceTimer: the program (64-bit on 64-bit Windows, otherwise 32-bit),
; a Start-menu entry and an uninstaller, listed under the user's installed programs.

Unicode true
!include "x64.nsh"

!define NAME "答辩计时用"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\DefenceTimer"

Name "${NAME}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\DefenceTimer"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${NAME}"
VIAddVersionKey /LANG=0 "FileDescription" "${NAME} installer"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Defence Timer developers"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Install"
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    ${If} ${RunningX64}
        File "/oname=defence-timer.exe" "${EXE64}"
    ${Else}
        File "/oname=defence-timer.exe" "${EXE32}"
    ${EndIf}
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortCut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\defence-timer.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\defence-timer.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Defence Timer developers"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext current
    Delete "$SMPROGRAMS\${NAME}.lnk"
    Delete "$INSTDIR\defence-timer.exe"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
