// Batch mode's register of sites: its options, the verbs that list and
// export what it holds, and the versions and operations the panel verbs
// store into the "--site" site.
#include "BatchMode.h"

#include "link/DevVelmar.h"
#include "link/PageRegistry.h"
#include "pages/comms/HistoryPage.h"
#include "settings/ConfigPaths.h"
#include "sites/SiteRegister.h"
#include "ui/ConnectDialog.h"
#include "ui/MainWindow.h"
#include "ui/PageBase.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

// Replaces every tab, LF or CR inside a field with a space before joining with tabs, so each
// record stays on one line with a fixed column count: fields "a\tb" and "c" become "a b\tc". The
// list is taken by value, so the caller's strings are untouched.
QString tsv(QStringList fields)
{
    for (QString &f : fields)
        for (QChar &c : f)
            if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                c = QLatin1Char(' ');
    return fields.join(QLatin1Char('\t'));
}

// Any mode other than the two modem kinds, unknown values included, is stored in a new site as
// "cable".
QString modeName(int mode)
{
    switch (mode) {
    case ConnectDialog::ModemV32:
        return QStringLiteral("v32");
    case ConnectDialog::ModemV110:
        return QStringLiteral("v110");
    default:
        return QStringLiteral("cable");
    }
}

// A settings file of this program holds at least one page's section.
bool holdsPages(const QByteArray &file)
{
    // Searches the raw bytes for a literal "[section]" header of any registered page. Pages with
    // an empty section name are skipped, so "[]" never counts. A match anywhere in the file
    // counts, even inside a value.
    for (const PageEntry &e : PageRegistry::all()) {
        const QByteArray head = "[" + e.sectionName().toLatin1() + "]";
        if (!e.sectionName().isEmpty() && file.contains(head))
            return true;
    }
    return false;
}

// The section whose "etO" key is read as the site's object number, both on import and after each
// read or write.
const char *kCommon = "formCommon";

// The history records read this session as the register keeps them: the
// panel's index, its time, and the record's decoded fields up to its
// checksum (what it delivered, and where, changes as the panel works).
QList<SiteEvent> sessionEvents(HistoryPage *history)
{
    // The session table honours the page's filter, so the filter is cleared to get every record
    // and then restored, leaving the page as the user set it.
    const EventFilter::Filter filter = history->filter();
    history->setFilter({});
    const QList<QStringList> table = history->sessionTable();
    history->setFilter(filter);
    QList<SiteEvent> events;
    // Starts at row 1, skipping the table's first row; a row whose first cell is not an integer is
    // dropped. Cells 2 to 9, eight fields, are joined with tabs into the stored message.
    for (qsizetype i = 1; i < table.size(); ++i) {
        const QStringList &row = table[i];
        bool ok = false;
        const int index = row.value(0).toInt(&ok);
        if (ok)
            events.append({index, row.value(1), row.mid(2, 8).join(QLatin1Char('\t'))});
    }
    return events;
}

} // namespace

// Options that consume the following argument; "--sites" takes none and is handled only by the
// parser.
QStringList BatchMode::sitesOptionsWithValue()
{
    return {QStringLiteral("--sites-db"),     QStringLiteral("--sites-passphrase-file"),
            QStringLiteral("--site"),         QStringLiteral("--site-versions"),
            QStringLiteral("--site-version"), QStringLiteral("--sites-import")};
}

