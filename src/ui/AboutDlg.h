#pragma once

#include <QDialog>

// "О программе": a picture, the maker's web address and contacts, OK.
class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutBox(const QString &version, QWidget *parent = nullptr);
};
