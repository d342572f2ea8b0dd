/*
 * Locates the folder of firmware image files and loads images 1..Count from it. The static helpers
 * build the file names and the ordered candidate folders, and findFolder chooses among them. load
 * clears all previous state, then reads each file that exists into m_images and collects a message
 * for each one that cannot be opened, is too large, or fails to parse. image, version and has read
 * from that array.
 */
#include "ImageStore.h"
#include "link/SystemErrors.h"

#include "link/Encodings.h"
#include "settings/ConfigPaths.h"

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// An image is under 300 KB; a much larger file is not one.
constexpr qint64 kMaxImageBytes = 4 * 1024 * 1024;
// A shared empty image, returned for ids outside 1..Count so that image() can always return a
// reference.
const FirmwareImage kNone;
} // namespace

QString ImageStore::fileName(int id)
{
    // For example, id 2 gives "image2.fw".
    return QStringLiteral("image%1.fw").arg(id);
}

QString ImageStore::defaultFolder()
{
    return programFolder() + QStringLiteral("firmware");
}

QStringList ImageStore::searchFolders()
{
    const QString firmware = QStringLiteral("firmware");
    QStringList folders{defaultFolder(), QDir(configDir()).filePath(firmware)};
    const QString data = installedDataDir(QCoreApplication::applicationDirPath());
    // The installed data folder is added only when one is known.
    if (!data.isEmpty())
        folders << QDir(data).filePath(firmware);
    // Keeps the first of any repeated folders, so the search order holds.
    folders.removeDuplicates();
    return folders;
}

QString ImageStore::findFolder()
{
    const QStringList folders = searchFolders();
    // Prefers any folder that holds at least one image file; failing that, any folder that exists.
    for (const QString &folder : folders)
        for (int id = 1; id <= Count; ++id)
            if (QFileInfo::exists(QDir(folder).filePath(fileName(id))))
                return folder;
    for (const QString &folder : folders)
        if (QFileInfo(folder).isDir())
            return folder;
    return defaultFolder();
}

void ImageStore::load(const QString &folder)
{
    m_folder = folder;
    m_errors.clear();
    for (int id = 1; id <= Count; ++id) {
        FirmwareImage &image = m_images[id - 1];
        // Resets first, so an image not found in this folder is empty rather than left over from
        // the previous one.
        image = FirmwareImage();
        QFile f(QDir(folder).filePath(fileName(id)));
        // A missing file is not an error.
        if (!f.exists())
            continue;
        QString error;
        if (!f.open(QIODevice::ReadOnly))
            error = SystemErrors::fileError(f.error(), f.errorString());
        else if (f.size() > kMaxImageBytes)
            error = QStringLiteral("слишком большой файл");
        else if (!readImageContainer(f.readAll(), image, &error))
            image = FirmwareImage();
        if (!error.isEmpty())
            m_errors << QStringLiteral("Образ прошивки %1 не принят: %2")
                            .arg(QDir::toNativeSeparators(f.fileName()), error);
    }
}

const FirmwareImage &ImageStore::image(int id) const
{
    // Out-of-range ids get kNone.
    return id >= 1 && id <= Count ? m_images[id - 1] : kNone;
}

ImageVersion ImageStore::version(int id) const
{
    return has(id) ? readImageVersion(image(id).verLine()) : ImageVersion();
}
