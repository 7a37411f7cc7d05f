; Quorlen's installer, in Chinese, made by scripts/windows-build with NSIS:
;   makensis -INPUTCHARSET UTF8 -DSTAGE=<the zip's Quorlen folder> -DBUILD=<build folder>
;            -DOUTFILE=<setup.exe> quorlen.nsi
; It installs what the zip carries for the current user, without administrator rights, into
; %LOCALAPPDATA%\Programs\Quorlen, where quorlen.ini stays writable; run over an earlier
; install it upgrades it in place and keeps the user's quorlen.ini. The uninstaller removes
; only what was installed: the user's videos, records (ydown.txt) and the downloader's queue
; (%LOCALAPPDATA%\Quorlen\downloader) stay, also when the save folder lies in the program's.
; /S installs or uninstalls silently; /D=<folder> (last) installs elsewhere.

Unicode true
; The program is 64-bit only: a 64-bit installer stops on a 32-bit Windows before it installs
; something that cannot run there.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
; QUORLEN_VERSION, QUORLEN_VERSION_NUMBERS, QUORLEN_MAKER
!include "${BUILD}/installer-version.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorlen"
!define DOWNLOADER "自带下载器"
!define START_MENU "$SMPROGRAMS\Quorlen"

Name "Quorlen"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Quorlen"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Quorlen ${QUORLEN_VERSION}"

!define MUI_ICON "${__FILEDIR__}/quorlen.ico"
!define MUI_UNICON "${__FILEDIR__}/quorlen.ico"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${__FILEDIR__}/installer-side.bmp"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "这个向导把 Quorlen ${QUORLEN_VERSION} 安装到这台电脑上，只给现在登录的这个 Windows 用户安装，不需要管理员权限。$\r$\n$\r$\n以前装过 Quorlen 的，会直接升级到这个版本，quorlen.ini 里填好的网址保持不变。$\r$\n$\r$\n请先关闭正在运行的 Quorlen 和自带下载器。$\r$\n$\r$\n$_CLICK"
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_COMPONENTSPAGE_TEXT_TOP "Quorlen 会出现在开始菜单里。不想在桌面上放 Quorlen 的图标，就取消勾选“桌面快捷方式”。"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "运行 Quorlen"
!define MUI_FINISHPAGE_RUN_FUNCTION RunQuorlen
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\使用说明.html"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "查看使用说明"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!define MUI_UNCONFIRMPAGE_TEXT_TOP "将删除 Quorlen 程序和它的快捷方式。您下载的视频、下载记录 ydown.txt，还有自带下载器的下载列表和没下完的视频，都留在原处，不会删除。"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

VIProductVersion "${QUORLEN_VERSION_NUMBERS}"
; The project states no copyright line, so the version information has none either.
!pragma warning disable 9100
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "Quorlen"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "Quorlen 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "CompanyName" "${QUORLEN_MAKER}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${QUORLEN_VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${QUORLEN_VERSION}"

!define QUORLEN_RUNNING "Quorlen 正在运行。$\r$\n$\r$\n请关闭 Quorlen 的窗口和它的黑色窗口，再点“重试”。"
!define DOWNLOADER_RUNNING "Quorlen 自带下载器正在运行，可能正在下载视频。$\r$\n$\r$\n请关闭“Quorlen 自带下载器”窗口，再点“重试”。"
!define DOWNLOADER_KEEPS "没下完的视频不会丢，下次打开自带下载器时接着下载。"
!define UNINSTALL_KEEPS "没下完的视频和下载列表留在电脑上，重新安装 Quorlen 后，打开自带下载器就接着下载。"

Var program
Var running_text
Var handle

; Waits, asking the user, until $program no longer runs, so that no file in use is replaced
; or left behind: Windows does not let a running program's file be opened for writing. When
; the user gives up (silent: at once), it stops the installation or the uninstallation,
; which then ends with exit code 2.
!macro DEFINE_WAIT_UNTIL_CLOSED prefix downloader_text
Function ${prefix}WaitUntilClosed
    ${DoWhile} ${FileExists} $program
        ClearErrors
        FileOpen $handle $program a
        ${IfNot} ${Errors}
            FileClose $handle
            ${Break}
        ${EndIf}
        ${If} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$running_text" /SD IDCANCEL IDCANCEL`
            DetailPrint "Quorlen 或自带下载器还在运行，没有继续。"
            Abort
        ${EndIf}
    ${Loop}
FunctionEnd

Function ${prefix}WaitUntilAllClosed
    StrCpy $program "$INSTDIR\quorlen.exe"
    StrCpy $running_text "${QUORLEN_RUNNING}"
    Call ${prefix}WaitUntilClosed
    StrCpy $program "$INSTDIR\${DOWNLOADER}\QuorlenDownloader.exe"
    StrCpy $running_text "${DOWNLOADER_RUNNING}${downloader_text}"
    Call ${prefix}WaitUntilClosed
    StrCpy $program "$INSTDIR\${DOWNLOADER}\IDMan.exe"
    Call ${prefix}WaitUntilClosed
FunctionEnd
!macroend
!insertmacro DEFINE_WAIT_UNTIL_CLOSED "" "${DOWNLOADER_KEEPS}"
!insertmacro DEFINE_WAIT_UNTIL_CLOSED "un." "${UNINSTALL_KEEPS}"

Section "Quorlen（程序和开始菜单）" Program
    SectionIn RO
    Call WaitUntilAllClosed
    SetOutPath "$INSTDIR"
    ; An earlier version's files are replaced; the user's settings never are.
    File /r /x quorlen.ini "${STAGE}/*"
    !if /FileExists "${STAGE}/quorlen.ini"
        SetOverwrite off
        File "${STAGE}/quorlen.ini"
        SetOverwrite on
    !endif
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateDirectory "${START_MENU}"
    CreateShortcut "${START_MENU}\Quorlen.lnk" "$INSTDIR\quorlen.exe"
    ; Started without arguments, the downloader's IDMan.exe opens its window.
    CreateShortcut "${START_MENU}\自带下载器.lnk" "$INSTDIR\${DOWNLOADER}\IDMan.exe"
    CreateShortcut "${START_MENU}\使用说明.lnk" "$INSTDIR\使用说明.html"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Quorlen"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${QUORLEN_VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${QUORLEN_MAKER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quorlen.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "桌面快捷方式" DesktopShortcut
    SetOutPath "$INSTDIR"
    CreateShortcut "$DESKTOP\Quorlen.lnk" "$INSTDIR\quorlen.exe"
SectionEnd

Function RunQuorlen
    SetOutPath "$INSTDIR"
    Exec '"$INSTDIR\quorlen.exe"'
FunctionEnd

Section "Uninstall"
    Call un.WaitUntilAllClosed
    Delete "${START_MENU}\Quorlen.lnk"
    Delete "${START_MENU}\自带下载器.lnk"
    Delete "${START_MENU}\使用说明.lnk"
    RMDir "${START_MENU}"
    Delete "$DESKTOP\Quorlen.lnk"
    ; The installed files one by one, and their folders only when empty: nothing else that
    ; lies in the program's folder (a save folder chosen there) is touched.
    !include "${BUILD}/installed-files.nsh"
    Delete "$INSTDIR\quorlen.ini"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
