; Setup program of ZEV SISTEMAS - FTP, made by scripts/package-windows:
;   makensis -INPUTCHARSET UTF8 -DVERSAO=1.0 -DSAIDA=setup.exe
;            -DLISTA_INSTALAR=instalar.nsh -DLISTA_REMOVER=remover.nsh -DTAMANHO_KB=N
;            -DICONE=ftpzev.ico [-DCONFIGURACAO=ftpzev.ini]
;            [-DASSINAR=sign-windows -DCOPIA_DESINSTALADOR=Desinstalar.exe] ftpzev.nsi
; The two lists name every file of the program's folder: the uninstaller removes
; exactly those, so a settings file, the company's files or a folder the user
; chose (such as X:\ZEV) are never removed with it.
; With ASSINAR, the uninstaller and the setup program are signed by that
; command as makensis writes them (a copy of the signed uninstaller is left at
; COPIA_DESINSTALADOR).
; A machine holds one installation: a setup run where the program is installed
; already updates that folder, whatever folder it is given.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "x64.nsh"

!define PRODUTO "ZEV SISTEMAS - FTP"
!define CHAVE_REMOCAO "Software\Microsoft\Windows\CurrentVersion\Uninstall\ZEV SISTEMAS - FTP"

Name "${PRODUTO}"
OutFile "${SAIDA}"
InstallDir "$PROGRAMFILES64\${PRODUTO}"
InstallDirRegKey HKLM "${CHAVE_REMOCAO}" "InstallLocation"
RequestExecutionLevel admin
BrandingText "ZEV SISTEMAS"
VIProductVersion "${VERSAO}.0.0"
VIAddVersionKey /LANG=1046 "ProductName" "${PRODUTO}"
VIAddVersionKey /LANG=1046 "CompanyName" "ZEV SISTEMAS"
VIAddVersionKey /LANG=1046 "LegalCopyright" "ZEV SISTEMAS"
VIAddVersionKey /LANG=1046 "FileDescription" "Instalador do ${PRODUTO}"
VIAddVersionKey /LANG=1046 "FileVersion" "${VERSAO}"
VIAddVersionKey /LANG=1046 "ProductVersion" "${VERSAO}"

Var JaInstalado
Var TemConfiguracao
Var TextoFim

!ifdef ASSINAR
!uninstfinalize '"${ASSINAR}" "%1" "${COPIA_DESINSTALADOR}"' = 0
!finalize '"${ASSINAR}" "%1"' = 0
!endif

!define MUI_ICON "${ICONE}"
!define MUI_UNICON "${ICONE}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_PRE PastaSoNaPrimeiraInstalacao
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; The program is offered to run only where its settings file is: without it
; the program would open on "Arquivo de configuração não encontrado". Two
; finish pages, one shown: with the settings there, the one that offers to
; start the program; without them, the one that says where the file goes
; (its text has the whole page, no check box below it).
!define MUI_PAGE_CUSTOMFUNCTION_PRE FimComConfiguracao
!define MUI_FINISHPAGE_RUN "$INSTDIR\ftpzev.exe"
!define MUI_FINISHPAGE_TEXT "$TextoFim"
!insertmacro MUI_PAGE_FINISH
!define MUI_PAGE_CUSTOMFUNCTION_PRE FimSemConfiguracao
!define MUI_PAGE_CUSTOMFUNCTION_SHOW SemVoltar
!define MUI_FINISHPAGE_TEXT "$TextoFim"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

Function .onInit
  SetRegView 64
  SetShellVarContext all
  ; The folder of the installation already here, when its program is still
  ; there, over /D and the folder page: installing into a second folder would
  ; leave the first copy behind with no uninstall entry of its own. Its
  ; ftpzev.ini stays, as any update keeps it.
  StrCpy $JaInstalado 0
  ReadRegStr $0 HKLM "${CHAVE_REMOCAO}" "InstallLocation"
  StrCmp $0 "" fim
  IfFileExists "$0\ftpzev.exe" 0 fim
  StrCpy $INSTDIR $0
  StrCpy $JaInstalado 1
