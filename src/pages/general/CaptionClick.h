#pragma once

class QAbstractButton;
class QLabel;

// A check box whose caption is a separate label (a long, wrapped text):
// clicking the label clicks the box, as clicking a caption does.
void clickThroughCaption(QLabel *caption, QAbstractButton *button);
