#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

// "Шаблоны настроек радиореле": the relay templates on disk, renamed and
// deleted. Relay pages refresh their own lists with their refresh button.
class RelayTemplatesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RelayTemplatesDialog(QWidget *parent = nullptr);

    // Opens a modal manager over parent; it frees itself when closed.
    static RelayTemplatesDialog *openFor(QWidget *parent);
    void fill();

    QLabel *Label1;
    QListWidget *FileList;
    QPushButton *RenameButton, *Button2, *ExitButton;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void renameSelected();
    void deleteSelected();
    void error(const QString &name, const QString &text);
};
