; SPDX-FileCopyrightText: 2015-2026 VARNEX
; SPDX-License-Identifier: MIT
; The Windows installer, varnex-setup.exe. It puts varnex.exe, with the notices of what it is
; made of, in the current user's own programs folder without administrator rights, or in
; Program Files for all users when run elevated, with a Start-menu shortcut and an entry in
; Windows' list of installed programs; its uninstaller takes away exactly these. /S installs or
; uninstalls silently; /CurrentUser installs for the current user even when elevated.
; make-setup.sh defines CONFIG (varnex-setup.nsh), STAGE (the folder holding the files, and
; files.nsh, which lists them) and OUTFILE.
; One install for the same users at a time: installing into another folder moves the program
; there, and installing over an older version replaces it. The new files are written and the
; entry and shortcut made to name them before anything of the earlier install is taken away, so
; a failed install (a full drive, a folder that cannot be made) leaves the earlier one as it
; was, and the uninstaller takes away the entry only once the files are gone. Neither changes
; anything while the program it would replace or remove is running: each asks for it to be
; closed, and when it is not (always, when silent) ends with exit code 2, having changed
; nothing. Exit code 3: installed, but a program started from the earlier folder during the
; move kept its file there, which Windows deletes at its next start.
Target amd64-unicode
ManifestDPIAware true
; No UAC prompt: elevating is the user's choice, and makes the install one for all users.
RequestExecutionLevel user
SetCompressor /SOLID lzma
; A file that cannot be written ends the install: never a success with the old file in place.
AllowSkipFiles off

!include "${CONFIG}"
!include "${STAGE}/files.nsh"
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

; Each file of the install, by its name in the folder (files.nsh lists them, the program first).
!macro PutNew FILE
    File "/oname=$INSTDIR\${FILE}.new" "${STAGE}/${FILE}"
!macroend
!macro DropNew FILE
    Delete "$INSTDIR\${FILE}.new"
!macroend
; The file written in place of the one it replaces (checked: the earlier program, started since
; it was found closed, holds its file).
!macro PutInPlace FILE
    ClearErrors
    Delete "$INSTDIR\${FILE}"
    ${IfNot} ${Errors}
        Rename "$INSTDIR\${FILE}.new" "$INSTDIR\${FILE}"
    ${EndIf}
    ${If} ${Errors}
        MessageBox MB_ICONSTOP "$INSTDIR\${FILE} could not be replaced." /SD IDOK
        Abort "$INSTDIR\${FILE} could not be replaced."
    ${EndIf}
!macroend
; A file of the install in the folder $R7 taken away, checked: one that cannot be ends the
; uninstall before the entry goes, so that the entry's command can finish it later.
!macro TakeAway FILE
    ClearErrors
    Delete "$R7\${FILE}"
    ${If} ${Errors}
        MessageBox MB_ICONSTOP "$R7\${FILE} could not be removed. Close what holds it, then uninstall again." /SD IDOK
        SetErrorLevel 2
        Abort "$R7\${FILE} could not be removed."
    ${EndIf}
!macroend
; The same for the earlier folder of a move, where one that cannot go now goes at Windows' next
; start (and sets the reboot flag).
!macro TakeAwayLater FILE
    Delete /REBOOTOK "$R7\${FILE}"
!macroend

; The folders an install made (MADE, the outermost of them) from DIR, the innermost, out, each
; only if empty: a file the user left there keeps it. REBOOTOK: those not empty yet because a
; file goes at the next start, go then.
!macro RemoveFolders DIR MADE REBOOTOK
    StrLen $R8 ${MADE}
    StrCpy $R7 ${DIR} $R8
    ${If} ${MADE} != ""
    ${AndIf} $R7 == ${MADE}
        StrCpy $R7 ${DIR}
        ${Do}
            RMDir ${REBOOTOK} $R7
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
    ; A folder given with /D= stays, even one NSIS drops before this runs as no folder can be
    ; made there (a file in its way): the install refuses it, rather than going elsewhere. NSIS
    ; cuts /D= off its own copy of the command line, not off Windows'.
    ${If} $INSTDIR == ""
        System::Call 'kernel32::GetCommandLine() t .R4'
        StrLen $R6 $R4
        ${Do}
            IntOp $R6 $R6 - 1
            ${If} $R6 < 0
                ${ExitDo}
            ${EndIf}
            StrCpy $R7 $R4 4 $R6
            ${If} $R7 S== " /D="
                IntOp $R6 $R6 + 4
                StrCpy $INSTDIR $R4 "" $R6
                ${ExitDo}
            ${EndIf}
        ${Loop}
    ${EndIf}
    ; Else the folder an earlier install for the same users chose.
    ${If} $INSTDIR == ""
        ReadRegStr $INSTDIR SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${EndIf}
    ${If} $INSTDIR == ""
        StrCpy $INSTDIR $R3
    ${EndIf}
FunctionEnd

; The earlier install for the same users, in another folder, and the outermost folder it made;
; the outermost folder this install makes, if any, and whether it makes the list's key; and
; whether this install's files are being written (1), and so are taken away if it fails.
Var Earlier
Var EarlierMade
Var Made
Var MadeList
Var Writing

