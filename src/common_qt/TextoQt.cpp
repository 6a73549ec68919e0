/*
 * Each function turns its QString into UTF-8 and hands the work to the shared std::string helpers.
 */
#include "TextoQt.h"

#include "Funcoes.h"
#include "RegrasAcesso.h"

namespace zev {

QString MaiusculoAparado(const QString& texto) {
    // Accented letters keep their case: " ação " becomes "AçãO".
    return QString::fromStdString(Apara(MaiusculasAscii(texto.toStdString())));
}

QString Aparado(const QString& texto) {
    return QString::fromStdString(Apara(texto.toStdString()));
}

bool EmBranco(const QString& texto) {
    return Vazio(texto.toStdString());
}

} // namespace zev
