// The password hash: the published PBKDF2-HMAC-SHA256 vectors and hashes kept by earlier
// releases must come out unchanged, or every stored password stops verifying.

#include "db/PasswordHash.h"

#include <QtTest>

using namespace kalmor;

class TestPasswordHash : public QObject {
    Q_OBJECT

private slots:
    // Each row pins one derived key, written as lowercase hex because knownKeys compares the hex
    // of the result; any change to any of these keys means passwords stored earlier stop
    // verifying.
    void knownKeys_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("salt");
        QTest::addColumn<int>("iterations");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("one iteration") << "password" << QByteArray("salt") << 1
            << QByteArray("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
        QTest::newRow("4096 iterations") << "password" << QByteArray("salt") << 4096
            << QByteArray("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
        // Accents are hashed as UTF-8, as the earlier releases hashed them.
        QTest::newRow("accented password, binary salt") << QStringLiteral("Senhã€")
            << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f") << 1000
            << QByteArray("b9704d0390763c675f115c44bf7e87990d63fc20260d9b6a0570b9f127de5a7e");
        // Keys longer than a SHA-256 block are hashed first; empty salts are allowed.
        QTest::newRow("password of 120 bytes, no salt") << QStringLiteral("Ção-").repeated(20) << QByteArray() << 3
            << QByteArray("22e68d70953a8ae7586a018f2716692a5fba36724bf830ec6999c765057db1ed");
        // The letter x is one byte in UTF-8, so this password exactly fills a 64-byte SHA-256
        // block and is used as the key without being hashed first.
        QTest::newRow("password of one block") << QString(64, u'x') << QByteArray("salt") << 2
            << QByteArray("dd8fa7b308feaa9333ea55e991da1d5c56a362ad7223189930e314c831c53427");
        // One byte more than a block: this password must be hashed down to 32 bytes before use, so
        // this row and the one above test both sides of that limit.
        QTest::newRow("password one byte past a block") << QString(65, u'x') << QByteArray("salt") << 2
            << QByteArray("b5a1700563b197a9ddfcdd1e02aa3bb0882203a3246ba1811de32290e7df8f7a");
        QTest::newRow("empty password") << QString() << QByteArray("salt") << 2
            << QByteArray("62384466264daadc4144018c6bd864648272b34da8980d31521ffcce92ae003b");
        // Zero iterations must give an empty key, not the salt and not the result of a single
        // round.
        QTest::newRow("no iterations") << "password" << QByteArray("salt") << 0 << QByteArray();
    }
    void knownKeys()
    {
        QFETCH(QString, password);
        QFETCH(QByteArray, salt);
        QFETCH(int, iterations);
        QFETCH(QByteArray, key);
        // Comparing in hex keeps the expected keys readable in the rows, and a mismatch prints as
        // text.
        QCOMPARE(db::passwordHash(password, salt, iterations).toHex(), key);
    }

    void comparison_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("equal") << QByteArray("abcd") << QByteArray("abcd") << true;
        QTest::newRow("last byte differs") << QByteArray("abcd") << QByteArray("abce") << false;
        QTest::newRow("prefix") << QByteArray("abc") << QByteArray("abcd") << false;
        // Two empty hashes count as different, so an empty stored hash can never match an empty
        // computed one.
        QTest::newRow("both empty") << QByteArray() << QByteArray() << false;
    }
    void comparison()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, same);
        QCOMPARE(db::sameHash(a, b), same);
    }

    // The salt must have the declared length, and two calls must differ, or users with equal
    // passwords would get equal hashes.
    void saltsDiffer()
    {
        const QByteArray first = db::newSalt();
        QCOMPARE(first.size(), db::kPasswordSaltBytes);
        QVERIFY(first != db::newSalt());
    }
};

QTEST_GUILESS_MAIN(TestPasswordHash)
#include "tst_passwordhash.moc"
