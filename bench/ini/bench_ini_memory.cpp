// Peak memory and time of loading the largest settings file accepted, cut
// into the smallest pieces: each kind loads in a child of its own, which
// reports how far its resident size rose above where it started.
#include "settings/IniFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// On Linux ru_maxrss is the peak resident size so far, in kilobytes, and it never goes down.
long maxRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        QByteArray unit;
    } kinds[] = {{"tiny sections [a] k=", "[a]\nk=\n"},
                 {"tiny sections, CR LF", "[a]\r\nk=\r\n"},
                 {"bare headers []", "[]\n"},
                 {"tiny keys k=", "k=\n"},
                 {"empty lines", "\n"}};
    int failures = 0;
    for (const auto &kind : kinds) {
        // Each kind overwrites the same file in turn.
        const QString path = dir.filePath(QStringLiteral("big.ini"));
        {
            QByteArray bytes;
            bytes.reserve(IniFile::MaxFileSize);
            // Keys count only inside a section.
            if (!kind.unit.startsWith('['))
                bytes += "[]\n";
            // Whole units are appended while the next one still fits, so the file never exceeds
            // MaxFileSize.
            while (bytes.size() + kind.unit.size() <= IniFile::MaxFileSize)
                bytes += kind.unit;
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                return 2;
        }
        const qint64 size = QFile(path).size();
        // Flushing before fork keeps any buffered output from being printed a second time by the
        // child.
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            const long before = maxRssKb();
            QElapsedTimer t;
            t.start();
            IniFile ini;
            QString error;
            const bool ok = ini.load(path, &error);
            const qint64 ms = t.elapsed();
            // The rise is measured from the child's own peak at its start, so the parent's earlier
            // allocations are mostly left out.
            const double peak = double(maxRssKb() - before) * 1024.0;
            std::printf("%-24s %5.1f MB file: %s in %lld ms, peak +%.0f MB (%.1f x the file)\n",
                        kind.name, double(size) / 1048576.0, ok ? "loaded" : "refused", ms,
                        peak / 1048576.0, peak / double(size));
            std::fflush(stdout);
            // _exit skips destructors, so the child's copy of the QTemporaryDir does not delete
            // the directory the parent still uses. The child passes only if the file loaded and
            // the peak stayed under ten times the file size.
            _exit(ok && peak < 10.0 * double(size) ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // A child that crashed, or exited with a non-zero status, counts as a failure.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
