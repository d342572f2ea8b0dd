#include "page_fixture.h"

#include "link/ControlKind.h"
#include "settings/IniFile.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The object name becomes the key the rules save under; a null mark leaves the control with no
// default mark.
template <typename T> T *named(QWidget *parent, const char *name, const char *mark = nullptr)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    if (mark)
        ControlKind::setDefaultMark(w, QString::fromUtf8(mark));
    return w;
}

} // namespace

FixturePage::FixturePage(const QString &section, PageFamily family, bool captions,
                         QStringList *calls)
    : m_section(section)
    , m_family(family)
    , m_captions(captions)
    , m_calls(calls)
{
    setObjectName(section);
    new QLineEdit(this); // unnamed: not a setting
    etO = named<QLineEdit>(this, "etO", "0050");
    meTO1 = named<QLineEdit>(this, "meTO1", "15");
    // The "mask" kind makes the rules treat meTO1 as a masked edit, unlike the plain etO.
    ControlKind::setKind(meTO1, "mask");
    seDelay = named<QSpinBox>(this, "seDelay", "10");
    // With a range of 0..255, loading 99999 clamps to 255.
    seDelay->setRange(0, 255);
    cbSyr = named<QCheckBox>(this, "cbSyr", "true");
    auto *modes = named<QGroupBox>(this, "gbModes");
    // Both radios share gbModes, so Qt treats them as one exclusive group.
    rbAuto = named<QRadioButton>(modes, "rbAuto", "true");
    rbManual = named<QRadioButton>(modes, "rbManual", "false");
    // The rules single out radios in a group box with this name: on Incl pages a missing key
    // unchecks rbShowcase1 despite its true mark.
    auto *showcase = named<QGroupBox>(this, "ShowcaseGroupBox");
    rbShowcase1 = named<QRadioButton>(showcase, "rbShowcase1", "true");
    cbType = named<QComboBox>(this, "cbType", "0");
    cbType->addItems(
        {QStringLiteral("Входная"), QStringLiteral("Проходная"), QStringLiteral("Круглосуточная")});
    cbLock = named<QComboBox>(this, "cbLock", "0");
    // An extCombo is ignored on Incl pages and loaded on Form pages.
    ControlKind::setKind(cbLock, "extCombo");
    cbLock->addItems({QStringLiteral("1 мин"), QStringLiteral("5 мин"), QStringLiteral("10 мин")});
    // btnAdd1 has no mark; only the captions flag decides whether a load resets its caption.
    btnAdd1 = named<QPushButton>(this, "btnAdd1");
    btnAdd1->setText(QStringLiteral("Добавить"));
    lbRadioId = named<QLabel>(this, "lbRadioId");
    // The extLabel kind is what makes a label a setting at all; unlike lbPlain, it is saved on
    // Incl pages.
    ControlKind::setKind(lbRadioId, "extLabel");
    lbRadioId->setText(QStringLiteral("0000"));
    named<QLabel>(this, "lbPlain")->setText(QStringLiteral("a plain label is no setting"));
    // etNested sits two group boxes deep, which checks that the rules search depth-first.
    etNested = named<QLineEdit>(named<QGroupBox>(modes, "gbInner"), "etNested", "abc");
}

void FixturePage::saveSettings(IniFile &ini)
{
    // The call list is optional; with the default null nothing is recorded.
    if (m_calls)
        m_calls->append(QStringLiteral("save ") + m_section);
    ISettingsPage::saveSettings(ini);
}

void FixturePage::loadSettings(const IniFile &ini)
{
    if (m_calls)
        m_calls->append(QStringLiteral("load ") + m_section);
    ISettingsPage::loadSettings(ini);
}

void FixturePage::makeDirty()
{
    etO->setText(QStringLiteral("dirty"));
    meTO1->setText(QStringLiteral("99"));
    seDelay->setValue(77);
    cbSyr->setChecked(true);
    rbManual->setChecked(true); // rbAuto's mark is true
    // rbShowcase1's mark is true, so this only counts as dirty for the Incl rule that unchecks it.
    rbShowcase1->setChecked(true);
    cbType->setCurrentIndex(2);
    cbLock->setCurrentIndex(2);
    btnAdd1->setText(QStringLiteral("Удалить"));
    lbRadioId->setText(QStringLiteral("1234"));
    etNested->setText(QStringLiteral("dirty"));
}

QString FixturePage::state(const QString &name) const
{
    // findChild searches recursively, so etNested is found too; an unknown name returns a marker
    // text that makes the comparison fail visibly.
    QWidget *w = findChild<QWidget *>(name);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *s = qobject_cast<QSpinBox *>(w))
        return QString::number(s->value());
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->isCheckable() ? QString::number(int(b->isChecked())) : b->text();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return QString::number(c->currentIndex());
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    return QStringLiteral("<no control %1>").arg(name);
}

FixtureConnectDialog::FixtureConnectDialog(QWidget *parent)
    : QDialog(parent)
{
    auto *layout = new QVBoxLayout(this);
    ports = new QComboBox(this);
    ports->setObjectName(QStringLiteral("ComPorts"));
    ports->setEditable(true);
    ports->addItems({QStringLiteral("COM1"), QStringLiteral("COM3")});
    mode = new QComboBox(this);
    mode->setObjectName(QStringLiteral("ConnectModeComboBox"));
    mode->addItems({QStringLiteral("Кабель программирования"), QStringLiteral("GSM-модем v.32"),
                    QStringLiteral("GSM-модем v.110")});
    phones = new QComboBox(this);
    phones->setObjectName(QStringLiteral("Phones"));
    phones->setEditable(true);
    masterKey = new QLineEdit(this);
    masterKey->setObjectName(QStringLiteral("meMasterKey"));
    // The key field holds at most four characters.
    masterKey->setMaxLength(4);
    for (QWidget *w : {static_cast<QWidget *>(ports), static_cast<QWidget *>(mode),
                       static_cast<QWidget *>(phones), static_cast<QWidget *>(masterKey)})
        layout->addWidget(w);
}

void FixtureConnectDialog::applyConnectMode()
{
    // The counter shows how often the handler ran, and modeSeen records the index it saw; its -2
    // default means it never ran.
    ++modeApplied;
    modeSeen = mode->currentIndex();
}
