// Every window and dialog of the program speaks Russian: each is shown
// offscreen (with a session to the simulated panel, so the session's texts
// are there too) and every text an installer can see is searched for Latin
// words outside the few the trade uses as they are.
#include "app/AppInfo.h"
#include "app/Pages.h"
#include "common/WindowSession.h"

#include "audit/CompareDlg.h"
#include "audit/EditMarks.h"
#include "audit/SettingsAudit.h"
#include "audit/SnapshotDlg.h"
#include "firmware/FirmwareUpdater.h"
#include "firmware/FirmwareUpdateWindow.h"
#include "firmware/FirmwareFileDialog.h"
#include "link/PageRegistry.h"
#include "pages/general/SmsNumberDialog.h"
#include "pages/radio/SearchMessageDialog.h"
#include "pages/radio/NewRadioSystemDialog.h"
#include "pages/radio/RelayTemplatesDialog.h"
#include "settings/ConfigPaths.h"
#include "sim/PanelSim.h"
#include "ui/ConnectDialog.h"
#include "ui/MainWindow.h"
#include "ui/PageBase.h"
#include "ui/PageTree.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <memory>

namespace {
// The trade's own words, the marking printed on a keypad key ("EXIT"), and
// the spreadsheet the export buttons name.
const QStringList kAllowed = {"IMEI", "GSM", "GPRS", "SMS", "SIM", "CONTACT", "ID",   "IP",
                              "APN",  "COM", "PIC",  "HEX", "OK",  "EXIT",    "EXCEL"};

// Latin words of two letters or more that are not on the list. Addresses,
// paths and names of files are data, not words of the program.
QStringList latinWords(QString text)
{
    if (Qt::mightBeRichText(text)) {
        QTextDocument doc;
        doc.setHtml(text);
        text = doc.toPlainText();
    }
    // Also the keys of a file as the installer types them ("TITLE=").
    text.remove(
        QRegularExpression(QStringLiteral("\\S*[/\\\\@]\\S*|\\S*\\.(ini|hex|fw|txt|xls|rtmpl)\\b|"
                                          "\\b(www\\.)?[a-z0-9-]+\\.(ru|com|net|org)\\b|"
                                          "\\b[A-Za-z]+=")));
    QStringList out;
    auto it = QRegularExpression(QStringLiteral("[A-Za-z]{2,}")).globalMatch(text);
    while (it.hasNext()) {
        const QString w = it.next().captured(0);
        if (!kAllowed.contains(w.toUpper()))
            out << w;
    }
    return out;
}

// Hidden by the program (another build's option), not merely on a tab or
// stack page that is not the current one.
bool shown(QWidget *w, QWidget *top)
{
    for (QWidget *p = w; p && p != top; p = p->parentWidget())
        if (p->isHidden() && !qobject_cast<QStackedWidget *>(p->parentWidget()))
            return false;
    return true;
}

QString pathOf(QWidget *w)
{
    QStringList names;
    for (QWidget *p = w; p; p = p->parentWidget())
        names.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className())
                                                : p->objectName());
    return names.join(QLatin1Char('/'));
}

void modelTexts(const QAbstractItemModel *m, const QModelIndex &parent, int depth, QStringList &out)
{
    if (!m || depth > 3)
        return;
    const int rows = qMin(m->rowCount(parent), 200);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < m->columnCount(parent); ++c) {
            const QModelIndex i = m->index(r, c, parent);
            out << i.data(Qt::DisplayRole).toString() << i.data(Qt::ToolTipRole).toString();
            if (c == 0)
                modelTexts(m, i, depth + 1, out);
        }
}

void menuTexts(QMenu *menu, QStringList &out)
{
    out << menu->title();
    for (QAction *a : menu->actions()) {
        out << a->text() << a->toolTip();
        if (a->menu())
            menuTexts(a->menu(), out);
    }
}

