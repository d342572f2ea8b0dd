/*
 * Lets the installer choose cable or one of two GSM-modem modes, a serial port, a phone number and
 * a master key of up to four hex digits. The offered ports merge the system's list with recently
 * used names, ordered and labelled with what the system knows of each. Automatic search probes
 * each candidate with "+v", keeps the first port whose answer carries a label and accepts the
 * dialog with it. accept() and reject() maintain the remembered ports, the phone list and the
 * abort flag that a running search watches.
 */
#include "ConnectDialog.h"
#include "link/ProgramName.h"

#include "PortList.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Port names and port details are read through these two source members, and a null source counts
// as no ports.
ConnectDialog::ConnectDialog(QWidget *parent)
    : QDialog(parent)
    , m_portSource(&ConnectDialog::systemPorts)
    , m_detailsSource(&PortList::systemPorts)
{
    setObjectName(QStringLiteral("dlgConnect"));
    setWindowTitle(QStringLiteral("Соединение"));
    setModal(true);

    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("ConnectModeComboBox"));
    m_mode->addItems({QStringLiteral("Кабель программирования"), QStringLiteral("GSM-модем v.32"),
                      QStringLiteral("GSM-модем v.110")});
    m_mode->setCurrentIndex(Cable);

    m_ports = new QComboBox(this);
    m_ports->setObjectName(QStringLiteral("ComPorts"));
    // Editable so that a port the system does not list, such as a pty, can be typed; NoInsert
    // keeps typed text out of the item list.
    m_ports->setEditable(true);
    m_ports->setInsertPolicy(QComboBox::NoInsert);
    m_ports->setMinimumContentsLength(24);

    m_refresh = new QToolButton(this);
    m_refresh->setObjectName(QStringLiteral("SpeedButton2"));
    m_refresh->setAutoRaise(true);
    m_refresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    m_refresh->setToolTip(QStringLiteral("Отобразить com порты системы"));

    m_search = new QPushButton(QStringLiteral("Автоматический поиск устройства"), this);
    m_search->setObjectName(QStringLiteral("SpeedButton1"));
    m_search->setAutoDefault(false);

    m_phones = new QComboBox(this);
    m_phones->setObjectName(QStringLiteral("Phones"));
    m_phones->setEditable(true);
    m_phones->setInsertPolicy(QComboBox::NoInsert);
    m_phones->setMinimumContentsLength(24);

    m_key = new QLineEdit(this);
    m_key->setObjectName(QStringLiteral("meMasterKey"));
    m_key->setMaxLength(4);
    // The validator allows zero to four hex digits, so an emptied field is accepted while typing;
    // fillKeyIfEmpty restores the default on focus loss and on accept.
    m_key->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,4}")), m_key));
    // Shown while typed, hidden otherwise: a key is not for onlookers.
    m_key->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    m_key->setText(m_defaultKey);
    m_key->installEventFilter(this);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setVisible(false);
    m_progress->setTextVisible(false);

    m_okBtn = new QPushButton(QStringLiteral("OK"), this);
    m_okBtn->setObjectName(QStringLiteral("OKBtn"));
    m_okBtn->setDefault(true);
    m_cancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    m_cancelBtn->setAutoDefault(false);

    auto *modeLabel = new QLabel(QStringLiteral("Тип и параметры подключения:"), this);
    auto *portLabel = new QLabel(QStringLiteral("Com-порт:"), this);
    m_phonesLabel = new QLabel(QStringLiteral("Номер телефона:"), this);
    m_keyLabel = new QLabel(QStringLiteral("Мастер-ключ:"), this);
    portLabel->setBuddy(m_ports);
    m_phonesLabel->setBuddy(m_phones);
    m_keyLabel->setBuddy(m_key);

    auto *portRow = new QHBoxLayout;
    portRow->addWidget(m_ports, 1);
    portRow->addWidget(m_refresh);

    auto *form = new QFormLayout;
    form->addRow(modeLabel, m_mode);
    form->addRow(portLabel, portRow);
    form->addRow(QString(), m_search);
    form->addRow(m_phonesLabel, m_phones);
    form->addRow(m_keyLabel, m_key);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okBtn);
    buttons->addWidget(m_cancelBtn);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(m_progress);

    connect(m_mode, &QComboBox::currentIndexChanged, this, &ConnectDialog::applyConnectMode);
    connect(m_refresh, &QToolButton::clicked, this, &ConnectDialog::refreshPorts);
    connect(m_search, &QPushButton::clicked, this, [this] { searchDevice(); });
    connect(m_okBtn, &QPushButton::clicked, this, &ConnectDialog::accept);
    connect(m_cancelBtn, &QPushButton::clicked, this, &ConnectDialog::reject);

    // The mode is applied first so the phone, search and key widgets match Cable; the port list is
    // then filled once here and again on each show.
    applyConnectMode();
    refreshPorts();
}

