#pragma once
// Gives a test its own program folder, profile folder and per-user settings store in a
// temporary folder, removed at the end of the scope.

#include <QTemporaryDir>

namespace kalmor::test {

class TestPlaces {
public:
    explicit TestPlaces(const QString& executableName = QStringLiteral("KALMOR"));
    ~TestPlaces();

    QString programFolder() const;
    QString profileFolder() const;
    QString path(const QString& relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
};

} // namespace kalmor::test
