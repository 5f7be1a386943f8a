// The allocator policy must reach the C library: a block of a few megabytes comes from the
// heap (not a mapping of its own) and stays with the process once freed, until the pages
// are handed back on request.
#include "platform/FreedMemory.h"

#include <QTest>

#include <cstdlib>
#include <cstring>

#ifdef __GLIBC__
#include <malloc.h>
#endif

class tst_FreedMemory : public QObject {
    Q_OBJECT
private slots:
    void freedMemoryIsKeptThenReturned()
    {
#if !defined(__GLIBC__)
        QSKIP("the policy applies to glibc only");
#elif defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer's allocator replaces glibc's");
#else
        kalmor::keepFreedMemoryForReuse();
        constexpr size_t kBlock = 4 * 1024 * 1024;   // far above glibc's default 128 KB mapping threshold
        const struct mallinfo2 before = mallinfo2();
        char* block = static_cast<char*>(std::malloc(kBlock));
        QVERIFY(block);
        std::memset(block, 1, kBlock);
        const struct mallinfo2 held = mallinfo2();
        QCOMPARE(held.hblks, before.hblks);   // taken from the heap, not mapped apart
        std::free(block);
        const struct mallinfo2 freed = mallinfo2();
        QVERIFY2(freed.arena >= held.arena, "the freed block went back to the system at once");
        QVERIFY(freed.fordblks >= kBlock);

        kalmor::returnFreedMemory();
        const struct mallinfo2 returned = mallinfo2();
        // Trimming shrinks the heap's top or releases its wholly free pages; either way
        // the free bytes that stay resident drop below the block just freed.
        QVERIFY2(returned.arena < freed.arena || returned.keepcost < kBlock,
                 "the free pages were not handed back");
#endif
    }
};

QTEST_APPLESS_MAIN(tst_FreedMemory)
#include "tst_FreedMemory.moc"
