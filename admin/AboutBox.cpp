#include "admin/AboutBox.h"

#include "admin/ProgramIdentity.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdio>
#include <unistd.h>

std::string FormatPhysicalMemory(unsigned long kilobytes)
{
    // Room enough: a 64-bit number has at most 20 digits, and " KB" with the terminator adds 4.
    char text[32];
    std::snprintf(text, sizeof text, "%lu KB", kilobytes);
    return text;
}

unsigned long PhysicalMemoryKB()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<unsigned long>(static_cast<unsigned long long>(pages) *
                                      static_cast<unsigned long long>(pageSize) / 1024);
}

CAboutBox::CAboutBox(QWidget* parent, unsigned long memoryKB) : QDialog(parent)
{
    setWindowTitle(QString("About %1").arg(kProgramName));

    auto* name = new QLabel(kProgramName, this);
    name->setObjectName("Name");
    QFont big = name->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    name->setFont(big);

    auto* version = new QLabel(QString("Version %1").arg(kProgramVersion), this);
    version->setObjectName("Version");

    auto* memory = new QLabel(QString::fromStdString(FormatPhysicalMemory(memoryKB)), this);
    memory->setObjectName("Memory");
    auto* facts = new QFormLayout;
    facts->addRow("Physical memory:", memory);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addWidget(version);
    layout->addLayout(facts);
    layout->addWidget(buttons);
    layout->setContentsMargins(24, 18, 24, 12);
    layout->setSpacing(8);
    // Ties the dialog to its layout's size, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ShowAboutBox(QWidget* parent)
{
    CAboutBox box(parent);
    box.exec();
}
