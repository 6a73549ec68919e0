#pragma once
// Window conventions shared by every window: the error boxes, dialog placement,
// the desktop folder, the transfer windows' close item and Alt+F4.

#include <QString>

class QWidget;
class QApplication;

namespace zev {

class Plataforma;

// Error box: title "ZEV SISTEMAS", error icon, one OK. Returns when it is closed.
void MsgErro(const QString& texto);

// The application's default error report for a failure no handler catches:
// title "ZEV SISTEMAS - FTP", error icon, one OK, the error's own text.
void ErroPadrao(const QString& texto);

// Dialog placement: centred on the main window (on the screen while there is
// none); oversized windows are cut to 1025 x 726 with a fixed border.
void AjustaTela(QWidget* janela);

// The user's desktop folder, or empty.
QString PastaDesktop(const Plataforma& plataforma);

// Greys the window's close item / title-bar close button.
void DesabilitaFechar(QWidget* janela);

// Makes Alt+F4 (Alt alone as modifier) do nothing in the window.
void EngoleAltF4(QWidget* janela);

// Qt's own texts (Sim, Não, OK, Cancelar, the file dialog's) and the locale's
// dates and numbers in Brazilian Portuguese.
void CarregaTraducoes(QApplication& app);

} // namespace zev
