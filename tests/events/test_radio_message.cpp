// Live radio receptions ("Get:" body and level) as online log rows, and the
// duplicate filter.
#include "events/RadioMessage.h"

#include <QTest>

using namespace Qt::StringLiterals;

using Rows = QList<QStringList>;

namespace {
// This fixed reception time is passed to every decode. r() hardcodes the same moment as the text
// expected in the first column.
const QDateTime Now(QDate(2026, 12, 13), QTime(3, 4, 5));
// source, number, event, details, level (the time column is checked once)
QStringList r(const QString &source, const QString &number, const QString &event,
              const QString &details, const QString &level = u"-75"_s)
{
    // The row has six columns: time, source, number, event, details and level. The level default
    // of -75 matches the level line that rows() appends to every body.
    return {u"13.12.26 03:04:05"_s, source, number, event, details, level};
}
QStringList fob(const QString &n, const QString &details)
{
    // Fob rows always carry the button-press event, and the decoded button goes into the details.
    return r(u"Брелок"_s, n, u"Нажата кнопка"_s, details);
}
QStringList pad(const QString &event, const QString &details)
{
    // Every keypad case uses device number 03, so the number column is fixed at 3.
    return r(u"Клавиатура"_s, u"3"_s, event, details);
}
QStringList sensor(const QString &n, const QString &event, const QString &details)
{
    return r(u"Датчик"_s, n, event, details);
}
QStringList relay(const QString &event, const QString &details)
{
    return r(u"Радиореле"_s, u"2"_s, event, details);
}
QStringList output(int i, const QString &kind, const QString &state)
{
    // Each relay output gets its own row, named by its 1-based index and the report kind, under
    // device number 3.
    return r(u"Радиореле"_s, u"3"_s, u"Реле %1: %2"_s.arg(i).arg(kind), state);
}
} // namespace

class TestRadioMessage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rows_data();
    void rows();
    void level_data();
    void level();
    void duplicateFilter();
};

