#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <optional>

// One scenario's outputs as kept in tests/golden/outputs/<scenario>.golden,
// Windows-1251 throughout (the commands as they crossed the line, the files
// byte for byte as saved; `iconv -f cp1251` shows it):
//
//   == exit 3
//   == stdout 120
//   <exactly 120 bytes: the program's standard output>
//   == commands 412
//   +v
//   ...
//   == file site.ini 5120
//   <exactly 5120 bytes>
//
// Byte and line counts let the output and a file hold anything, CR LF and
// lines that look like headers included.
namespace Golden {

struct SavedFile
{
    QString name; // relative to the program's settings folder, '/' between folders
    QByteArray bytes;
};

struct Output
{
    int exitCode = -1;
    QByteArray out;             // standard output, Windows-1251
    QList<QByteArray> commands; // each as it crossed the line, without its line end
    QList<SavedFile> files;     // by name
};

inline QByteArray cp1251(const QString &text)
{
    QStringEncoder enc("windows-1251");
    return enc.encode(text);
}

inline QByteArray encode(const Output &o)
{
    QByteArray b;
    b += "== exit " + QByteArray::number(o.exitCode) + '\n';
    b += "== stdout " + QByteArray::number(o.out.size()) + '\n' + o.out + '\n';
    b += "== commands " + QByteArray::number(o.commands.size()) + '\n';
    for (const QByteArray &c : o.commands)
        b += c + '\n';
    for (const SavedFile &f : o.files)
        b += "== file " + cp1251(f.name) + ' ' + QByteArray::number(f.bytes.size()) + '\n' +
             f.bytes + '\n';
    return b;
}

// An encoded output read back; none when it is out of shape.
inline std::optional<Output> decode(const QByteArray &encoded)
{
    qsizetype at = 0;
    const auto line = [&]() -> std::optional<QByteArray> {
        const qsizetype eol = encoded.indexOf('\n', at);
        if (eol < 0)
            return std::nullopt;
        const QByteArray text = encoded.mid(at, eol - at);
        at = eol + 1;
        return text;
    };
    // "== <word> [name ]<count>": the count, and the name between.
    const auto header = [&](const QByteArray &word,
                            QByteArray *name = nullptr) -> std::optional<qsizetype> {
        const auto text = line();
        const QByteArray head = "== " + word + ' ';
        if (!text || !text->startsWith(head))
            return std::nullopt;
        const qsizetype space = text->lastIndexOf(' ');
        bool ok = false;
        const qsizetype count = text->mid(space + 1).toLongLong(&ok);
        if (!ok || (count < 0 && word != "exit"))
            return std::nullopt;
        if (name)
            *name = text->mid(head.size(), space - head.size());
        return count;
    };
    // n bytes and the line end after them.
    const auto bytes = [&](qsizetype n) -> std::optional<QByteArray> {
        if (at + n >= encoded.size() || encoded.at(at + n) != '\n')
            return std::nullopt;
        const QByteArray b = encoded.mid(at, n);
        at += n + 1;
        return b;
    };
    Output o;
    const auto exitCode = header("exit");
    const auto outSize = exitCode ? header("stdout") : std::nullopt;
    const auto out = outSize ? bytes(*outSize) : std::nullopt;
    const auto commands = out ? header("commands") : std::nullopt;
    if (!commands)
        return std::nullopt;
    o.exitCode = int(*exitCode);
    o.out = *out;
    for (qsizetype i = 0; i < *commands; ++i) {
        const auto c = line();
        if (!c)
            return std::nullopt;
        o.commands.append(*c);
    }
    QStringDecoder names("windows-1251");
    while (at < encoded.size()) {
        QByteArray name;
        const auto size = header("file", &name);
        const auto file = size ? bytes(*size) : std::nullopt;
        if (!file)
            return std::nullopt;
        o.files.append({names.decode(name), *file});
    }
    return o;
}

// The settings file a scenario saved, as recorded.
inline std::optional<QByteArray> fileOf(const QByteArray &encoded, const QString &name)
{
    const auto o = decode(encoded);
    if (!o)
        return std::nullopt;
    for (const SavedFile &f : o->files)
        if (f.name == name)
            return f.bytes;
    return std::nullopt;
}

} // namespace Golden
