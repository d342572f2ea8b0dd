/*
 * Settings page for ten code rows, each with a four-digit code edit, six partition check boxes and
 * a duress box, plus the programming code. The PartitionsModel shared through the device says
 * which partitions may carry codes and which is the showcase. Its changed signal and the partition
 * clicks both lead to applyRowRules, which enables or disables the boxes. From FirstShowcaseBuild
 * on, a row holding the showcase partition may hold nothing else. collectRows builds the rows to
 * write, and showClash reports a clash with the programming code either as a message line or as a
 * non-modal box.
 */
#include "CodesPage.h"

#include "LimitedEdit.h"
#include "PartitionsModel.h"

#include "link/ControlKind.h"
#include "link/DevVelmar.h"
#include "link/FirmwareBuilds.h"
#include "link/OutArray.h"
#include "ui/Controls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

using namespace CodesCodec;
using Controls::make;
using Controls::marked;

namespace {

// The value passed to marked() for every check box on the page.
const QString kUnchecked = QStringLiteral("false");

// Creates a widget of type W under parent, with the object name the page's saved values use.
template <typename W> W *named(QWidget *parent, const QString &name)
{
    auto *w = new W(parent);
    w->setObjectName(name);
    return w;
}

// A four-digit code: only digits are typed, and whatever is set becomes
// four digits.
QLineEdit *codeEdit(QWidget *parent, const QString &name, const QString &mark, const QString &shown)
{
    // mark goes to marked() and shown is the starting text. The maximum length of 4 and the
    // fieldText rule keep the text at four digits.
    auto *e = marked(named<QLineEdit>(parent, name), mark);
    ControlKind::setKind(e, "mask");
    e->setMaxLength(4);
    e->setAlignment(Qt::AlignCenter);
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    limitEdit(e, fieldText);
    e->setText(shown);
    return e;
}

QLabel *header(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

} // namespace

CodesPage::CodesPage(QWidget *parent)
    : GenericSettingsPage(PageCode::Codes, parent)
{
    setWindowTitle(QStringLiteral("Ключи Touch Memory"));
    buildForm();
    // Until adaptToPanel supplies the panel's firmware build, the rules use the program's own
    // build.
    m_build = TDevVelmar::programBuild;
}

void CodesPage::buildForm()
{
    auto *page = new QVBoxLayout(this);
    // The group's title names the page: no heading above it.
    auto *group = new QGroupBox(QStringLiteral("Коды"), this);
    group->setObjectName(QStringLiteral("RzGroupBox1"));
    auto *grid = new QGridLayout(group);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(2);
    // Grid rows 0 and 1 hold the headers, and code r sits on row r + 2. Columns are 0 for the
    // number, 1 for the code, 2 to 7 for the partitions and 8 for duress; column 9 takes the spare
    // width.
    grid->addWidget(header(group, QStringLiteral("№")), 0, 0, 2, 1);
    grid->addWidget(header(group, QStringLiteral("Код")), 0, 1, 2, 1);
    grid->addWidget(header(group, QStringLiteral("Номера разделов")), 0, 2, 1, Partitions);
    for (int p = 0; p < Partitions; ++p)
        grid->addWidget(header(group, QString::number(p + 1)), 1, 2 + p);
    auto *duressHeader = header(group, QStringLiteral("Снятие под принуждением"));
    // Wide enough for the longer of the header's two wrapped lines.
    duressHeader->setMinimumWidth(
        duressHeader->fontMetrics().horizontalAdvance(QStringLiteral("под принуждением")) + 8);
    grid->addWidget(duressHeader, 0, 2 + Partitions, 2, 1);

    for (int r = 0; r < Rows; ++r) {
        const int n = r + 1;
        const int line = r + 2;
        lbNum[r] = named<QLabel>(group, QStringLiteral("lbNum%1").arg(n));
        lbNum[r]->setText(QString::number(n));
        lbNum[r]->setAlignment(Qt::AlignCenter);
        grid->addWidget(lbNum[r], line, 0);
        etCode[r] =
            codeEdit(group, QStringLiteral("etCode%1").arg(n), FreeCode, QStringLiteral("7486"));
        etCode[r]->setAccessibleName(QStringLiteral("Код %1").arg(n));
        lbNum[r]->setBuddy(etCode[r]);
        grid->addWidget(etCode[r], line, 1, Qt::AlignCenter);
        for (int p = 0; p < Partitions; ++p) {
            auto *box =
                marked(named<QCheckBox>(group, QStringLiteral("cbRazd%1%2").arg(n).arg(p + 1)),
                       kUnchecked);
            box->setAccessibleName(QStringLiteral("Код %1, раздел %2").arg(n).arg(p + 1));
            cbRazd[r][p] = box;
            grid->addWidget(box, line, 2 + p, Qt::AlignCenter);
            // Each partition click passes its row and partition index to partitionClicked.
            connect(box, &QCheckBox::clicked, this, [this, r, p] { partitionClicked(r, p); });
        }
        cbForce[r] =
            marked(named<QCheckBox>(group, QStringLiteral("cbForce%1").arg(n)), kUnchecked);
        cbForce[r]->setAccessibleName(QStringLiteral("Код %1, снятие под принуждением").arg(n));
        grid->addWidget(cbForce[r], line, 2 + Partitions, Qt::AlignCenter);
    }
    grid->setColumnStretch(3 + Partitions, 1);

    auto *programming = new QHBoxLayout;
    Label1 = make<QLabel>(this, "Label1", QStringLiteral("Код для программирования"));
    meMCode =
        codeEdit(this, QStringLiteral("meMCode"), QStringLiteral("5829"), QStringLiteral("5829"));
    Label1->setBuddy(meMCode);
    programming->addWidget(Label1);
    programming->addWidget(meMCode);
    programming->addStretch(1);

    page->addWidget(group);
    page->addLayout(programming);
    page->addWidget(Controls::note(
        this, "Label2", QStringLiteral("* 24-часовой раздел не имеет кода постановки/снятия.")));
    page->addWidget(Controls::note(
        this, "Label3",
        QStringLiteral("* код для программирования используется для изменения настроек с "
                       "клавиатуры.")));
    page->addWidget(Controls::note(
        this, "Label4", QStringLiteral("* коды используются для постановки/снятия с охраны.")));
    page->addStretch(1);
}

// ------------------------------------------------------------ other pages

void CodesPage::attachDevice(TDevVelmar *dev)
{
    // dev is used without a null check, so this must always be called with a device.
    m_dev = dev;
    setPartitions(dev->shared<PartitionsModel>());
    // The partitions page is made after this one: the rules again once all pages are there.
    QMetaObject::invokeMethod(
        this, [this] { applyRowRules(); }, Qt::QueuedConnection);
}

void CodesPage::setPartitions(PartitionsModel *model)
{
    // Setting the same model again does nothing. The old model's connections are cut so that it no
    // longer drives this page.
    if (m_partitions == model)
        return;
    if (m_partitions)
        disconnect(m_partitions, nullptr, this, nullptr);
    m_partitions = model;
    if (model)
        connect(model, &PartitionsModel::changed, this, &CodesPage::assignabilityChanged);
}

// ------------------------------------------------------------ rules

bool CodesPage::showcaseRule() const
{
    // Below FirstShowcaseBuild no showcase limits apply.
    return m_build >= FirstShowcaseBuild;
}

void CodesPage::partitionClicked(int r, int m)
{
    const PartitionsModel *model = m_partitions;
    // Only a click on a showcase partition, with the rule in force, changes the row's other boxes.
    if (!showcaseRule() || !model || !model->isShowcase(m))
        return;
    // A code of the showcase partition serves no other partition and is no
    // duress code.
    for (int p = 0; p < Partitions; ++p)
        if (p != m)
            cbRazd[r][p]->setChecked(false);
    // Duress is cleared only when the showcase box ends up checked. Unchecking it changes no other
    // box, and applyRowRules then enables the row again.
    if (cbRazd[r][m]->isChecked())
        cbForce[r]->setChecked(false);
    applyRowRules();
}

void CodesPage::assignabilityChanged(int p)
{
    const PartitionsModel *model = m_partitions;
    // p is only checked for range; every partition is then looked at again.
    if (p < 0 || p >= Partitions || !model)
        return;
    // A showcase moved away leaves its old partition 24-hour without a word
    // of its own: every partition is looked at again.
    for (int q = 0; q < Partitions; ++q)
        if (!model->assignable(q))
            for (int r = 0; r < Rows; ++r)
                cbRazd[r][q]->setChecked(false);
    applyRowRules();
}

void CodesPage::applyRowRules()
{
    const PartitionsModel *model = m_partitions;
    // Computed from the boxes as they are now, before any box is enabled or disabled.
    const QList<int> breaches = showcaseBreaches();
    for (int r = 0; r < Rows; ++r) {
        // A row that breaks the rule keeps every box: what it holds goes
        // back as it is until the installer clicks its showcase box.
        int showcase = -1;
        // A breaching row keeps showcase at -1, so all its boxes stay enabled. If several showcase
        // boxes are checked, the last one found wins.
        if (model && showcaseRule() && !breaches.contains(r))
            for (int p = 0; p < Partitions; ++p)
                if (model->isShowcase(p) && cbRazd[r][p]->isChecked())
                    showcase = p;
        for (int p = 0; p < Partitions; ++p) {
            // With no model, every partition counts as assignable. For example, a row holding only
            // showcase partition 3 leaves just box 3 enabled, with duress disabled.
            const bool assignable = !model || model->assignable(p);
            cbRazd[r][p]->setEnabled(assignable && (showcase < 0 || p == showcase));
        }
        cbForce[r]->setEnabled(showcase < 0);
    }
}

QList<int> CodesPage::showcaseBreaches() const
{
    QList<int> out;
    const PartitionsModel *model = m_partitions;
    if (!model || !showcaseRule())
        return out;
    for (int r = 0; r < Rows; ++r) {
        // Built from the checked state alone, whether the boxes are enabled or not.
        CodeRecord row;
        for (int p = 0; p < Partitions; ++p)
            if (cbRazd[r][p]->isChecked())
                row.mask |= 1u << p;
        row.duress = cbForce[r]->isChecked();
        for (int p = 0; p < Partitions; ++p)
            if (model->isShowcase(p) && breaksShowcase(row, p)) {
                out << r;
                break;
            }
    }
    return out;
}

void CodesPage::reportShowcaseBreaches()
{
    const QList<int> rows = showcaseBreaches();
    // Logs nothing without breaches or without a device. Row numbers are shown from 1.
    if (rows.isEmpty() || !m_dev)
        return;
    QStringList numbers;
    for (int r : rows)
        numbers << QString::number(r + 1);
    m_dev->log(QStringLiteral("Коды %1: раздел-витрина вместе с другими разделами или снятием под "
                              "принуждением; показаны и записываются как в панели")
                   .arg(numbers.join(QStringLiteral(", "))));
}

// ------------------------------------------------------------ rows

QList<CodeRecord> CodesPage::collectRows()
{
    QList<CodeRecord> rows;
    for (int r = 0; r < Rows; ++r) {
        unsigned mask = 0;
        for (int p = 0; p < Partitions; ++p) {
            QCheckBox *box = cbRazd[r][p];
            // Disabled boxes are unchecked as they are collected, so afterwards the page shows
            // exactly what gets written.
            if (!box->isEnabled())
                box->setChecked(false);
            else if (box->isChecked())
                mask |= 1u << p;
        }
        if (!cbForce[r]->isEnabled())
            cbForce[r]->setChecked(false);
        // collected turns a row with no partition into FreeCode with no duress.
        rows << collected(etCode[r]->text(), mask, cbForce[r]->isChecked());
    }
    return rows;
}

void CodesPage::showRow(int r, const CodeRecord &record)
{
    // Does not apply the rules itself; its callers call applyRowRules afterwards.
    etCode[r]->setText(record.code);
    for (int p = 0; p < Partitions; ++p)
        cbRazd[r][p]->setChecked(record.partition(p));
    cbForce[r]->setChecked(record.duress);
}

// ------------------------------------------------------------ the clash box

QString CodesPage::clashCaption()
{
    return QStringLiteral("Внимание! \"Коды\" не записаны.");
}

QString CodesPage::clashText()
{
    return QStringLiteral("Код для программирования совпадает с кодом постановки/снятия.\n"
                          "Измените код постановки/снятия или код для программирования\n"
                          "и перезапишите \"Коды\".");
}

bool CodesPage::showClash(const std::function<void()> &closed)
{
    // A run without a person (batch mode) takes messages as lines: the box
    // becomes one, and nobody has to close it.
    TOutArray *queue = m_dev ? m_dev->queue() : nullptr;
    // With a message sink, the clash becomes one line and false is returned, since there is no box
    // to wait for. Otherwise true is returned and closed runs when the box is finished.
    if (queue && queue->sinks().message) {
        queue->sinks().message(clashCaption() + QLatin1Char('\n') + clashText());
        return false;
    }
    auto *box = new QMessageBox(QMessageBox::Warning, clashCaption(), clashText(), QMessageBox::Ok,
                                window());
    box->setObjectName(QStringLiteral("msgCodesClash"));
    // The box deletes itself once closed, and open() does not block the caller.
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, box, [closed](int) { closed(); });
    box->open();
    return true;
}