// Same contract as the other option groups: nullopt for a name not handled here, false with a
// message on a bad value, true when recorded.
std::optional<bool> BatchMode::parseSitesOption(const QString &name, const QString &value,
                                                BatchOptions &options, QString *message)
{
    const auto error = [message](const QString &text) {
        if (message)
            *message = text;
        return false;
    };
    if (name == QLatin1String("--sites-db")) {
        options.sitesDb = value;
    } else if (name == QLatin1String("--sites-passphrase-file")) {
        options.sitesPassphraseFile = value;
    } else if (name == QLatin1String("--site")) {
        // A blank name is rejected, and the stored name is trimmed, so " Shop " and "Shop" name
        // the same site.
        if (value.trimmed().isEmpty())
            return error(QStringLiteral("--site: не указано название объекта"));
        options.site = value.trimmed();
    } else if (name == QLatin1String("--sites")) {
        options.steps.append(BatchStep{BatchStep::Sites, QString()});
    } else if (name == QLatin1String("--site-versions")) {
        options.steps.append({BatchStep::SiteVersions, value.trimmed()});
    } else if (name == QLatin1String("--site-version")) {
        // Only positive integers pass: "0", "-3" and "x" fail. The target file is not known yet;
        // it comes from the following "--save" in finishSitesOptions.
        bool ok = false;
        const int id = value.toInt(&ok);
        if (!ok || id < 1)
            return error(QStringLiteral("--site-version: номер версии (см. --site-versions)"));
        // The version number travels in the step's code field; the argument is filled in later
        // with the file path.
        options.steps.append({BatchStep::SiteVersion, QString(), id});
    } else if (name == QLatin1String("--sites-import")) {
        options.steps.append({BatchStep::SitesImport, value});
    } else {
        return std::nullopt;
    }
    return true;
}

// Must run after every option is parsed. Each SiteVersion step has to be followed directly by a
// Save step, and the pair is merged into one SiteVersionSave step carrying the Save's file:
// [SiteVersion 5, Save "a.ini"] becomes [SiteVersionSave 5 "a.ini"]. Removing the next element
// leaves index i on the merged step, which is no longer SiteVersion, so the loop continues
// correctly.
bool BatchMode::finishSitesOptions(BatchOptions &options, QString *message)
{
    QList<BatchStep> &steps = options.steps;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        if (steps[i].kind != BatchStep::SiteVersion)
            continue;
        if (i + 1 >= steps.size() || steps[i + 1].kind != BatchStep::Save) {
            if (message)
                *message = QStringLiteral("За --site-version ID должен идти --save FILE");
            return false;
        }
        steps[i].kind = BatchStep::SiteVersionSave;
        steps[i].argument = steps[i + 1].argument;
        steps.removeAt(i + 1);
    }
    return true;
}

QString BatchMode::sitesOptionsHelp()
{
    return QStringLiteral(
        "  --sites-db URL       реестр объектов: файл SQLite (по умолчанию sites.db в папке\n"
        "                       настроек) или postgresql://пользователь@сервер/база\n"
        "  --sites-passphrase-file FILE  пароль реестра (первая строка файла): нужен, чтобы\n"
        "                       сохранить версию с секретами в файл; первый заданный\n"
        "                       пароль становится паролем реестра\n"
        "  --site NAME          сохранять в объекте NAME реестра версии настроек после\n"
        "                       --read-all и --write-all и журнал операций (объект\n"
        "                       создаётся, если его нет)\n"
        "  --sites              список объектов: номер, название, номер объекта, IMEI, адрес\n"
        "  --site-versions NAME версии настроек объекта: номер версии, время, пользователь,\n"
        "                       операция, прошивка, число изменений\n"
        "  --site-version ID --save FILE  сохранить версию ID в файл настроек (без пароля\n"
        "                       реестра - без секретов)\n"
        "  --sites-import DIR   создать объекты из файлов настроек *.ini в папке DIR\n");
}

