#pragma once

#include "SmsTemplate.h"

#include "ui/PageBase.h"

#include <QHash>
#include <QMap>
#include <QMutex>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// "SMS" (page 21): the texts of the panel's SMS messages. The page has no
// fixed fields: it is built from a template file (SmsTemplate), group by
// group, each text with the panel's number for it. The working template is
// "sms_new.txt" in the configuration folder, read at start and written back
// with the current texts at exit; "sms_new_default.txt" is the defaults'.
class SmsPage : public TPageBase
{
    Q_OBJECT
public:
    static constexpr const char *WorkingFile = "sms_new.txt";
    static constexpr const char *DefaultFile = "sms_new_default.txt";

    // folder: where the two template files live (empty: the configuration folder).
    explicit SmsPage(QWidget *parent = nullptr, const QString &folder = {});
    ~SmsPage() override;
    // A copy read by a comparison is not the installer's: it keeps its texts to itself.
    void attachDevice(TDevVelmar *dev) override;

    // A template to show instead of the working one for this run only (the
    // demo's sample); it is never written back as the working template.
    static void setStartTemplate(const QString &path);

    // Empties the texts the read will fill, not those of another build.
    void clearPage(int, int) override;
    void resetMarks() override;
    // Rebuilds the page from "sms_new_default.txt".
    void defaults() override;
    void adaptToPanel(const PanelIdentity &id) override;
    QList<QObject *> lockedControls() const override;

    bool readFromPanel(TDevVelmar &dev) override;
    bool writeToPanel(TDevVelmar &dev) override;

    // Rebuilds the page from a template file. A file that cannot be read, is
    // empty or has nothing usable leaves the page as it was; a line that
    // cannot be read ends the template there. Either way the page says why.
    // working: the file becomes the template written back at exit.
    bool loadTemplate(const QString &path, bool working = true);
    // withPanelTexts: the working template also keeps the texts as the panel
    // has them (blanks included), for those the page still shows.
    bool saveTemplate(const QString &path, QString *error = nullptr,
                      bool withPanelTexts = false) const;
    // The texts as the panel keeps them, by number, from the last read (or the
    // working template), and the IMEI of the panel they came from (empty: a
    // panel without one). A write sends such a text back exactly while its
    // field shows it unchanged, and only to that panel. Any thread.
    QMap<int, QString> panelTexts() const;
    QString panelTextsOwner() const;
    void setPanelTexts(const QMap<int, QString> &texts, const QString &owner = {});
    // The page as a template: the groups with the texts shown.
    QList<SmsTemplate::Group> groups() const;
    void toLatin();
    void applyBuild(int build);

    QLineEdit *edit(int n) const;   // "Value" n, from 1
    QLabel *legend(int n) const;    // "Legend" n
    int fieldCount() const { return m_edits.size(); }
    QString infoText() const;

    // One text the read and write walk: its edit and legend, the panel's
    // number and the build it needs (its own or its group's, the higher).
    struct Slot
    {
        QString edit;
        QString legend;
        int number;
        int minBuild;
    };
    QList<Slot> walk() const;

    QTabWidget *tabs;
    QLabel *lbInfo;
    QPushButton *btnLoad;
    QPushButton *btnSave;
    QPushButton *btnLatin;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Built
    {
        SmsTemplate::Group group;
        QWidget *section = nullptr;
        QList<int> fields; // indexes into m_edits
    };

    void build(const QList<SmsTemplate::Group> &groups);
    void destroyBuilt();
    void layoutFields();
    void showInfo(const QString &text, bool error);
    void loadClicked();
    void saveClicked();

    QString m_folder;
    QHash<QString, QGroupBox *> m_boxes;
    QList<Built> m_built;
    QList<QLineEdit *> m_edits;
    QList<QLabel *> m_legends;
    QList<int> m_minBuilds;
    int m_build = 999;
    bool m_writeBack = false;
    mutable QMutex m_panelMutex;
    QMap<int, QString> m_panelTexts;
    QString m_panelTextsOwner;
};