void TestRadioMessage::rows_data()
{
    // As the cases show, a body is 01, a kind letter, two hex digits of device number and two data
    // characters. Relay output reports use a longer body.
    QTest::addColumn<QString>("body");
    QTest::addColumn<Rows>("rows");

    const QString press = u"Нажата кнопка"_s;
    // In 01B0501 the fob is 05 and the data 01 (bit 0), meaning arm. Bits 1 and 2 mean disarm and
    // alarm.
    QTest::newRow("fob arm") << "01B0501" << Rows{fob(u"5"_s, u"Постановка под охрану"_s)};
    QTest::newRow("fob disarm") << "01B0502" << Rows{fob(u"5"_s, u"Снятие с охраны"_s)};
    QTest::newRow("fob alarm") << "01B0504" << Rows{fob(u"5"_s, u"Тревога"_s)};
    // Data 06 sets bits 1 and 2. Bit 1 wins, so the row says disarm.
    QTest::newRow("fob bit 1 before bit 2") << "01B0506" << Rows{fob(u"5"_s, u"Снятие с охраны"_s)};
    // 08 sets none of the three known bits and falls back to the undecoded text.
    QTest::newRow("fob no known bit") << "01B0508" << Rows{fob(u"5"_s, u"РАСШИФРОВКЕ"_s)};
    // An eighth character is ignored, the kind letter is case-insensitive and the number is hex,
    // so 0A shows as 10.
    QTest::newRow("fob 8 characters, lower-case kind")
        << "01b0A01X" << Rows{fob(u"10"_s, u"Постановка под охрану"_s)};
    // A number that is not pure hex drops the whole reception. -1 is rejected the same way rather
    // than read as a negative number.
    QTest::newRow("fob number not hex") << "01BG501" << Rows{};
    QTest::newRow("fob number with a sign") << "01B-101" << Rows{};

    // The first data character is the key pressed. Digits, # and * are shown as they are.
    QTest::newRow("keypad digit") << "01K0335" << Rows{pad(press, u"3"_s)};
    QTest::newRow("keypad #") << "01K03#0" << Rows{pad(press, u"#"_s)};
    QTest::newRow("keypad *") << "01K03*0" << Rows{pad(press, u"*"_s)};
    // A with 1 is a plain self-test, a 2 as the second character adds tamper, and W behaves like
    // A.
    QTest::newRow("keypad self-test") << "01K03A1" << Rows{pad(u"Автотест"_s, {})};
    QTest::newRow("keypad self-test, tamper") << "01K03A2" << Rows{pad(u"Автотест"_s, u"Тампер"_s)};
    QTest::newRow("keypad W, tamper") << "01K03W2" << Rows{pad(u"Автотест"_s, u"Тампер"_s)};
    QTest::newRow("keypad fire") << "01K03F1" << Rows{pad(press, u"Пожарная тревога"_s)};
    // FF is a failed self-test, even though F with 1 means fire.
    QTest::newRow("keypad FF") << "01K03FF" << Rows{pad(u"Автотест"_s, u"Автотест не прошел"_s)};
    QTest::newRow("keypad medical") << "01K03M0" << Rows{pad(press, u"Медицинская тревога"_s)};
    QTest::newRow("keypad panic") << "01K03P0" << Rows{pad(press, u"Тревога"_s)};
    // Upper-case T is a tamper alarm and lower-case t its restore. Letters here are
    // case-sensitive, unlike the kind letter.
    QTest::newRow("keypad T") << "01K03T0" << Rows{pad(u"Тревога"_s, u"Тампер"_s)};
    QTest::newRow("keypad t") << "01K03t0" << Rows{pad(u"Восстановление"_s, u"Тампер"_s)};
    QTest::newRow("keypad b") << "01K03b0" << Rows{pad(press, u"Обход"_s)};
    QTest::newRow("keypad c") << "01K03c0" << Rows{pad(press, u"Отмена"_s)};
    QTest::newRow("keypad e") << "01K03e0" << Rows{pad(press, u"Выход"_s)};
    QTest::newRow("keypad s") << "01K03s0" << Rows{pad(press, u"Периметр"_s)};
    QTest::newRow("keypad z") << "01K03z0" << Rows{pad(press, u"Зоны"_s)};
    // B is not b, so it gets the fallback text.
    QTest::newRow("keypad B is not b") << "01K03B0" << Rows{pad(press, u"РАСШИФРОВКЕ"_s)};
    QTest::newRow("keypad number not hex") << "01KZZ35" << Rows{};

    // Sensor data is a hex byte. Bits 0 to 2 are alarms and bits 4 to 6 restores, on main, tamper
    // and loop. 00 yields no row.
    QTest::newRow("sensor 00: nothing") << "01Z0700" << Rows{};
    QTest::newRow("sensor alarm") << "01Z0701" << Rows{sensor(u"7"_s, u"Тревога"_s, u"Основной"_s)};
    QTest::newRow("sensor restore only")
        << "01Z0710" << Rows{sensor(u"7"_s, u"Восстановление"_s, u"Основной"_s)};
    // 0x77 sets all six bits, giving one alarm row and one restore row, each listing all three
    // sources. Lower-case z is accepted.
    QTest::newRow("sensor alarm and restore")
        << "01z0777"
        << Rows{sensor(u"7"_s, u"Тревога"_s, u"Основной; Тампер; Шлейф"_s),
                sensor(u"7"_s, u"Восстановление"_s, u"Основной; Тампер; Шлейф"_s)};
    // Bit 3 is read only in a self-test, so 0x08 alone yields nothing.
    QTest::newRow("sensor bit 3 without bit 7") << "01Z0708" << Rows{};
    // Bit 7 marks a self-test, and bits 0 to 3 are then listed, battery included.
    QTest::newRow("sensor self-test")
        << "01Z078F" << Rows{sensor(u"7"_s, u"Автотест"_s, u"Основной; Тампер; Шлейф; Батарея"_s)};
    QTest::newRow("sensor self-test, all good")
        << "01Z0780" << Rows{sensor(u"7"_s, u"Автотест"_s, {})};
    // FF is a failed self-test, not a list of every bit.
    QTest::newRow("sensor self-test failed")
        << "01Z07FF" << Rows{sensor(u"7"_s, u"Автотест"_s, u"Автотест не прошел"_s)};
    // An unreadable sensor number still decodes, with -1 in its place. 0x23 gives an alarm on bits
    // 0 and 1 and a restore on bit 5.
    QTest::newRow("sensor number not hex: rows with -1")
        << "01ZXX23"
        << Rows{sensor(u"-1"_s, u"Тревога"_s, u"Основной; Тампер"_s),
                sensor(u"-1"_s, u"Восстановление"_s, u"Тампер"_s)};
    // Unreadable data, by contrast, drops the whole reception.
    QTest::newRow("sensor data not hex") << "01Z07QQ" << Rows{};

    QTest::newRow("relay FF") << "01R02FF" << Rows{relay(u"Автотест"_s, u"Автотест не прошел"_s)};
    // For the relay, bit 0 reads as CPW instead of main, so 0x05 gives CPW and loop.
    QTest::newRow("relay alarm is CPW") << "01R0205" << Rows{relay(u"Тревога"_s, u"CPW; Шлейф"_s)};
    // 0x30 sets bits 4 and 5, so the restore lists CPW and tamper.
    QTest::newRow("relay restore")
        << "01R0230" << Rows{relay(u"Восстановление"_s, u"CPW; Тампер"_s)};
    // In a relay self-test bit 0 adds nothing and bit 3 is CPW, so 0x8F lists tamper, loop and
    // CPW.
    QTest::newRow("relay self-test: no main, bit 3 CPW")
        << "01R028F" << Rows{relay(u"Автотест"_s, u"Тампер; Шлейф; CPW"_s)};

    const QString now = u"Текущее состояние"_s;
    // Device 03 with a thirteen-character body is an output report. 40 selects the kind, then one
    // state character follows per output from 1 to 6.
    QTest::newRow("relay state report")
        << "01R034001235C"
        << Rows{output(1, now, u"Выключено"_s),
                output(2, now, u"Включено"_s),
                output(3, now, u"Переключается с частотой в 1Гц"_s),
                output(4, now, u"Переключается с частотой в 2Гц"_s),
                output(5, now, u"Переключается с частотой в 0,5Гц"_s),
                output(6, now, u"Включить на 10 секунд"_s)};
    const QString power = u"Состояние после сброса питания"_s;
    // This is kind 01. D, E and F are timed states, while 4 and lower-case c get the fallback
    // text, since C alone means ten seconds.
    QTest::newRow("relay report after power loss, unknown state")
        << "01R0301DEF4c0" << Rows{output(1, power, u"Включено на 5 секунд"_s),
                                   output(2, power, u"Включено на 1 секунду"_s),
                                   output(3, power, u"Включено на миг"_s),
                                   output(4, power, u"РАСШИФРОВКЕ"_s),
                                   output(5, power, u"РАСШИФРОВКЕ"_s),
                                   output(6, power, u"Выключено"_s)};
    const QString link = u"Состояние при потере связи"_s;
    const QString unknown = u"Неизвестное событие"_s;
    QTest::newRow("relay report on link loss")
        << "01R0302000000"
        << Rows{output(1, link, u"Выключено"_s), output(2, link, u"Выключено"_s),
                output(3, link, u"Выключено"_s), output(4, link, u"Выключено"_s),
                output(5, link, u"Выключено"_s), output(6, link, u"Выключено"_s)};
    // The unrecognised kind 41 still decodes every output, under the unknown-event caption.
    QTest::newRow("relay report of another kind")
        << "01R0341111111"
        << Rows{output(1, unknown, u"Включено"_s), output(2, unknown, u"Включено"_s),
                output(3, unknown, u"Включено"_s), output(4, unknown, u"Включено"_s),
                output(5, unknown, u"Включено"_s), output(6, unknown, u"Включено"_s)};

    QTest::newRow("other kind") << "01X0501" << Rows{};
    // Only seven or eight characters decode, so six or nine give nothing.
    QTest::newRow("six characters") << "01B050" << Rows{};
    QTest::newRow("nine characters") << "01B050100" << Rows{};
    QTest::newRow("empty body") << "" << Rows{};
}

