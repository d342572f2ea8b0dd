/*
 * Builds the SMS page at run time from a template file. Each group becomes a titled section of
 * legend/edit pairs placed in one of the group boxes on the system or user tab, and edits are
 * numbered Value1, Value2 and on in template order. loadTemplate reads and checks the file; build
 * then replaces every section, sets the tab order and hides what the current firmware build lacks,
 * and groups() turns the edits back into template form for saveTemplate. The panel's own texts and
 * their owner sit behind a mutex for other threads. After a working template loads, the destructor
 * writes the page back to sms_new.txt unless a read-only device was attached.
 */
#include "SmsPage.h"
#include "link/SystemErrors.h"

#include "link/DevVelmar.h"
#include "link/Encodings.h"
#include "settings/ConfigPaths.h"
#include "ui/Controls.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSaveFile>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

using Controls::make;

namespace {

// Caps a group's per-column width so wide windows do not stretch the fields past 300 px.
constexpr int MaxFieldWidth = 300;
// Files over 1 MiB are refused before reading.
constexpr qint64 MaxTemplateSize = 1024 * 1024;

// A function-local static, so setStartTemplate works before any page exists and every page later
// sees it.
QString &startTemplate()
{
    static QString path;
    return path;
}

// Each tab's content scrolls when the groups exceed the page height.
QWidget *scrolled(QWidget *content)
{
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    return area;
}

// The digits of a legend ("Датчик 12" -> 12), or -1.
int legendNumber(const QString &legend)
{
    // Only the first run of digits counts: "Зона 3 из 8" gives 3.
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const auto m = digits.match(legend);
    return m.hasMatch() ? m.captured().toInt() : -1;
}

} // namespace

SmsPage::SmsPage(QWidget *parent, const QString &folder)
    : TPageBase(PageCode::Sms, parent)
    , m_folder(folder.isEmpty() ? configDir() : folder)
{
    // The build starts from TDevVelmar::programBuild until adaptToPanel passes the panel's
    // FirmwareBuild.
    m_build = TDevVelmar::programBuild;
    lbInfo = make<QLabel>(this, "lbInfo");
    lbInfo->setWordWrap(true);

    tabs = make<QTabWidget>(this, "PageControl1");
    auto *system = new QWidget;
    system->setObjectName(QStringLiteral("TabSystem"));
    auto *user = new QWidget;
    user->setObjectName(QStringLiteral("TabUser"));
    auto *systemLayout = new QVBoxLayout(system);
    auto *userLayout = new QVBoxLayout(user);
    // Each box name gets an empty hidden group box, "SystemBox" on the system tab and every other
    // on the user tab. applyBuild later shows only boxes with a visible group.
    for (const QString &name : SmsTemplate::boxes()) {
        QWidget *tab = name == QLatin1String("SystemBox") ? system : user;
        auto *box = new QGroupBox(tab);
        box->setObjectName(name);
        // The layout is created now because build adds sections through box->layout().
        new QVBoxLayout(box);
        box->hide();
        (tab == system ? systemLayout : userLayout)->addWidget(box);
        m_boxes.insert(name, box);
    }
    systemLayout->addStretch(1);
    userLayout->addStretch(1);
    tabs->addTab(scrolled(system), QStringLiteral("Системные SMS"));
    tabs->addTab(scrolled(user), QStringLiteral("Пользовательские SMS"));

    btnLoad = make<QPushButton>(this, "btnLoad", QStringLiteral("Загрузить SMS"));
    btnSave = make<QPushButton>(this, "btnSave", QStringLiteral("Сохранить SMS"));
    btnLatin = make<QPushButton>(this, "btnLatin", QStringLiteral("Перевести на латиницу"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnLoad);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnLatin);
    buttons->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbInfo);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);

    connect(btnLoad, &QPushButton::clicked, this, &SmsPage::loadClicked);
    connect(btnSave, &QPushButton::clicked, this, &SmsPage::saveClicked);
    connect(btnLatin, &QPushButton::clicked, this, &SmsPage::toLatin);

    // Sources are tried in order: the start template (not marked working, so never written back),
    // then sms_new.txt as the working template, else only an explanatory message.
    const QString working = QDir(m_folder).filePath(QLatin1String(WorkingFile));
    if (!startTemplate().isEmpty())
        loadTemplate(startTemplate(), false);
    else if (QFileInfo::exists(working))
        loadTemplate(working, true);
    else
        showInfo(QStringLiteral("Шаблон SMS не загружен: нет файла \"%1\" в папке %2. "
                                "Нажмите \"Загрузить SMS\" и выберите файл шаблона "
                                "(строки TITLE= и VALUE=).")
                     .arg(QLatin1String(WorkingFile), QDir::toNativeSeparators(m_folder)),
                 false);
}

