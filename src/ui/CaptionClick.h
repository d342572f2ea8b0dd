#pragma once

#include <QString>

class QAbstractButton;
class QLabel;
class QWidget;

// A button whose caption is a separate label (a long, wrapped text, or a
// textless radio button beside its text): clicking the label clicks the
// button, as clicking a caption does.
void clickThroughCaption(QLabel *caption, QAbstractButton *button);

// A named caption label for a textless button, clicking through to it; the
// button takes the text as its accessible name.
QLabel *buttonCaption(QWidget *parent, const char *name, const QString &text,
                      QAbstractButton *button);
