/*
 * Maps a run-time error number to its description through one static table, built on the first
 * call and shared by every later call. Any number not in the table, including 0 and negatives,
 * gets one general text.
 */
#include "util/RuntimeErrorText.h"

#include <QHash>

namespace kalmor {

QString RuntimeErrorText(qint32 number)
{
    // The texts the Brazilian Portuguese edition of the run-time library gives.
    static const QHash<qint32, QString> texts = {
        {5, QStringLiteral("Chamada de procedimento ou argumento inválido")},
        {6, QStringLiteral("Estouro")},
        {7, QStringLiteral("Memória insuficiente")},
        {9, QStringLiteral("Subscrito fora do intervalo")},
        {11, QStringLiteral("Divisão por zero")},
        {13, QStringLiteral("Tipos incompatíveis")},
        {52, QStringLiteral("Nome ou número de arquivo incorreto")},
        {53, QStringLiteral("Arquivo não encontrado")},
        {61, QStringLiteral("Disco cheio")},
        {68, QStringLiteral("Dispositivo não disponível")},
        {70, QStringLiteral("Permissão negada")},
        {71, QStringLiteral("Disco não está pronto")},
        {75, QStringLiteral("Erro de acesso a caminho/arquivo")},
        {76, QStringLiteral("Caminho não encontrado")},
        {91, QStringLiteral("A variável de objeto ou a variável do bloco With não foi definida")},
        {94, QStringLiteral("Uso inválido de Nulo")},
        {380, QStringLiteral("Valor de propriedade inválido")},
        {381, QStringLiteral("Índice de matriz de propriedade inválido")},
        {422, QStringLiteral("Propriedade não encontrada")},
        {424, QStringLiteral("Objeto necessário")},
        {429, QStringLiteral("O componente ActiveX não pode criar o objeto")},
        {438, QStringLiteral("O objeto não aceita esta propriedade ou método")},
        {440, QStringLiteral("Erro de automação")},
        {449, QStringLiteral("Argumento não opcional")},
    };
    // Example: 53 gives "Arquivo não encontrado". Both 32767 (VbErr::AlreadyReported) and 1000
    // have no entry, so each reads as the error defined by the application or object.
    return texts.value(number, QStringLiteral("Erro definido pelo aplicativo ou pelo objeto"));
}

} // namespace kalmor