// Opens the register on first use and caches it for the rest of the run. Every failure is reported
// through fail() and returns nullptr without caching, so a later call tries again.
SiteRegister *TBatchRunner::siteRegister()
{
    if (m_register)
        return m_register.get();
    RegisterUrl url;
    QString error;
    // The address from "--sites-db" is resolved against the settings folder.
    if (!RegisterUrls::parse(m_options.sitesDb, configDir(), &url, &error)) {
        fail(error);
        return nullptr;
    }
    std::unique_ptr<SiteRegister> reg = SiteRegister::open(url, &error);
    if (!reg) {
        fail(error);
        return nullptr;
    }
    // The key of each page's secret controls, built from its section and control name, tells the
    // register which values count as secrets in stored versions.
    SettingsText::SecretKeys secrets;
    for (TPageBase *page : m_form->pages())
        for (const QString &control : page->secretControls())
            secrets.insert(SettingsText::secretKey(page->settingsSection(), control));
    reg->setSecretKeys(secrets);
    if (!m_options.sitesPassphraseFile.isEmpty()) {
        QFile f(m_options.sitesPassphraseFile);
        if (!f.open(QIODevice::ReadOnly)) {
            fail(QStringLiteral("Не удалось прочитать файл пароля %1: %2")
                     .arg(m_options.sitesPassphraseFile, f.errorString()));
            return nullptr;
        }
        // Only the first line, at most 4096 bytes, is the passphrase; trailing CR and LF are
        // stripped, so files with Windows line endings work too.
        QByteArray line = f.readLine(4096);
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (!reg->unlock(QString::fromUtf8(line), &error)) {
            fail(error);
            return nullptr;
        }
    }
    // The register is kept only after opening, key setup and any unlock have all succeeded.
    m_register = std::move(reg);
    return m_register.get();
}

bool TBatchRunner::sitesStep(const BatchStep &step)
{
    SiteRegister *reg = siteRegister();
    if (!reg)
        return false;
    QString error;
    switch (step.kind) {
    case BatchStep::Sites: {
        // An empty filter lists every site. Failure shows only as a non-empty error, since an
        // empty list is a valid result.
        const QList<Site> sites = reg->sites({}, &error);
        if (!error.isEmpty())
            return fail(error);
        for (const Site &s : sites)
            if (infoOut)
                infoOut(tsv({QString::number(s.id), s.name, s.objectNumber, s.imei, s.address}));
        return true;
    }
    case BatchStep::SiteVersions: {
        // nullopt with no error text means the site does not exist and gets its own message;
        // otherwise the register's error is shown.
        const std::optional<Site> site = reg->site(step.argument, &error);
        if (!site)
            return fail(error.isEmpty()
                            ? QStringLiteral("Объекта «%1» нет в реестре").arg(step.argument)
                            : error);
        for (const VersionInfo &v : reg->versions(site->id, &error))
            if (infoOut)
                infoOut(tsv({QString::number(v.id),
                             v.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                             v.osUser, v.operation, v.firmwareVersion,
                             QString::number(v.changes.size())}));
        // Lines already returned are printed before a late error is checked; the result is true,
        // or whatever fail() returns.
        return error.isEmpty() || fail(error);
    }
    case BatchStep::SiteVersionSave: {
        // Secrets go into the file only when the register is unlocked; otherwise the file is
        // written without them.
        const bool whole = reg->unlocked();
        const std::optional<QByteArray> file = reg->versionFile(step.code, whole, &error);
        if (!file)
            return fail(error);
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // or short write leaves any existing file intact.
        QSaveFile out(step.argument);
        if (!out.open(QIODevice::WriteOnly) || out.write(*file) != file->size() || !out.commit())
            return fail(QStringLiteral("Не удалось записать файл %1: %2")
                            .arg(step.argument, out.errorString()));
        const std::optional<VersionInfo> info = reg->version(step.code);
        // The note appears only when secrets were left out and this version actually had some,
        // marked as sealed or with secrets dropped.
        if (!whole && info && (info->sealed || info->secretsDropped))
            say(QStringLiteral("Версия %1 сохранена без секретов (мастер-ключ, коды, пароли): "
                               "для них нужен --sites-passphrase-file")
                    .arg(step.code));
        return true;
    }
    case BatchStep::SitesImport: {
        const QDir dir(step.argument);
        if (!dir.exists())
            return fail(QStringLiteral("Папка не найдена: %1").arg(step.argument));
        bool allOk = true;
        // Only regular *.ini files are read, sorted by name ignoring case, so the import order and
        // the output lines are stable.
        for (const QFileInfo &fi : dir.entryInfoList({QStringLiteral("*.ini")}, QDir::Files,
                                                     QDir::Name | QDir::IgnoreCase)) {
            QFile f(fi.filePath());
            // An unreadable file yields empty bytes and is then skipped as not being a settings
            // file.
            const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            const auto skip = [&](const QString &why) {
                allOk = false;
                say(QStringLiteral("%1: %2").arg(fi.fileName(), why));
            };
            if (!holdsPages(bytes)) {
                skip(QStringLiteral("не файл настроек панели, пропущен"));
                continue;
            }
            // The site is named after the file's complete base name ("north.a.ini" gives
            // "north.a"); an existing site of that name is never overwritten.
            if (reg->site(fi.completeBaseName())) {
                skip(QStringLiteral("объект «%1» уже есть в реестре, пропущен")
                         .arg(fi.completeBaseName()));
                continue;
            }
            Site site;
            site.name = fi.completeBaseName();
            site.objectNumber =
                SettingsText::value(bytes, QLatin1String(kCommon), QStringLiteral("etO")).trimmed();
            qint64 id = 0;
            // storeVersion and the output line read site.id after createSite has been given the
            // site, and the version is stored only when creation succeeded.
            if (reg->createSite(site, &error))
                id = reg->storeVersion(site.id, {bytes, QStringLiteral("импорт"), QString()},
                                       OperationInput{QStringLiteral("импорт"),
                                                      QStringLiteral("успешно"), fi.filePath()},
                                       &error);
            // id stays 0 when creation failed, so both failures skip the file with the register's
            // error. A site that was created but whose version failed stays in the register.
            if (id == 0) {
                skip(error);
                continue;
            }
            if (infoOut)
                infoOut(tsv(
                    {QString::number(site.id), site.name, site.objectNumber, QString::number(id)}));
        }
        // Skipped files do not stop the import or fail the step; they only set exit code 1.
        if (!allOk)
            m_exitCode = 1;
        return true;
    }
    default:
        return false;
    }
}

