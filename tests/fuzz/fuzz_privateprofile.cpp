// INI files (RURE.INI, ORACLE.INI, the aliases file) are written by hand and by other
// programs. The input is a file's bytes, then NUL, a section, NUL, a key, NUL, a value.
// Properties: reading any file never fails; every key listed for a section reads back;
// a write that reports success reads back as written (its value without surrounding
// blanks) and leaves the other keys of the section as they were; a write that reports
// failure leaves the file as it was.

#include "FuzzCheck.h"

#include "platform/Places.h"
#include "platform/PrivateProfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kalmor;

namespace {

const QString kFile = QStringLiteral("FUZZ.INI");
constexpr int kBuffer = 1 << 20;

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir folder;
    static const bool placed = (Places::setProfileFolder(folder.path()), true);
    (void)placed;

    const QList<QByteArray> parts = fuzz::bytes(data, size).split('\0');
    const QString path = Places::profileFilePath(kFile);
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(parts.value(0));
    }
    const QString section = QString::fromUtf8(parts.value(1));
    const QString key = QString::fromUtf8(parts.value(2));
    const QString value = QString::fromUtf8(parts.value(3));

    const QStringList keys = PrivateProfile::readKeys(kFile, section, kBuffer);
    QStringList before;
    for (const QString& listed : keys) {
        const QString read = PrivateProfile::readText(kFile, section, listed, QStringLiteral("\x01missing"), kBuffer);
        FUZZ_CHECK(read != QStringLiteral("\x01missing"));
        before << read;
    }

    const QByteArray original = fileBytes(path);
    if (!PrivateProfile::writeText(kFile, section, key, value)) {
        FUZZ_CHECK(fileBytes(path) == original);
        return 0;
    }
    FUZZ_CHECK(PrivateProfile::readText(kFile, section, key, QStringLiteral("\x01missing"), kBuffer)
               == value.trimmed());
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys[i].compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            continue;
        FUZZ_CHECK(PrivateProfile::readText(kFile, section, keys[i], QString(), kBuffer) == before[i]);
    }
    return 0;
}
