#include "upkeep/AutoRefreshDialog.h"

#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

CAutoRefreshDialog::CAutoRefreshDialog(const AutoRefreshSettings& s, QWidget* parent)
    : CRefreshChoicesDialog("Auto-Refresh directories", parent)
{
    m_rate = new QSpinBox;
    m_rate->setObjectName("Rate");
    m_rate->setRange(0, kMaxRefreshRate);
    m_rate->setSuffix(" minutes");
    auto* form = new QFormLayout;
    form->addRow("How often:", m_rate);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    AddChoices(layout);

    m_rate->setValue(s.rate);
    ShowChoices(s, s.newOwner == 1);
}

AutoRefreshSettings CAutoRefreshDialog::Settings() const
{
    AutoRefreshSettings s;
    s.rate = m_rate->value();
    ReadChoices(s);
    s.newOwner = m_ownership->DirectoryOwner() ? 1 : 0;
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
