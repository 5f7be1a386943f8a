// The dialect layer reads statements that carry text typed by users (criteria, codes)
// and, in the about window, statements typed whole. Properties:
// - the tokens cover the text exactly, in order, none empty;
// - a value written as a quoted literal (quotes doubled) stays one string token, whatever
//   it holds (comment marks, quotes, semicolons, binds), also after the translation;
// - every engine position maps back inside the program's own statement.

#include "FuzzCheck.h"

#include "db/SqlTokenizer.h"
#include "db/Translator.h"

using namespace kalmor;
using namespace kalmor::db;

namespace {

void tokensCoverText(const QString& text)
{
    int next = 0;
    for (const SqlToken& token : tokenizeSql(text)) {
        FUZZ_CHECK(token.start == next);
        FUZZ_CHECK(token.length > 0);
        FUZZ_CHECK(token.text == QStringView(text).mid(token.start, token.length));
        if (token.kind == SqlToken::Kind::String)
            FUZZ_CHECK(token.text.startsWith(u'\''));
        next = token.start + token.length;
    }
    FUZZ_CHECK(next == text.size());
}

QString quoted(const QString& value)
{
    QString doubled = value;
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

int stringTokens(const QString& text, const QString& literal)
{
    int found = 0;
    for (const SqlToken& token : tokenizeSql(text))
        if (token.kind == SqlToken::Kind::String && token.text == literal)
            ++found;
    return found;
}

void quotedValueStaysOneLiteral(const Translator& translator, const QString& value)
{
    const QString literal = quoted(value);
    const QString statement = QStringLiteral("SELECT SIGLA FROM OBR_OBRIGACAO_FISCAL WHERE SIGLA = ")
        + literal + QStringLiteral(" ORDER BY 1");
    const std::vector<SqlToken> tokens = tokenizeSql(statement);
    int strings = 0;
    for (const SqlToken& token : tokens)
        if (token.kind == SqlToken::Kind::String) {
            ++strings;
            FUZZ_CHECK(token.text == literal);
        }
    FUZZ_CHECK(strings == 1);
    FUZZ_CHECK(tokens.back().kind == SqlToken::Kind::Number);

    const Translation translation = translator.translate(statement);
    if (value.isEmpty())
        return;   // the empty text is NULL, as Oracle reads it: the layer writes it so
    if (value.contains(QChar(u'\0'))) {
        // Cut short at the engine otherwise: refused as a whole.
        FUZZ_CHECK(translation.error.number == 911 && translation.statements.empty());
        return;
    }
    FUZZ_CHECK(translation.kind == Translation::Kind::Statement);
    FUZZ_CHECK(translation.statements.size() == 1);
    FUZZ_CHECK(stringTokens(translation.statements.front().sql, literal) == 1);
}

void positionsStayInside(const Translator& translator, const QString& text)
{
    const Translation translation = translator.translate(text);
    for (const EngineStatement& statement : translation.statements) {
        for (int p = 0; p <= statement.sql.size(); ++p) {
            const int original = statement.positions.toOriginal(p);
            FUZZ_CHECK(original >= 0 && original <= text.size());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = fuzz::text(data, size);
    // Functions without parentheses as the SQLite engine names them.
    static const Translator translator([](const QString& name) {
        return name == u"USER" || name == u"SYSDATE" || name == u"TVK_SEGURANCA_DESATIVADA";
    });
    tokensCoverText(text);
    positionsStayInside(translator, text);
    quotedValueStaysOneLiteral(translator, text);
    return 0;
}
