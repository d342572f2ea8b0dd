#pragma once

#include <QTreeWidget>

#include <functional>

// The page tree of the main window ("tv1"). Each node carries its page code
// in column 0 as Qt::UserRole data. A node may refuse to be selected (a relay
// the overview does not list): the selection then stays where it was.
class TPageTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TPageTree(QWidget *parent = nullptr);

    // The tree as shipped: every page but 33 and 45.
    void buildShipped();

    static int codeOf(const QTreeWidgetItem *item);
    QTreeWidgetItem *item(int code) const;
    bool hasPage(int code) const { return item(code) != nullptr; }
    int currentCode() const { return codeOf(currentItem()); }
    // Every node top to bottom, children after their parent.
    QList<QTreeWidgetItem *> allNodes() const;
    // Codes of all nodes in that order.
    QList<int> codes() const;
    // The width that shows every caption of the expanded tree.
    int captionsWidth() const { return sizeHintForColumn(0) + 2 * frameWidth(); }

    // Inserts code before the node holding beforeCode (at the end when that
    // node is missing), with the relay children for 500. Returns the node.
    QTreeWidgetItem *insertPage(int code, int beforeCode, const QString &caption = {});
    // Inserts before the node at the given position counting all nodes.
    QTreeWidgetItem *insertPageAt(int code, int position);
    void removePage(int code);

    // The tree part of the adaptation to a connected panel's build.
    void adaptToBuild(int build);
    // Ctrl+Alt+R: take the relay nodes out, or put them back before "Коды".
    void toggleRelays();

    // Asked before a node becomes current; false refuses it.
    void setSelectionGuard(std::function<bool(int code)> guard) { m_guard = std::move(guard); }
    // Selects the node of code without asking the guard; false when missing.
    bool selectPage(int code);

Q_SIGNALS:
    // The current node changed to an accepted page (code 0 for none).
    void pageSelected(int code);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    void onCurrentChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    bool accepts(const QTreeWidgetItem *node) const;
    QTreeWidgetItem *makeNode(int code, const QString &caption) const;

    std::function<bool(int)> m_guard;
    bool m_reverting = false;
};
