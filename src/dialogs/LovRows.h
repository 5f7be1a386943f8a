#pragma once
// The rows a pick list holds once it has been filled: the text listed for each row, the
// same text in upper case for finding and filtering, and the text of every column the
// chosen row hands back. The result set they came from is freed after the fill, so a
// list of a hundred thousand rows keeps only these.
//
// The listed texts sit one after another in one string (the upper-case copy shares it
// when the texts are upper case already, as codes and names usually are), and the
// returned columns in one UTF-8 array: a few bytes per row besides the characters, where
// a string or a value object per row costs several dozen.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <vector>

namespace kalmor {

class LovRows {
public:
    // Forgets every row; each row appended afterwards carries `columns` returned texts.
    void clear(int columns = 0);
    // Appends a row: its listed text, then its returned texts with appendColumn.
    void appendRow(const QString& text);
    void appendColumn(const QString& text);
    // Makes the upper-case copy and gives back the room reserved while appending.
    void finish();

    int count() const { return int(m_textEnds.size()); }
    int columns() const { return m_columns; }
    // Row from 0 to count() - 1; column from 0 to columns() - 1.
    QStringView text(int row) const { return slice(m_texts, m_textEnds, row); }
    QStringView upper(int row) const
    {
        return slice(m_upper, m_ownUpperEnds.empty() ? m_textEnds : m_ownUpperEnds, row);
    }
    QString column(int row, int column) const;

private:
    static QStringView slice(const QString& all, const std::vector<qsizetype>& ends, int row)
    {
        const qsizetype begin = row == 0 ? 0 : ends[size_t(row) - 1];
        return QStringView(all).mid(begin, ends[size_t(row)] - begin);
    }

    int m_columns = 0;
    QString m_texts;
    std::vector<qsizetype> m_textEnds;
    QString m_upper;
    // Empty unless upper case changed the length of some text (a "ß" becomes "SS"): the
    // upper-case texts then end elsewhere than the listed ones.
    std::vector<qsizetype> m_ownUpperEnds;
    QByteArray m_values;
    std::vector<qsizetype> m_valueEnds;
};

} // namespace kalmor
