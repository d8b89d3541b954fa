; The Windows installer of The Cindral, built by tools/release/package-windows.sh with Debian's
; NSIS (makensis). It installs the VST3 bundle into the common VST3 folder, where every Windows
; host looks, and an uninstaller with its Add/Remove Programs entry. It needs administrator
; rights (the common folder is the system's). The plug-in is x64 only, and so is the installer
; itself: 32-bit Windows refuses to start it, saying the app cannot run on this PC.
; Installing over an installed version replaces it in place; /S installs and uninstalls silently.
;
; Defines given by the packaging step: VERSION, BUNDLE (the built "The Cindral.vst3" folder),
; LICENSE_FILE and OUTFILE.

Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define PRODUCT "The Cindral"
!define PUBLISHER "Kelvane Dezizuvediv"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define UNINSTALLER "Uninstall ${PRODUCT}.exe"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
; The uninstaller's own folder; the bundle goes to the VST3 folder whatever this says.
InstallDir "$PROGRAMFILES64\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION} - GNU General Public License v3.0"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} installer"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}, GNU General Public License v3.0"

!define MUI_WELCOMEPAGE_TEXT "This installs ${PRODUCT} ${VERSION}, the audio effect by ${PUBLISHER}, as a VST3 plug-in for every user of this computer.$\r$\n$\r$\nAn installed version is replaced. Close your DAW first, and let it rescan its plug-ins afterwards.$\r$\n$\r$\n${PRODUCT} is free software under the GNU General Public License v3.0."
!define MUI_FINISHPAGE_TEXT "${PRODUCT} ${VERSION} is installed in $COMMONFILES64\VST3.$\r$\n$\r$\nLet your DAW rescan its plug-ins to find it."
!insertmacro MUI_PAGE_WELCOME
!define MUI_LICENSEPAGE_TEXT_TOP "${PRODUCT} is licensed under the GNU General Public License v3.0."
!insertmacro MUI_PAGE_LICENSE "${LICENSE_FILE}"
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!macro RequireAdministrator
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "admin"
        MessageBox MB_OK|MB_ICONSTOP "Installing ${PRODUCT} needs administrator rights." /SD IDOK
        SetErrorLevel 740
        Quit
    ${EndIf}
!macroend

Function .onInit
    SetShellVarContext all
    !insertmacro RequireAdministrator
FunctionEnd

Function un.onInit
    SetShellVarContext all
    !insertmacro RequireAdministrator
FunctionEnd

Section "${PRODUCT}"
    ; Replaced whole, so no file of an older version stays in the bundle.
    RMDir /r "$COMMONFILES64\VST3\${PRODUCT}.vst3"
    SetOutPath "$COMMONFILES64\VST3\${PRODUCT}.vst3"
    File /r "${BUNDLE}/*"

    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"

    ${GetSize} "$COMMONFILES64\VST3\${PRODUCT}.vst3" "/S=0K" $0 $1 $2
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "https://kelvanedezizuvediv.com"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$COMMONFILES64\VST3\${PRODUCT}.vst3"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    RMDir /r "$COMMONFILES64\VST3\${PRODUCT}.vst3"
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
