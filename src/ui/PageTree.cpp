/*
 * Builds and edits a one-column tree of pages in which each node keeps its integer page code as
 * UserRole data in column 0, and makeNode adds the registry's children recursively. Lookups and
 * positions all go through allNodes, a pre-order walk, so a position counts every node, children
 * included. adaptToBuild inserts, moves or removes the registry's conditional top-level pages for
 * a build. A guard function decides which nodes may become current: mouse and cursor handling step
 * around refused nodes, onCurrentChanged reverts any refused change, and only accepted changes
 * emit pageSelected.
 */
#include "PageTree.h"

#include "link/PageRegistry.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTimer>

TPageTree::TPageTree(QWidget *parent)
    : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("tv1"));
    setColumnCount(1);
    header()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(true);
    connect(this, &QTreeWidget::currentItemChanged, this, &TPageTree::onCurrentChanged);
}

QTreeWidgetItem *TPageTree::makeNode(int code, const QString &caption) const
{
    // An empty caption falls back to the registry's caption; children always do, because they are
    // built with an empty one.
    auto *node =
        new QTreeWidgetItem(QStringList{caption.isEmpty() ? PageRegistry::caption(code) : caption});
    node->setData(0, Qt::UserRole, code);
    for (int child : PageRegistry::children(code))
        node->addChild(makeNode(child, {}));
    return node;
}

void TPageTree::buildShipped()
{
    // Without the blocker, clear() and the rebuild would fire currentItemChanged and so
    // pageSelected for each passing change; signals come back when the function returns.
    const QSignalBlocker block(this);
    clear();
    for (const PageEntry &p : PageRegistry::all())
        if (p.shipped && p.parent == 0)
            addTopLevelItem(makeNode(p.code, {}));
    expandAll();
}

int TPageTree::codeOf(const QTreeWidgetItem *item)
{
    // A null item, or a node without a code, gives 0, the code that pageSelected uses for none.
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

QList<QTreeWidgetItem *> TPageTree::allNodes() const
{
    QList<QTreeWidgetItem *> nodes;
    // std::function lets the lambda call itself; parents go in before their children.
    const std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *n) {
        nodes.append(n);
        for (int i = 0; i < n->childCount(); ++i)
            walk(n->child(i));
    };
    for (int i = 0; i < topLevelItemCount(); ++i)
        walk(topLevelItem(i));
    return nodes;
}

QList<int> TPageTree::codes() const
{
    QList<int> result;
    for (QTreeWidgetItem *n : allNodes())
        result.append(codeOf(n));
    return result;
}

QTreeWidgetItem *TPageTree::item(int code) const
{
    // Linear search over all nodes; the first match in pre-order wins, nullptr when none holds the
    // code.
    for (QTreeWidgetItem *n : allNodes())
        if (codeOf(n) == code)
            return n;
    return nullptr;
}

QTreeWidgetItem *TPageTree::insertPage(int code, int beforeCode, const QString &caption)
{
    QTreeWidgetItem *node = makeNode(code, caption);
    QTreeWidgetItem *before = item(beforeCode);
    // The new node becomes a sibling of before, at its index: before child 2, the new node takes
    // index 2 and before moves to 3.
    QTreeWidgetItem *parent = before ? before->parent() : nullptr;
    if (!before) {
        addTopLevelItem(node);
    } else if (parent) {
        parent->insertChild(parent->indexOfChild(before), node);
    } else {
        insertTopLevelItem(indexOfTopLevelItem(before), node);
    }
    node->setExpanded(true);
    return node;
}

QTreeWidgetItem *TPageTree::insertPageAt(int code, int position)
{
    const QList<QTreeWidgetItem *> nodes = allNodes();
    // Example: nodes [A, A1, B] and position 1 insert before A1, as a child of A. A negative or
    // too large position falls to -1, which matches no node, so the page is appended at top level.
    if (position >= 0 && position < nodes.size())
        return insertPage(code, codeOf(nodes.at(position)));
    return insertPage(code, -1);
}

void TPageTree::removePage(int code)
{
    // A missing code does nothing; deleting the item takes its children out with it.
    QTreeWidgetItem *node = item(code);
    if (!node)
        return;
    // Deleting the current node moves the selection; that move is a page switch.
    delete node;
}