SmsPage::~SmsPage()
{
    // Writes back only after a working template loaded and no read-only device turned it off.
    if (!m_writeBack)
        return;
    QString error;
    // Saves with the panel's texts kept. A destructor cannot report failure, so it only warns.
    if (!saveTemplate(QDir(m_folder).filePath(QLatin1String(WorkingFile)), &error, true))
        qWarning("%s", qPrintable(error));
}

void SmsPage::attachDevice(TDevVelmar *dev)
{
    // Only a read-only device changes anything here.
    if (dev && dev->readOnly)
        m_writeBack = false;
}

void SmsPage::setStartTemplate(const QString &path)
{
    startTemplate() = path;
}

QString SmsPage::infoText() const
{
    return lbInfo->text();
}

void SmsPage::showInfo(const QString &text, bool error)
{
    lbInfo->setText(text);
    // Errors show in red, and empty text hides the label.
    lbInfo->setStyleSheet(error ? QStringLiteral("color: rgb(255, 0, 0);") : QString());
    lbInfo->setVisible(!text.isEmpty());
}

QLineEdit *SmsPage::edit(int n) const
{
    // Numbers are 1-based; out of range, such as edit(0), gives nullptr.
    return n >= 1 && n <= m_edits.size() ? m_edits[n - 1] : nullptr;
}

QLabel *SmsPage::legend(int n) const
{
    return n >= 1 && n <= m_legends.size() ? m_legends[n - 1] : nullptr;
}

bool SmsPage::loadTemplate(const QString &path, bool working)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile f(path);
    // Every early return before build leaves the current page untouched.
    if (!f.open(QIODevice::ReadOnly)) {
        showInfo(QStringLiteral("Не удалось открыть шаблон SMS %1: %2")
                     .arg(shown, SystemErrors::fileError(f.error(), f.errorString())),
                 true);
        return false;
    }
    if (f.size() > MaxTemplateSize) {
        showInfo(QStringLiteral("Шаблон SMS %1 слишком велик.").arg(shown), true);
        return false;
    }
    const SmsTemplate::Parsed parsed = SmsTemplate::parse(SmsTemplate::decodeFile(f.readAll()));
    // With no groups, the parser's error and line are shown when it gave one, otherwise a generic
    // message.
    if (parsed.groups.isEmpty()) {
        showInfo(parsed.error.isEmpty()
                     ? QStringLiteral("В шаблоне SMS %1 нет ни одной группы (строк TITLE=); "
                                      "страница не изменена.")
                           .arg(shown)
                     : QStringLiteral("Шаблон SMS %1, строка %2: %3; страница не изменена.")
                           .arg(shown)
                           .arg(parsed.errorLine)
                           .arg(parsed.error),
                 true);
        return false;
    }
    // Texts of another template are given, not the panel's.
    setPanelTexts(working ? parsed.panelTexts : QMap<int, QString>{}, parsed.panelId);
    // The tabs are hidden while many widgets are inserted, so they are not laid out and painted
    // one by one.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    tabs->hide();
    build(parsed.groups);
    tabs->show();
    QApplication::restoreOverrideCursor();
    // The file becomes the write-back target only after a build has succeeded.
    if (working)
        m_writeBack = true;
    // A parse error after some groups leaves the groups read so far on the page, yet the call
    // returns false.
    if (!parsed.error.isEmpty()) {
        showInfo(QStringLiteral("Шаблон SMS %1, строка %2: %3; прочитано до этой строки.")
                     .arg(shown)
                     .arg(parsed.errorLine)
                     .arg(parsed.error),
                 true);
        return false;
    }
    showInfo(QString(), false);
    return true;
}

void SmsPage::destroyBuilt()
{
    // Deleting a section deletes its labels and edits, so the pointer lists must be cleared with
    // it.
    for (Built &b : m_built)
        delete b.section;
    m_built.clear();
    m_edits.clear();
    m_legends.clear();
    m_minBuilds.clear();
}