QStringList ConnectDialog::systemPorts()
{
    QStringList ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports.append(info.systemLocation());
    return ports;
}

// Strips a label appended by searchDevice: "COM3 (SIM5)" gives "COM3", and text without " (" is
// only trimmed.
QString ConnectDialog::portNameOf(const QString &portText)
{
    const qsizetype label = portText.indexOf(QLatin1String(" ("));
    return (label < 0 ? portText : portText.left(label)).trimmed();
}

// Keeps a most-recent-first list without duplicates: remembering a name already listed moves it to
// the front, and names beyond MaxRemembered fall off the end.
void ConnectDialog::rememberPort(const QString &portText)
{
    const QString name = portNameOf(portText);
    if (name.isEmpty())
        return;
    m_remembered.removeAll(name);
    m_remembered.prepend(name);
    while (m_remembered.size() > MaxRemembered)
        m_remembered.removeLast();
}

// System ports come first, and removeDuplicates keeps the first copy, so a remembered name the
// system also lists keeps the system's place.
QStringList ConnectDialog::candidatePorts() const
{
    QStringList names = m_portSource ? m_portSource() : QStringList();
    for (const QString &name : m_remembered) {
        // A pty of a simulator that has ended is gone; a name that is no
        // path (COM3) is the system's business.
        const QFileInfo file(name);
        if (file.isAbsolute() && !file.exists())
            continue;
        names.append(name);
    }
    names.removeDuplicates();
    return names;
}

QString ConnectDialog::portText() const
{
    return m_ports->currentText();
}

void ConnectDialog::setPortText(const QString &text)
{
    // The port is remembered first so it is still offered after the next refreshPorts rebuilds the
    // list.
    rememberPort(text);
    const int index = m_ports->findText(text, Qt::MatchExactly);
    if (index >= 0)
        m_ports->setCurrentIndex(index);
    else
        m_ports->setEditText(text);
}

int ConnectDialog::connectMode() const
{
    return m_mode->currentIndex();
}

void ConnectDialog::setConnectMode(int mode)
{
    // applyConnectMode is called directly because setting the index already shown emits no
    // currentIndexChanged.
    m_mode->setCurrentIndex(mode);
    applyConnectMode();
}

QString ConnectDialog::phoneText() const
{
    return m_phones->currentText();
}

void ConnectDialog::setPhoneText(const QString &text)
{
    // Only the edit text changes; the phone joins the list when the dialog is accepted.
    m_phones->setEditText(text);
}

QStringList ConnectDialog::phones() const
{
    QStringList list;
    for (int i = 0; i < m_phones->count(); ++i)
        list.append(m_phones->itemText(i));
    return list;
}

QString ConnectDialog::masterKey() const
{
    return m_key->text();
}

void ConnectDialog::setMasterKey(const QString &key)
{
    m_key->setText(key);
}

void ConnectDialog::applyConnectMode()
{
    const int mode = m_mode->currentIndex();
    // Any index up to Cable counts as cable, including -1 for a box with no selection.
    const bool cable = mode <= Cable;
    m_phones->setEnabled(!cable);
    m_phonesLabel->setEnabled(!cable);
    m_search->setEnabled(cable);
    m_key->setEnabled(cable);
    m_keyLabel->setEnabled(cable);
    if (!cable) {
        // Bearer 0 is v.32 and 1 is v.110; it is emitted on every call in a modem mode, whether or
        // not it changed, and left untouched in cable mode.
        m_bearer = mode == ModemV32 ? 0 : 1;
        Q_EMIT modemBearerChanged(m_bearer);
    }
}

