; The Windows installer, varnex-setup.exe. It puts varnex.exe in the current user's own programs
; folder without administrator rights, or in Program Files for all users when run elevated, with
; a Start-menu shortcut and an entry in Windows' list of installed programs; its uninstaller
; takes away exactly these. /S installs or uninstalls silently; /CurrentUser installs for the
; current user even when elevated. make-setup.sh defines CONFIG (varnex-setup.nsh), STAGE (the
; folder holding the program) and OUTFILE.
; One install for the same users at a time: installing into another folder moves the program
; there, and installing over an older version replaces it. Neither the installer nor the
; uninstaller changes anything while the program it would replace or remove is running: each asks
; for it to be closed, and when it is not (always, when silent) ends with exit code 2, having
; changed nothing.
Target amd64-unicode
ManifestDPIAware true
; No UAC prompt: elevating is the user's choice, and makes the install one for all users.
RequestExecutionLevel user
SetCompressor /SOLID lzma
; A file that cannot be written ends the install: never a success with the old file in place.
AllowSkipFiles off

!include "${CONFIG}"
!include FileFunc.nsh
!include LogicLib.nsh
!include MUI2.nsh

!define EXE "varnex.exe"
!define UNINSTALLER "uninstall.exe"
!define SHORTCUT "$SMPROGRAMS\${NAME}.lnk"
!define UNINSTALL_LIST "Software\Microsoft\Windows\CurrentVersion\Uninstall"
!define UNINSTALL_KEY "${UNINSTALL_LIST}\VARNEX"
; Where an install notes, for its uninstaller, the outermost folder it made and whether it made
; the list of installed programs' key (a new profile may have none).
!define MADE_FOLDER "VarnexMadeFolder"
!define MADE_LIST "VarnexMadeList"

; Goes on once the program in DIR is not running, asking the user to close it while it is;
; aborts if they cancel, or at once when silent. Windows lets no one open a running program's
; file for writing, so a program that opens for writing is not running anywhere, in any session.
!macro WaitUntilClosed DIR
    ${Do}
        ${IfNot} ${FileExists} "${DIR}\${EXE}"
            ${ExitDo}
        ${EndIf}
        ClearErrors
        FileOpen $R9 "${DIR}\${EXE}" a
        ${IfNot} ${Errors}
            FileClose $R9
            ${ExitDo}
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "${NAME} is running from ${DIR}. Close it, then choose Retry." /SD IDCANCEL IDRETRY +3
        SetErrorLevel 2
        Abort "${NAME} is running from ${DIR}; nothing was changed."
    ${Loop}
!macroend

; Takes away the program and the uninstaller in DIR, then the folders its install made (MADE,
; the outermost of them) from the innermost out, each only if empty: a file the user left there
; keeps it.
!macro RemoveProgram DIR MADE
    Delete "${DIR}\${EXE}"
    Delete "${DIR}\${UNINSTALLER}"
    StrLen $R8 ${MADE}
    StrCpy $R7 ${DIR} $R8
    ${If} ${MADE} != ""
    ${AndIf} $R7 == ${MADE}
        StrCpy $R7 ${DIR}
        ${Do}
            RMDir $R7
            ${If} $R7 == ${MADE}
                ${ExitDo}
            ${EndIf}
            ${GetParent} $R7 $R7
        ${Loop}
    ${EndIf}
!macroend

Name "${NAME}"
OutFile "${OUTFILE}"
BrandingText "${NAME} ${VERSION}"

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${NAME} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey /LANG=1033 "ProductName" "${NAME}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    ; For all users when elevated, unless /CurrentUser says otherwise.
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/CurrentUser" $R1
    StrCpy $R2 ""
    ${If} ${Errors}
        UserInfo::GetAccountType
        Pop $R2
    ${EndIf}
    ${If} $R2 == "Admin"
        SetShellVarContext all
        StrCpy $R3 "$PROGRAMFILES64\VARNEX"
    ${Else}
        SetShellVarContext current
        ; The user's own programs folder (FOLDERID_UserProgramFiles).
        GetKnownFolderPath $R3 {5CD7AEE2-2219-4A67-B85D-6C9CE15660CB}
        ${If} $R3 == ""
            StrCpy $R3 "$LOCALAPPDATA\Programs"
        ${EndIf}
        StrCpy $R3 "$R3\VARNEX"
    ${EndIf}
    ; A folder given with /D= stays; else the one an earlier install for the same users chose.
    ${If} $INSTDIR == ""
        ReadRegStr $INSTDIR SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${EndIf}
    ${If} $INSTDIR == ""
        StrCpy $INSTDIR $R3
    ${EndIf}
