/*
 * Keeps two per-page flags, stale and edited, and shows them on the window's tree items and on a
 * banner label above the page. The setters store a flag, repaint through apply and emit changed
 * only when the value actually flips. apply also runs when the window shows a page or its session
 * changes, so icons, tooltips, italics and the banner follow both the flags and what is on screen.
 * The object is a child of the window with a fixed object name, which is how of finds it again.
 */
#include "PageMarks.h"

#include "MainWindow.h"
#include "PageBase.h"
#include "PageTree.h"

#include "link/PageRegistry.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace {
const QString kStaleTip =
    QStringLiteral("Данные страницы не актуальны: чтение или запись прервались. "
                   "Прочитайте страницу снова.");
const QString kEditedTip = QStringLiteral("Есть изменения, не записанные в панель");

// Draws an orange 8-pixel dot centred in a transparent 16×16 pixmap.
QIcon editedIcon()
{
    QPixmap pix(16, 16);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 120, 0));
    p.drawEllipse(QRectF(4, 4, 8, 8));
    return QIcon(pix);
}

// Collects only codes whose flag is true; a code set back to false stays in the hash but is left
// out. Sorting gives callers ascending codes whatever the hash order.
QList<int> onCodes(const QHash<int, bool> &flags)
{
    QList<int> out;
    for (auto it = flags.begin(); it != flags.end(); ++it)
        if (it.value())
            out.append(it.key());
    std::sort(out.begin(), out.end());
    return out;
}
} // namespace

TPageMarks::TPageMarks(MainWindow *form)
    : QObject(form)
    , m_form(form)
{
    // of() searches for exactly this name, so renaming it breaks every lookup.
    setObjectName(QStringLiteral("pageMarks"));
    m_banner = new QLabel;
    m_banner->setObjectName(QStringLiteral("lbPageNotice"));
    m_banner->setWordWrap(true);
    m_banner->setContentsMargins(8, 4, 8, 4);
    m_banner->setAutoFillBackground(true);
    QPalette pal = m_banner->palette();
    pal.setColor(QPalette::Window, QColor(255, 236, 179));
    pal.setColor(QPalette::WindowText, QColor(90, 60, 0));
    m_banner->setPalette(pal);
    // Stays hidden until apply finds a stale page on screen.
    m_banner->hide();
    // Above the tree and the page, so it never moves the page itself.
    if (auto *layout = qobject_cast<QBoxLayout *>(
            form->centralWidget() ? form->centralWidget()->layout() : nullptr))
        layout->insertWidget(0, m_banner);
    // Reapplies on page change so the banner names the page now shown.
    connect(form, &MainWindow::pageShown, this, [this] { apply(); });
    connect(form, &MainWindow::sessionChanged, this, [this] { apply(); });
}

TPageMarks *TPageMarks::of(MainWindow *form)
{
    // Searches only direct children. Returns nullptr for a null form or a window that never made
    // its marks.
    return form ? form->findChild<TPageMarks *>(QStringLiteral("pageMarks"),
                                                Qt::FindDirectChildrenOnly)
                : nullptr;
}

void TPageMarks::setStale(int code, bool on)
{
    // value() yields false for an unknown code, so clearing a never-marked page changes nothing
    // and emits no signal.
    if (m_stale.value(code) == on)
        return;
    m_stale[code] = on;
    apply();
    Q_EMIT changed();
}

QList<int> TPageMarks::stalePages() const
{
    return onCodes(m_stale);
}

void TPageMarks::setEdited(int code, bool on)
{
    if (m_edited.value(code) == on)
        return;
    m_edited[code] = on;
    apply();
    Q_EMIT changed();
}

QList<int> TPageMarks::editedPages() const
{
    return onCodes(m_edited);
}

void TPageMarks::apply()
{
    // m_form is a QPointer, so it turns null once the window is destroyed.
    if (!m_form)
        return;
    // The edited icon is built once per process; the stale icon is fetched from the current style
    // on each call.
    static const QIcon edited = editedIcon();
    const QIcon stale = m_form->style()->standardIcon(QStyle::SP_MessageBoxWarning);
    for (QTreeWidgetItem *item : m_form->tree()->allNodes()) {
        const int code = TPageTree::codeOf(item);
        const bool s = isStale(code), e = isEdited(code);
        // Stale outranks edited for the icon. The tooltip lists both, stale first, one per line,
        // and is empty when neither applies.
        item->setIcon(0, s ? stale : e ? edited : QIcon());
        QStringList tips;
        if (s)
            tips << kStaleTip;
        if (e)
            tips << kEditedTip;
        item->setToolTip(0, tips.join(QLatin1Char('\n')));
        QFont f = item->font(0);
        // Italic tracks stale alone, so clearing the flag also clears the italics.
        f.setItalic(s);
        item->setFont(0, f);
    }
    const TPageBase *current = m_form->currentPage();
    QString text;
    // The banner shows only for a stale page that is current and on screen. Otherwise the text is
    // empty, which hides the label.
    if (current && m_form->isPageOnScreen() && isStale(current->pageCode()))
        text = QStringLiteral("Страница «%1» не актуальна: чтение или запись прервались. "
                              "Прочитайте её снова.")
                   .arg(PageRegistry::caption(current->pageCode()));
    m_banner->setText(text);
    m_banner->setVisible(!text.isEmpty());
}
