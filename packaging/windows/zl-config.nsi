; The Windows installer of ZL-Config, built by "scripts/package windows", which passes:
;   VERSION       the version, as in debian/changelog (1.0)
;   FILE_VERSION  the same in four numbers, for the file's version resource (1.0.0.0)
;   STAGE         the folder holding zl-config.exe, zl-cli.exe, README.txt, LICENSE.txt
;   OUTFILE       the installer to write
;   ICON          the program's icon, when the tree has one (else NSIS's own)
; It installs for all users into Program Files\ZL-Config, adds a Start menu entry and
; registers its uninstaller with Windows. The programs are x86-64, so the installer is
; too: it sees the 64-bit Program Files and registry as they are.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!define PRODUCT "ZL-Config"
!define PUBLISHER "ZL-Config developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
; A second installation goes where the first one is.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${FILE_VERSION}"
VIFileVersion "${FILE_VERSION}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 the ZL-Config developers, MIT licence"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!ifdef ICON
    !define MUI_ICON "${ICON}"
    !define MUI_UNICON "${ICON}"
!endif
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_NOAUTOCLOSE
!define MUI_FINISHPAGE_TEXT "${PRODUCT} ${VERSION} is installed. Start it from the Start menu.$\r$\n$\r$\nzl-cli.exe, the command-line program, is in the same folder.$\r$\n$\r$\nClick Finish to close Setup."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "${PRODUCT} will be removed from the folder below. Your settings (last user name, port, file folder, window position) stay, for a later installation."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; The files setup puts into the folder, each given to MACRO.
!macro ForEachInstalledFile MACRO
    !insertmacro ${MACRO} "zl-config.exe"
    !insertmacro ${MACRO} "zl-cli.exe"
    !insertmacro ${MACRO} "README.txt"
    !insertmacro ${MACRO} "LICENSE.txt"
    !insertmacro ${MACRO} "Uninstall.exe"
!macroend

; $0 becomes FILE when FILE is in the folder and cannot be opened for writing: a
; running zl-cli.exe holds its file, a program may hold a text. Setup could not
; replace it, the uninstaller could not remove it. Uninstall.exe is not asked: its copy
; that runs the uninstaller lives elsewhere, and the original may still be ending.
!macro NoteFileInUse FILE
    !if "${FILE}" != "Uninstall.exe"
        ${If} $0 == ""
        ${AndIf} ${FileExists} "$INSTDIR\${FILE}"
            ClearErrors
            FileOpen $1 "$INSTDIR\${FILE}" a
            ${If} ${Errors}
                StrCpy $0 "${FILE}"
            ${Else}
                FileClose $1
            ${EndIf}
        ${EndIf}
    !endif
!macroend

; Nothing is touched while a program of the folder runs or one of its files is held:
; run interactively, the user is asked to end it; silently, setup and uninstaller stop
; (exit code 2) and leave the installation as it is. ZL-Config is found by its hidden
; main window, class "ZL-Config", top-level or message-only (-3), wherever it was
; started from; zl-cli.exe, which has no window, by its file.
!macro WaitForProgramsToEnd
    ${Do}
        StrCpy $0 ""
        FindWindow $1 "${PRODUCT}"
        ${If} $1 == 0
            FindWindow $1 "${PRODUCT}" "" -3
        ${EndIf}
        ${If} $1 != 0
            StrCpy $2 "${PRODUCT} is running. Close it, then click Retry."
        ${Else}
            !insertmacro ForEachInstalledFile NoteFileInUse
            ${If} $0 == ""
                ${Break}
            ${ElseIf} $0 == "zl-cli.exe"
                StrCpy $2 "zl-cli is running (a command such as zl-cli monitor, started from $INSTDIR). End it, then click Retry."
            ${Else}
                StrCpy $2 "$INSTDIR\$0 is in use by another program or write-protected. Close that program, then click Retry."
            ${EndIf}
        ${EndIf}
        ${If} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$2" /SD IDCANCEL IDCANCEL`
            Abort
        ${EndIf}
    ${Loop}
!macroend

Function .onInit
    SetRegView 64
    SetShellVarContext all
    !insertmacro WaitForProgramsToEnd
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
    !insertmacro WaitForProgramsToEnd
FunctionEnd

; An update is made whole or not at all. The new files are written beside the old ones
; (FILE.new) before any old one changes: a full disk or a file that cannot be written
; stops setup there. Then each old file steps aside (FILE.old) for its new one, by
; renames in one folder, and the Start menu entry is made; should one of these fail,
; every file goes back to what it was. The old files go last. $failed says that a step
; failed (the error flag would not do: each test of it clears it).
Var failed

