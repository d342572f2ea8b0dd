/*
 * Saves and loads the program's settings file. The "Connect" keys come from child widgets of the
 * connection dialog, which are found by object name; a widget that is missing is skipped. Two
 * "Debug" keys follow, and then each page saves or loads itself, in a fixed order of sections.
 * saveSettingsFile reads the existing file first so that keys it does not write survive.
 * loadSettingsFile refuses a non-blank file with no page section before touching anything, then
 * reads the file and calls settingsLoaded on pages whose section it held.
 */
#include "SettingsFile.h"

#include "settings/IniFile.h"
#include "settings/SettingsPage.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMetaObject>
#include <QWidget>

#include <algorithm>

namespace {

const QString Connect = QStringLiteral("Connect");
const QString Debug = QStringLiteral("Debug");
// Phone1 to Phone5 are always written, and at most these five are read back.
constexpr int ListedPhones = 5;
const char *const DefaultMasterKey = "7486";

QList<ISettingsPage *> inOrder(const QList<ISettingsPage *> &pages, const QStringList &order)
{
    // A page's rank is the position of its section in order, ignoring case; an unlisted section
    // ranks after every listed one.
    auto rank = [&](ISettingsPage *p) {
        const QString section = p->settingsSection();
        for (qsizetype i = 0; i < order.size(); ++i) {
            if (order[i].compare(section, Qt::CaseInsensitive) == 0)
                return i;
        }
        return order.size();
    };
    QList<ISettingsPage *> sorted;
    // Null pages are dropped here, so the callers never reach them.
    for (ISettingsPage *p : pages) {
        if (p)
            sorted.append(p);
    }
    // The sort is stable, so pages of equal rank keep the order they were given in. For example,
    // with the write order, pages [X, formKeys, formCommon] become formCommon (rank 0), formKeys
    // (3), X (14).
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](ISettingsPage *a, ISettingsPage *b) { return rank(a) < rank(b); });
    return sorted;
}

// Shows a text in a combo box: selects the item with that text if there is
// one, and an editable box shows the text itself in any case.
void showText(QComboBox *c, const QString &text)
{
    const int i = c->findText(text, Qt::MatchExactly);
    if (i >= 0)
        c->setCurrentIndex(i);
    if (c->isEditable())
        c->setEditText(text);
}

void writeConnect(IniFile &ini, QWidget *dlg)
{
    if (auto *mode = dlg->findChild<QComboBox *>(QStringLiteral("ConnectModeComboBox")))
        ini.setInt(Connect, QStringLiteral("ConnectMode"), mode->currentIndex());
    if (auto *ports = dlg->findChild<QComboBox *>(QStringLiteral("ComPorts")))
        ini.setValue(Connect, QStringLiteral("ComPort"), ports->currentText());
    if (auto *phones = dlg->findChild<QComboBox *>(QStringLiteral("Phones"))) {
        const int count = phones->count();
        // The loop runs to the larger of the item count and five, so stale numbers from a longer
        // earlier list are blanked. With 3 items, Phone1..Phone3 get the items and Phone4..Phone5
        // get empty text; with 7 items, Phone1..Phone7 are written.
        for (int n = 1; n <= std::max(count, ListedPhones); ++n)
            ini.setValue(Connect, QStringLiteral("Phone%1").arg(n),
                         n <= count ? phones->itemText(n - 1) : QString());
        // The number shown in the box is stored apart from the list.
        ini.setValue(Connect, QStringLiteral("Phone"), phones->currentText());
    }
    if (auto *key = dlg->findChild<QLineEdit *>(QStringLiteral("meMasterKey")))
        ini.setValue(Connect, QStringLiteral("MasterKey"), key->text());
}

void readConnect(const IniFile &ini, QWidget *dlg)
{
    if (auto *ports = dlg->findChild<QComboBox *>(QStringLiteral("ComPorts"))) {
        const QString port = ini.value(Connect, QStringLiteral("ComPort"));
        // An empty or missing ComPort leaves the port box as it is.
        if (!port.isEmpty())
            showText(ports, port);
    }
    if (auto *phones = dlg->findChild<QComboBox *>(QStringLiteral("Phones"))) {
        // Adding to an empty box selects the first item; the typed number
        // is "Phone", not the newest of the list.
        const int keptIndex = phones->currentIndex();
        const QString keptText = phones->currentText();
        // Reading stops at the first empty PhoneN, so a gap ends the list.
        for (int n = 1; n <= ListedPhones; ++n) {
            const QString phone = ini.value(Connect, QStringLiteral("Phone%1").arg(n));
            if (phone.isEmpty())
                break;
            phones->addItem(phone);
        }
        if (phones->isEditable() && phones->currentIndex() != keptIndex) {
            phones->setCurrentIndex(keptIndex);
            phones->setEditText(keptText);
        }
        const QString phone = ini.value(Connect, QStringLiteral("Phone"));
        if (!phone.isEmpty())
            showText(phones, phone);
    }
    if (auto *key = dlg->findChild<QLineEdit *>(QStringLiteral("meMasterKey")))
        key->setText(
            ini.value(Connect, QStringLiteral("MasterKey"), QString::fromLatin1(DefaultMasterKey)));
    if (auto *mode = dlg->findChild<QComboBox *>(QStringLiteral("ConnectModeComboBox"))) {
        // With the default of 0, a missing key selects the first mode.
        int index = ini.intValue(Connect, QStringLiteral("ConnectMode"), 0);
        // A mode list without a selection would connect neither way.
        if (index < 0 || index >= mode->count())
            index = 0;
        mode->setCurrentIndex(index);
    }
    // The slot is called only when the dialog's meta-object declares it. It runs directly, after
    // every field is filled, so it sees the loaded mode.
    if (dlg->metaObject()->indexOfMethod("applyConnectMode()") >= 0)
        QMetaObject::invokeMethod(dlg, "applyConnectMode", Qt::DirectConnection);
}

} // namespace