void SmsPage::build(const QList<SmsTemplate::Group> &groups)
{
    destroyBuilt();
    // Accepts any text without '|' or control characters.
    static const QRegularExpression noBar(QStringLiteral("[^|\\x00-\\x1F]*"));
    for (const SmsTemplate::Group &g : groups) {
        QGroupBox *box = m_boxes.value(g.box);
        // The group is copied with its fields emptied and refilled in step with b.fields, so
        // group.fields[k] belongs to m_edits[b.fields[k]], which groups() relies on.
        Built b{g, new QWidget(box), {}};
        b.group.fields.clear();
        auto *v = new QVBoxLayout(b.section);
        v->setContentsMargins(0, 0, 0, 0);
        auto *title = new QLabel(g.caption, b.section);
        QFont bold = title->font();
        bold.setBold(true);
        bold.setPointSize(12);
        title->setFont(bold);
        title->setAlignment(Qt::AlignCenter);
        v->addWidget(title);
        auto *grid = new QGridLayout;
        grid->setVerticalSpacing(6);
        v->addLayout(grid);
        for (int i = 0; i < g.fields.size(); ++i) {
            const SmsTemplate::Field &f = g.fields[i];
            // Numbering runs across groups: three fields in the first group give Value1 to Value3,
            // and the next group starts at Value4.
            const int n = int(m_edits.size()) + 1;
            auto *l = new QLabel(f.legend, b.section);
            l->setObjectName(QStringLiteral("Legend%1").arg(n));
            l->setAlignment((f.align == u'l' ? Qt::AlignLeft : Qt::AlignHCenter) |
                            Qt::AlignVCenter);
            auto *e = new QLineEdit(f.text, b.section);
            e->setObjectName(QStringLiteral("Value%1").arg(n));
            e->setReadOnly(f.readOnly);
            e->setValidator(new QRegularExpressionValidator(noBar, e));
            e->setProperty("smsNumber", f.number);
            e->setProperty("smsAlign", QString(f.align));
            l->setBuddy(e);
            // Field i sits in row i / columns, its legend at column 2 * (i % columns) and its edit
            // beside it. With 2 columns, i = 3 goes to row 1, columns 2 and 3.
            grid->addWidget(l, i / g.columns, 2 * (i % g.columns));
            grid->addWidget(e, i / g.columns, 2 * (i % g.columns) + 1);
            m_edits << e;
            m_legends << l;
            m_minBuilds << f.minBuild;
            b.fields << n - 1;
            b.group.fields << f;
        }
        // The stretch after the last pair keeps the fields packed to the left.
        grid->setColumnStretch(2 * g.columns, 1);
        box->layout()->addWidget(b.section);
        m_built << b;
    }
    // Tab order by the number in each legend, box by box.
    for (const QString &name : SmsTemplate::boxes()) {
        QList<int> order;
        for (const Built &b : m_built)
            if (b.group.box == name)
                order += b.fields;
        // The key is the legend's number minus one, or the field's own index when the legend has
        // no digits, and the stable sort keeps ties in template order. Legends "Датчик 3", "Датчик
        // 1" and "Итог" at indexes 0, 1 and 2 give keys 2, 0 and 2, so the order is 1, 0, 2.
        std::stable_sort(order.begin(), order.end(), [this](int a, int c) {
            const int na = legendNumber(m_legends[a]->text());
            const int nc = legendNumber(m_legends[c]->text());
            return (na < 0 ? a : na - 1) < (nc < 0 ? c : nc - 1);
        });
        for (int i = 1; i < order.size(); ++i)
            setTabOrder(m_edits[order[i - 1]], m_edits[order[i]]);
    }
    // New sections start visible, so the current build is applied after each rebuild.
    applyBuild(m_build);
    layoutFields();
}

void SmsPage::applyBuild(int build)
{
    m_build = build;
    // A minBuild of zero or less means no requirement. At build 120, minBuild 130 hides the item
    // and 0 shows it.
    const auto shown = [build](int minBuild) { return minBuild <= 0 || minBuild <= build; };
    for (const Built &b : m_built) {
        b.section->setVisible(shown(b.group.minBuild));
        for (int i : b.fields) {
            m_edits[i]->setVisible(shown(m_minBuilds[i]));
            m_legends[i]->setVisible(shown(m_minBuilds[i]));
        }
    }
    // A box is visible while at least one of its groups is; field visibility is not considered.
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        bool any = false;
        for (const Built &b : m_built)
            any = any || (b.group.box == it.key() && shown(b.group.minBuild));
        it.value()->setVisible(any);
    }
}

void SmsPage::layoutFields()
{
    // The groups fill the tabs; their own widths are not settled yet while
    // the page is being resized.
    const int groupWidth = qMax(tabs->width() - 60, 200);
    for (const Built &b : m_built) {
        const int width = qMin(groupWidth / b.group.columns, MaxFieldWidth);
        for (int i : b.fields) {
            m_legends[i]->setFixedWidth(width / 2 - 6);
            m_edits[i]->setFixedWidth(width / 2 - 6);
        }
    }
}

void SmsPage::resizeEvent(QResizeEvent *event)
{
    TPageBase::resizeEvent(event);
    // Widths depend on the tab width, so they are recomputed whenever that can change.
    layoutFields();
}

void SmsPage::showEvent(QShowEvent *event)
{
    TPageBase::showEvent(event);
    layoutFields();
}

