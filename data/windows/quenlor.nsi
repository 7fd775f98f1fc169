; The Windows installer Quenlor-<version>-win64-setup.exe, made by scripts/package.sh with
; NSIS (makensis) from the program folder of the zip:
;   makensis -DVERSION=1.0.0 -DPROGRAM=<unpacked program folder> -DREMOVE=<remove.nsh>
;            -DICON=<quenlor.ico> -DOUTFILE=<setup.exe> quenlor.nsi
; REMOVE holds a Delete line per file of the program folder and an RMDir line per folder
; (scripts/make-installer.sh writes it), so that the uninstaller removes exactly what the
; installer put there and nothing else a user may have put into the same folder.
;
; Per user by default: into %LOCALAPPDATA%\Programs\Quenlor without administrator rights,
; with a Start-menu shortcut (a desktop one on request) and an entry in the user's list of
; programs (HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quenlor). /ALLUSERS,
; from an administrator's elevated prompt, installs into Program Files for every user
; (HKLM, the common Start menu). The installer writes installed.txt beside quenlor.exe: the
; program then keeps its data in %APPDATA%\quenlor (base/datafolder.h), which the
; uninstaller leaves in place. /S installs or uninstalls silently, /D=<folder> (last on the
; command line) chooses the folder. The pages are in Chinese or English by the system's
; language.

