// The settings report and the list of changes from the factory defaults in
// the real window with the real pages, without a panel.
#include "app/Pages.h"

#include "audit/EditMarks.h"
#include "link/PageRegistry.h"
#include "report/DefaultsDiff.h"
#include "report/DefaultsDiffDlg.h"
#include "report/ReportTools.h"
#include "report/SettingsReport.h"
#include "settings/ConfigPaths.h"
#include "ui/MainForm.h"
#include "ui/PageBase.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestReportTools : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<TForm1> m_window;
    TReportTools *m_tools = nullptr;

    QLineEdit *edit(int code, const QString &name)
    {
        return m_window->page(code)->findChild<QLineEdit *>(name);
    }

private Q_SLOTS:
    void init()
    {
        setConfigDir(m_dir.path());
        m_window = std::make_unique<TForm1>(createPages());
        m_window->setAutoConnect(false);
        m_tools = new TReportTools(m_window.get(), createPage);
        m_window->allDefaultsCommand();
        new TEditMarks(m_window.get()); // as the program has them: typed values count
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

    void reportTextsEscaped()
    {
        SettingsReport::Data d;
        d.installer = u"<b>Смит & Co</b>"_s;
        d.pages << SettingsReport::Section{u"Страница"_s, {{u"a<b"_s, u"x&y"_s}}};
        const QString html = SettingsReport::html(d);
        QVERIFY(html.contains(u"&lt;b&gt;Смит &amp; Co&lt;/b&gt;"_s));
        QVERIFY(html.contains(u"a&lt;b"_s));
        QString error;
        QVERIFY(!SettingsReport::write(m_dir.filePath(u"r.txt"_s), d, &error));
        QVERIFY(error.contains(u".pdf"_s));
        QVERIFY(!SettingsReport::write(m_dir.filePath(u"no/such/r.pdf"_s), d, &error));
    }
};

QTEST_MAIN(TestReportTools)
#include "test_report_tools.moc"
