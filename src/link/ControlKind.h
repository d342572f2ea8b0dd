#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// Conventions every page, the queue, the defaults and the settings files
// share about controls. A control is found by its objectName; what Qt's class
// does not tell is carried in two dynamic properties (ControlValue::kindOf
// turns class and marks into the one kind every user goes by):
//  - "defaultMark": the factory default as the control's value reads
//    (ControlValue): a text, "true"/"false" (or a number), a list's item index;
//  - "velmarKind": the kind where one Qt class stands for several:
//      "mask"      masked edit (QLineEdit)
//      "extCombo"  extended list box (QComboBox), not saved in settings files
//      "extLabel"  extended label (QLabel) of the radio system page
//      "extRadio"  extended radio button (QRadioButton): "true" clicks it
//      "extButton" extended button (QPushButton): also takes "tag" commands
//      "panel"     a panel whose caption is set (QLabel)
//      "shape"     a coloured shape (QFrame)
//      "form"      a page form ("Show" shows it)
//      "radioGroup"   a group box whose n-th radio button is the item index
//      "checkedCombo" a combo box with checkable items
//      "speed"        a speed button (QToolButton) whose Tag is set
namespace ControlKind {
inline constexpr const char *DefaultMarkProperty = "defaultMark";
inline constexpr const char *KindProperty = "velmarKind";

inline QString kindOf(const QObject *o)
{
    return o ? o->property(KindProperty).toString() : QString();
}
inline bool is(const QObject *o, const char *kind)
{
    return kindOf(o) == QLatin1String(kind);
}
inline void setKind(QObject *o, const char *kind)
{
    o->setProperty(KindProperty, QString::fromLatin1(kind));
}
inline QString defaultMark(const QObject *o)
{
    return o ? o->property(DefaultMarkProperty).toString() : QString();
}
inline void setDefaultMark(QObject *o, const QString &mark)
{
    o->setProperty(DefaultMarkProperty, mark);
}
} // namespace ControlKind