Function .onInstFailed
    ${If} $Writing == 1
        !insertmacro VARNEX_FILES DropNew
        !insertmacro DropNew ${UNINSTALLER}
        ; Out of the folder, which Windows keeps while it is the installer's current one.
        SetOutPath $TEMP
        !insertmacro RemoveFolders $INSTDIR $Made ""
    ${EndIf}
FunctionEnd

Section
    ; An earlier install for the same users, in another folder: this one takes its place.
    ReadRegStr $Earlier SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $EarlierMade SHCTX "${UNINSTALL_KEY}" "${MADE_FOLDER}"
    ${If} $Earlier == $INSTDIR
        StrCpy $Earlier ""
    ${EndIf}
    ; Nothing is changed while either program runs.
    !insertmacro WaitUntilClosed $INSTDIR
    ${If} $Earlier != ""
        !insertmacro WaitUntilClosed $Earlier
    ${EndIf}

    ; Installing again into the same folder keeps what the first install noted, and into
    ; another what it noted of the key.
    StrCpy $Made ""
    StrCpy $R1 $INSTDIR
    ${DoUntil} ${FileExists} "$R1\*.*"
        StrCpy $Made $R1
        ${GetParent} $R1 $R1
    ${Loop}
    ClearErrors
    EnumRegKey $R2 SHCTX "${UNINSTALL_LIST}" 0
    ${If} ${Errors}
        StrCpy $MadeList 1
    ${Else}
        StrCpy $MadeList 0
        ReadRegStr $R1 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
        ${If} $R1 != ""
            ReadRegDWORD $MadeList SHCTX "${UNINSTALL_KEY}" "${MADE_LIST}"
        ${EndIf}
        ${If} $R1 == $INSTDIR
        ${AndIf} $Made == ""
            ReadRegStr $Made SHCTX "${UNINSTALL_KEY}" "${MADE_FOLDER}"
        ${EndIf}
    ${EndIf}

    ; The folder, found or made: one that cannot be (a file in its way, no such drive) ends the
    ; install, rather than an install somewhere else.
    StrCpy $Writing 1
    CreateDirectory $INSTDIR
    ${IfNot} ${FileExists} "$INSTDIR\*.*"
        MessageBox MB_ICONSTOP "The folder $INSTDIR cannot be made." /SD IDOK
        Abort "The folder $INSTDIR cannot be made; nothing was changed."
    ${EndIf}
    ; Every file written whole beside the one it replaces, then put in its place: a drive that
    ; fills up leaves the earlier files as they were.
    SetOutPath $INSTDIR
    !insertmacro VARNEX_FILES PutNew
    ClearErrors
    WriteUninstaller "$INSTDIR\${UNINSTALLER}.new"
    ${If} ${Errors}
        Abort "$INSTDIR\${UNINSTALLER} could not be written; nothing was changed."
    ${EndIf}
    !insertmacro VARNEX_FILES PutInPlace
    !insertmacro PutInPlace ${UNINSTALLER}
    StrCpy $Writing 0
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
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "${MADE_FOLDER}" $Made
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "${MADE_LIST}" $MadeList
    ; In KiB, as Windows shows it.
    ${GetSize} "$INSTDIR" "/G=0 /S=0K" $R1 $R2 $R3
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $R1

    ; Only now the earlier folder is emptied: by an earlier version its files are fewer, never
    ; more. A program started from there since it was found closed keeps its file, which goes at
    ; Windows' next start, and its folders with it.
    ${If} $Earlier != ""
        StrCpy $R7 $Earlier
        !insertmacro VARNEX_FILES TakeAwayLater
        !insertmacro TakeAwayLater ${UNINSTALLER}
        ${If} ${RebootFlag}
            !insertmacro RemoveFolders $Earlier $EarlierMade /REBOOTOK
            SetRebootFlag false
            MessageBox MB_ICONEXCLAMATION "${NAME} is running from $Earlier: it is removed from there when Windows next starts." /SD IDOK
            SetErrorLevel 3
        ${Else}
            !insertmacro RemoveFolders $Earlier $EarlierMade ""
        ${EndIf}
    ${EndIf}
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
    ; Nothing is taken away while the program runs, and its entry only once its files are gone:
    ; each removal is checked, as a program started since it was found closed holds its file.
    !insertmacro WaitUntilClosed $INSTDIR
    ReadRegStr $R0 SHCTX "${UNINSTALL_KEY}" "${MADE_FOLDER}"
    ReadRegDWORD $R1 SHCTX "${UNINSTALL_KEY}" "${MADE_LIST}"
    StrCpy $R7 $INSTDIR
    !insertmacro VARNEX_FILES TakeAway
    !insertmacro TakeAway ${UNINSTALLER}
    Delete "${SHORTCUT}"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
    ${If} $R1 == 1
        DeleteRegKey /ifempty SHCTX "${UNINSTALL_LIST}"
    ${EndIf}
    !insertmacro RemoveFolders $INSTDIR $R0 ""
SectionEnd
