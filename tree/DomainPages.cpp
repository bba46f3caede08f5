/*
 * Fills the text pages from a DomainSheetValues and copies the edited texts back on request.
 * Constructors only read the values; nothing reaches the caller until CopyTo is called, and each
 * page writes just its own fields, so several pages can fill one struct in turn.
 */
#include "tree/DomainPages.h"

#include "accounts/LimitedTextEdit.h"
#include "platform/QtText.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The layout places the edit in its widget, which then owns it; the returned pointer is only for
// reading the text later.
CLimitedTextEdit* LabelledEdit(QVBoxLayout* layout, const char* caption, int limit, const std::string& text)
{
    auto* edit = new CLimitedTextEdit(limit);
    edit->setPlainText(ToQString(text));
    auto* label = new QLabel(caption);
    label->setBuddy(edit);
    layout->addWidget(label);
    layout->addWidget(edit, 1);
    return edit;
}

}  // namespace

CDomainSet::CDomainSet(const DomainSheetValues& values, QWidget* parent) : QWidget(parent)
{
    setWindowTitle("General");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Name"));
    m_name = new QLineEdit;
    m_name->setObjectName("Name");
    // Set before the text, so a name longer than 50 characters is cut when shown, and CopyTo
    // returns the cut form.
    m_name->setMaxLength(50);
    m_name->setText(ToQString(values.name));
    layout->addWidget(m_name);
    layout->addWidget(new QLabel("IP Address"));
    m_ip = new QLineEdit(ToQString(values.ip));
    m_ip->setObjectName("Ip");
    layout->addWidget(m_ip);
    layout->addStretch();
}

void CDomainSet::CopyTo(DomainSheetValues& values) const
{
    values.name = m_name->text().toStdString();
    values.ip = m_ip->text().toStdString();
}

CMOTDPage::CMOTDPage(const DomainSheetValues& values, QWidget* parent) : QWidget(parent)
{
    setWindowTitle("MOTD");
    auto* layout = new QVBoxLayout(this);
    m_motd = LabelledEdit(layout, "Message of the Day", 2048, values.motd);
}

void CMOTDPage::CopyTo(DomainSheetValues& values) const
{
    values.motd = m_motd->toPlainText().toStdString();
}

CTextIndex::CTextIndex(const DomainSheetValues& values, QWidget* parent) : QWidget(parent)
{
    setWindowTitle("Text Index");
    auto* layout = new QVBoxLayout(this);
    // These limits are wider than the 255 characters named in EditDomainProperties, which checks
    // the texts after the sheet closes and shows it again if one is too long.
    m_header = LabelledEdit(layout, "Header for text based indexes", 512, values.textHeader);
    m_footer = LabelledEdit(layout, "Footer for text based indexes", 512, values.textFooter);
}

void CTextIndex::CopyTo(DomainSheetValues& values) const
{
    values.textHeader = m_header->toPlainText().toStdString();
    values.textFooter = m_footer->toPlainText().toStdString();
}