FunctionEnd

Section
    ; An earlier install for the same users, in another folder: this one takes its place.
    ReadRegStr $R5 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $R5 == $INSTDIR
        StrCpy $R5 ""
    ${EndIf}
    ; Nothing is changed while either program runs.
    !insertmacro WaitUntilClosed $INSTDIR
    ${If} $R5 != ""
        !insertmacro WaitUntilClosed $R5
        ReadRegStr $R6 SHCTX "${UNINSTALL_KEY}" "${MADE_FOLDER}"
        !insertmacro RemoveProgram $R5 $R6
    ${EndIf}

    ; The outermost folder this install makes, if any, and whether it makes the list's key;
    ; installing again into the same folder keeps what the first install noted, and into
    ; another what it noted of the key.
    StrCpy $R0 ""
    StrCpy $R1 $INSTDIR
    ${DoUntil} ${FileExists} "$R1\*.*"
        StrCpy $R0 $R1
        ${GetParent} $R1 $R1
    ${Loop}
    ClearErrors
    EnumRegKey $R2 SHCTX "${UNINSTALL_LIST}" 0
    ${If} ${Errors}
        StrCpy $R2 1
    ${Else}
        StrCpy $R2 0
        ReadRegStr $R1 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
        ${If} $R1 != ""
            ReadRegDWORD $R2 SHCTX "${UNINSTALL_KEY}" "${MADE_LIST}"
        ${EndIf}
        ${If} $R1 == $INSTDIR
        ${AndIf} $R0 == ""
            ReadRegStr $R0 SHCTX "${UNINSTALL_KEY}" "${MADE_FOLDER}"
        ${EndIf}
    ${EndIf}

    SetOutPath $INSTDIR
    File "${STAGE}/${EXE}"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
    CreateShortcut "${SHORTCUT}" "$INSTDIR\${EXE}"

    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "${MADE_FOLDER}" $R0
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "${MADE_LIST}" $R2
    ; In KiB, as Windows shows it.
    ${GetSize} "$INSTDIR" "/G=0 /S=0K" $R1 $R2 $R3
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $R1
SectionEnd

Function un.onInit
    ; The entry that names this folder says for whom it was installed.
    SetShellVarContext all
    ReadRegStr $R0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $R0 == $INSTDIR
        ; Program Files: the administrator's to change, as it was to install.
        UserInfo::GetAccountType
        Pop $R1
        ${If} $R1 != "Admin"
            StrCpy $R2 ""
            ${If} ${Silent}
                StrCpy $R2 "/S"
            ${EndIf}
            ExecShell "runas" "$INSTDIR\${UNINSTALLER}" $R2
            Quit
        ${EndIf}
        Return
    ${EndIf}
    SetShellVarContext current
    ReadRegStr $R0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $R0 != $INSTDIR
        MessageBox MB_ICONSTOP "${NAME} is not installed in $INSTDIR." /SD IDOK
        Abort
    ${EndIf}
FunctionEnd

Section "Uninstall"
    ; Nothing is taken away while the program runs: not its entry with its file left behind.
    !insertmacro WaitUntilClosed $INSTDIR
    ReadRegStr $R0 SHCTX "${UNINSTALL_KEY}" "${MADE_FOLDER}"
    ReadRegDWORD $R1 SHCTX "${UNINSTALL_KEY}" "${MADE_LIST}"
    Delete "${SHORTCUT}"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
    ${If} $R1 == 1
        DeleteRegKey /ifempty SHCTX "${UNINSTALL_LIST}"
    ${EndIf}
    !insertmacro RemoveProgram $INSTDIR $R0
SectionEnd