void ConnectDialog::refreshPorts()
{
    // The chosen port is captured before the box is cleared so the selection can be restored
    // afterwards.
    const QString chosen = portName();
    // The port shown now was loaded, given or used: it stays on offer.
    rememberChosen();
    const QStringList names = candidatePorts();
    // What the system knows of each port, so a person can tell the cable's
    // adapter from the others.
    const QList<SerialPortDetails> known =
        m_detailsSource ? m_detailsSource() : QList<SerialPortDetails>();
    QList<SerialPortDetails> ports;
    for (const QString &name : names) {
        SerialPortDetails port;
        port.name = name;
        // Details matched by name replace the bare entry; if several match, the last one wins.
        for (const SerialPortDetails &k : known)
            if (k.name == name)
                port = k;
        ports.append(port);
    }
    PortList::order(ports);

    m_ports->clear();
    m_progress->setRange(0, static_cast<int>(ports.size()));
    m_progress->setValue(0);
    m_progress->setVisible(true);
    int index = -1;
    for (const SerialPortDetails &port : ports) {
        if (port.name == chosen)
            index = m_ports->count();
        m_ports->addItem(PortList::itemText(port));
        m_progress->setValue(m_progress->value() + 1);
    }
    // A port the system does not list (a pty, a typed name) stays on offer.
    if (!chosen.isEmpty() && index < 0) {
        index = m_ports->count();
        m_ports->addItem(chosen);
    }
    // With no port at all, a default device name is offered so the box is never empty.
    if (m_ports->count() == 0)
        m_ports->addItem(QStringLiteral("/dev/ttyS0"));
    m_ports->setCurrentIndex(index >= 0 ? index : 0);
    m_progress->setVisible(false);
}

// Opens the port at 19200 baud with 8 data bits, no parity and two stop bits, sends "+v", and
// returns everything read, or an empty string if the port cannot be opened.
QString ConnectDialog::probePort(const QString &port, int timeoutMs,
                                 const std::function<bool()> &keepGoing)
{
    QSerialPort serial;
    serial.setPortName(port);
    if (!serial.open(QIODevice::ReadWrite))
        return {};
    serial.setBaudRate(QSerialPort::Baud19200);
    serial.setDataBits(QSerialPort::Data8);
    serial.setParity(QSerialPort::NoParity);
    serial.setStopBits(QSerialPort::TwoStop);
    serial.setFlowControl(QSerialPort::NoFlowControl);
    serial.clear();

    QByteArray answer;
    serial.write("+v\r");
    const QDeadlineTimer deadline(timeoutMs);
    // A panel answers its version and "OK"; an echo alone is no panel.
    while (!deadline.hasExpired() && probeLabel(QString::fromLatin1(answer)).isEmpty()) {
        // Each wait lasts 10 ms so keepGoing runs often, keeping the window painted and letting
        // Cancel stop the probe quickly; the loop ends at the deadline or once probeLabel sees a
        // complete answer.
        if (serial.bytesToWrite() > 0)
            serial.waitForBytesWritten(10);
        else if (serial.waitForReadyRead(10))
            answer += serial.readAll();
        // A timeout only means no byte has arrived yet; any other serial error ends the probe.
        if (serial.error() != QSerialPort::NoError && serial.error() != QSerialPort::TimeoutError)
            break;
        if (keepGoing && !keepGoing())
            break;
    }
    // Bytes that arrived after the loop's last wait are collected before the port is closed.
    answer += serial.readAll();
    serial.close();
    return QString::fromLatin1(answer);
}

// Example: "+v\r\nSIM12 v3\r\nOK\r\n" leaves the line "SIM12 v3" and gives "SIM12"; a line with no
// SIMn in it is returned whole; "+v\r\nOK" leaves no line and gives an empty label.
QString ConnectDialog::probeLabel(const QString &answer)
{
    // What came back apart from the echo of "+v" and the closing "OK".
    QStringList lines;
    for (const QString &l :
         answer.split(QRegularExpression(QStringLiteral("[\\r\\n]+")), Qt::SkipEmptyParts)) {
        const QString t = l.trimmed();
        if (!t.isEmpty() && t != QLatin1String("+v") && t.compare(u"OK", Qt::CaseInsensitive) != 0)
            lines << t;
    }
    // Only a whole line counts: the answer may still be coming.
    if (lines.isEmpty() ||
        !answer.contains(QRegularExpression(QStringLiteral("[\\r\\n]\\s*OK"),
                                            QRegularExpression::CaseInsensitiveOption)))
        return {};
    static const QRegularExpression sim(QStringLiteral("SIM\\d+"));
    for (const QString &l : lines)
        if (const auto m = sim.match(l); m.hasMatch())
            return m.captured();
    return lines.first();
}

