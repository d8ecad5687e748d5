; The Windows installer of ZL-Config, built by "scripts/package windows", which passes:
;   VERSION       the version, as in debian/changelog (1.0)
;   FILE_VERSION  the same in four numbers, for the file's version resource (1.0.0.0)
;   STAGE         the folder holding zl-config.exe, zl-cli.exe, "User guide.html",
;                 README.txt, LICENSE.txt, and path-entry.exe (setup's own tool)
;   OUTFILE       the installer to write
;   ICON          the program's icon, when the tree has one (else NSIS's own)
; It installs for all users into Program Files\ZL-Config, adds Start menu entries for
; the program and its guide, if asked a desktop shortcut and the folder on the system
; PATH (for zl-cli), and registers its uninstaller with Windows. Run again it updates
; the installation, also into another folder (/D=), which then moves it there. The
; programs are x86-64, so the installer is too: it sees the 64-bit Program Files and
; registry as they are. Silently, /DESKTOP=yes|no and /PATH=yes|no choose the options
; (by default those of the installation there is, else a shortcut and no PATH).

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
!include "Sections.nsh"

!ifdef ICON
    !define MUI_ICON "${ICON}"
    !define MUI_UNICON "${ICON}"
!endif
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_NOAUTOCLOSE
!define MUI_FINISHPAGE_TEXT "${PRODUCT} ${VERSION} is installed. Start it from the Start menu; its user guide is there too.$\r$\n$\r$\nzl-cli.exe, the command-line program, is in the same folder."
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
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
    !insertmacro ${MACRO} "User guide.html"
    !insertmacro ${MACRO} "README.txt"
    !insertmacro ${MACRO} "LICENSE.txt"
    !insertmacro ${MACRO} "Uninstall.exe"
!macroend

; The installation there was before (its folder, empty for none): an update into
; another folder moves it, so that no copy is left without an uninstaller.
Var oldDir
; The folder NoteFileInUse looks at.
Var checkDir

; $0 becomes FILE when FILE is in the folder and cannot be opened for writing: a
; running zl-cli.exe holds its file, a program may hold a text. Setup could not
; replace it, the uninstaller could not remove it. Uninstall.exe is not asked: its copy
; that runs the uninstaller lives elsewhere, and the original may still be ending.
!macro NoteFileInUse FILE
    !if "${FILE}" != "Uninstall.exe"
        ${If} $0 == ""
        ${AndIf} ${FileExists} "$checkDir\${FILE}"
            ClearErrors
            FileOpen $1 "$checkDir\${FILE}" a
            ${If} ${Errors}
                StrCpy $0 "$checkDir\${FILE}"
            ${Else}
                FileClose $1
            ${EndIf}
        ${EndIf}
    !endif
!macroend

; The folders to look at: this one, and the one a move leaves.
!macro NoteFilesInUse
    StrCpy $checkDir "$INSTDIR"
    !insertmacro ForEachInstalledFile NoteFileInUse
    ${If} $0 == ""
    ${AndIf} $oldDir != ""
    ${AndIf} $oldDir != $INSTDIR
        StrCpy $checkDir "$oldDir"
        !insertmacro ForEachInstalledFile NoteFileInUse
    ${EndIf}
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
            !insertmacro NoteFilesInUse
            ${If} $0 == ""
                ${Break}
            ${ElseIf} $0 == "$checkDir\zl-cli.exe"
                StrCpy $2 "zl-cli is running (a command such as zl-cli monitor, started from $checkDir). End it, then click Retry."
            ${Else}
                StrCpy $2 "$0 is in use by another program or write-protected. Close that program, then click Retry."
            ${EndIf}
        ${EndIf}
        ${If} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$2" /SD IDCANCEL IDCANCEL`
            Abort
        ${EndIf}
    ${Loop}
!macroend


!include "Update.nsh"

!macro RemoveOldFile FILE
    Delete /REBOOTOK "$INSTDIR\${FILE}.old"
