#pragma once
// The firm's badge: a round seal with its initial. The transfer windows show it
// in their header; the programs' icon is the same drawing at the icon sizes.

#include <QImage>
#include <QPixmap>

class QPainter;

namespace zev {

// The side, in pixels, the seal is drawn for; the header shows it at this size.
inline constexpr int kLadoSelo = 60;

// Draws the seal in the square (0, 0, kLadoSelo, kLadoSelo) of the painter,
// which may be scaled to any other size.
void DesenhaSelo(QPainter& g);

// As the header shows it.
QPixmap SeloEmpresa();

// The same drawing scaled to a square of `lado` pixels, on a transparent
// background, at 96 dots per inch whatever the screen: an icon is the same
// file on every machine that made it.
QImage SeloEmpresaIcone(int lado);

} // namespace zev
