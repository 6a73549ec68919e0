#pragma once
// The application runs with another of Qt's styles ("fusion", "windows") while
// this lives, and with the one it had afterwards: what a window paints and how
// it lays out can be checked under each style it may meet.

#include <QString>

namespace zev::test {

class EstiloAplicacao {
public:
    explicit EstiloAplicacao(const QString& nome);
    ~EstiloAplicacao();
    EstiloAplicacao(const EstiloAplicacao&) = delete;
    EstiloAplicacao& operator=(const EstiloAplicacao&) = delete;

    // False when this Qt has no style of that name (the old one stays).
    bool Existe() const { return existe_; }

private:
    QString anterior_;
    bool existe_ = false;
};

} // namespace zev::test