void TestRadioMessage::rows()
{
    QFETCH(QString, body);
    QFETCH(Rows, rows);
    // Every body gets the same level line, matching r()'s default.
    QCOMPARE(RadioMessage::decode(body + u"\r\n-75"_s, Now), rows);
}

void TestRadioMessage::level_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("level"); // empty: no row

    QTest::newRow("plain") << "01B0501\r\n-75"
                           << "-75";
    // Levels below -110 gain 100: -150 becomes -50 and -111 becomes -11, while -110 itself is
    // kept.
    QTest::newRow("-150 gains a hundred") << "01B0501\r\n-150"
                                          << "-50";
    QTest::newRow("-110 stays") << "01B0501\r\n-110"
                                << "-110";
    QTest::newRow("-111") << "01B0501\r\n-111"
                          << "-11";
    // Only the part before a colon is read.
    QTest::newRow("part after the colon dropped") << "01B0501\r\n-90:5"
                                                  << "-90";
    // A level that does not parse as a whole number becomes 0.
    QTest::newRow("not a number") << "01B0501\r\n12-34"
                                  << "0";
    QTest::newRow("zero") << "01B0501\r\n0"
                          << "0";
    // A bare LF splits the lines just as CRLF does.
    QTest::newRow("bare line feed") << "01B0501\n-60"
                                    << "-60";
    // Without a second line there is no level and no row at all.
    QTest::newRow("one line: no row") << "01B0501"
                                      << "";
}

void TestRadioMessage::level()
{
    QFETCH(QString, text);
    QFETCH(QString, level);
    const Rows rows = RadioMessage::decode(text, Now);
    if (level.isEmpty()) {
        QVERIFY(rows.isEmpty());
        return;
    }
    QCOMPARE(rows.size(), 1);
    // Column 5 is the level.
    QCOMPARE(rows.first().at(5), level);
}

void TestRadioMessage::duplicateFilter()
{
    // The decoder remembers only the last text it saw, so repeats are dropped only when they come
    // back to back.
    TRadioDecoder d;
    const QString a = u"01B0501\r\n-75"_s;
    QCOMPARE(d.decode(a, Now, true).size(), 1);
    // The identical text right after is filtered out.
    QCOMPARE(d.decode(a, Now, true).size(), 0);
    // The level is part of the text.
    QCOMPARE(d.decode(u"01B0501\r\n-76"_s, Now, true).size(), 1);
    // The -76 reception replaced the remembered text, so a counts again.
    QCOMPARE(d.decode(a, Now, true).size(), 1);
    // With the filter off every reception counts, and is still remembered.
    QCOMPARE(d.decode(a, Now, false).size(), 1);
    QCOMPARE(d.decode(a, Now, true).size(), 0);
    // forget clears the remembered text, letting the next identical reception through.
    d.forget();
    QCOMPARE(d.decode(a, Now, true).size(), 1);
}

QTEST_APPLESS_MAIN(TestRadioMessage)
#include "test_radio_message.moc"
