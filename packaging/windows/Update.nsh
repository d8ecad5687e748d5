; How setup replaces an installation's files, included by zl-config.nsi (and by the
; installer test's roll-back script). Needs LogicLib, a macro ForEachInstalledFile
; MACRO that gives MACRO each file's name, STAGE, VERSION, and $INSTDIR set.
;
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

; The version of the installation being replaced, for the roll-back's report ("" when
; unknown).
Var oldVersion
; What a roll-back could not undo, a line per file naming which version each name holds.
Var mixed

; A file whose new version is still FILE.new was not swapped in: that goes. One without
; was, and its new version goes. The old one then comes back where it is missing. A
; step that fails (a virus scanner or an indexer may hold a file just written) is noted
; in $mixed: the folder then holds two versions, and the user must know which is which.
; A FILE.new left behind is not in use and harms nothing; it is only said.
!macro PutBackFile FILE
    ${If} ${FileExists} "$INSTDIR\${FILE}.new"
        Delete "$INSTDIR\${FILE}.new"
        ${If} ${FileExists} "$INSTDIR\${FILE}.new"
            DetailPrint "Could not remove $INSTDIR\${FILE}.new (version ${VERSION}, not in use)"
        ${EndIf}
    ${ElseIf} ${FileExists} "$INSTDIR\${FILE}"
        Delete "$INSTDIR\${FILE}"
        ${If} ${FileExists} "$INSTDIR\${FILE}"
            ${If} ${FileExists} "$INSTDIR\${FILE}.old"
                StrCpy $mixed "$mixed$\r$\n${FILE} is the new version ${VERSION}; ${FILE}.old is the earlier one$oldVersion."
            ${Else}
                StrCpy $mixed "$mixed$\r$\n${FILE} is the new version ${VERSION}; there was none before."
            ${EndIf}
        ${EndIf}
    ${EndIf}
    ${IfNot} ${FileExists} "$INSTDIR\${FILE}"
    ${AndIf} ${FileExists} "$INSTDIR\${FILE}.old"
        ClearErrors
        Rename "$INSTDIR\${FILE}.old" "$INSTDIR\${FILE}"
        ${If} ${Errors}
        ${OrIfNot} ${FileExists} "$INSTDIR\${FILE}"
            StrCpy $mixed "$mixed$\r$\n${FILE} is missing; ${FILE}.old is the earlier version$oldVersion."
        ${EndIf}
    ${EndIf}
!macroend

!macro FailInstall TEXT
    MessageBox MB_OK|MB_ICONSTOP "${TEXT}" /SD IDOK
    Abort "${TEXT}"
!macroend

; Every file put back after a failed swap; $mixed then says what could not be.
!macro PutBackFiles
    StrCpy $mixed ""
    !insertmacro ForEachInstalledFile PutBackFile
!macroend

; Setup ends after PutBackFiles, saying how it left the folder: as it was (exit code 2,
; as for any refusal), or with two versions, which file being which (exit code 3: the
; folder needs the user).
!macro FailPutBack
    ${If} $mixed != ""
        SetErrorLevel 3
        !insertmacro FailInstall "Setup could not replace the files in $INSTDIR, nor put all of the earlier ones back. Two versions are there now:$mixed$\r$\nEnd the program that holds these files (a virus scanner, for example), then run setup again."
    ${EndIf}
    !insertmacro FailInstall "Setup could not replace the files in $INSTDIR. The installation there is as it was."
!macroend
