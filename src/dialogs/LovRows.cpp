#include "dialogs/LovRows.h"

namespace kalmor {

void LovRows::clear(int columns)
{
    m_columns = columns;
    m_texts = QString();
    m_textEnds = {};
    m_upper = QString();
    m_ownUpperEnds = {};
    m_values = QByteArray();
    m_valueEnds = {};
}

void LovRows::appendRow(const QString& text)
{
    m_texts.append(text);
    m_textEnds.push_back(m_texts.size());
}

void LovRows::appendColumn(const QString& text)
{
    m_values.append(text.toUtf8());
    m_valueEnds.push_back(m_values.size());
}

void LovRows::finish()
{
    m_texts.squeeze();
    m_textEnds.shrink_to_fit();
    m_values.squeeze();
    m_valueEnds.shrink_to_fit();
    // Upper case maps every character on its own, so when the whole text keeps its length
    // every row keeps its bounds; and text that is upper case already comes back shared.
    m_upper = m_texts.toUpper();
    m_ownUpperEnds = {};
    if (m_upper.size() == m_texts.size())
        return;
    m_upper = QString();
    m_ownUpperEnds.reserve(m_textEnds.size());
    for (int row = 0; row < count(); ++row) {
        m_upper.append(text(row).toString().toUpper());
        m_ownUpperEnds.push_back(m_upper.size());
    }
    m_upper.squeeze();
}

QString LovRows::column(int row, int column) const
{
    const size_t at = size_t(row) * size_t(m_columns) + size_t(column);
    const qsizetype begin = at == 0 ? 0 : m_valueEnds[at - 1];
    return QString::fromUtf8(m_values.constData() + begin, m_valueEnds[at] - begin);
}

} // namespace kalmor
