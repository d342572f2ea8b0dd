#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
class SettingsModel;

// Connects the controls under a page to its settings model by object name,
// both ways: a control's change becomes the model's value (from where the
// model says changes come now), a model value is shown through ControlValue,
// the one writer of a control's value. What the control makes of a value (a
// list index out of range shows no item) goes back to the model.
class ModelBinder : public QObject
{
    Q_OBJECT
public:
    // Binds every named control below root that has a row; the model takes
    // the controls' values as they are now.
    ModelBinder(QWidget *root, SettingsModel *model);

    // The controls' default marks, as defaults and the report read them.
    void setDefaultMarks(const QHash<QString, QString> &defaults);
    QWidget *control(const QString &id) const { return m_controls.value(id); }

private:
    void fromControl(const QString &id);
    void toControl(const QString &id, const QString &value);

    QPointer<SettingsModel> m_model;
    QHash<QString, QPointer<QWidget>> m_controls;
    bool m_showing = false;
};