QList<SmsTemplate::Group> SmsPage::groups() const
{
    QList<SmsTemplate::Group> out;
    for (const Built &b : m_built) {
        SmsTemplate::Group g = b.group;
        // Relies on group.fields and b.fields being in step, as build lays them out.
        for (int k = 0; k < b.fields.size(); ++k)
            g.fields[k].text = m_edits[b.fields[k]]->text();
        out << g;
    }
    return out;
}

QMap<int, QString> SmsPage::panelTexts() const
{
    // The panel texts are read from other threads, hence the lock.
    QMutexLocker lock(&m_panelMutex);
    return m_panelTexts;
}

QString SmsPage::panelTextsOwner() const
{
    QMutexLocker lock(&m_panelMutex);
    return m_panelTextsOwner;
}

void SmsPage::setPanelTexts(const QMap<int, QString> &texts, const QString &owner)
{
    QMutexLocker lock(&m_panelMutex);
    m_panelTexts = texts;
    m_panelTextsOwner = owner;
}

bool SmsPage::saveTemplate(const QString &path, QString *error, bool withPanelTexts) const
{
    const QList<SmsTemplate::Group> shown = groups();
    QMap<int, QString> kept;
    // A panel text is kept only while its field still shows it exactly as shownText renders it, so
    // an edited field drops the panel's form.
    if (withPanelTexts) {
        const QMap<int, QString> panel = panelTexts();
        for (const SmsTemplate::Group &g : shown)
            for (const SmsTemplate::Field &field : g.fields)
                if (panel.contains(field.number) &&
                    SmsTemplate::shownText(panel[field.number]) == field.text)
                    kept.insert(field.number, panel[field.number]);
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves the old file intact.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(SmsTemplate::encodeFile(SmsTemplate::save(shown, kept, panelTextsOwner()))) < 0 ||
        !f.commit()) {
        if (error)
            *error = QStringLiteral("Не удалось сохранить шаблон SMS %1: %2")
                         .arg(QDir::toNativeSeparators(path),
                              SystemErrors::fileError(f.error(), f.errorString()));
        return false;
    }
    return true;
}

void SmsPage::toLatin()
{
    // Every edit is converted, read-only and hidden ones included.
    for (QLineEdit *e : m_edits)
        e->setText(Transliterate(e->text()));
}

void SmsPage::loadClicked()
{
    auto *dialog = new QFileDialog(this, QStringLiteral("Загрузить SMS"), m_folder,
                                   QStringLiteral("Текстовые файлы (*.txt)"));
    // The dialog is non-modal and deletes itself on close; the choice arrives through
    // fileSelected.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    connect(dialog, &QFileDialog::fileSelected, this,
            [this](const QString &path) { loadTemplate(path, true); });
    dialog->open();
}

void SmsPage::saveClicked()
{
    auto *dialog = new QFileDialog(this, QStringLiteral("Сохранить SMS"), m_folder,
                                   QStringLiteral("Текстовые файлы (*.txt)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets .txt.
    dialog->setDefaultSuffix(QStringLiteral("txt"));
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &path) {
        QString error;
        if (saveTemplate(path, &error))
            showInfo(QString(), false);
        else
            showInfo(error, true);
    });
    dialog->open();
}

void SmsPage::clearPage(int, int)
{
    // A text the read does not ask for (another build's) is the template's
    // own: emptied, it would be lost from "sms_new.txt" at exit.
    QList<std::pair<QLineEdit *, QString>> kept;
    // Texts needing a higher build than the current one are saved here and restored after the
    // clear.
    for (const Slot &s : walk())
        if (s.minBuild > 0 && s.minBuild > m_build)
            if (auto *e = findChild<QLineEdit *>(s.edit))
                kept.append({e, e->text()});
    clearControls(this, true);
    for (const auto &[edit, text] : kept)
        edit->setText(text);
    // The owner is cleared too, by the default argument.
    setPanelTexts({});
}

void SmsPage::resetMarks()
{
    clearControls(this, false);
}

void SmsPage::defaults()
{
    const QString path = QDir(m_folder).filePath(QLatin1String(DefaultFile));
    if (!QFileInfo::exists(path)) {
        showInfo(QStringLiteral("Нет шаблона SMS по умолчанию \"%1\" в папке %2; "
                                "страница не изменена.")
                     .arg(QLatin1String(DefaultFile), QDir::toNativeSeparators(m_folder)),
                 true);
        return;
    }
    // The default file becomes the working template only if the page was already writing back, so
    // defaults never start write-back on their own.
    loadTemplate(path, m_writeBack);
}

void SmsPage::adaptToPanel(const PanelIdentity &id)
{
    // Hidden while many sections change visibility, as in loadTemplate.
    tabs->hide();
    applyBuild(id.FirmwareBuild);
    tabs->show();
}

QList<QObject *> SmsPage::lockedControls() const
{
    return {btnLoad, btnSave, btnLatin};
}
