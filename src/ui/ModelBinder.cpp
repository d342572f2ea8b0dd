/*
 * Binds each named control under a page to the settings-model row of the same name, in both
 * directions. The constructor walks the controls once, wires each bound control's change signal to
 * fromControl and seeds the model with the control's current value. After that, the model's
 * valueChanged drives toControl. The m_showing flag breaks the round trip: while a value is
 * written into a control, that control's change signals do not feed back into the model.
 */
#include "ModelBinder.h"

#include "link/ControlKind.h"
#include "link/ControlValue.h"
#include "model/SettingsModel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

ModelBinder::ModelBinder(QWidget *root, SettingsModel *model)
    : QObject(model)
    , m_model(model)
{
    ControlValue::forEach(root, [this](QWidget *w, ControlValue::Kind) {
        const QString id = w->objectName();
        // Controls whose name has no model row are skipped. Only the first control found under a
        // name is bound; a later duplicate stays unconnected.
        if (!m_model->has(id) || m_controls.contains(id))
            return;
        m_controls.insert(id, w);
        const auto changed = [this, id] { fromControl(id); };
        if (auto *e = qobject_cast<QLineEdit *>(w))
            connect(e, &QLineEdit::textChanged, this, changed);
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            connect(b, &QAbstractButton::toggled, this, changed);
        else if (auto *c = qobject_cast<QComboBox *>(w)) {
            connect(c, &QComboBox::currentIndexChanged, this, changed);
            connect(c, &QComboBox::editTextChanged, this, changed);
        } else if (auto *s = qobject_cast<QSpinBox *>(w))
            connect(s, &QSpinBox::valueChanged, this, changed);
        // The value is set with the origin the row already has, so seeding the model from the page
        // does not change where the row says its value came from.
        const SettingsModel::Origin before = m_model->origin(id);
        m_model->set(id, ControlValue::read(w), before);
    });
    connect(m_model, &SettingsModel::valueChanged, this, &ModelBinder::toControl);
}

void ModelBinder::setDefaultMarks(const QHash<QString, QString> &defaults)
{
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it)
        if (it.value() && defaults.contains(it.key()))
            ControlKind::setDefaultMark(it.value(), defaults.value(it.key()));
}

void ModelBinder::fromControl(const QString &id)
{
    if (m_showing || !m_model)
        return;
    if (QWidget *w = m_controls.value(id))
        m_model->set(id, ControlValue::read(w), m_model->changesFrom());
}

void ModelBinder::toControl(const QString &id, const QString &value)
{
    QWidget *w = m_controls.value(id);
    if (!w || m_showing)
        return;
    m_showing = true;
    ControlValue::write(w, value);
    m_showing = false;
    // The control's own reading of the value is what the page holds.
    const QString shown = ControlValue::read(w);
    if (shown != value)
        m_model->set(id, shown, m_model->origin(id));
}