Unicode true
Target amd64-unicode
ManifestDPIAware true
ManifestSupportedOS {8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!define APP "Quenlor"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quenlor"
!define PUBLISHER "Quenlor"

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Quenlor"
BrandingText "${APP} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

; Version details of the installer itself.
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "$(LicenceBottom)"
!define MUI_FINISHPAGE_RUN "$INSTDIR\quenlor.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\使用说明.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME_TEXT "$(ShowGuide)"
!define MUI_UNCONFIRMPAGE_TEXT_TOP "$(UninstallKeepsData)"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${PROGRAM}/LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; English first: the pages of a system in neither language.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

LangString LicenceBottom ${LANG_ENGLISH} "Quenlor is free software under the GNU GPL version 3 or later: you may use it without accepting anything; the licence says what you may do when you pass it on or change it."
LangString LicenceBottom ${LANG_SIMPCHINESE} "Quenlor 是以 GNU GPL 第 3 版或更新版本发布的自由软件：使用它无需接受任何条款；许可证说明的是转发或修改本软件时的权利和义务。"
LangString SecProgram ${LANG_ENGLISH} "Quenlor"
LangString SecProgram ${LANG_SIMPCHINESE} "Quenlor 程序"
LangString SecDesktop ${LANG_ENGLISH} "Desktop shortcut"
LangString SecDesktop ${LANG_SIMPCHINESE} "桌面快捷方式"
LangString DescProgram ${LANG_ENGLISH} "The program, its command-line tool quenlor-cli.exe, the preset rules, the user guide and a Start-menu shortcut."
LangString DescProgram ${LANG_SIMPCHINESE} "程序、命令行工具 quenlor-cli.exe、预设规则、使用说明和开始菜单快捷方式。"
LangString DescDesktop ${LANG_ENGLISH} "A Quenlor icon on the desktop."
LangString DescDesktop ${LANG_SIMPCHINESE} "在桌面上放一个 Quenlor 图标。"
LangString ShowGuide ${LANG_ENGLISH} "Show the user guide (in Chinese)"
LangString ShowGuide ${LANG_SIMPCHINESE} "查看使用说明"
LangString StillRunning ${LANG_ENGLISH} "Quenlor is running. Close it (including its tray icon), then choose Retry."
LangString StillRunning ${LANG_SIMPCHINESE} "Quenlor 正在运行。请先关闭它（包括托盘图标中的程序），然后点“重试”。"
LangString UninstallKeepsData ${LANG_ENGLISH} "This removes Quenlor's program files, its shortcuts and its entry in the list of programs. Your rules, settings and captures in $APPDATA\quenlor are kept; delete that folder yourself if you no longer need them."
LangString UninstallKeepsData ${LANG_SIMPCHINESE} "将删除 Quenlor 的程序文件、快捷方式和“应用和功能”中的卸载信息。您的规则、设置和捕获记录保存在 $APPDATA\quenlor 中，卸载不会删除它们；不再需要时可以自己删除该文件夹。"
LangString NeedAdmin ${LANG_ENGLISH} "/ALLUSERS installs into Program Files for every user and needs administrator rights: start the installer from an administrator's command prompt."
LangString NeedAdmin ${LANG_SIMPCHINESE} "/ALLUSERS 会为所有用户安装到 Program Files，需要管理员权限：请在管理员命令提示符中运行安装程序。"
LangString MarkerText ${LANG_ENGLISH} "This file tells Quenlor that it was installed: it keeps its data (rules, settings, captures) in %APPDATA%\quenlor, not in this folder."
LangString MarkerText ${LANG_SIMPCHINESE} "此文件表示 Quenlor 是安装版：程序的数据（规则、设置、捕获记录）保存在 %APPDATA%\quenlor 中，而不是本文件夹。"

VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${APP}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "© the Quenlor authors, GPL-3.0-or-later"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "Quenlor ${VERSION} setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "${APP}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "© Quenlor 作者，以 GPL-3.0-or-later 许可发布"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "Quenlor ${VERSION} 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION}"

Var Root ; HKCU or HKLM, as the installation is per user or for all users

; The entry in the list of programs (the registry root must be written out, hence a macro);
; $2 holds the size in KB.
!macro UninstallEntry ROOT OPTION
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quenlor.exe,0"
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"${OPTION}'
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S${OPTION}'
  WriteRegDWORD ${ROOT} "${UNINSTALL_KEY}" "EstimatedSize" $2
  WriteRegDWORD ${ROOT} "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD ${ROOT} "${UNINSTALL_KEY}" "NoRepair" 1
!macroend

; A running quenlor.exe cannot be replaced or removed: ask to close it first.
!macro WaitUntilClosed
  ${Do}
    ClearErrors
    ${IfNot} ${FileExists} "$INSTDIR\quenlor.exe"
      ${Break}
    ${EndIf}
    FileOpen $0 "$INSTDIR\quenlor.exe" a
    ${IfNot} ${Errors}
      FileClose $0
      ${Break}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(StillRunning)" /SD IDCANCEL IDRETRY +2
    Abort
  ${Loop}
!macroend

Function .onInit
  StrCpy $Root "HKCU"
  SetShellVarContext current
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/ALLUSERS" $1
  ${IfNot} ${Errors}
    UserInfo::GetAccountType
    Pop $1
    ${If} $1 != "Admin"
      MessageBox MB_ICONSTOP "$(NeedAdmin)" /SD IDOK
      SetErrorLevel 740
      Quit
    ${EndIf}
    StrCpy $Root "HKLM"
    ; Keep a /D= folder; otherwise Program Files. ($LOCALAPPDATA is the user's until the
    ; context below changes it.)
    ${If} $INSTDIR == "$LOCALAPPDATA\Programs\Quenlor"
      StrCpy $INSTDIR "$PROGRAMFILES64\Quenlor"
    ${EndIf}
    SetShellVarContext all
  ${EndIf}
FunctionEnd

Section "$(SecProgram)" SecProgram
  SectionIn RO
  !insertmacro WaitUntilClosed
  SetOutPath "$INSTDIR"
  File /r "${PROGRAM}/*"
  FileOpen $0 "$INSTDIR\installed.txt" w
  FileWriteUTF16LE /BOM $0 "$(MarkerText)$\r$\n"
  FileClose $0
  WriteUninstaller "$INSTDIR\uninstall.exe"

  SetOutPath "$INSTDIR"
  CreateShortCut "$SMPROGRAMS\Quenlor.lnk" "$INSTDIR\quenlor.exe" "" "$INSTDIR\quenlor.exe" 0

  ${GetSize} "$INSTDIR" "/S=0K" $2 $3 $4
  ${If} $Root == "HKLM"
    !insertmacro UninstallEntry HKLM " /ALLUSERS"
  ${Else}
    !insertmacro UninstallEntry HKCU ""
  ${EndIf}
SectionEnd

Section /o "$(SecDesktop)" SecDesktop
  SetOutPath "$INSTDIR"
  CreateShortCut "$DESKTOP\Quenlor.lnk" "$INSTDIR\quenlor.exe" "" "$INSTDIR\quenlor.exe" 0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "$(DescProgram)"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "$(DescDesktop)"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function un.onInit
  SetShellVarContext current
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/ALLUSERS" $1
  ${IfNot} ${Errors}
    SetShellVarContext all
  ${EndIf}
FunctionEnd

Section "Uninstall"
  !insertmacro WaitUntilClosed
  !include "${REMOVE}"
  Delete "$INSTDIR\installed.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Quenlor.lnk"
  Delete "$DESKTOP\Quenlor.lnk"
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/ALLUSERS" $1
  ${IfNot} ${Errors}
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${Else}
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${EndIf}
SectionEnd
