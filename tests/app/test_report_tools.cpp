// The settings report and the list of changes from the factory defaults in
// the real window with the real pages, without a panel.
#include "app/Pages.h"
#include "common/WindowSession.h"

#include "audit/ControlValues.h"
#include "audit/EditMarks.h"
#include "audit/ShadowPages.h"
#include "link/PageRegistry.h"
#include "report/DefaultsDiff.h"
#include "report/DefaultsDiffDlg.h"
#include "report/ReportTools.h"
#include "report/SettingsReport.h"
#include "settings/ConfigPaths.h"
#include "ui/MainWindow.h"
#include "ui/OperationResult.h"
#include "ui/PageBase.h"
#include "ui/PageTree.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

class TestReportTools : public QObject, public WindowSession
{
    Q_OBJECT

    TReportTools *m_tools = nullptr;

    QLineEdit *edit(int code, const QString &name)
    {
        return m_window->page(code)->findChild<QLineEdit *>(name);
    }

    // Runs the step on the modal dialog of the type once it is open, again on
    // the next tick while the dialog stays open (a file dialog still loading
    // its folder may ignore an accept).
    template <typename Dialog> QPointer<QTimer> whenOpen(std::function<void(Dialog *)> step)
    {
        auto *timer = new QTimer(this);
        timer->setInterval(10);
        connect(timer, &QTimer::timeout, this, [timer, step] {
            if (auto *d = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
                step(d);
                if (!d->isVisible()) {
                    timer->stop();
                    timer->deleteLater();
                }
            }
        });
        timer->start();
        return timer;
    }

    static bool hiddenByPage(QWidget *w, QWidget *page)
    {
        for (QWidget *p = w; p && p != page; p = p->parentWidget())
            if (p->isHidden() && !qobject_cast<QStackedWidget *>(p->parentWidget()))
                return true;
        return false;
    }