!macroend

!macro DropNewFile FILE
    Delete "$INSTDIR\${FILE}.new"
!macroend

!macro RemoveMovedFile FILE
    Delete /REBOOTOK "$oldDir\${FILE}"
    Delete "$oldDir\${FILE}.new"
    Delete "$oldDir\${FILE}.old"
!macroend

; The system PATH through path-entry.exe (NSIS's strings are too short for a PATH):
; the folder of an earlier installation taken off, this one put on when asked. The
; entry added is kept in the registration, for the uninstaller and the next update. A
; PATH that cannot be changed is said and leaves the installation as it is.
!macro PathEntry ACTION FOLDER
    InitPluginsDir
    File "/oname=$PLUGINSDIR\path-entry.exe" "${STAGE}/path-entry.exe"
    ExecWait '"$PLUGINSDIR\path-entry.exe" ${ACTION} "${FOLDER}"' $R5
    ${If} $R5 != 0
        DetailPrint "Could not change the system PATH (${ACTION} ${FOLDER})"
        MessageBox MB_OK|MB_ICONEXCLAMATION "Setup could not change the system PATH. Add or remove ${FOLDER} there yourself if you need to." /SD IDOK
    ${EndIf}
!macroend

!macro ChangePath
    ReadRegStr $R4 HKLM "${UNINSTALL_KEY}" "PathEntry"
    ${If} $R4 != ""
        ${If} $R4 != $INSTDIR
        ${OrIfNot} ${SectionIsSelected} ${SecPath}
            !insertmacro PathEntry remove $R4
            ${If} $R5 == 0
                DeleteRegValue HKLM "${UNINSTALL_KEY}" "PathEntry"
            ${EndIf}
        ${EndIf}
    ${EndIf}
    ${If} ${SectionIsSelected} ${SecPath}
        !insertmacro PathEntry add $INSTDIR
        ${If} $R5 == 0
            WriteRegStr HKLM "${UNINSTALL_KEY}" "PathEntry" "$INSTDIR"
        ${EndIf}
    ${EndIf}
!macroend

; The folders setup makes for the installation: C:\Tools and C:\Tools\ZL-Config for
; /D=C:\Tools\ZL-Config where neither was there. The outermost is kept in the
; registration (MadeFolder); uninstalling, or moving the installation, removes them
; again as far as they are empty. An update into the same folder keeps what the first
; installation made.
Var madeFolder
Var oldMadeFolder
Var oldRelease
Var walk
Var walkAt
Var walkChar
Var walkTop

; $walk becomes its parent folder ("C:\Tools\ZL-Config": "C:\Tools"), "" for a drive.
!macro WalkUp
    StrLen $walkAt $walk
    ${Do}
        IntOp $walkAt $walkAt - 1
        ${If} $walkAt < 1
            StrCpy $walk ""
            ${Break}
        ${EndIf}
        StrCpy $walkChar $walk 1 $walkAt
        ${If} $walkChar == "\"
            StrCpy $walk $walk $walkAt
            ${Break}
        ${EndIf}
    ${Loop}
    StrLen $walkAt $walk
    ${If} $walkAt < 3
        StrCpy $walk ""  ; "C:" is a drive, no folder
    ${EndIf}
!macroend

!macro NoteFoldersMade
    StrCpy $madeFolder ""
    StrCpy $walk "$INSTDIR"
    ${DoWhile} $walk != ""
        ${If} ${FileExists} "$walk\*.*"
            ${Break}
        ${EndIf}
        StrCpy $madeFolder $walk
        !insertmacro WalkUp
    ${Loop}
    ${If} $madeFolder == ""
    ${AndIf} $oldDir == $INSTDIR
        StrCpy $madeFolder $oldMadeFolder
    ${EndIf}
!macroend

; FOLDER (an installation folder) and those above it up to MADE, the outermost one
; setup made, each removed when empty; the first one that stays ends the walk.
!macro RemoveFoldersMade FOLDER MADE
    StrCpy $walk "${FOLDER}"
    StrCpy $walkTop "${MADE}"
    StrLen $walkAt "$walkTop\"
    StrCpy $walkAt $walk $walkAt
    ${If} $walkTop == ""
        StrCpy $walk ""
    ${ElseIf} $walk != $walkTop
    ${AndIf} $walkAt != "$walkTop\"
        StrCpy $walk ""  ; not above FOLDER: none of FOLDER's parents is setup's
    ${EndIf}
    ${DoWhile} $walk != ""
        RMDir "$walk"
        ${If} ${FileExists} "$walk\*.*"
        ${OrIf} $walk == $walkTop
            ${Break}
        ${EndIf}
        !insertmacro WalkUp
    ${Loop}
!macroend

; Files, shortcuts, the PATH and the registration; a move leaves nothing behind.
!macro InstallProgram
    ; The folder may have changed on the directory page, a program started meanwhile.
    !insertmacro WaitForProgramsToEnd
    StrCpy $oldVersion ""
    ${If} $oldDir == $INSTDIR
    ${AndIf} $oldRelease != ""
        StrCpy $oldVersion " ($oldRelease)"
    ${EndIf}
    !insertmacro NoteFoldersMade
    SetOutPath "$INSTDIR"
    ; A file that cannot be written fails StageFile, without NSIS's own question.
    SetOverwrite try
    StrCpy $failed 0
    !insertmacro ForEachInstalledFile StageFile
    ${If} $failed != 0
        !insertmacro ForEachInstalledFile DropNewFile
        !insertmacro RemoveFoldersMade $INSTDIR $madeFolder
        !insertmacro FailInstall "Setup could not write its files into $INSTDIR (is the disk full?). The installation there is as it was."
    ${EndIf}
    !insertmacro ForEachInstalledFile SwapInFile
    ${If} $failed == 0
        ClearErrors
        CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\zl-config.exe"
        CreateShortcut "$SMPROGRAMS\${PRODUCT} User Guide.lnk" "$INSTDIR\User guide.html"
        ${If} ${Errors}
            StrCpy $failed 1
            DetailPrint "Could not make the Start menu entries in $SMPROGRAMS"
        ${EndIf}
    ${EndIf}
    ${If} $failed != 0
        !insertmacro PutBackFiles
        !insertmacro RemoveFoldersMade $INSTDIR $madeFolder  ; when a first installation left them empty
        !insertmacro FailPutBack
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
    ${If} $madeFolder != ""
        WriteRegStr HKLM "${UNINSTALL_KEY}" "MadeFolder" "$madeFolder"
    ${Else}
        DeleteRegValue HKLM "${UNINSTALL_KEY}" "MadeFolder"
    ${EndIf}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
!macroend

Section "${PRODUCT}" SecProgram
    SectionIn RO
    !insertmacro InstallProgram
SectionEnd

; The options: marks that the section after them reads.
Section "Desktop shortcut" SecDesktop
SectionEnd

Section /o "zl-cli on the system PATH" SecPath
SectionEnd

; After the files: the options chosen, and a move finished.
Section "-Options"
    ${If} ${SectionIsSelected} ${SecDesktop}
        CreateShortcut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\zl-config.exe"
        WriteRegDWORD HKLM "${UNINSTALL_KEY}" "DesktopShortcut" 1
    ${Else}
        Delete "$DESKTOP\${PRODUCT}.lnk"
        WriteRegDWORD HKLM "${UNINSTALL_KEY}" "DesktopShortcut" 0
    ${EndIf}
    !insertmacro ChangePath
    ${If} $oldDir != ""
    ${AndIf} $oldDir != $INSTDIR
        ; Moved: the old folder keeps only what was not setup's.
        DetailPrint "Removing the installation in $oldDir"
        !insertmacro ForEachInstalledFile RemoveMovedFile
        RMDir /REBOOTOK "$oldDir"
        !insertmacro RemoveFoldersMade $oldDir $oldMadeFolder
    ${EndIf}
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "ZL-Config, zl-cli and the user guide, with their Start menu entries."
    !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "A shortcut to ZL-Config on the desktop of every user."
    !insertmacro MUI_DESCRIPTION_TEXT ${SecPath} "Puts the installation folder on the system PATH, so that a command prompt finds zl-cli by its name. Uninstalling takes it off."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; An option as /NAME=yes or /NAME=no on the command line: the section selected or not;
; otherwise as `default` (1 or 0) says.
!macro ChooseOption NAME SECTION DEFAULT
    ClearErrors
    ${GetOptions} $R0 "/${NAME}=" $R1
    ${If} ${Errors}
        StrCpy $R1 ${DEFAULT}
    ${ElseIf} $R1 == "yes"
        StrCpy $R1 1
    ${Else}
        StrCpy $R1 0
    ${EndIf}
    ${If} $R1 == 1
        !insertmacro SelectSection ${SECTION}
    ${Else}
        !insertmacro UnselectSection ${SECTION}
    ${EndIf}
!macroend

Function .onInit
    SetRegView 64
    SetShellVarContext all
    ReadRegStr $oldDir HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $oldRelease HKLM "${UNINSTALL_KEY}" "DisplayVersion"
    ReadRegStr $oldMadeFolder HKLM "${UNINSTALL_KEY}" "MadeFolder"
    ; The options of the installation there is, else a shortcut and no PATH.
    StrCpy $R2 1
    StrCpy $R3 0
    ${If} $oldDir != ""
        ReadRegDWORD $R2 HKLM "${UNINSTALL_KEY}" "DesktopShortcut"
        ReadRegStr $R3 HKLM "${UNINSTALL_KEY}" "PathEntry"
        ${If} $R3 != ""
            StrCpy $R3 1
        ${Else}
            StrCpy $R3 0
        ${EndIf}
    ${EndIf}
    ${GetParameters} $R0
    !insertmacro ChooseOption "DESKTOP" ${SecDesktop} $R2
    !insertmacro ChooseOption "PATH" ${SecPath} $R3
    !insertmacro WaitForProgramsToEnd
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
    StrCpy $oldDir ""
    !insertmacro WaitForProgramsToEnd
FunctionEnd

; The finish page's "Start ZL-Config": as the user who logged in, not as the
; administrator setup runs as (the program would keep its settings in another profile).
Function StartProgram
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\zl-config.exe"'
FunctionEnd

; Only what the installer put there (and what an update cut short by a power failure
; left of it): a folder the user also keeps other files in stays, with those files. A
; file still held goes at the next restart.
!macro RemoveFile FILE
    Delete /REBOOTOK "$INSTDIR\${FILE}"
    Delete "$INSTDIR\${FILE}.new"
    Delete "$INSTDIR\${FILE}.old"
!macroend

Section "Uninstall"
    ReadRegStr $R4 HKLM "${UNINSTALL_KEY}" "PathEntry"
    ${If} $R4 != ""
        InitPluginsDir
        File "/oname=$PLUGINSDIR\path-entry.exe" "${STAGE}/path-entry.exe"
        ExecWait '"$PLUGINSDIR\path-entry.exe" remove "$R4"' $R5
        ${If} $R5 != 0
            MessageBox MB_OK|MB_ICONEXCLAMATION "The uninstaller could not change the system PATH. Remove $R4 there yourself." /SD IDOK
        ${EndIf}
    ${EndIf}
    !insertmacro ForEachInstalledFile RemoveFile
    RMDir /REBOOTOK "$INSTDIR"
    ReadRegStr $R6 HKLM "${UNINSTALL_KEY}" "MadeFolder"
    !insertmacro RemoveFoldersMade $INSTDIR $R6
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "$SMPROGRAMS\${PRODUCT} User Guide.lnk"
    Delete "$DESKTOP\${PRODUCT}.lnk"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