void TPageTree::adaptToBuild(int build)
{
    for (const PageEntry &p : PageRegistry::all()) {
        // Only conditional top-level entries are handled, in registry order, so an insertAt counts
        // the nodes already placed by earlier entries.
        if (p.parent != 0 || !p.conditional())
            continue;
        if (!p.treeFor(build)) {
            removePage(p.code);
        } else if (p.insertAt >= 0) {
            const QList<QTreeWidgetItem *> nodes = allNodes();
            // Example: insertAt 3 with another page at position 3, or with fewer than 4 nodes,
            // moves the page; when it already sits at 3 nothing changes.
            if (nodes.size() <= p.insertAt || codeOf(nodes.at(p.insertAt)) != p.code) {
                // A node elsewhere would appear twice; move it instead.
                removePage(p.code);
                insertPageAt(p.code, p.insertAt);
            }
        } else if (!hasPage(p.code)) {
            // Only an absent page is inserted; with no insertCaption the registry's caption is
            // used.
            insertPage(p.code, p.insertBefore,
                       p.insertCaption ? QString::fromUtf8(p.insertCaption) : QString());
        }
    }
}

void TPageTree::toggleRelays()
{
    const PageEntry *relays = PageRegistry::find(PageCode::RelayAll);
    // Present, the relay page is taken out; absent, it goes back before its insertBefore node, or
    // at the end when that node is missing.
    if (hasPage(relays->code))
        removePage(relays->code);
    else
        insertPage(relays->code, relays->insertBefore);
}

bool TPageTree::selectPage(int code)
{
    QTreeWidgetItem *node = item(code);
    if (!node)
        return false;
    // This still passes through onCurrentChanged: a node the guard refuses is reverted at once, so
    // the check below then returns false.
    setCurrentItem(node);
    return currentItem() == node;
}

bool TPageTree::accepts(const QTreeWidgetItem *node) const
{
    // No node and no guard both count as accepted.
    return !node || !m_guard || m_guard(codeOf(node));
}

void TPageTree::onCurrentChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    // The revert's own setCurrentItem fires this handler again; the flag keeps it from being
    // judged or announced.
    if (m_reverting)
        return;
    if (!accepts(current)) {
        // The previous code is kept rather than its pointer, since that node may be gone when the
        // deferred revert runs; then nothing is left current.
        const int back = codeOf(previous);
        const auto revert = [this, back] {
            m_reverting = true;
            if (QTreeWidgetItem *node = item(back))
                setCurrentItem(node);
            else
                setCurrentItem(nullptr);
            m_reverting = false;
        };
        revert();
        // A mouse press selects after telling the new current item; undo that too.
        QTimer::singleShot(0, this, revert);
        return;
    }
    // A null current item is announced as code 0.
    Q_EMIT pageSelected(codeOf(current));
}

void TPageTree::mousePressEvent(QMouseEvent *event)
{
    QTreeWidgetItem *node = itemAt(event->position().toPoint());
    // Consuming the press on a refused node keeps the view from selecting it.
    if (node && !accepts(node)) {
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void TPageTree::mouseMoveEvent(QMouseEvent *event)
{
    QTreeWidgetItem *node = itemAt(event->position().toPoint());
    // Same for moves, so dragging across a refused node does not select it.
    if (node && !accepts(node)) {
        event->accept();
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

QModelIndex TPageTree::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    QModelIndex target = QTreeWidget::moveCursor(cursorAction, modifiers);
    // Only up and down style moves can step past refused rows; any other move onto a refused row
    // keeps the current index. Example: rows A, B refused, C and Down from A: the base gives B,
    // which steps on to C. Running off the end also keeps the current index.
    const bool down = cursorAction == MoveDown || cursorAction == MoveNext;
    const bool up = cursorAction == MoveUp || cursorAction == MovePrevious;
    // Step over refused nodes in the direction of travel.
    while (target.isValid() && !accepts(itemFromIndex(target))) {
        if (down)
            target = indexBelow(target);
        else if (up)
            target = indexAbove(target);
        else
            return currentIndex();
    }
    return target.isValid() ? target : currentIndex();
}
