; Setup's roll-back (packaging/windows/Update.nsh) on three files of the folder given
; with /D=, which hold "old": their new versions (STAGE, "new") are written beside
; them and swapped in, and the third one's swap fails, held by another program. With
; /HOLD=yes, a virus scanner then holds the first file's earlier version and the
; second one's new version, so that neither can be put back. The lines of what could
; not be undone go to report.txt in the folder; the exit code is setup's.
; Built by tests/package/windows-install-test.sh:
;   makensis -DSTAGE=DIR -DOUTFILE=FILE windows-rollback.nsi
Unicode true
Target amd64-unicode
RequestExecutionLevel user
SilentInstall silent
OutFile "${OUTFILE}"
!define VERSION "2.0"

!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "../../packaging/windows/Update.nsh"

!macro ForEachInstalledFile MACRO
    !insertmacro ${MACRO} "a.exe"
    !insertmacro ${MACRO} "b.exe"
    !insertmacro ${MACRO} "c.txt"
!macroend

Section
    SetOutPath "$INSTDIR"
    StrCpy $oldVersion " (1.0)"
    StrCpy $failed 0
    !insertmacro ForEachInstalledFile StageFile
    ; NSIS opens a file without letting others delete or rename it, as a scanner may.
    FileOpen $5 "$INSTDIR\c.txt" r
    !insertmacro ForEachInstalledFile SwapInFile
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/HOLD=" $R1
    ${If} $R1 == "yes"
        FileOpen $6 "$INSTDIR\a.exe.old" r
        FileOpen $7 "$INSTDIR\b.exe" r
    ${EndIf}
    ${If} $failed != 0
        !insertmacro PutBackFiles
        !insertmacro FailPutBack
    ${EndIf}
SectionEnd

Function .onInstFailed
    FileOpen $8 "$INSTDIR\report.txt" w
    FileWrite $8 "$mixed"
    FileClose $8
FunctionEnd