; The name is cleared first, so that a file there afterwards is the one just written.
!macro StageFile FILE
    ${If} $failed == 0
        Delete "$INSTDIR\${FILE}.new"
        ${If} ${FileExists} "$INSTDIR\${FILE}.new"
            StrCpy $failed 1
        ${Else}
            ClearErrors
            !if "${FILE}" == "Uninstall.exe"
                WriteUninstaller "$INSTDIR\${FILE}.new"
            !else
                File "/oname=${FILE}.new" "${STAGE}/${FILE}"
            !endif
            ${If} ${Errors}
            ${OrIfNot} ${FileExists} "$INSTDIR\${FILE}.new"
                StrCpy $failed 1
            ${EndIf}
        ${EndIf}
        ${If} $failed != 0
            DetailPrint "Could not write $INSTDIR\${FILE}.new"
        ${EndIf}
    ${EndIf}
!macroend

!macro SwapInFile FILE
    ${If} $failed == 0
        Delete "$INSTDIR\${FILE}.old"
        ${If} ${FileExists} "$INSTDIR\${FILE}.old"
            StrCpy $failed 1
        ${ElseIf} ${FileExists} "$INSTDIR\${FILE}"
            ClearErrors
            Rename "$INSTDIR\${FILE}" "$INSTDIR\${FILE}.old"
            ${If} ${Errors}
                StrCpy $failed 1
            ${EndIf}
        ${EndIf}
        ${If} $failed == 0
            ClearErrors
            Rename "$INSTDIR\${FILE}.new" "$INSTDIR\${FILE}"
            ${If} ${Errors}
                StrCpy $failed 1
            ${EndIf}
        ${EndIf}
        ${If} $failed != 0
            DetailPrint "Could not replace $INSTDIR\${FILE}"
        ${EndIf}
    ${EndIf}
!macroend

; A file whose new version is still FILE.new was not swapped in; one without was, and
; its new version goes. The old one comes back where it is missing.
!macro PutBackFile FILE
    ${If} ${FileExists} "$INSTDIR\${FILE}.new"
        Delete "$INSTDIR\${FILE}.new"
    ${Else}
        Delete "$INSTDIR\${FILE}"
    ${EndIf}
    ${IfNot} ${FileExists} "$INSTDIR\${FILE}"
    ${AndIf} ${FileExists} "$INSTDIR\${FILE}.old"
        Rename "$INSTDIR\${FILE}.old" "$INSTDIR\${FILE}"
    ${EndIf}
!macroend

!macro RemoveOldFile FILE
    Delete /REBOOTOK "$INSTDIR\${FILE}.old"
!macroend

!macro DropNewFile FILE
    Delete "$INSTDIR\${FILE}.new"
!macroend

!macro FailInstall TEXT
    MessageBox MB_OK|MB_ICONSTOP "${TEXT}" /SD IDOK
    Abort "${TEXT}"
!macroend

Section "${PRODUCT}"
    ; The folder may have changed on the directory page, a program started meanwhile.
    !insertmacro WaitForProgramsToEnd
    SetOutPath "$INSTDIR"
    ; A file that cannot be written fails StageFile, without NSIS's own question.
    SetOverwrite try
    StrCpy $failed 0
    !insertmacro ForEachInstalledFile StageFile
    ${If} $failed != 0
        !insertmacro ForEachInstalledFile DropNewFile
        !insertmacro FailInstall "Setup could not write its files into $INSTDIR (is the disk full?). The installation there is as it was."
    ${EndIf}
    !insertmacro ForEachInstalledFile SwapInFile
    ${If} $failed == 0
        ClearErrors
        CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\zl-config.exe"
        ${If} ${Errors}
            StrCpy $failed 1
            DetailPrint "Could not make $SMPROGRAMS\${PRODUCT}.lnk"
        ${EndIf}
    ${EndIf}
    ${If} $failed != 0
        !insertmacro ForEachInstalledFile PutBackFile
        !insertmacro FailInstall "Setup could not replace the files in $INSTDIR. The installation there is as it was."
    ${EndIf}
    !insertmacro ForEachInstalledFile RemoveOldFile

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zl-config.exe"
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only what the installer put there (and what an update cut short by a power failure
; left of it): a folder the user also keeps other files in stays, with those files. A
; file still held goes at the next restart.
!macro RemoveFile FILE
    Delete /REBOOTOK "$INSTDIR\${FILE}"
    Delete "$INSTDIR\${FILE}.new"
    Delete "$INSTDIR\${FILE}.old"
!macroend

Section "Uninstall"
    !insertmacro ForEachInstalledFile RemoveFile
    RMDir /REBOOTOK "$INSTDIR"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
