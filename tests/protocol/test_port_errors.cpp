// Serial port errors a person can act on: a port the user may not open, a
// port another program holds, and the adapter pulled out during a session.
#include "common/Rig.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QTest>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Root opens any file: for the length of a scope this thread gives up the
// capabilities that let it, as an ordinary user never had them.
class WithoutFileOverride
{
public:
    WithoutFileOverride()
    {
        m_ok = syscall(SYS_capget, &m_header, m_saved) == 0;
        if (!m_ok)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_ok = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~WithoutFileOverride()
    {
        if (m_ok)
            syscall(SYS_capset, &m_header, m_saved);
    }
    bool ok() const { return m_ok; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_ok = false;
};

} // namespace

class PortErrorsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void noPermission();
    void heldByAnotherProgram();
    void adapterPulledOut();
    void adviceTexts_data();
    void adviceTexts();
};

void PortErrorsTest::noPermission()
{
    Rig rig;
    const QByteArray path = rig.panel.portPath().toLocal8Bit();
    QCOMPARE(::chmod(path.constData(), 0), 0);
    bool opened = true;
    {
        WithoutFileOverride user;
        QVERIFY(user.ok() || geteuid() != 0);
        opened = rig.modem->OpenPort();
    }
    QVERIFY(!opened);
    const QString splash = rig.splashText();
    QVERIFY2(splash.startsWith("Ошибка при открытии COM порта: " + rig.panel.portPath()),
             qPrintable(splash));
    QVERIFY2(splash.contains("dialout"), qPrintable(splash));
    QVERIFY(splash.contains("usermod -aG dialout"));
    QVERIFY(rig.log().contains("dialout"));
}

void PortErrorsTest::heldByAnotherProgram()
{
    Rig rig;
    QSerialPort other;
    other.setPortName(rig.panel.portPath());
    QVERIFY(other.open(QIODevice::ReadWrite));
    QVERIFY(!rig.modem->OpenPort());
    const QString splash = rig.splashText();
    QVERIFY2(splash.contains("занят другой программой"), qPrintable(splash));
    QVERIFY(!splash.contains("dialout"));
}

void PortErrorsTest::adapterPulledOut()
{
    Rig rig;
    QStringList messages;
    rig.queue.sinks().message = [&messages](const QString &m) { messages << m; };
    rig.startSession();
    QVERIFY(rig.sessionUp());
    QElapsedTimer clock;
    clock.start();
    rig.panel.stop(); // the pty goes away under the program
    QTRY_VERIFY_WITH_TIMEOUT(rig.modem->isFinished(), 5000);
    // Within a second on an idle machine; the bound allows for a loaded one.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    rig.queue.DrainQueue();
    const QString lost = "Связь с панелью потеряна: порт " + rig.panel.portPath() + " отключён";
    QVERIFY2(messages == QStringList{lost}, qPrintable(rig.log()));
    const QString log = rig.log();
    QVERIFY(log.contains(lost));
    // Nothing was sent after the loss.
    QVERIFY(!log.mid(log.indexOf(lost)).contains("-> com:"));
    QVERIFY(rig.modem->portFailed());
}

void PortErrorsTest::adviceTexts_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("contains");
    QTest::newRow("not found") << int(QSerialPort::DeviceNotFoundError) << "не найден";
    QTest::newRow("held") << int(QSerialPort::PermissionError) << "занят другой программой";
    QTest::newRow("other") << int(QSerialPort::UnknownError) << "";
}

void PortErrorsTest::adviceTexts()
{
    QFETCH(int, error);
    QFETCH(QString, contains);
    // /dev/null is open to everyone: a refused open of it is someone else's doing.
    const QString text = TModem::openFailureAdvice(error, "/dev/null");
    if (contains.isEmpty())
        QVERIFY(text.isEmpty());
    else
        QVERIFY2(text.contains(contains), qPrintable(text));
}

QTEST_MAIN(PortErrorsTest)
#include "test_port_errors.moc"
