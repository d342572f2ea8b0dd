#pragma once

#include <QDialog>

// "О программе": a picture, the maker's web address and contacts, OK.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(const QString &version, QWidget *parent = nullptr);
};