bool ConnectDialog::searchDevice()
{
    // Prevents a second search from starting inside processEvents while one is running.
    if (m_searching)
        return false;
    m_searching = true;
    m_searchAborted = false;
    rememberChosen();
    const QStringList ports = candidatePorts();
    // The box is emptied, so after the search it holds only the port found, or nothing.
    m_ports->clear();
    m_progress->setRange(0, static_cast<int>(ports.size()));
    m_progress->setValue(0);
    m_progress->setVisible(true);
    // These controls stay off during the search; m_search is re-enabled afterwards only through
    // applyConnectMode, which enables it in cable mode.
    for (QWidget *w : {static_cast<QWidget *>(m_search), static_cast<QWidget *>(m_refresh),
                       static_cast<QWidget *>(m_okBtn), static_cast<QWidget *>(m_mode)})
        w->setEnabled(false);

    // The dialog keeps painting and Cancel still works while a port is probed.
    const auto keepGoing = [this] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return !m_searchAborted;
    };
    for (const QString &port : ports) {
        const QString answer = probePort(port, ProbeTimeoutMs, keepGoing);
        // Cancel sets the abort flag, and the loop stops without looking at the partial answer.
        if (m_searchAborted)
            break;
        const QString label = probeLabel(answer);
        if (!label.isEmpty()) {
            m_ports->addItem(port + QStringLiteral(" (") + label + QStringLiteral(")"));
            m_ports->setCurrentIndex(m_ports->count() - 1);
            break;
        }
        m_progress->setValue(m_progress->value() + 1);
    }
    m_progress->setVisible(false);
    m_searching = false;
    m_okBtn->setEnabled(true);
    m_refresh->setEnabled(true);
    m_mode->setEnabled(true);
    applyConnectMode();
    if (m_searchAborted)
        return false;
    // A non-empty box here means a port was found, since the search emptied it first; the dialog
    // is accepted with that port.
    if (m_ports->count() > 0) {
        accept();
        return true;
    }
    QMessageBox box(QMessageBox::Warning, programName(), QStringLiteral("Устройство не найдено"),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("msgNotFound"));
    box.exec();
    return false;
}

void ConnectDialog::rememberChosen()
{
    // A current text equal to the selected item came from the list itself; only a typed or given
    // name that differs needs remembering.
    const int index = m_ports->currentIndex();
    if (index >= 0 && m_ports->currentText() == m_ports->itemText(index))
        return;
    rememberPort(portName());
}

void ConnectDialog::fillKeyIfEmpty()
{
    if (m_key->text().isEmpty())
        m_key->setText(m_defaultKey);
}

void ConnectDialog::rememberPhone()
{
    const QString phone = m_phones->currentText();
    // An empty or already listed phone is ignored, so a known number keeps its place; a new one
    // goes to the top after the list is trimmed below MaxPhones.
    if (phone.isEmpty() || m_phones->findText(phone, Qt::MatchExactly) >= 0)
        return;
    while (m_phones->count() >= MaxPhones)
        m_phones->removeItem(m_phones->count() - 1);
    m_phones->insertItem(0, phone);
    m_phones->setCurrentIndex(0);
}

void ConnectDialog::accept()
{
    // Ignored during a search, because the search calls accept itself once it has ended.
    if (m_searching)
        return;
    fillKeyIfEmpty();
    rememberPhone();
    rememberPort(portName());
    QDialog::accept();
}

void ConnectDialog::reject()
{
    // The abort flag is set before closing so a running search's keepGoing sees it and stops
    // probing.
    m_searchAborted = true;
    QDialog::reject();
}

void ConnectDialog::showEvent(QShowEvent *event)
{
    // The port list is rebuilt on each show, and the dialog is centred on its screen's available
    // area before it appears.
    refreshPorts();
    if (QScreen *screen = this->screen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    QDialog::showEvent(event);
}

bool ConnectDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_key && event->type() == QEvent::FocusOut)
        fillKeyIfEmpty();
    return QDialog::eventFilter(watched, event);
}