// ------------------------------------------------------------ page services

void CodesPage::clearPage(int a, int b)
{
    // The base class clears the values first, then the rules are applied to the cleared boxes.
    GenericSettingsPage::clearPage(a, b);
    applyRowRules();
}

void CodesPage::defaults()
{
    GenericSettingsPage::defaults();
    // Mask 0x03 gives the first two rows partitions 1 and 2; the second row also gets duress.
    const unsigned first2 = 0x03;
    showRow(0, {QStringLiteral("7486"), first2, false});
    showRow(1, {QStringLiteral("2716"), first2, true});
    applyRowRules();
}

void CodesPage::adaptToPanel(const PanelIdentity &id)
{
    // Later rules use the panel's own build rather than the program's.
    m_build = id.FirmwareBuild;
    applyRowRules();
}

void CodesPage::activated()
{
    // Asks the model to check again, then applies the rules to the current state at once.
    if (m_partitions)
        m_partitions->requestCheck();
    applyRowRules();
}

void CodesPage::loadSettings(const IniFile &ini)
{
    GenericSettingsPage::loadSettings(ini);
    if (m_partitions)
        m_partitions->requestCheck();
    applyRowRules();
    // Breaches found after loading are logged and left as they are.
    reportShowcaseBreaches();
}

void CodesPage::auditValues(QHash<QString, QString> &values) const
{
    // A row without a partition is a free row: its code and duress are not
    // the panel's (the write sends the free code whatever they are).
    for (int n = 1; n <= CodesCodec::Rows; ++n) {
        bool used = false;
        // Partitions 1 to 6 are checked by name against the saved value "true". For example, when
        // no cbRazd3p value is "true", etCode3 and cbForce3 are removed.
        for (int p = 1; p <= 6; ++p)
            used = used || values.value(QStringLiteral("cbRazd%1%2").arg(n).arg(p)) ==
                               QLatin1String("true");
        if (!used) {
            values.remove(QStringLiteral("etCode%1").arg(n));
            values.remove(QStringLiteral("cbForce%1").arg(n));
        }
    }
}

QStringList CodesPage::secretControls() const
{
    // The programming code and the ten code edits are the controls that hold codes.
    QStringList names{QStringLiteral("meMCode")};
    for (int n = 1; n <= CodesCodec::Rows; ++n)
        names << QStringLiteral("etCode%1").arg(n);
    return names;
}
