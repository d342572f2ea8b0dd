#pragma once

#include "sites/SiteRecords.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class SiteRegister;

// "Объекты": the sites of the register, searched as the installer types, and
// one site's card: its fields, versions with their changes, events and
// operations. Main thread; the register is opened on first show.
class SitesWindow : public QDialog
{
    Q_OBJECT
public:
    // opener: opens the register, or nullptr with *error.
    using Opener = std::function<std::unique_ptr<SiteRegister>(QString *error)>;
    SitesWindow(Opener opener, QWidget *parent = nullptr);
    ~SitesWindow() override;

    // Opens the register when not yet open; false with the reason shown.
    bool openRegister();
    SiteRegister *siteRegister() const { return m_register.get(); }
    void showSite(qint64 id);
    QString lastError() const { return m_error; }

private:
    void search();
    void siteChosen();
    void versionChosen();
    void saveSite();
    void saveVersion();
    void failed(const QString &text);

    Opener m_opener;
    std::unique_ptr<SiteRegister> m_register;
    QString m_error;
    Site m_site;
    QList<VersionInfo> m_versions;

    QLineEdit *m_search = nullptr;
    QTableWidget *m_sites = nullptr;
    QTabWidget *m_card = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_contact = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QLabel *m_identity = nullptr;
    QPushButton *m_save = nullptr;
    QTableWidget *m_versionTable = nullptr;
    QTableWidget *m_changes = nullptr;
    QPushButton *m_saveVersion = nullptr;
    QTableWidget *m_events = nullptr;
    QTableWidget *m_operations = nullptr;
};
