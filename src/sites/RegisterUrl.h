#pragma once

#include <QString>

// Where a register of sites lives: a SQLite file (a path, "sqlite:PATH" or
// "sqlite:///PATH") or a PostgreSQL database
// ("postgresql://user@host[:port]/db", the host may be a socket folder, given
// percent-encoded or as "?host=/folder").
struct RegisterUrl
{
    enum class Engine { SQLite, PostgreSQL };
    Engine engine = Engine::SQLite;
    QString path; // SQLite
    QString user;
    QString password; // never shown: see display()
    QString host;
    int port = 0; // 0: the server's default
    QString database;

    // The address as the installer may see it: no password.
    QString display() const;
};

namespace RegisterUrls {
// "sites.db" in the configuration folder.
QString defaultPath(const QString &configDir);
// Empty text: the default file in configDir. False with *error for an address that names
// neither engine or lacks a part.
bool parse(const QString &text, const QString &configDir, RegisterUrl *url, QString *error);
} // namespace RegisterUrls