QStringList settingsWriteOrder()
{
    return {QStringLiteral("formCommon"),  QStringLiteral("FormEnNumber"),
            QStringLiteral("formGPRS"),    QStringLiteral("formKeys"),
            QStringLiteral("formHistory"), QStringLiteral("formFSettings"),
            QStringLiteral("formRadio"),   QStringLiteral("formShleif"),
            QStringLiteral("formRazd"),    QStringLiteral("Form6"),
            QStringLiteral("formWays"),    QStringLiteral("formATests"),
            QStringLiteral("formBibelot"), QStringLiteral("Form7")};
}

QStringList settingsReadOrder()
{
    // The read order differs from the write order: formFSettings and formBibelot come earlier, and
    // Form7 comes before Form6.
    return {QStringLiteral("formCommon"),  QStringLiteral("FormEnNumber"),
            QStringLiteral("formGPRS"),    QStringLiteral("formFSettings"),
            QStringLiteral("formBibelot"), QStringLiteral("formKeys"),
            QStringLiteral("formHistory"), QStringLiteral("formRadio"),
            QStringLiteral("formShleif"),  QStringLiteral("formRazd"),
            QStringLiteral("Form7"),       QStringLiteral("Form6"),
            QStringLiteral("formWays"),    QStringLiteral("formATests")};
}

void writeSettings(IniFile &ini, QWidget *connectDialog, const QList<ISettingsPage *> &pages)
{
    if (connectDialog)
        writeConnect(ini, connectDialog);
    // The options behind these keys are never offered.
    ini.setBool(Debug, QStringLiteral("Memo"), false);
    ini.setBool(Debug, QStringLiteral("Log"), false);
    // The Connect and Debug keys are written before any page.
    for (ISettingsPage *page : inOrder(pages, settingsWriteOrder()))
        page->saveSettings(ini);
}

void readSettings(const IniFile &ini, QWidget *connectDialog, const QList<ISettingsPage *> &pages)
{
    if (connectDialog)
        readConnect(ini, connectDialog);
    for (ISettingsPage *page : inOrder(pages, settingsReadOrder()))
        page->loadSettings(ini);
}

bool saveSettingsFile(const QString &path, QWidget *connectDialog,
                      const QList<ISettingsPage *> &pages, QString *error)
{
    IniFile ini;
    // Without the old contents the save would drop other programs' sections.
    if (!ini.load(path, error))
        return false;
    writeSettings(ini, connectDialog, pages);
    return ini.save(path, error);
}

namespace {

// Nothing in it but blanks (or no file at all).
bool blankFile(const QString &path)
{
    QFile f(path);
    // A missing or zero-length file counts as blank.
    if (!f.exists() || f.size() == 0)
        return true;
    // A settings file of any use is more than a screenful of blanks.
    if (f.size() > 4096 || !f.open(QIODevice::ReadOnly))
        return false;
    // A file of at most 4096 bytes that holds only whitespace is blank.
    return f.readAll().trimmed().isEmpty();
}

// Holds a section of at least one page.
bool hasPageSection(const IniFile &ini, const QList<ISettingsPage *> &pages)
{
    const QStringList sections = ini.sections();
    for (ISettingsPage *p : pages) {
        // Null pages and pages with an empty section name never count; names are compared ignoring
        // case.
        const QString section = p ? p->settingsSection() : QString();
        if (!section.isEmpty() && sections.contains(section, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

bool loadSettingsFile(const QString &path, QWidget *connectDialog,
                      const QList<ISettingsPage *> &pages, QString *error, bool *blank)
{
    IniFile ini;
    // A load failure returns false with the error that load gave, and no page is touched.
    if (!ini.load(path, error))
        return false;
    // Blankness is judged from the file's bytes, not from the parsed sections.
    const bool empty = blankFile(path);
    if (blank)
        *blank = empty;
    // Loading another file as missing keys would turn every page into factory
    // values, ready to be written to a live panel.
    if (!empty && !hasPageSection(ini, pages)) {
        if (error)
            *error = QStringLiteral("Файл %1 не является файлом настроек: в нём нет ни одного "
                                    "раздела страниц программы. Ничего не загружено.")
                         .arg(QDir::toNativeSeparators(path));
        return false;
    }
    readSettings(ini, connectDialog, pages);
    // settingsLoaded runs only after every page has loaded, and only for pages that load settings
    // and whose section is in the file.
    for (ISettingsPage *page : pages)
        if (page->loadsSettings() &&
            ini.sections().contains(page->settingsSection(), Qt::CaseInsensitive))
            page->settingsLoaded();
    return true;
}
