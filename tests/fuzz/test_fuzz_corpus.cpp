// Every input kept in fuzz/corpus/<target>/ (among them each one that once
// found a fault) goes through its target's decoder and invariants on every
// test run, without libFuzzer. A broken invariant traps, as under the fuzzer.
#include "FuzzEntries.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

const FuzzEntry *entryOf(const QString &target)
{
    for (int i = 0; i < kFuzzEntryCount; ++i)
        if (target == QLatin1String(kFuzzEntries[i].name))
            return &kFuzzEntries[i];
    return nullptr;
}

QStringList corpusFolders()
{
    return QDir(QStringLiteral(FUZZ_CORPUS_DIR))
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestFuzzCorpus : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyFolderHasItsTarget();
    void replay_data();
    void replay();
};

void TestFuzzCorpus::everyFolderHasItsTarget()
{
    // A folder whose target was renamed would otherwise be skipped unseen.
    QVERIFY2(!corpusFolders().isEmpty(), FUZZ_CORPUS_DIR " holds no corpus");
    for (const QString &folder : corpusFolders())
        QVERIFY2(entryOf(folder), qPrintable(folder + " names no fuzz target"));
}

void TestFuzzCorpus::replay_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("path");
    for (const QString &folder : corpusFolders()) {
        const QDir dir(QStringLiteral(FUZZ_CORPUS_DIR) + QLatin1Char('/') + folder);
        for (const QString &file : dir.entryList(QDir::Files, QDir::Name))
            QTest::addRow("%s/%s", qPrintable(folder), qPrintable(file))
                << folder << dir.filePath(file);
    }
}

void TestFuzzCorpus::replay()
{
    QFETCH(QString, target);
    QFETCH(QString, path);
    const FuzzEntry *entry = entryOf(target);
    QVERIFY2(entry, qPrintable(target + " names no fuzz target"));
    QFile f(path);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray input = f.readAll();
    QCOMPARE(entry->run(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size())),
             0);
}

QTEST_GUILESS_MAIN(TestFuzzCorpus)
#include "test_fuzz_corpus.moc"
