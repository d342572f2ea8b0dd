#pragma once

#include "FirmwareImage.h"

#include <QString>
#include <QStringList>

#include <array>

// The installed images 1..3: "image1.fw" .. "image3.fw" of the firmware
// folder. The program carries none; a missing or malformed file leaves its
// image empty (a malformed one is named in errors()).
class ImageStore
{
public:
    static constexpr int Count = 3;
    static QString fileName(int id);
    // The "firmware" folder beside the program.
    static QString defaultFolder();
    // Where images are looked for when no folder is configured, in order:
    // beside the program, the configuration folder, the installed package's
    // data folder (/usr/share/velmar-config/firmware).
    static QStringList searchFolders();
    // The first of searchFolders() that holds an image, else the first that
    // exists, else defaultFolder().
    static QString findFolder();

    void load(const QString &folder);
    QString folder() const { return m_folder; }
    const FirmwareImage &image(int id) const;
    ImageVersion version(int id) const;
    bool has(int id) const { return !image(id).isEmpty(); }
    QStringList errors() const { return m_errors; }

private:
    QString m_folder;
    std::array<FirmwareImage, Count> m_images;
    QStringList m_errors;
};