// Called after a panel step with that step's result. With no "--site" or no window it just passes
// the result through; a register failure turns even a successful step into a failure.
bool TBatchRunner::recordInSite(const BatchStep &step, bool ok)
{
    if (m_options.site.isEmpty() || !m_form)
        return ok;
    SiteRegister *reg = siteRegister();
    if (!reg)
        return false;
    QString error;
    std::optional<Site> site = reg->site(m_options.site, &error);
    // A lookup error stops the step; a missing site is created from this run's connection mode,
    // port and phone.
    if (!site) {
        if (!error.isEmpty())
            return fail(error);
        Site fresh;
        fresh.name = m_options.site;
        fresh.mode = modeName(m_options.mode);
        fresh.port = m_form->connectDialog()->portText();
        fresh.phone = m_options.phone;
        if (!reg->createSite(fresh, &error))
            return fail(error);
        say(QStringLiteral("Объект «%1» создан в реестре").arg(fresh.name));
        site = fresh;
    }
    // Everything said so far in the run becomes the failure reason; a successful step records only
    // the success word.
    const QString why = m_said.join(QLatin1Char(' '));
    const QString result = ok ? QStringLiteral("успешно") : why;
    const PanelIdentity &panel = m_form->device()->id;
    bool stored = true;
    switch (step.kind) {
    case BatchStep::Connect:
        // Identity is refreshed only after a successful connect, while the operation is logged
        // either way; a failed identity update skips the log and keeps its error text.
        if (ok)
            stored =
                reg->updateIdentity(site->id, panel.Imei, site->objectNumber, panel.FirmwareText,
                                    QString::number(panel.BoardKind), &error);
        stored = stored &&
                 reg->logOperation(site->id, {QStringLiteral("соединение"), result, step.argument},
                                   &error);
        break;
    case BatchStep::ReadAll:
    case BatchStep::WriteAll: {
        const bool write = step.kind == BatchStep::WriteAll;
        const QString operation = write ? QStringLiteral("запись") : QStringLiteral("чтение");
        QString details;
        // Details exist only for a write with verification, telling whether the read-back check
        // passed.
        if (write && m_options.verify)
            details = m_form->device()->writeVerified ? QStringLiteral("проверено чтением")
                                                      : QStringLiteral("проверка не прошла");
        // A failed read or write logs the operation without storing a version.
        if (!ok) {
            stored = reg->logOperation(site->id, {operation, result, details}, &error);
            break;
        }
        // The version is the window's current settings saved to a temporary file and read back;
        // QTemporaryDir deletes it when leaving this scope.
        QTemporaryDir tmp;
        const QString path = tmp.filePath(QStringLiteral("version.ini"));
        if (!tmp.isValid() || !m_form->saveSettingsTo(path, &error))
            return fail(QStringLiteral("Версия для реестра не сохранена: %1").arg(error));
        QFile f(path);
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        const qint64 id = reg->storeVersion(site->id, {bytes, operation, panel.FirmwareText},
                                            OperationInput{operation, result, details}, &error);
        stored = id > 0;
        if (stored) {
            // The object number is taken from the just-saved settings, so the site's identity
            // follows what the panel now holds.
            const QString number =
                SettingsText::value(bytes, QLatin1String(kCommon), QStringLiteral("etO")).trimmed();
            stored = reg->updateIdentity(site->id, panel.Imei, number, panel.FirmwareText,
                                         QString::number(panel.BoardKind), &error);
            say(QStringLiteral("Версия %1 сохранена в объекте «%2»").arg(id).arg(site->name));
            // Warns when the register has no passphrase yet, so the secrets of this version were
            // dropped.
            if (!reg->unlocked() && !reg->hasKey() && reg->version(id)->secretsDropped)
                say(QStringLiteral("У реестра нет пароля: секреты версии не сохранены "
                                   "(задайте --sites-passphrase-file)"));
        }
        break;
    }
    case BatchStep::ReadPage:
    case BatchStep::HistoryToFile: {
        auto *history = qobject_cast<HistoryPage *>(m_form->page(PageCode::History));
        // Only history reads are recorded: ReadPage steps for other pages, and windows without a
        // history page, store nothing and log nothing.
        if (!history || (step.kind == BatchStep::ReadPage && step.code != PageCode::History))
            break;
        int added = 0;
        if (ok) {
            // storeEvents returns the number of new records, or a negative value on failure. After
            // a failed step, added stays 0 and the log reads zero new records.
            added = reg->storeEvents(site->id, sessionEvents(history), &error);
            stored = added >= 0;
        }
        stored = stored && reg->logOperation(site->id,
                                             {QStringLiteral("чтение истории"), result,
                                              QStringLiteral("новых записей: %1").arg(added)},
                                             &error);
        if (stored && ok)
            say(QStringLiteral("В объекте «%1» новых записей истории: %2")
                    .arg(site->name)
                    .arg(added));
        break;
    }
    case BatchStep::Compare:
        // After a successful compare, exit code 3 means differences were found; a failed compare
        // records the collected messages.
        stored = reg->logOperation(
            site->id,
            {QStringLiteral("сравнение"),
             ok ? (m_exitCode == 3 ? QStringLiteral("есть различия") : QStringLiteral("совпадает"))
                : why},
            &error);
        break;
    default:
        break;
    }
    // A register failure is reported even when the panel step itself succeeded.
    if (!stored)
        return fail(QStringLiteral("Реестр объектов не сохранил результат: %1").arg(error));
    return ok;
}
