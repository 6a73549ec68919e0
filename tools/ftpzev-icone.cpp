// ftpzev-icone: writes the Windows icon of the programs (src/app/ftpzev.ico)
// from the seal the transfer windows draw in their header, at 16, 24, 32, 48
// and 256 pixels. The small sizes are 32-bit bitmaps, which every Windows
// reads; the 256-pixel one is a PNG, as Windows keeps it.
//
//   QT_QPA_PLATFORM=offscreen build/tools/ftpzev-icone src/app/ftpzev.ico
//
// The initial is drawn in Arial; on Linux that is Liberation Sans (Debian
// package fonts-liberation), the font of the committed icon. Another font would
// give another icon, so the tool refuses to draw with one.

#include "SeloEmpresa.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>

#include <cstdint>
#include <iostream>
#include <vector>

namespace {

const int kLados[] = {16, 24, 32, 48, 256};

void Poe16(QByteArray& b, int v) {
    b.append(static_cast<char>(v & 0xFF));
    b.append(static_cast<char>((v >> 8) & 0xFF));
}

void Poe32(QByteArray& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// An icon image as Windows reads it from a .ico: a BITMAPINFOHEADER of twice
// the height, the colour rows bottom up (BGRA, not premultiplied), then the
// one-bit mask rows, set where the picture is transparent.
QByteArray Bitmap(const QImage& origem) {
    const QImage im = origem.convertToFormat(QImage::Format_ARGB32);
    const int lado = im.width();
    QByteArray b;
    Poe32(b, 40);
    Poe32(b, static_cast<std::uint32_t>(lado));
    Poe32(b, static_cast<std::uint32_t>(2 * lado));
    Poe16(b, 1);
    Poe16(b, 32);
    for (int i = 0; i < 6; ++i)
        Poe32(b, 0);
    for (int y = lado - 1; y >= 0; --y) {
        const auto* linha = reinterpret_cast<const QRgb*>(im.constScanLine(y));
        for (int x = 0; x < lado; ++x) {
            b.append(static_cast<char>(qBlue(linha[x])));
            b.append(static_cast<char>(qGreen(linha[x])));
            b.append(static_cast<char>(qRed(linha[x])));
            b.append(static_cast<char>(qAlpha(linha[x])));
        }
    }
    const int bytesMascara = ((lado + 31) / 32) * 4;
    for (int y = lado - 1; y >= 0; --y) {
        const auto* linha = reinterpret_cast<const QRgb*>(im.constScanLine(y));
        QByteArray m(bytesMascara, '\0');
        for (int x = 0; x < lado; ++x) {
            if (qAlpha(linha[x]) == 0)
                m[x / 8] = static_cast<char>(m[x / 8] | (0x80 >> (x % 8)));
        }
        b.append(m);
    }
    return b;
}

QByteArray Png(const QImage& im) {
    QByteArray b;
    QBuffer saida(&b);
    saida.open(QIODevice::WriteOnly);
    im.convertToFormat(QImage::Format_ARGB32).save(&saida, "PNG");
    return b;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: ftpzev-icone FILE.ico\n";
        return 2;
    }
    QFont arial(QStringLiteral("Arial"));
    arial.setBold(true);
    const QString familia = QFontInfo(arial).family();
    if (familia != QLatin1String("Arial") && familia != QLatin1String("Liberation Sans")) {
        std::cerr << "ftpzev-icone: Arial is drawn here in " << familia.toStdString()
                  << "; install fonts-liberation\n";
        return 1;
    }

    std::vector<QByteArray> imagens;
    for (int lado : kLados) {
        const QImage im = zev::SeloEmpresaIcone(lado);
        imagens.push_back(lado >= 256 ? Png(im) : Bitmap(im));
    }
    QByteArray ico;
    Poe16(ico, 0);
    Poe16(ico, 1); // an icon, not a cursor
    Poe16(ico, static_cast<int>(imagens.size()));
    std::uint32_t posicao = 6 + 16 * static_cast<std::uint32_t>(imagens.size());
    for (std::size_t i = 0; i < imagens.size(); ++i) {
        const int lado = kLados[i];
        ico.append(static_cast<char>(lado >= 256 ? 0 : lado)); // 0 stands for 256
        ico.append(static_cast<char>(lado >= 256 ? 0 : lado));
        ico.append('\0'); // no palette
        ico.append('\0');
        Poe16(ico, 1);  // planes
        Poe16(ico, 32); // bits per pixel
        Poe32(ico, static_cast<std::uint32_t>(imagens[i].size()));
        Poe32(ico, posicao);
        posicao += static_cast<std::uint32_t>(imagens[i].size());
    }
    for (const QByteArray& im : imagens)
        ico.append(im);

    QFile saida(QString::fromLocal8Bit(argv[1]));
    if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate) || saida.write(ico) != ico.size()) {
        std::cerr << "ftpzev-icone: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
