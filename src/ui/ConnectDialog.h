#pragma once

#include "PortList.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

// The connection dialog: port, kind of link, phone number, master key, and
// the automatic search for a panel on the serial ports.
//
// Port names on Linux are paths ("/dev/ttyUSB0", "/dev/pts/3"), not COM
// names: the port name is the port text up to its " (" label, and the list
// keeps a port that was typed or loaded even when the system does not list it.
class ConnectDialog : public QDialog
{
    Q_OBJECT
public:
    enum Mode { Cable = 0, ModemV32 = 1, ModemV110 = 2 };
    static constexpr int MaxPhones = 5;
    static constexpr int ProbeTimeoutMs = 300;
    static constexpr int MaxRemembered = 4;

    explicit ConnectDialog(QWidget *parent = nullptr);

    // Where the port list comes from (the system's serial ports by default).
    void setPortSource(std::function<QStringList()> source) { m_portSource = std::move(source); }
    static QStringList systemPorts();
    // What the system knows of its ports (description, maker, USB ids),
    // shown beside each port of the list.
    void setPortDetailsSource(std::function<QList<SerialPortDetails>()> source)
    {
        m_detailsSource = std::move(source);
    }
    // The port name in a port text: everything before " (", trimmed.
    static QString portNameOf(const QString &portText);
    // A port the system does not list but the program was told of (the
    // command line, the last session): listed and searched while it exists.
    void rememberPort(const QString &portText);
    QStringList rememberedPorts() const { return m_remembered; }
    // The system's ports and the remembered ones that can still be opened.
    QStringList candidatePorts() const;

    QString portText() const;
    void setPortText(const QString &text);
    QString portName() const { return portNameOf(portText()); }
    int connectMode() const;
    void setConnectMode(int mode);
    QString phoneText() const;
    void setPhoneText(const QString &text);
    QStringList phones() const;
    QString masterKey() const;
    void setMasterKey(const QString &key);
    // The key an empty field falls back to (a setting; "7486" unless changed).
    QString defaultMasterKey() const { return m_defaultKey; }
    void setDefaultMasterKey(const QString &key) { m_defaultKey = key; }
    // The modem bearer the mode selects: 0 V.32, 1 V.110.
    int modemBearer() const { return m_bearer; }
    void setModemBearer(int bearer) { m_bearer = bearer; }

    // Sends "+v" on one port through its own short-lived channel and returns
    // what came back (empty when the port does not open or nothing answers).
    static QString probePort(const QString &port, int timeoutMs,
                             const std::function<bool()> &keepGoing = {});
    // The label a probe answer gives a found port: the panel's answer (its
    // SIM module name when it gives one). Empty when the answer is no
    // panel's: nothing but the echo, or no "OK" yet.
    static QString probeLabel(const QString &answer);

    QComboBox *portsBox() const { return m_ports; }
    QComboBox *modeBox() const { return m_mode; }
    QComboBox *phonesBox() const { return m_phones; }
    QLineEdit *masterKeyEdit() const { return m_key; }

public Q_SLOTS:
    // Enables the fields of the chosen kind of link; the settings reader
    // calls it after loading the mode.
    void applyConnectMode();
    // Rebuilds the port list and keeps the chosen port.
    void refreshPorts();
    // Probes the ports one by one; the first that answers is taken and the
    // dialog closes with OK. False when nothing answered.
    bool searchDevice();
    void accept() override;
    void reject() override;

Q_SIGNALS:
    void modemBearerChanged(int bearer);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillKeyIfEmpty();
    // A port typed or loaded into the box, not picked from its list, is remembered.
    void rememberChosen();
    void rememberPhone();

    QComboBox *m_ports;
    QComboBox *m_mode;
    QComboBox *m_phones;
    QLineEdit *m_key;
    QLabel *m_phonesLabel;
    QLabel *m_keyLabel;
    QPushButton *m_search;
    QToolButton *m_refresh;
    QPushButton *m_okBtn;
    QPushButton *m_cancelBtn;
    QProgressBar *m_progress;
    std::function<QStringList()> m_portSource;
    std::function<QList<SerialPortDetails>()> m_detailsSource;
    QStringList m_remembered;
    QString m_defaultKey = QStringLiteral("7486");
    int m_bearer = 0;
    bool m_searching = false;
    bool m_searchAborted = false;
};