fim:
FunctionEnd

; The folder is chosen only by the first installation.
Function PastaSoNaPrimeiraInstalacao
  StrCmp $JaInstalado 1 0 +2
  Abort
FunctionEnd

Function FimComConfiguracao
  StrCmp $TemConfiguracao 1 +2 0
    Abort
FunctionEnd

Function FimSemConfiguracao
  StrCmp $TemConfiguracao 1 0 +2
    Abort
FunctionEnd

; Behind it is only the other finish page, never shown: nothing to go back to.
Function SemVoltar
  GetDlgItem $0 $HWNDPARENT 3
  EnableWindow $0 0
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Programa"
  SetOutPath "$INSTDIR"
  !include "${LISTA_INSTALAR}"
!ifdef CONFIGURACAO
  ; The customer's settings go in only where there are none yet: a
  ; reinstallation or an update keeps the settings the machine already has.
  IfFileExists "$INSTDIR\ftpzev.ini" +2 0
    File "/oname=ftpzev.ini" "${CONFIGURACAO}"
!endif
  ; What the finish page says, by whether the settings are there now.
  StrCpy $TemConfiguracao 0
  StrCpy $TextoFim "O ${PRODUTO} foi instalado em $INSTDIR.$\r$\n$\r$\nAntes de usá-lo, copie para esta pasta o arquivo de configuração ftpzev.ini preparado pela ZEV SISTEMAS:$\r$\n$\r$\n$INSTDIR\ftpzev.ini$\r$\n$\r$\nClique em Concluir para fechar o instalador."
  IfFileExists "$INSTDIR\ftpzev.ini" 0 semConfiguracao
    StrCpy $TemConfiguracao 1
    StrCpy $TextoFim "O ${PRODUTO} foi instalado em $INSTDIR.$\r$\n$\r$\nClique em Concluir para fechar o instalador."
semConfiguracao:
  WriteUninstaller "$INSTDIR\Desinstalar.exe"
  ; The shortcut starts the program in its own folder.
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\${PRODUTO}.lnk" "$INSTDIR\ftpzev.exe" "" "$INSTDIR\ftpzev.exe" 0

  WriteRegStr HKLM "${CHAVE_REMOCAO}" "DisplayName" "${PRODUTO}"
  WriteRegStr HKLM "${CHAVE_REMOCAO}" "DisplayVersion" "${VERSAO}"
  WriteRegStr HKLM "${CHAVE_REMOCAO}" "Publisher" "ZEV SISTEMAS"
  WriteRegStr HKLM "${CHAVE_REMOCAO}" "DisplayIcon" "$INSTDIR\ftpzev.exe,0"
  WriteRegStr HKLM "${CHAVE_REMOCAO}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${CHAVE_REMOCAO}" "UninstallString" '"$INSTDIR\Desinstalar.exe"'
  WriteRegStr HKLM "${CHAVE_REMOCAO}" "QuietUninstallString" '"$INSTDIR\Desinstalar.exe" /S'
  WriteRegDWORD HKLM "${CHAVE_REMOCAO}" "NoModify" 1
  WriteRegDWORD HKLM "${CHAVE_REMOCAO}" "NoRepair" 1
  WriteRegDWORD HKLM "${CHAVE_REMOCAO}" "EstimatedSize" ${TAMANHO_KB}
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${PRODUTO}.lnk"
  !include "${LISTA_REMOVER}"
  ; What the program itself wrote beside itself: the record of the temporary
  ; files failed uploads left on the server, which earlier versions kept
  ; there (now in the user's data folder), and its half-written copy.
  Delete "$INSTDIR\fragmentos-envio.txt"
  Delete "$INSTDIR\fragmentos-envio.txt.*"
  Delete "$INSTDIR\Desinstalar.exe"
  ; Only when empty: ftpzev.ini and anything else the user put there stay.
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${CHAVE_REMOCAO}"
SectionEnd