// "where: text" for every Latin word an installer can see in the window.
QStringList scan(QWidget *top)
{
    QStringList found;
    const auto check = [&](QWidget *w, const QStringList &texts) {
        for (const QString &t : texts)
            for (const QString &word : latinWords(t))
                found << QStringLiteral("%1: «%2» in «%3»").arg(pathOf(w), word, t);
    };
    check(top, {top->windowTitle()});
    QList<QWidget *> all = top->findChildren<QWidget *>();
    all.prepend(top);
    for (QWidget *w : all) {
        if (w != top && (w->isWindow() || !shown(w, top)))
            continue;
        QStringList texts{w->toolTip()};
        if (auto *l = qobject_cast<QLabel *>(w))
            texts << l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            texts << b->text();
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            texts << g->title();
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            texts << e->placeholderText();
        if (auto *g = qobject_cast<QGroupBox *>(w))
            texts << g->title();
        if (auto *t = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < t->count(); ++i)
                texts << t->tabText(i);
        if (auto *c = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
        // A file dialog lists the disk's own names: only its titles and kinds count.
        const bool disk = qobject_cast<QFileDialog *>(top) != nullptr;
        if (auto *v = qobject_cast<QAbstractItemView *>(w)) {
            if (const QAbstractItemModel *m = v->model()) {
                for (int c = 0; c < m->columnCount(v->rootIndex()); ++c)
                    texts << m->headerData(c, Qt::Horizontal).toString();
                QStringList items;
                modelTexts(m, v->rootIndex(), 0, items);
                if (disk) {
                    const int columns = qMax(1, m->columnCount(v->rootIndex()));
                    for (int i = 0; i < items.size(); ++i)
                        if ((i / 2) % columns >= 2) // the kind column
                            texts << items.at(i);
                } else {
                    texts << items;
                }
            }
        }
        if (disk && qobject_cast<QComboBox *>(w) && w->objectName() == QLatin1String("lookInCombo"))
            texts.clear();
        if (auto *bar = qobject_cast<QMenuBar *>(w))
            for (QAction *a : bar->actions())
                if (a->menu())
                    menuTexts(a->menu(), texts);
        if (auto *tb = qobject_cast<QToolBar *>(w))
            for (QAction *a : tb->actions())
                texts << a->iconText() << a->toolTip();
        check(w, texts);
    }
    return found;
}
} // namespace

class TestRussianTexts : public QObject, public WindowSession
{
    Q_OBJECT

    QStringList m_found;

    void scanInto(QWidget *w)
    {
        for (const QString &f : scan(w))
            if (!m_found.contains(f))
                m_found << f;
    }
    // Opens a modal window through fn, scans it once it shows, closes it.
    void scanModal(const std::function<void()> &open)
    {
        bool seen = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            // A file dialog fills its list in the background.
            QTest::qWait(300);
            seen = true;
            scanInto(modal);
            if (auto *d = qobject_cast<QDialog *>(modal))
                d->reject();
            else
                modal->close();
        });
        poll.start(50);
        open();
        poll.stop();
        QVERIFY2(seen, "no window opened");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        QVERIFY(installQtRussian());
        QVERIFY(startPanel(59));
        m_panel->setImei(QStringLiteral("356938035643809"));
        makeWindow(false);
        new TSettingsAudit(m_window.get(), createPage);
        new TFirmwareUpdater(m_window.get());
        new TEditMarks(m_window.get());
        m_window->resize(1366, 768);
        m_window->show();
        QVERIFY(connectWindow());
    }
    void cleanupTestCase() { closeSession(); }

    void everyPageOfTheWindow()
    {
        m_found.clear();
        for (int code : m_window->tree()->codes()) {
            m_window->tree()->selectPage(code);
            QCoreApplication::processEvents();
            scanInto(m_window.get());
        }
        for (const QString &f : m_found)
            qWarning("%s", qPrintable(f));
        QVERIFY2(m_found.isEmpty(), "Latin words on screen (listed above)");
    }

    void everyDialog()
    {
        m_found.clear();
        MainWindow *w = m_window.get();
        // The program's own windows, modeless here so nothing waits.
        QList<QWidget *> windows;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top != w && top->parentWidget() == w)
                windows << top;
        windows << new SmsNumberDialog(w) << new NewRadioSystemDialog(w) << new SearchMessageDialog(w)
                << RelayTemplatesDialog::openFor(w) << TCompareDlg::showFor(w, {}, nullptr);
        if (auto *audit = TSettingsAudit::of(w))
            windows << TSnapshotDlg::showFor(w, audit);
        for (QWidget *d : windows) {
            if (!d)
                continue;
            d->show();
            QCoreApplication::processEvents();
            scanInto(d);
            d->hide();
        }
        // Windows that open modally: file dialogs and questions.
        scanModal([w] { w->action(MainWindow::CmdSaveSettings)->trigger(); });
        scanModal([w] { w->action(MainWindow::CmdLoadSettings)->trigger(); });
        scanModal([w] { w->findChild<QPushButton *>(QStringLiteral("btnSaveLog"))->click(); });
        scanModal([w] { w->action(MainWindow::CmdFirmware)->trigger(); });
        scanModal([w] { w->action(MainWindow::CmdAbout)->trigger(); });
        auto *file = TFirmwareUpdater::of(w)->fileDialog();
        scanModal([file] { file->btnBrowse->click(); });
        for (const QString &f : m_found)
            qWarning("%s", qPrintable(f));
        QVERIFY2(m_found.isEmpty(), "Latin words on screen (listed above)");
    }
};

QTEST_MAIN(TestRussianTexts)
#include "test_russian_texts.moc"
