#include "upkeep/AutoRefreshDialog.h"

#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

CAutoRefreshDialog::CAutoRefreshDialog(const AutoRefreshSettings& s, QWidget* parent)
    : CRefreshChoicesDialog("Auto-Refresh directories", parent)
{
    rate = new QSpinBox;
    rate->setRange(0, kMaxRefreshRate);
    rate->setSuffix(" minutes");
    auto* form = new QFormLayout;
    form->addRow("How often:", rate);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    AddChoices(layout);

    rate->setValue(s.rate);
    ShowChoices(s, s.newOwner == 1);
}

AutoRefreshSettings CAutoRefreshDialog::Settings() const
{
    AutoRefreshSettings s;
    s.rate = rate->value();
    ReadChoices(s);
    s.newOwner = ownership->DirectoryOwner() ? 1 : 0;
    return s;
}

bool EditAutoRefreshSettings(AutoRefreshSettings& settings, QWidget* parent)
{
    CAutoRefreshDialog dialog(settings, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = dialog.Settings();
    return true;
}