    // The window over the settings folder as it is, with the report tools.
    void openWindow()
    {
        makeWindow(false);
        m_tools = new TReportTools(m_window.get(), createPage);
        m_window->allDefaultsCommand();
        new TEditMarks(m_window.get()); // as the program has them: typed values count
    }

private Q_SLOTS:
    // The file dialog keeps its history in Qt's own settings: not the user's.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        QVERIFY(makeSettingsFolder());
        openWindow();
    }
    void cleanup() { m_window.reset(); }

    void menuEntries()
    {
        QVERIFY(m_window->menu(u"Файл"_s)->actions().contains(m_tools->reportAction()));
        QCOMPARE(m_window->menu(u"Файл"_s)->actions().last()->objectName(), u"mnuExit"_s);
        QVERIFY(m_window->menu(u"Настройки"_s)->actions().contains(m_tools->diffAction()));
        QCOMPARE(TReportTools::of(m_window.get()), m_tools);
    }

    void defaultsLeaveNothingChanged()
    {
        // Right after "Все настройки по умолчанию" nothing differs from it.
        const auto rows = DefaultsDiff::differences(m_window.get(), createPage);
        QStringList seen;
        for (const auto &r : rows)
            seen << DefaultsDiff::line(r);
        QVERIFY2(rows.isEmpty(), qPrintable(seen.join(u'\n')));
    }

    void changedSettingListedAndRestored()
    {
        QLineEdit *object = edit(PageCode::General, u"etO"_s);
        QVERIFY(object);
        QCOMPARE(object->text(), u"0050"_s);
        object->setText(u"4711"_s);
        auto rows = DefaultsDiff::differences(m_window.get(), createPage);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().page, int(PageCode::General));
        QCOMPARE(rows.first().control, u"etO"_s);
        QCOMPARE(DefaultsDiff::line(rows.first()),
                 u"Общие настройки\t"_s + rows.first().caption + u"\t0050\t4711"_s);

        // The window's row button puts the default back into the page only.
        TDefaultsDiffDlg dlg(m_window.get(), createPage);
        QCOMPARE(dlg.grid->rowCount(), 1);
        QCOMPARE(dlg.grid->item(0, 2)->text(), u"0050"_s);
        auto *back = qobject_cast<QPushButton *>(dlg.grid->cellWidget(0, 4));
        QVERIFY(back);
        QCOMPARE(back->text(), u"Вернуть по умолчанию"_s);
        back->click();
        QCOMPARE(object->text(), u"0050"_s);
        QCOMPARE(dlg.grid->rowCount(), 0);
    }

    void choiceListedAsOneSetting()
    {
        // A choice among radio buttons is one row: the chosen button's text.
        TPageBase *general = m_window->page(PageCode::General);
        auto *on = general->findChild<QRadioButton *>(u"RadioButton1"_s);
        auto *off = general->findChild<QRadioButton *>(u"RadioButton2"_s);
        QVERIFY(on && off && on->isChecked());
        off->setChecked(true);
        const auto rows = DefaultsDiff::differences(m_window.get(), createPage);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(DefaultsDiff::line(rows.first()),
                 u"Общие настройки\tРабота зуммера\tВключен\tВыключен"_s);
        TDefaultsDiffDlg dlg(m_window.get(), createPage);
        QCOMPARE(dlg.grid->rowCount(), 1);
        auto *back = qobject_cast<QPushButton *>(dlg.grid->cellWidget(0, 4));
        QVERIFY(back);
        back->click();
        QVERIFY(on->isChecked());
        QVERIFY(!off->isChecked());
        QCOMPARE(dlg.grid->rowCount(), 0);
    }

    void secretsShownAsStars()
    {
        // A code in use: row 1 with a partition.
        TPageBase *codes = m_window->page(PageCode::Codes);
        auto *partition = codes->findChild<QCheckBox *>(u"cbRazd11"_s);
        QVERIFY(partition);
        partition->setChecked(true);
        edit(PageCode::Codes, u"etCode1"_s)->setText(u"9173"_s);
        const auto rows = DefaultsDiff::differences(m_window.get(), createPage);
        bool code = false;
        for (const auto &r : rows) {
            QVERIFY(!DefaultsDiff::line(r).contains(u"9173"_s));
            if (r.control == u"etCode1"_s) {
                code = true;
                QVERIFY(r.secret);
                QVERIFY(DefaultsDiff::line(r).endsWith(u"\t****\t****"_s));
            }
        }
        QVERIFY(code);

        const SettingsReport::Data data = SettingsReport::collect(m_window.get(), u"Иванов"_s);
        const QString html = SettingsReport::html(data);
        QVERIFY(!html.contains(u"9173"_s));
        QVERIFY(html.contains(u"****"_s));
        QVERIFY(html.contains(u"Иванов"_s));
        QVERIFY(html.contains(u"<h2>Коды</h2>"_s));
    }

    void unreadPagesGiveNoValues()
    {
        // Nothing read, loaded or typed: the window holds the program's
        // defaults, which a report must not present as the panel's settings.
        edit(PageCode::General, u"etO"_s)->setText(u"4711"_s);
        const SettingsReport::Data data = SettingsReport::collect(m_window.get(), u"Иванов"_s);
        QVERIFY(!data.pages.isEmpty());
        for (const SettingsReport::Section &s : data.pages) {
            if (s.title == PageRegistry::caption(PageCode::General)) {
                QVERIFY(s.rows.size() > 1); // typed: the page is the installer's
                continue;
            }
            QCOMPARE(s.rows.size(), 1);
            QCOMPARE(s.rows[0].value, u"не прочитана из панели и не загружена из файла"_s);
        }
    }

    void relayPageAnswersForItself()
    {
        // The relay overview holds values of this run (the installer worked
        // on it) and lists relay 1, whose page nobody read: that page holds
        // the program's default reactions, which are no settings of the panel.
        TPageBase *overview = m_window->page(PageCode::RelayAll);
        overview->sourced = true;
        auto *relay1 = overview->findChild<QPushButton *>(u"AddDelBut1"_s);
        QVERIFY(relay1);
        relay1->setProperty("tag", 11); // present, as a read or a registration shows it
        QVERIFY(overview->childPagePresent(PageCode::Relay1));
        QVERIFY(m_window->tree()->hasPage(PageCode::Relay1));
        const SettingsReport::Data data = SettingsReport::collect(m_window.get(), {});
        const auto relay = std::find_if(data.pages.begin(), data.pages.end(), [](const auto &s) {
            return s.title == PageRegistry::caption(PageCode::Relay1);
        });
        QVERIFY(relay != data.pages.end());
        QCOMPARE(relay->tables.size(), 0);
        QCOMPARE(relay->rows.size(), 1);
        QCOMPARE(relay->rows[0].value, u"не прочитана из панели и не загружена из файла"_s);
    }

    void relayReactionsInOneTable()
    {
        // Relay 1 read with two reactions set: one table of the events that
        // have a reaction, the reactions by number with their key beside,
        // and the six outputs' states in one table.
        TPageBase *overview = m_window->page(PageCode::RelayAll);
        overview->findChild<QPushButton *>(u"AddDelBut1"_s)->setProperty("tag", 11);
        TPageBase *relay = m_window->page(PageCode::Relay1);
        relay->sourced = true;
        SettingsDump set;
        for (const auto &[control, legend] :
             {std::pair{u"R1R1S1"_s, u"1"_s}, {u"R3R2S4"_s, u"6"_s}, {u"R3R5S4"_s, u"1"_s}}) {
            SettingValue v;
            v.page = PageCode::Relay1;
            v.control = control;
            v.value = legend;
            set << v;
        }
        ControlValues::assign(relay, set);
        const SettingsReport::Data data = SettingsReport::collect(m_window.get(), {});
        const auto section = std::find_if(data.pages.begin(), data.pages.end(), [](const auto &s) {
            return s.title == PageRegistry::caption(PageCode::Relay1);
        });
        QVERIFY(section != data.pages.end());
        QCOMPARE(section->tables.size(), 2);
        const SettingsReport::Table &reactions = section->tables[0];
        QCOMPARE(reactions.columns, (QStringList{u"Выход"_s, u"Событие"_s, u"1"_s, u"2"_s, u"3"_s,
                                                 u"4"_s, u"5"_s, u"6"_s}));
        QCOMPARE(
            reactions.rows,
            (QList<QStringList>{
                {u"Реле 1"_s, u"Постановка раздела под охрану"_s, u"1"_s, {}, {}, {}, {}, {}},
                {u"Реле 3"_s, u"Задержка на вход раздела"_s, {}, u"2"_s, {}, {}, u"1"_s, {}}}));
        QCOMPARE(section->rows.last().setting, u"Обозначения реакций"_s);
        QCOMPARE(section->rows.last().value,
                 u"1 — Включить; 2 — Включить на 1 сек.; пустая клетка — нет реакции"_s);
        const SettingsReport::Table &states = section->tables[1];
        QCOMPARE(states.rows.size(), 6);
        QCOMPARE(states.columns.size(), 4);
        QCOMPARE(states.rows[2].first(), u"Реле 3"_s);
        // Each table stands after the section's rows, the key among them.
        QCOMPARE(reactions.at, int(section->rows.size()));
    }

    void smsTextsAsTheProgramHoldsThem()
    {
        // The working SMS template keeps the texts from the program's last
        // run: the report shows them though the page was not read this run,
        // and says where they come from.
        const QString working = QDir(m_dir->path()).filePath(u"sms_new.txt"_s);
        QVERIFY(QFile::copy(QFINDTESTDATA("../../sim/samples/sms_sample.txt"), working));
        QVERIFY(QFile::setPermissions(working, QFile::ReadOwner | QFile::WriteOwner));
        const auto smsSection = [this] {
            const SettingsReport::Data data = SettingsReport::collect(m_window.get(), {});
            for (const SettingsReport::Section &s : data.pages)
                if (s.title == PageRegistry::caption(PageCode::Sms))
                    return s;
            return SettingsReport::Section{};
        };
        openWindow();
        SettingsReport::Section sms = smsSection();
        m_window.reset();
        QVERIFY(QFile::remove(working));
        QVERIFY(!sms.rows.isEmpty());
        QCOMPARE(sms.rows.first().setting, u"Источник"_s);
        QStringList texts;
        for (const SettingsReport::Row &r : std::as_const(sms.rows))
            texts << r.value;
        QVERIFY2(texts.contains(u"Снят с охраны"_s), qPrintable(texts.join(u" | "_s)));
        QVERIFY(texts.contains(u"Гараж"_s));

        // Without a template the program holds no texts, and the report says so.
        openWindow();
        TPageBase *page = m_window->page(PageCode::Sms);
        page->sourced = true; // read: a read without a template asks for nothing
        sms = smsSection();
        QCOMPARE(sms.rows.size(), 1);
        QCOMPARE(sms.rows.first().value, u"шаблон SMS не загружен: текстов нет"_s);
    }

    void reportThroughItsDialogs()
    {
        // "Отчёт о настройках…": the installer's name, then the file.
        edit(PageCode::General, u"etO"_s)->setText(u"4711"_s);
        const QString path = m_dir->filePath(u"handover.html"_s);
        whenOpen<QInputDialog>([](QInputDialog *d) {
            d->setTextValue(u"Сидоров"_s);
            d->accept();
        });
        whenOpen<QFileDialog>([path](QFileDialog *d) {
            // As typed: selectFile leaves the name edit alone once it has the
            // focus, and the dialog then takes its folder for the answer.
            auto *name = d->findChild<QLineEdit *>(u"fileNameEdit"_s);
            QVERIFY(name);
            name->setText(path);
            static_cast<QDialog *>(d)->accept();
        });
        m_tools->reportAction()->trigger();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        QVERIFY(html.contains(u"Сидоров"_s));
        QVERIFY(html.contains(u"<td>Объект: Номер объекта</td><td>4711</td>"_s));
        QCOMPARE(SettingsReport::rememberedInstaller(m_window->config().ini()), u"Сидоров"_s);
        // Like every save, it says where the file went: status bar and log.
        const QString said =
            u"Отчёт о настройках сохранён в файл "_s + QDir::toNativeSeparators(path);
        QCOMPARE(TOperationResult::of(m_window.get())->statusLine()->text(), said);
        QVERIFY2(m_window->logMemo()->toPlainText().endsWith(u" "_s + said),
                 qPrintable(m_window->logMemo()->toPlainText()));

        // The next time the name is offered; a cancel there writes nothing.
        QFile::remove(path);
        QString offered;
        bool fileAsked = false;
        whenOpen<QInputDialog>([&offered](QInputDialog *d) {
            offered = d->textValue();
            d->reject();
        });
        QPointer<QTimer> fileWatch = whenOpen<QFileDialog>([&fileAsked](QFileDialog *d) {
            fileAsked = true;
            d->reject();
        });
        m_tools->reportAction()->trigger();
        delete fileWatch;
        QCOMPARE(offered, u"Сидоров"_s);
        QVERIFY(!fileAsked);
        QVERIFY(!QFile::exists(path));
    }

    void captions_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("caption");
        const auto row = [](const char *tag, int page, const QString &control,
                            const QString &caption) {
            QTest::newRow(tag) << page << control << caption;
        };
        // A cell of the partition table: the partition and the column's heading.
        row("partition siren", PageCode::Partitions, u"cbSiren2"_s, u"Раздел 2: Сирена, зуммер"_s);
        row("partition exit delay", PageCode::Partitions, u"meIN6"_s,
            u"Раздел 6: Задержка на выход (сек.)"_s);
        // A check box captioned by the label beside it, not the row above.
        row("unlimited events", PageCode::Partitions, u"cbWithoutLimit"_s,
            u"Общие настройки разделов: Количество событий по разделу без ограничений"_s);
        // A choice in a column of choices: the column, then the choice.
        row("siren mode", PageCode::Partitions, u"rb32"_s,
            u"Режимы работы сирены и зуммера: Охранная тревога: Работает с частотой 1Гц"_s);
        row("alarm buttons", PageCode::General, u"rbAlarmBtnOn4"_s,
            u"Режимы работы тревожных кнопок: Непрерывно держать 4 секунды"_s);
        row("siren on keypad button", PageCode::General, u"cbSyr"_s,
            u"Включение сирены при нажатии: кнопки \"Экстренная помощь\" на клавиатуре"_s);
        row("keypad lock time", PageCode::General, u"RzComboBox1"_s,
            u"Блокировка клавиатуры: Время блокировки"_s);
        row("extra autotest hours", PageCode::SystemEvents, u"DeltaHours"_s,
            u"Дополнительный автотест: часы"_s);
        row("autotest minutes", PageCode::SystemEvents, u"cbM2"_s,
            u"Автотесты: Автотест 2, минуты"_s);
        row("tamper event", PageCode::SystemEvents, u"CheckBox1"_s,
            u"Отключение события \"Сработал тампер прибора\""_s);
        row("reboot event", PageCode::SystemEvents, u"cbRstEvent"_s,
            u"Генерация событий: событие \"Перезагрузка\""_s);
        row("battery report minutes", PageCode::RadioSystem, u"MBox"_s,
            u"Сообщать о разряде батареи датчика в указанное время, минуты"_s);
        // A device table: the row's number under its heading, then the column.
        row("sensor zone type", PageCode::RadioSensors, u"cbZn03"_s,
            u"Настройка радиодатчиков с 1 по 16: № датчика 3, Тип зоны"_s);
        row("sensor partition", PageCode::RadioSensors, u"cbR20"_s,
            u"Настройка радиодатчиков с 17 по 32: № датчика 20, № раздела"_s);
        row("code partition", PageCode::Codes, u"cbRazd12"_s, u"Коды: Код 1, раздел 2"_s);
        // One group on each tab of a relay's outputs: the tab comes first.
        row("relay reaction", PageCode::Relay1 + 1, u"R3R2S1"_s,
            u"Реле 3: Реакция на события: Постановка раздела под охрану, Номера разделов 2"_s);
        row("relay state", PageCode::Relay1 + 1, u"R3S2"_s,
            u"Реле 3: Состояния реле: Состояние реле при потере связи с панелью \"Вельмар\""_s);
    }

    void captions()
    {
        QFETCH(int, page);
        QFETCH(QString, control);
        QFETCH(QString, caption);
        TPageBase *p = m_window->page(page);
        QVERIFY(p);
        auto *w = p->findChild<QWidget *>(control);
        QVERIFY2(w, qPrintable(control));
        QCOMPARE(ControlValues::captionOf(w), caption);
    }

    void everySettingHasItsOwnCaption()
    {
        // No setting is named by its control's name, and no two settings of a
        // page read the same.
        QStringList faults;
        for (int code : withChildren(auditedPages())) {
            TPageBase *page = m_window->page(code);
            QVERIFY(page);
            QHash<QString, QString> seen;
            for (const SettingValue &v : ControlValues::dump(page, true)) {
                auto *w = page->findChild<QWidget *>(v.control);
                // Action buttons are no settings; what the page hides is not shown.
                if (!w || qobject_cast<QPushButton *>(w) || hiddenByPage(w, page))
                    continue;
                const QString caption = ControlValues::captionOf(w);
                if (caption.contains(v.control))
                    faults << u"%1 %2: %3"_s.arg(page->pageCode()).arg(v.control, caption);
                else if (seen.contains(caption))
                    faults << u"%1 %2 and %3: %4"_s.arg(page->pageCode())
                                  .arg(seen.value(caption), v.control, caption);
                seen.insert(caption, v.control);
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    void reportTextsEscaped()
    {
        SettingsReport::Data d;
        d.installer = u"<b>Смит & Co</b>"_s;
        d.pages << SettingsReport::Section{u"Страница"_s, {{u"a<b"_s, u"x&y"_s}}};
        const QString html = SettingsReport::html(d);
        QVERIFY(html.contains(u"&lt;b&gt;Смит &amp; Co&lt;/b&gt;"_s));
        QVERIFY(html.contains(u"a&lt;b"_s));
        QString error;
        QVERIFY(!SettingsReport::write(m_dir->filePath(u"r.txt"_s), d, &error));
        QVERIFY(error.contains(u".pdf"_s));
        QVERIFY(!SettingsReport::write(m_dir->filePath(u"no/such/r.pdf"_s), d, &error));
    }
};

QTEST_MAIN(TestReportTools)
#include "test_report_tools.moc"
